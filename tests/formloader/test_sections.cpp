// Images, action definitions, the menu bar, tool bars and plain connections.
#include "formloader/xjqt3ui.h"

#include "logsink.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QToolBar>

using namespace corvane;
using namespace corvane::formloader;
using corvane::test::fixture;
using corvane::test::LogLines;
using corvane::test::parse;

namespace {

// Searches the form's direct children and no deeper, so an action of the same name inside a menu
// or tool bar is not taken for the defined one. Gives null when there is none.
QAction* definedAction(QWidget* form, const QString& name) {
    return form->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

TEST(FormSections, MainWindowDocument) {
    LogLines log;
    QMainWindow form;
    XJQt3Ui loader;
    ASSERT_TRUE(loader.loadUi(fixture(QStringLiteral("mainwindow.ui")), &form));

    // An XPM.GZ image gives the action its icon; an unknown image name is skipped silently.
    QAction* nuevo = definedAction(&form, QStringLiteral("aNuevo"));
    ASSERT_TRUE(nuevo);
    EXPECT_FALSE(nuevo->icon().isNull());
    // An exact red pixel shows that the image data were really decoded; a non-null icon alone
    // would not.
    EXPECT_EQ(nuevo->icon().pixmap(4, 4).toImage().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(nuevo->toolTip(), QStringLiteral("Nuevo registro"));
    QAction* abrir = definedAction(&form, QStringLiteral("aAbrir"));
    ASSERT_TRUE(abrir);
    EXPECT_TRUE(abrir->icon().isNull());
    EXPECT_FALSE(log.has(QStringLiteral("sinImagen")));
    // A broken stream is a null image and a log line.
    EXPECT_TRUE(loader.icons().value(QStringLiteral("roto")).isNull());
    // value() also gives a null icon for a name that is not there, so it is this line that shows
    // the image was read and refused.
    EXPECT_TRUE(log.has(QStringLiteral("Imagen roto")));

    // The menu bar is made but not installed.
    auto* bar = form.findChild<QMenuBar*>(QStringLiteral("menubar"));
    ASSERT_TRUE(bar);
    // menuWidget() just reports what is installed. menuBar() would create and install an empty bar
    // when there is none, and so change what is being tested.
    EXPECT_NE(form.menuWidget(), bar);
    EXPECT_TRUE(bar->acceptDrops());
    auto* fichero = bar->findChild<QMenu*>(QStringLiteral("menuFichero"));
    ASSERT_TRUE(fichero);
    EXPECT_EQ(fichero->title(), QStringLiteral("&Fichero"));
    // Stops the test on a wrong count, since at(0) and at(1) below need both entries.
    ASSERT_EQ(fichero->actions().size(), 2);  // the separator is not read
    EXPECT_EQ(fichero->actions().at(0)->text(), QStringLiteral("Nuevo"));
    EXPECT_FALSE(fichero->actions().at(0)->icon().isNull());
    // A submenu stands in its parent's list as an action, and menu() leads from there to the
    // QMenu.
    QMenu* recientes = fichero->actions().at(1)->menu();
    ASSERT_TRUE(recientes);
    EXPECT_EQ(recientes->objectName(), QStringLiteral("menuRecientes"));

    // The tool bar: copied action, separator, and an unknown action showing its name.
    auto* tools = form.findChild<QToolBar*>(QStringLiteral("barraHerramientas"));
    ASSERT_TRUE(tools);
    EXPECT_EQ(form.toolBarArea(tools), Qt::TopToolBarArea);
    // QToolBar declares no property called label, so the value is read back as a dynamic one.
    EXPECT_EQ(tools->property("label").toString(), QStringLiteral("Herramientas"));
    const QList<QAction*> entries = tools->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Nuevo"));
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[1]->text(), QStringLiteral("separator"));
    EXPECT_EQ(entries[2]->text(), QStringLiteral("aInexistente"));
    EXPECT_EQ(entries[2]->objectName(), QStringLiteral("aInexistente"));
    EXPECT_TRUE(entries[2]->icon().isNull());

    // A main window makes no connections.
    auto* salir = form.findChild<QPushButton*>(QStringLiteral("pbSalir"));
    ASSERT_TRUE(salir);
    // With null for receiver and slot, disconnect cuts whatever hangs on clicked and returns true
    // if there was something. False therefore means that nothing had been connected. The call
    // removes connections, so it belongs after the other checks.
    EXPECT_FALSE(QObject::disconnect(salir, &QPushButton::clicked, nullptr, nullptr));
}

TEST(FormSections, EmptyMenuBarMakesNoBar) {
    QWidget form;
    XJQt3Ui loader;
    // The two documents differ in one point: this menubar holds a name property and the next one
    // is empty. One loader reads both, so nothing of the first bar may turn up in the second form.
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'><property name='name'><cstring>f</cstring></property></widget>"
        "<menubar><property name='name'><cstring>menubar</cstring></property></menubar></UI>")), &form));
    // A bar with properties only still counts as having children: it is made.
    EXPECT_TRUE(form.findChild<QMenuBar*>());
    QWidget empty;
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'><property name='name'><cstring>f</cstring></property></widget>"
        "<menubar/></UI>")), &empty));
    EXPECT_FALSE(empty.findChild<QMenuBar*>());
}

