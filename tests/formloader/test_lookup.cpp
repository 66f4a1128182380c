// createWidget's lookup order: the display interface's names, Qt's classes, the
// data-aware modules, the placeholder.
#include "formloader/xjqt3ui.h"

#include "core/package.h"
#include "dgi/dgi_qt.h"
#include "logsink.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace corvane;
using namespace corvane::formloader;
using corvane::test::LogLines;

namespace {

// A legacy class as the widget set registers one: made by name with its parent.
class LegacyLabel : public QLabel {
    Q_OBJECT
public:
    // Q_INVOKABLE records the constructor in the meta object, where QMetaObject::newInstance can
    // find it. registerObject receives nothing but that meta object, so a constructor missing from
    // it could not be called by name.
    Q_INVOKABLE explicit LegacyLabel(QWidget* parent = nullptr) : QLabel(parent) {}
};

class LookupOrder : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept before it is replaced, because package() outlives the test while qt_ dies with the
        // fixture. TearDown puts the old value back, so no pointer to qt_ stays behind.
        previous_ = package().dgi;
        package().dgi = &qt_;
        // QLabel is a name that Qt knows too. Giving it another class here lets the class of the
        // result tell which of the two was asked first.
        dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("QLabel"), &LegacyLabel::staticMetaObject);
        dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("QLayoutWidget"), &QWidget::staticMetaObject);
    }
    void TearDown() override {
        // The same two names as in SetUp are registered again with null; a name added there needs
        // its line here.
        dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("QLabel"), nullptr);
        dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("QLayoutWidget"), nullptr);
        package().dgi = previous_;
    }
    dgi_qt qt_;
    decltype(package().dgi) previous_ = nullptr;
};

TEST_F(LookupOrder, FirstHitWins) {
    // The same name goes into two modules with different results, a QWidget from Table and a
    // QLabel from Field, so the class returned shows which one answered.
    registerWidgetClass(WidgetModule::Table, QStringLiteral("HXTablaPrueba"), [](QWidget* p) {
        auto* w = new QWidget(p);
        w->setObjectName(QStringLiteral("deLaTabla"));
        return w;
    });
    registerWidgetClass(WidgetModule::Field, QStringLiteral("HXTablaPrueba"), [](QWidget* p) { return new QLabel(p); });
    // If the data-aware modules were asked before Qt's classes, QPushButton would come back as a
    // QLabel.
    registerWidgetClass(WidgetModule::Field, QStringLiteral("QPushButton"), [](QWidget* p) { return new QLabel(p); });
    LogLines log;
    QWidget parent;
    struct Case {
        const char* name;
        const char* className;
    } const cases[] = {
        {"QLabel", LegacyLabel::staticMetaObject.className()},  // the interface's class before Qt's
        {"QLayoutWidget", "QWidget"},               // a Qt class registered under another name
        {"QPushButton", "QPushButton"},             // Qt's before the data-aware modules
        {"QTableWidget", "QTableWidget"},
        {"HXTablaPrueba", "QWidget"},               // the table module before the field module
        {"Line", "QFrame"},
    };
    for (const Case& c : cases) {
        QWidget* w = createWidget(QString::fromLatin1(c.name), &parent);
        ASSERT_TRUE(w) << c.name;
        // The class actually made is compared, not the name asked for. EXPECT_STREQ is needed
        // because both sides are char pointers.
        EXPECT_STREQ(w->metaObject()->className(), c.className) << c.name;
        EXPECT_EQ(w->parentWidget(), &parent) << c.name;
        // The placeholder is a QWidget too, so the class alone cannot tell it from the right
        // answer for QLayoutWidget. The empty style sheet can.
        EXPECT_TRUE(w->styleSheet().isEmpty()) << c.name;
    }
    // Has to come before the next request, which logs this very text.
    EXPECT_FALSE(log.has(QStringLiteral("Class name not found")));
    // An unknown name gives a widget and not null, so a form that uses one can still be built; the
    // colour and the log line make the gap visible.
    QWidget* unknown = createWidget(QStringLiteral("QNadaConocido"), &parent);
    EXPECT_STREQ(unknown->metaObject()->className(), "QWidget");
    EXPECT_EQ(unknown->styleSheet(), QStringLiteral("* { background-color: #fa3; } "));
    EXPECT_TRUE(log.has(QStringLiteral("WARN: Class name not found in QtWidgets: QNadaConocido")));
}

}  // namespace

#include "test_lookup.moc"
