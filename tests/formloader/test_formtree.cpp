// The widget tree: the golden dump of corvane-uidump, the property rules, the
// spacer setting, encodings, the depth bound and the form's visibility.
#include "formloader/xjqt3ui.h"

#include "core/hxsettings.h"
#include "logsink.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace corvane;
using namespace corvane::formloader;
using corvane::test::fixture;
using corvane::test::LogLines;
using corvane::test::parse;

namespace {

// A Designer 3 document of one top widget holding body.
QString doc(const QString& body, const QString& cls = QStringLiteral("QWidget")) {
    // Both markers are filled by the two-string form of arg, which replaces them in a single pass,
    // so a %1 that happens to stand inside body is left as it is. The name property comes before
    // body, and every form built from this text is therefore called formPrueba. The single quotes
    // used in the bodies and the double quotes here are equal in XML.
    return QStringLiteral("<!DOCTYPE UI><UI version=\"3.3\" stdsetdef=\"1\"><class>F</class><widget class=\"%1\">"
                          "<property name=\"name\"><cstring>formPrueba</cstring></property>%2</widget></UI>")
        .arg(cls, body);
}

// A fresh loader for each call, so nothing carries over from one document to the next. It is gone
// when the call returns; the tests that use this helper can look at the form and the log, but not
// at the loader's icons.
bool load(const QString& xml, QWidget* form) {
    XJQt3Ui loader;
    return loader.loadDocument(parse(xml), form);
}

TEST(FormTree, UidumpPrintsTheGoldenTree) {
    QProcess p;
    // Runs the command as a child process, so its exit code and output streams are tested together
    // with the loader.
    p.start(QStringLiteral(CORVANE_UIDUMP), {fixture(QStringLiteral("tree.ui"))});
    // The wait ends after 60000 ms, one minute, and also gives false when the program could not be
    // started. The test stops here in both cases, since exit code and output would mean nothing.
    ASSERT_TRUE(p.waitForFinished(60000));
    QFile golden(fixture(QStringLiteral("tree.dump")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The whole output is compared, so indentation and the final newline count as well. Any
    // intended change to the dump format needs a new tree.dump.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(golden.readAll()));
}

TEST(FormTree, UidumpRefusesWhatDoesNotRead) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("roto.ui"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Neither element is closed, so the text ends before it is well-formed XML.
    f.write("<UI version='3.3'><widget>");
    f.close();
    // Three argument lists: a file with broken XML, a path where no file was written, and no
    // argument. The first two expect exit code 1 and the empty list 2, so a caller can tell a form
    // that does not read from a command without a file.
    for (const QStringList& args : {QStringList{broken}, QStringList{dir.filePath(QStringLiteral("nada.ui"))}, QStringList{}}) {
        QProcess p;
        p.start(QStringLiteral(CORVANE_UIDUMP), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), args.isEmpty() ? 2 : 1) << args.join(' ').toStdString();
        // Standard output has to stay empty on failure, or a caller that stores the dump would
        // take a partial tree for a result.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

TEST(FormTree, TheFormsOwnPropertiesAndMaps) {
    LogLines log;
    QWidget form;
    ASSERT_TRUE(load(doc(QStringLiteral(
        "<property name='caption'><string>Clientes</string></property>"
        "<property name='geometry'><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>"
        "<attribute name='title'><string>X</string></attribute>")), &form));
    EXPECT_EQ(form.objectName(), QStringLiteral("formPrueba"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Clientes"));
    EXPECT_EQ(form.size(), QSize(300, 200));
    // property() gives an invalid variant for a name the object does not have, so this shows that
    // the load left a value under ui_ on the form.
    EXPECT_TRUE(form.property("ui_").isValid());
    // The top widget has no tab widget around it to take a title. The attribute is logged with its
    // value and the load still succeeds; in TabPagesTakeTheirTitles the same attribute names a
    // tab.
    EXPECT_TRUE(log.has(QStringLiteral("qt3ui: [NOT ASSIGNED] attribute 'title' => 'X' QWidget attribute")))
        << log.lines.join('|').toStdString();
    EXPECT_TRUE(log.has(QStringLiteral("form: formPrueba")));
}

// One document holds good and bad properties side by side, because a bad one must not stop those
// after it. The label's geometry cannot be read as a rectangle, yet its text, next in order, is
// applied. The load returns true in spite of the unknown property, the missing icon and the
// unknown tag.
TEST(FormTree, PropertyRules) {
    LogLines log;
    QWidget form;
    ASSERT_TRUE(load(doc(QStringLiteral(
        "<vbox><property name='name'><cstring>caja</cstring></property>"
        " <widget class='QLabel'><property name='name'><cstring>colores</cstring></property>"
        "  <property name='paletteForegroundColor'><color><red>255</red></color></property>"
        "  <property name='paletteBackgroundColor'><color><red>16</red><green>32</green><blue>48</blue></color></property>"
        "  <property name='fieldName'><cstring>nombre</cstring></property>"
        "  <property name='geometry'><string>no es un rectángulo</string></property>"
        "  <property name='text'><string>sigue</string></property>"
        "  <property name='layoutMargin' stdset='8'/>"
        " </widget>"
        " <widget class='QPushButton'><property name='name'><cstring>pb</cstring></property>"
        "  <property name='accel'><string>Ctrl+S</string></property>"
        "  <property name='iconSet'><iconset>noEsta</iconset></property>"
        "  <property name='margin'><number>3</number></property></widget>"
        " <widget class='QSpinBox'><property name='name'><cstring>spin</cstring></property>"
        "  <property name='maxValue'><number>500</number></property><property name='lineStep'><number>5</number></property></widget>"
        " <widget class='QComboBox'><property name='name'><cstring>combo</cstring></property>"
        "  <item><property name='text'><string>Uno</string></property></item>"
        "  <item><property name='text'><string>Dos</string></property></item></widget>"
        "</vbox>"
        "<property name='layoutSpacing' stdset='0'/>"
        "<unknownthing/>")), &form));
    auto* label = form.findChild<QLabel*>(QStringLiteral("colores"));
    ASSERT_TRUE(label);
    // Red 16, green 32 and blue 48 are 10, 20 and 30 in hexadecimal, hence #102030. The comparison
    // covers the whole style sheet, so the foreground colour that the document also gives must not
    // appear in it.
    EXPECT_EQ(label->styleSheet(), QStringLiteral("background-color:#102030"));
    EXPECT_EQ(label->text(), QStringLiteral("sigue"));
    // layoutMargin carries its number in the stdset attribute, and 8 comes out as 4 on each side.
    // The push button below has a plain margin of 3, which is taken unchanged.
    EXPECT_EQ(label->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_TRUE(log.has(QStringLiteral("qt3ui: Missing property fieldName for 'QLabel'"))) << log.lines.join('|').toStdString();
    // The document writes this property with single quotes and the log shows double ones: the
    // message holds the element written out again from the tree, not the source text.
    EXPECT_TRUE(log.has(QStringLiteral("<property name=\"geometry\"><string>no es un rectángulo</string></property>")));
    auto* pb = form.findChild<QPushButton*>(QStringLiteral("pb"));
    ASSERT_TRUE(pb);
    // accel is the Qt 3 name of what QPushButton now calls shortcut. In the same way maxValue and
    // lineStep of the spin box below have to reach maximum and singleStep.
    EXPECT_EQ(pb->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(pb->contentsMargins(), QMargins(3, 3, 3, 3));
    // The document has no images section, so the name cannot be found. The button is made all the
    // same, and the margin that follows the icon is still applied.
    EXPECT_TRUE(log.has(QStringLiteral("Icono noEsta no encontrado.")));
    auto* spin = form.findChild<QSpinBox*>(QStringLiteral("spin"));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->maximum(), 500);
    EXPECT_EQ(spin->singleStep(), 5);
    auto* combo = form.findChild<QComboBox*>(QStringLiteral("combo"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Dos"));
    ASSERT_TRUE(form.layout());
    EXPECT_EQ(form.layout()->objectName(), QStringLiteral("caja"));
    // layoutSpacing belongs to the form and stands after the vbox in the document, yet it has to
    // reach the layout made before it. The document gives the form no margin, so the 2 on each
    // side is what a layout gets by default here.
    EXPECT_EQ(form.layout()->spacing(), 0);
    EXPECT_EQ(form.layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    // With this constraint the form's minimum and maximum sizes follow those of its layout.
    EXPECT_EQ(form.layout()->sizeConstraint(), QLayout::SetMinAndMaxSize);
    // The message names the class of the widget that holds the tag and then the tag itself.
    EXPECT_TRUE(log.has(QStringLiteral("corvanelib.xjqt3ui: Unknown widget xml tag QWidget unknownthing")));
}

TEST(FormTree, WarningsFollowTheDebugLevel) {
    LogLines log;
    // The level is set through a free function and outlasts this test, so it goes back to 100
    // straight after the load, before any check.
    setDebugLevel(50);
    QWidget form;
    // One unknown tag and one property whose value is an empty date element, to provoke both
    // messages.
    load(doc(QStringLiteral("<unknownthing/><property name='x'><date/></property>")), &form);
    setDebugLevel(100);
    // The absence means something because PropertyRules finds the warning for the same tag in its
    // log.
    EXPECT_FALSE(log.has(QStringLiteral("Unknown widget xml tag")));
    EXPECT_FALSE(log.has(QStringLiteral("Unknown variant")));
}

// Goes through the items in order and returns the first that is a spacer; widgets and nested
// layouts give null from spacerItem(). A null layout ends the loop at once and also gives null.
// Nested layouts are not searched, and the item still belongs to the layout.
QSpacerItem* firstSpacer(QLayout* l) {
    for (int i = 0; l && i < l->count(); ++i)
        if (QSpacerItem* s = l->itemAt(i)->spacerItem()) return s;
    return nullptr;
}

TEST(FormTree, VerticalFixedSpacerExpandsUnlessLegacy) {
    const QString body = QStringLiteral(
        "<vbox><spacer><property name='name'><cstring>s</cstring></property>"
        "<property name='orientation'><enum>Vertical</enum></property>"
        "<property name='sizeType'><enum>Fixed</enum></property>"
        "<property name='sizeHint'><size><width>20</width><height>16</height></size></property></spacer></vbox>");
    for (bool legacy : {false, true}) {
        // Written before the load, because the loader has to find the value while it builds the
        // spacer. With false, a vertical spacer of size type Fixed is expected to become
        // Expanding; with true it stays Fixed.
        HXSettings().writeEntry(QStringLiteral("rucomportamiento/spacerLegacy"), legacy);
        QWidget form;
        ASSERT_TRUE(load(doc(body), &form));
        QSpacerItem* s = firstSpacer(form.layout());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->sizePolicy().verticalPolicy(), legacy ? QSizePolicy::Fixed : QSizePolicy::Expanding) << legacy;
        // Across the spacer's orientation the policy is Fixed in both rounds, and the size hint of
        // 20 x 16 passes through unchanged.
        EXPECT_EQ(s->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(s->sizeHint(), QSize(20, 16));
    }
    // The setting is kept outside the form, so it is put back to false or later loads would read
    // the legacy value.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/spacerLegacy"), false);
}

TEST(FormTree, DirectChildrenGoIntoAVerticalBoxWithPlainFonts) {
    QWidget form;
    ASSERT_TRUE(load(doc(QStringLiteral(
        "<widget class='QLabel'><property name='name'><cstring>negrita</cstring></property>"
        "<property name='font'><font><bold>1</bold><italic>1</italic></font></property></widget>")), &form));
    auto* label = form.findChild<QLabel*>(QStringLiteral("negrita"));
    ASSERT_TRUE(label);
    // The label stands directly in the top widget without a vbox, so this layout is one the loader
    // added by itself. The cast gives null both for a missing layout and for one of another class.
    ASSERT_TRUE(qobject_cast<QVBoxLayout*>(form.layout()));
    EXPECT_EQ(form.layout()->indexOf(label), 0);
    // The document asks for bold and italic with the value 1, and a plain font is the expected
    // result all the same.
    EXPECT_FALSE(label->font().bold());
    EXPECT_FALSE(label->font().italic());
    // No margin is given for this label and it ends with zero on each side, unlike the one in
    // PropertyRules, which has a layoutMargin.
    EXPECT_EQ(label->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(FormTree, LineIsAFrameShapedByItsOrientation) {
    QWidget form;
    ASSERT_TRUE(load(doc(QStringLiteral(
        "<vbox><widget class='Line'><property name='name'><cstring>vertical</cstring></property>"
        "<property name='orientation'><enum>Vertical</enum></property></widget></vbox>")), &form));
    // Line is not a Qt class. The widget is looked up as a QFrame, and its Vertical orientation
    // has to arrive as the frame shape VLine.
    auto* line = form.findChild<QFrame*>(QStringLiteral("vertical"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->frameShape(), QFrame::VLine);
    // This is the style sheet createWidget puts on a class it does not know, so the check shows
    // that Line did not end as the placeholder.
    EXPECT_NE(line->styleSheet(), QStringLiteral("* { background-color: #fa3; } "));
}

TEST(FormTree, SameCaptionInEitherEncoding) {
    QTemporaryDir dir;
    // doc writes no encoding declaration, so the two files differ just in their bytes. In
    // ISO-8859-15 the ó is the single byte F3, and followed by the letter n that is not valid
    // UTF-8; the reader has to tell the encodings apart from such bytes.
    const QString text = doc(QStringLiteral("<property name='caption'><string>Facturación año</string></property>"));
    const QString utf8 = dir.filePath(QStringLiteral("utf8.ui")), latin = dir.filePath(QStringLiteral("latin9.ui"));
    QFile a(utf8), b(latin);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(text.toUtf8());
    b.write(QTextCodec::codecForName("ISO-8859-15")->fromUnicode(text));
    // QFile buffers what is written. Without closing first, loadUi, which opens the files again by
    // their paths, could find them empty or cut short.
    a.close();
    b.close();
    QWidget fa, fb;
    ASSERT_TRUE(loadUi(utf8, &fa));
    ASSERT_TRUE(loadUi(latin, &fb));
    EXPECT_EQ(fa.windowTitle(), QStringLiteral("Facturación año"));
    EXPECT_EQ(fb.windowTitle(), fa.windowTitle());
}

TEST(FormTree, UnreadableFileBuildsNothing) {
    QWidget form;
    // A name set beforehand shows whether the form was touched, since a load that succeeds
    // replaces it with the name in the document.
    form.setObjectName(QStringLiteral("sinTocar"));
    EXPECT_FALSE(loadUi(QStringLiteral("/nonexistent/form.ui"), &form));
    EXPECT_EQ(form.objectName(), QStringLiteral("sinTocar"));
    EXPECT_TRUE(form.children().isEmpty());
}

TEST(FormTree, TooDeepAFormIsRefused) {
    // Writes the opening tags first and the closing tags after them, which gives a single chain of
    // widgets inside the top one. nested(2) holds two opening tags followed by two closing tags.
    auto nested = [](int levels) {
        QString body;
        for (int i = 0; i < levels; ++i) body += QStringLiteral("<widget class='QWidget'>");
        for (int i = 0; i < levels; ++i) body += QStringLiteral("</widget>");
        return doc(body);
    };
    LogLines log;
    QWidget deep, fine;
    // Five levels over the bound, so the result does not depend on whether the top widget is
    // counted. The refusal must leave the form without children, not with the levels that would
    // still have fitted.
    EXPECT_FALSE(load(nested(kMaxWidgetDepth + 5), &deep));
    EXPECT_TRUE(deep.children().isEmpty());
    EXPECT_TRUE(log.has(QStringLiteral("niveles"))) << log.lines.join('|').toStdString();
    // Thirty levels have to load, which keeps the bound from being lowered to a depth that real
    // forms may reach.
    EXPECT_TRUE(load(nested(30), &fine));
}

// Records whether the form was visible when its first child arrived.
class ChildWatch : public QObject {
public:
    // visibleThen starts with the value the test rejects, so a filter that is not called cannot
    // pass for a hidden form.
    bool sawChild = false, visibleThen = true;
    bool eventFilter(QObject* o, QEvent* e) override {
        // sawChild also works as a latch: later children do not overwrite what was read for the
        // first one.
        if (e->type() == QEvent::ChildAdded && !sawChild) {
            sawChild = true;
            // ChildAdded is sent to the parent, so o is the form the filter was installed on. The
            // cast relies on that object being a QWidget.
            visibleThen = static_cast<QWidget*>(o)->isVisible();
        }
        // False lets the event go on to the form; the filter just looks.
        return false;
    }
};

TEST(FormTree, TheFormIsHiddenWhileItLoads) {
    QWidget form;
    // Shown before the load, because a form that was hidden from the start would pass the check
    // without the loader doing anything.
    form.show();
    ChildWatch watch;
    form.installEventFilter(&watch);
    ASSERT_TRUE(load(doc(QStringLiteral("<widget class='QLabel'/>")), &form));
    EXPECT_TRUE(watch.sawChild);
    EXPECT_FALSE(watch.visibleThen);
    // A form that was visible has to be visible again once the load returns, not left hidden.
    EXPECT_TRUE(form.isVisible());
}

TEST(FormTree, TabPagesTakeTheirTitles) {
    QWidget form;
    ASSERT_TRUE(load(doc(QStringLiteral(
        "<vbox><widget class='QTabWidget'><property name='name'><cstring>tabs</cstring></property>"
        "<widget class='QWidget'><attribute name='title'><string>Datos</string></attribute></widget>"
        "<widget class='QWidget'/></widget></vbox>")), &form));
    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("tabs"));
    ASSERT_TRUE(tabs);
    // Widgets directly inside the tab widget become its pages, in document order. The first takes
    // its tab text from the title attribute; the second has none and gets UnnamedTab.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Datos"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("UnnamedTab"));
}

}  // namespace

namespace {

// The demo module's forms through the developer command.
TEST(FormTree, UidumpOnTheDemoForms) {
    struct DemoCase {
        const char* file;
        const char* first;  // start of the first line
        const char* shows;  // a line the tree holds
    };
    // The spaces that start the third column take part in the comparison, which looks for a whole
    // equal line. A node that moves to another indentation fails although its text is the same.
    const DemoCase cases[] = {
        {"agenda.ui", "QMainWindow \"agenda\"", "      action \"provincias\" text=\"Provincias\""},
        {"forms/clientes.ui", "QWidget \"formClientes\"", "    QLabel \"lblResumen\" text=\"Clientes de la agenda\""},
        {"forms/clientes_rec.ui", "QWidget \"formRecordClientes\"", "    cell 3,0 span 1,1"},
    };
    for (const DemoCase& c : cases) {
        QProcess p;
        p.start(QStringLiteral(CORVANE_UIDUMP), {QDir(QStringLiteral(CORVANE_DEMO)).filePath(QString::fromLatin1(c.file))});
        ASSERT_TRUE(p.waitForFinished(60000));
        // A failed exit code does not end the test, so the output is still checked and the next
        // forms still run.
        EXPECT_EQ(p.exitCode(), 0) << c.file;
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Splitting an empty text gives a list with one empty string, so first() is valid even
        // when the command printed nothing.
        EXPECT_TRUE(lines.first().startsWith(QString::fromUtf8(c.first))) << c.file << ": " << lines.first().toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.shows))) << c.file << ":\n" << lines.join('\n').toStdString();
    }
}

}  // namespace