TEST(FormSections, ActionChildrenEnterTheUiMap) {
    QWidget form;
    XJQt3Ui loader;
    // The tool button refers to aBorrar before the actions section that defines it. Reading
    // strictly from top to bottom would not yet know the text Borrar at that point.
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'><property name='name'><cstring>f</cstring></property>"
        "<vbox><widget class='QToolButton'><property name='name'><cstring>tb</cstring></property>"
        "<action name='aBorrar'/></widget></vbox></widget>"
        "<actions><action><property name='name'><cstring>aBorrar</cstring></property>"
        "<property name='text'><string>Borrar</string></property>"
        "<property name='menuText'><string>&amp;Borrar</string></property></action></actions></UI>")), &form));
    const QVariantMap ui = uiMap(&form);
    ASSERT_TRUE(ui.contains(QStringLiteral("aBorrar")));
    // The map stores its objects as QObject pointers inside variants, so the value is taken out as
    // such and then cast; the cast gives null for anything but an action.
    auto* action = qobject_cast<QAction*>(ui.value(QStringLiteral("aBorrar")).value<QObject*>());
    ASSERT_TRUE(action);
    // The definition gives both text and menuText; the action shows text, without the ampersand.
    EXPECT_EQ(action->text(), QStringLiteral("Borrar"));
    auto* tb = form.findChild<QWidget*>(QStringLiteral("tb"));
    ASSERT_TRUE(tb);
    // The button has to hold the same object as the map, not a copy with the same name.
    EXPECT_TRUE(tb->actions().contains(action));
}

TEST(FormSections, PlainConnectionsAndTheirLogLines) {
    LogLines log;
    QWidget form;
    XJQt3Ui loader;
    // Five connections with five outcomes: toggle() works, the sender aSalir is an action and not
    // a widget, the receiver nadie does not exist, chk has no slot noExiste(), and init() on the
    // form itself is logged as a connection to the script side. None of them makes the load fail.
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'><property name='name'><cstring>f</cstring></property>"
        "<vbox><widget class='QPushButton'><property name='name'><cstring>pb</cstring></property></widget>"
        "<widget class='QCheckBox'><property name='name'><cstring>chk</cstring></property></widget></vbox></widget>"
        "<actions><action><property name='name'><cstring>aSalir</cstring></property></action></actions>"
        "<connections>"
        "<connection><sender>pb</sender><signal>clicked()</signal><receiver>chk</receiver><slot>toggle()</slot></connection>"
        "<connection><sender>aSalir</sender><signal>activated()</signal><receiver>f</receiver><slot>close()</slot></connection>"
        "<connection><sender>pb</sender><signal>clicked()</signal><receiver>nadie</receiver><slot>x()</slot></connection>"
        "<connection><sender>pb</sender><signal>clicked()</signal><receiver>chk</receiver><slot>noExiste()</slot></connection>"
        "<connection><sender>pb</sender><signal>clicked()</signal><receiver>f</receiver><slot>init()</slot></connection>"
        "</connections></UI>")), &form));
    auto* pb = form.findChild<QPushButton*>(QStringLiteral("pb"));
    auto* chk = form.findChild<QCheckBox*>(QStringLiteral("chk"));
    ASSERT_TRUE(pb && chk);
    // An unchecked box becomes checked when toggle() runs once. The four connections after it in
    // the document have been handled by now and must not have disturbed it.
    pb->click();
    EXPECT_TRUE(chk->isChecked());
    // The action is defined in this document, yet it does not count as a sender; what the log
    // reports is a sender not found.
    EXPECT_TRUE(log.has(QStringLiteral("Connection sender not found:aSalir"))) << log.lines.join('|').toStdString();
    EXPECT_TRUE(log.has(QStringLiteral("Connection receiver not found:nadie")));
    EXPECT_TRUE(log.has(QStringLiteral("Error connecting: pb clicked() chk noExiste()")));
    EXPECT_TRUE(log.has(QStringLiteral("Conectando de UI a QS: ('pb'.'clicked()' -> 'f'.'init')")));
}

