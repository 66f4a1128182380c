// createUI: the file by path or project name, the version choice, the receiving widget.
#include "formloader/createui.h"

#include "logsink.h"
#include "project/hxmanagermodules.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

using namespace corvane;
using namespace corvane::formloader;
using corvane::test::fixture;
using corvane::test::LogLines;

namespace {

// A form whose script object receives the forms built for it.
class Holder : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QWidget* widget READ widget)
public:
    // createUI finds this through the property named widget and builds the form in the widget it
    // returns, not in the Holder.
    QWidget* widget() const { return inner; }
    QWidget* inner = new QWidget(this);
};

TEST(CreateUI, DesignerThreeGoesToTheLoader) {
    LogLines log;
    QWidget parent;
    // The name is given without its ending: tree is read as tree.ui, as the log line shows.
    QWidget* got = createUI(fixture(QStringLiteral("tree")), &parent);
    EXPECT_EQ(got, &parent);
    EXPECT_TRUE(parent.findChild<QLabel*>(QStringLiteral("lblNombre")));
    EXPECT_TRUE(log.has(QStringLiteral("Procesando ")));
    EXPECT_TRUE(log.has(QStringLiteral("tree.ui (v3.3)")));
}

TEST(CreateUI, VersionFourGoesToQtsLoader) {
    QWidget parent;
    QWidget* got = createUI(fixture(QStringLiteral("qt4.ui")), &parent);
    EXPECT_EQ(got, &parent);
    auto* button = parent.findChild<QPushButton*>(QStringLiteral("pbAceptar"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(parent.windowTitle(), QStringLiteral("Diálogo nuevo"));
    // A name Qt does not know goes through our lookup: the placeholder.
    auto* odd = parent.findChild<QWidget*>(QStringLiteral("raro"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->styleSheet(), QStringLiteral("* { background-color: #fa3; } "));
}

TEST(CreateUI, VersionFourIntoAMainWindowIsItsCentralWidget) {
    // A main window shows its content through its central widget, so the form's top widget is
    // placed there and keeps its own name, Dialogo. createUI still returns the window.
    QMainWindow parent;
    EXPECT_EQ(createUI(fixture(QStringLiteral("qt4.ui")), &parent), &parent);
    ASSERT_TRUE(parent.centralWidget());
    EXPECT_EQ(parent.centralWidget()->objectName(), QStringLiteral("Dialogo"));
    EXPECT_TRUE(parent.centralWidget()->findChild<QPushButton*>(QStringLiteral("pbAceptar")));
}

TEST(CreateUI, TheParentsWidgetMemberReceivesTheForm) {
    Holder holder;
    // The result is the inner widget and not the parent that was passed in, so callers must go on
    // with the returned pointer.
    EXPECT_EQ(createUI(fixture(QStringLiteral("tree.ui")), &holder), holder.inner);
    EXPECT_TRUE(holder.inner->findChild<QLabel*>(QStringLiteral("lblNombre")));
}

TEST(CreateUI, WithoutParentTheDocumentsClassIsMade) {
    // With no parent the widget's class comes from the document. Nothing owns the result, so the
    // caller has to delete it.
    QWidget* got = createUI(fixture(QStringLiteral("mainwindow.ui")));
    ASSERT_TRUE(got);
    EXPECT_TRUE(qobject_cast<QMainWindow*>(got));
    EXPECT_EQ(got->objectName(), QStringLiteral("ventana"));
    delete got;
}

TEST(CreateUI, MissingAndUnreadableFiles) {
    QString error;
    // The ending .ui is added before the search, so the message names noexiste.ui.
    EXPECT_EQ(createUI(QStringLiteral("noexiste"), nullptr, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("File 'noexiste.ui' not found in project"));
    QWidget parent;
    // The two failures differ: a missing file gives null and an error text, while a file that is
    // not XML gives the parent back with no children added. A non-null result does not prove that
    // a form was built.
    EXPECT_EQ(createUI(fixture(QStringLiteral("notxml.ui")), &parent, &error), &parent);
    EXPECT_TRUE(parent.children().isEmpty());
}

TEST(CreateUI, TheModuleManagerAsksTheLoader) {
    // The manager reaches the loader through this registration, so it has to come before
    // manager.createUI().
    registerFormLoader();
    HXManagerModules manager;
    QWidget parent;
    EXPECT_EQ(manager.createUI(fixture(QStringLiteral("tree.ui")), nullptr, &parent), &parent);
    EXPECT_TRUE(parent.findChild<QLabel*>(QStringLiteral("lblNombre")));
}

}  // namespace

#include "test_createui.moc"