TEST(FormSections, InflationIsBounded) {
    // 2 * 1024 * 1024 is 2097152 bytes of one value, which compress to a far smaller stream: a
    // short input with a long result, the case the bound is for.
    const QByteArray zeros(2 * 1024 * 1024, '\0');
    // qCompress writes a four-byte length before the zlib data, and inflateBounded takes the bare
    // stream.
    const QByteArray stream = qCompress(zeros).mid(4);  // without Qt's length prefix
    bool ok = false;
    // The limit is inclusive: a result of exactly that size passes, and with a limit one byte
    // lower the next call fails.
    EXPECT_EQ(inflateBounded(stream, zeros.size(), &ok).size(), zeros.size());
    EXPECT_TRUE(ok);
    // Too long a result gives an empty array, not one cut off at the limit.
    EXPECT_TRUE(inflateBounded(stream, zeros.size() - 1, &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Half a stream fails too, although the limit would be wide enough. The ok flag matters
    // because an empty array alone does not tell a failure from data that inflate to nothing.
    EXPECT_TRUE(inflateBounded(stream.left(stream.size() / 2), zeros.size(), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(inflateBounded(QByteArray("not zlib"), 100, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(FormSections, AnOversizedImageIsNull) {
    LogLines log;
    // 1024 bytes over the bound. A single repeated letter compresses so well that the document
    // stays short, and the bound has to act on the inflated size. The stream travels as
    // hexadecimal text in the XML.
    const QByteArray stream = qCompress(QByteArray(kMaxInflatedImage + 1024, 'a'), 9).mid(4);
    QWidget form;
    XJQt3Ui loader;
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'/><images><image name='grande'><data format='XPM.GZ'>%1</data></image>"
        "</images></UI>").arg(QString::fromLatin1(stream.toHex()))), &form));
    // Checked first because value() would also be null for a missing name: the refused image keeps
    // its entry, with a null icon.
    ASSERT_TRUE(loader.icons().contains(QStringLiteral("grande")));
    EXPECT_TRUE(loader.icons().value(QStringLiteral("grande")).isNull());
    EXPECT_TRUE(log.has(QStringLiteral("Imagen grande")));
}

}  // namespace

namespace {

// A class of the table module whose construction loads another form, as a
// form's script may do while its own form loads.
TEST(FormSections, AFormLoadedDuringALoadLeavesItIntact) {
    // A static local can be used in the function below without a capture. The inner form has no
    // parent, so the test deletes it itself at the end.
    static QWidget* inner = nullptr;
    registerWidgetClass(WidgetModule::Table, QStringLiteral("HXCargaOtro"), [](QWidget* parent) {
        auto* w = new QWidget(parent);
        inner = new QWidget;
        // Runs while the outer loadDocument is still building the vbox: the label despues, which
        // needs the image punto, comes after this widget.
        EXPECT_TRUE(loadUi(fixture(QStringLiteral("tree.ui")), inner));
        return w;
    });
    QMainWindow form;
    XJQt3Ui loader;
    // The order in the document matters. The widget that starts the inner load stands before the
    // label with the pixmap, so images lost during the inner load would leave that label empty.
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QMainWindow'><property name='name'><cstring>v</cstring></property>"
        "<widget class='QWidget'><vbox><widget class='HXCargaOtro'><property name='name'><cstring>otro</cstring></property></widget>"
        "<widget class='QLabel'><property name='name'><cstring>despues</cstring></property>"
        "<property name='pixmap'><pixmap>punto</pixmap></property></widget></vbox></widget></widget>"
        "<images><image name='punto'><data format='XPM'>%1</data></image></images></UI>")
        .arg(QString::fromLatin1(QByteArray("/* XPM */\nstatic const char *p[] = {\"1 1 1 1\", \". c #00ff00\", \".\"};\n").toHex()))), &form));
    ASSERT_TRUE(inner);
    // Each form keeps the name from its own document; mixed-up state between the two loads would
    // show here.
    EXPECT_EQ(inner->objectName(), QStringLiteral("formClientes"));
    EXPECT_EQ(form.objectName(), QStringLiteral("v"));
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("otro")));
    auto* label = form.findChild<QLabel*>(QStringLiteral("despues"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->pixmap(Qt::ReturnByValue).isNull());  // the outer load's images survived the inner one
    EXPECT_FALSE(loader.icons().value(QStringLiteral("punto")).isNull());
    delete inner;
}

}  // namespace

namespace {

// A widget with two layouts keeps the first; the second is dropped, its widgets stay.
TEST(FormSections, ASecondLayoutIsLeftOut) {
    LogLines log;
    QWidget form;
    XJQt3Ui loader;
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'><property name='name'><cstring>f</cstring></property>"
        "<vbox><property name='name'><cstring>primera</cstring></property>"
        "<widget class='QLabel'><property name='name'><cstring>uno</cstring></property></widget></vbox>"
        "<hbox><property name='name'><cstring>segunda</cstring></property>"
        "<widget class='QLabel'><property name='name'><cstring>dos</cstring></property></widget></hbox>"
        "</widget></UI>")), &form));
    ASSERT_TRUE(form.layout());
    EXPECT_EQ(form.layout()->objectName(), QStringLiteral("primera"));
    // findChild also searches below the direct children, so the second layout is gone altogether
    // and not merely left unattached.
    EXPECT_FALSE(form.findChild<QLayout*>(QStringLiteral("segunda")));
    // This label was read inside the dropped layout but remains a descendant of the form, so code
    // that looks it up by name still finds it.
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("dos")));
    EXPECT_TRUE(log.has(QStringLiteral("already has a layout"))) << log.lines.join('|').toStdString();
}

TEST(FormSections, AnImageOfTooManyPointsIsNotDecoded) {
    LogLines log;
    // An XPM header announcing 20000 x 20000 points, without the rows.
    const QByteArray xpm("/* XPM */\nstatic const char *g[] = {\"20000 20000 1 1\", \". c #000000\"};\n");
    QWidget form;
    XJQt3Ui loader;
    // 20000 x 20000 is 400 million points, about 1.6 GB at four bytes each, announced by fewer
    // than 100 bytes of text. The format is plain XPM, so the limit on inflated data has no part
    // in this; the number of points needs its own check.
    ASSERT_TRUE(loader.loadDocument(parse(QStringLiteral(
        "<UI version='3.3'><widget class='QWidget'/><images><image name='enorme'><data format='XPM'>%1</data></image>"
        "</images></UI>").arg(QString::fromLatin1(xpm.toHex()))), &form));
    EXPECT_TRUE(loader.icons().value(QStringLiteral("enorme")).isNull());
    // The message gives the size from the header, which has to be read and judged before any
    // memory for the points is taken.
    EXPECT_TRUE(log.has(QStringLiteral("Imagen enorme: 20000x20000 puntos"))) << log.lines.join('|').toStdString();
}

}  // namespace
