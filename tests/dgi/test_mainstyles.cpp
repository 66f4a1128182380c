// The "corvane" main window and the mobile main window's overrides, off screen.
#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "dgi/remotemainwindow.h"
#include "mainform/corvanestyle.h"
#include "mainform/mobile.h"
#include "fakeprompt.h"
#include "tests/application/fakeproject.h"
#include "tests/mainform/fakeenv.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The slot is the same for each action made here, so tests tell actions apart by name and text
// only.
MainFormAction action(const QString& name, const QString& text) {
    MainFormAction a;
    a.name = name;
    a.text = text;
    a.slot = QStringLiteral("openDefaultForm()");
    return a;
}

// Areas B and A, modules m2 (B), m1 (A) and m3 of an area the project lacks.
struct Project {
    // B is listed before A and m2 is added before m1, so the expected order Alfa, Beta, Z cannot
    // come from the order of insertion.
    ProjectAreas areas;
    QMap<QString, MainFormRecord> records;
    Project() {
        areas.areas = {{QStringLiteral("B"), QStringLiteral("Beta")}, {QStringLiteral("A"), QStringLiteral("Alfa")}};
        auto add = [&](const QString& id, const QString& area, const QStringList& toolbar) {
            areas.modules.insert(id, {id, area, QStringLiteral("Módulo ") + id, QPixmap()});
            MainFormRecord r;
            r.module = id;
            r.toolbar = toolbar;
            // The button text is the action name in upper case: clientes becomes CLIENTES, which
            // the button tests compare with.
            for (const QString& a : toolbar) r.actions.insert(a, action(a, a.toUpper()));
            // This action is in the record but not in its toolbar list, so it must not give a
            // button. Module m1 thus holds three actions and shows two buttons.
            r.actions.insert(QStringLiteral("menuOnly_") + id, action(QStringLiteral("menuOnly_") + id, QStringLiteral("x")));
            records.insert(id, r);
        };
        add(QStringLiteral("m2"), QStringLiteral("B"), {QStringLiteral("facturas")});
        add(QStringLiteral("m1"), QStringLiteral("A"), {QStringLiteral("clientes"), QStringLiteral("contactos")});
        // Area Z is missing from the area list and the toolbar is empty. The window must still
        // make a tab, titled with the bare id, and a page without buttons.
        add(QStringLiteral("m3"), QStringLiteral("Z"), {});
    }
};

// Puts a project into the global application for one scope and takes it out again. Declare it
// after the project it points to: locals die in reverse order, so the pointer is cleared while the
// project still exists.
struct KzProject {
    explicit KzProject(IProject* p) { kzApp()->setProject(p); }
    ~KzProject() { kzApp()->setProject(nullptr); }
};

// findChildren searches the whole subtree, so the buttons are found however deeply the page nests
// them. The list keeps the order found, and comparing it checks the order of the buttons too.
QStringList buttonTexts(QWidget* page) {
    QStringList out;
    for (QToolButton* b : page->findChildren<QToolButton*>()) out << b->text();
    return out;
}

}  // namespace

TEST(CorvaneStyle, AreaTabsSortedByIdWithOneButtonPerToolBarAction) {
    Project p;
    style_corvane::MainForm w;
    w.load(p.areas, p.records);
    QStringList tabs;
    for (int i = 0; i < w.areasTab->count(); ++i) tabs << w.areasTab->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Z")}));
    EXPECT_EQ(w.areas, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Z")}));
    // toolBoxs is keyed by the tab index, here 0 for Alfa. A missing key gives a null pointer, so
    // the check below must stop the test before the first use.
    QToolBox* alfa = w.toolBoxs.value(0);
    ASSERT_NE(alfa, nullptr);
    ASSERT_EQ(alfa->count(), 1);
    EXPECT_EQ(alfa->itemText(0), "Módulo m1");
    EXPECT_EQ(buttonTexts(alfa->widget(0)), (QStringList{QStringLiteral("CLIENTES"), QStringLiteral("CONTACTOS")}));
    EXPECT_TRUE(buttonTexts(w.toolBoxs.value(2)->widget(0)).isEmpty());
    EXPECT_EQ(w.windowTitle(), "Corvane");
    ASSERT_TRUE(w.mPModulos.contains(QStringLiteral("m1")));
    // Two is the length of m1's toolbar list, although its record holds three actions.
    EXPECT_EQ(w.mPModulos.value(QStringLiteral("m1"))->actions().size(), 2);
}

TEST(CorvaneStyle, ToolButtonRunsTheLiveActionsSlot) {
    test::FakeProject project;
    KzProject kz(&project);
    Project p;
    style_corvane::MainForm w;
    w.load(p.areas, p.records);
    // Tab 0 is area A because the tabs are sorted. The button is found by its object name, which
    // is the action name and not the visible text CLIENTES. click() runs the connected slot before
    // it returns, so the call can be checked at once.
    w.toolBoxs.value(0)->widget(0)->findChild<QToolButton*>(QStringLiteral("clientes"))->click();
    EXPECT_TRUE(project.calls.contains(QStringLiteral("openActionMasterForm:clientes")));
}

TEST(CorvaneStyle, TabsOpenedRoundTripAndExitQuestion) {
    test::FakePrompt prompt;
    test::Installed installed(&prompt);
    test::FakeProject project;
    KzProject kz(&project);
    Project p;
    // The saved tab list outlives a window, and load() reopens what it names. Emptying it first
    // keeps entries from other tests or runs out of the counts below.
    HXSettings().writeEntryList(QStringLiteral("application/mainForm/tabsOpened"), {});
    {
        // Made with new because an accepted close deletes the window. An object on the stack would
        // be destroyed twice.
        auto* w = new style_corvane::MainForm;
        w->load(p.areas, p.records);
        w->addFormTab(action(QStringLiteral("clientes"), QStringLiteral("C")), new QWidget);
        w->addFormTab(action(QStringLiteral("facturas"), QStringLiteral("F")), new QWidget);
        // Adding a name that is already open replaces its tab and moves it to the end: clientes,
        // facturas, then clientes again leaves facturas, clientes, which is two tabs and not
        // three.
        w->addFormTab(action(QStringLiteral("clientes"), QStringLiteral("C")), new QWidget);
        EXPECT_EQ(w->openTabs, (QStringList{QStringLiteral("facturas"), QStringLiteral("clientes")}));
        EXPECT_EQ(w->formTab->count(), 2);
        w->show();
        // The answer No makes the window refuse the close event, so close() returns false and the
        // window stays visible.
        prompt.answer = QMessageBox::No;
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompt.asked, (QStringList{QStringLiteral("question:Salir de Corvane:¿ Desea salir ?")}));
        // The tab list is written even when the user decides to stay, so at this point the
        // settings already hold both names.
        EXPECT_EQ(HXSettings().readListEntry(QStringLiteral("application/mainForm/tabsOpened")),
                  (QStringList{QStringLiteral("facturas"), QStringLiteral("clientes")}));
        w->closeFormTab(QStringLiteral("facturas"));
        // Closing a name that has no tab must change nothing: clientes is still the one saved
        // below.
        w->closeFormTab(QStringLiteral("nada"));
        prompt.answer = QMessageBox::Yes;
        EXPECT_TRUE(w->close());  // deleted on close
    }
    // The accepted close saved the list again, now without facturas. A new HXSettings object reads
    // it, so the value comes from the store and not from the window.
    EXPECT_EQ(HXSettings().readListEntry(QStringLiteral("application/mainForm/tabsOpened")),
              (QStringList{QStringLiteral("clientes")}));
    EXPECT_TRUE(HXSettings().readEntry(QStringLiteral("application/mainForm/mainFormSize")).toSize().isValid());
    // Drops the calls recorded so far, so that the ones found below come from the second window's
    // load().
    project.calls.clear();
    style_corvane::MainForm again;
    again.load(p.areas, p.records);
    // This window has no environment set, so load() reopens the saved tab through the project. One
    // saved name gives exactly one call.
    EXPECT_EQ(project.calls.filter(QStringLiteral("openActionMasterForm")),
              (QStringList{QStringLiteral("openActionMasterForm:clientes")}));
}

// With an environment set, a click asks it for the form and shows the result as a tab. Without
// one, as in the tests above, the same click goes to the project as openActionMasterForm.
TEST(CorvaneStyle, FormActionsOpenTheirMasterFormsAsTabs) {
    test::FakeProject project;
    KzProject kz(&project);
    test::StyleEnv env;
    Project p;
    HXSettings().writeEntryList(QStringLiteral("application/mainForm/tabsOpened"), {});
    auto click = [](style_corvane::MainForm& w, int area, const QString& name) {
        w.toolBoxs.value(area)->widget(0)->findChild<QToolButton*>(name)->click();
    };
    {
        style_corvane::MainForm w;
        // The environment must be set before load(), since load() already reopens saved tabs and
        // needs it for them.
        w.setEnv(&env);
        w.load(p.areas, p.records);
        click(w, 0, QStringLiteral("clientes"));
        click(w, 1, QStringLiteral("facturas"));
        click(w, 0, QStringLiteral("clientes"));
        // Each of the three clicks asks for a form, also the repeated one. The tabs do not grow
        // with it: the second clientes replaces the first and lands after facturas, at index 1.
        EXPECT_EQ(env.opened, (QStringList{QStringLiteral("clientes"), QStringLiteral("facturas"), QStringLiteral("clientes")}));
        ASSERT_EQ(w.formTab->count(), 2);
        EXPECT_EQ(w.openTabs, (QStringList{QStringLiteral("facturas"), QStringLiteral("clientes")}));
        // The tab is titled "Form clientes" and not with the action's text, CLIENTES.
        EXPECT_EQ(w.formTab->tabText(1), "Form clientes");
        EXPECT_EQ(w.formTab->currentIndex(), 1);
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent.
        EXPECT_EQ(w.formTab->widget(1)->parentWidget()->parentWidget(), w.formTab);
        EXPECT_TRUE(project.calls.filter(QStringLiteral("openActionMasterForm")).isEmpty());
        // Saves the tabs without closing the window, so no exit question is asked here.
        w.saveState();
    }
    // The next start reopens them in their order.
    env.opened.clear();
    style_corvane::MainForm again;
    again.setEnv(&env);
    again.load(p.areas, p.records);
    EXPECT_EQ(env.opened, (QStringList{QStringLiteral("facturas"), QStringLiteral("clientes")}));
    EXPECT_EQ(again.formTab->count(), 2);
}

TEST(MobileStyle, DocksStartClosedWhateverTheSettingsHold) {
    QMainWindow window;
    auto* dock = new QDockWidget(&window);
    // The object name is the middle part of the settings keys written below. If the two differ,
    // the stored size is not found.
    dock->setObjectName(QStringLiteral("corvaneDockModulesListView"));
    auto* tree = new QWidget;
    dock->setWidget(tree);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    HXSettings s;
    // The stored value says visible, the opposite of what is expected, so the closed dock cannot
    // come from reading this entry.
    s.writeEntry(QStringLiteral("MainWindow/corvaneDockModulesListView/visible"), true);
    s.writeEntry(QStringLiteral("MainWindow/corvaneDockModulesListView/width"), 123);
    s.writeEntry(QStringLiteral("MainWindow/corvaneDockModulesListView/height"), 77);
    // A dock in a hidden window is never visible. Showing the window first gives the isVisible()
    // check below its meaning.
    window.show();
    EXPECT_FALSE(style_mobile::dockReadState(dock, tree));
    EXPECT_FALSE(dock->isVisible());
    // Only the visibility is overridden: the stored width and height still reach the tree.
    EXPECT_EQ(tree->size(), QSize(123, 77));
}

TEST(MobileStyle, UnreadableWindowFormOnStandardOutput) {
    // Capturing has to begin before the call, and GetCapturedStdout() ends it. The comparison is
    // exact, including the line end.
    testing::internal::CaptureStdout();
    style_mobile::reportUnreadableForm(QStringLiteral("agenda.ui"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARN::corvanelib.plugins.mainform.mobile.mobile::widgetActions::No se ha podido cargar agenda.ui\n");
}

TEST(RemoteMainWindow, MapsAnswerTheJsonMembers) {
    test::FakeProject project;
    project.modulesList = QStringList{QStringLiteral("agenda")};
    jsonrpc::RemoteMainWindow w;
    w.setProject(&project);
    w.loadArea(QStringLiteral("D"), QStringLiteral("Demostracion"));
    ASSERT_TRUE(w.loadModule(QStringLiteral("agenda"), QStringLiteral("D"), QStringLiteral("Agenda")));
    testing::internal::CaptureStdout();
    // The refused module still leaves a trace: its area X was never given to loadArea, yet the
    // areas answer below lists it with its id as the title.
    EXPECT_FALSE(w.loadModule(QStringLiteral("roto"), QStringLiteral("X"), QStringLiteral("Roto")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARN: Ignorando modulo 'roto' por fallo al cargar\n");
    MainFormAction a = action(QStringLiteral("clientes"), QStringLiteral("Clientes"));
    a.iconName = QStringLiteral("image0");
    a.iconData = QStringLiteral("89504e47");
    w.loadAction(a, QStringLiteral("agenda"));
    // No module otro was loaded, but its action is kept and counts in the unfiltered answer below.
    w.loadAction(action(QStringLiteral("otra"), QStringLiteral("Otra")), QStringLiteral("otro"));
    // The first parameter repeats the member name, as in the remote call, and the second one
    // narrows the answer. An image name that is not known answers false instead of a string.
    struct Case {
        QString member;
        QVariantList params;
        QVariant answer;
    } cases[] = {
        {QStringLiteral("areas"), {QStringLiteral("areas")},
         QVariantMap{{QStringLiteral("D"), QStringLiteral("Demostracion")}, {QStringLiteral("X"), QStringLiteral("X")}}},
        {QStringLiteral("modules"), {QStringLiteral("modules"), QStringLiteral("D")},
         QVariantList{QStringLiteral("agenda"), QStringLiteral("Agenda"), QStringLiteral("D")}},
        {QStringLiteral("actions"), {QStringLiteral("actions"), QStringLiteral("agenda")},
         QVariantList{QStringLiteral("agenda"), QStringLiteral("clientes"), QStringLiteral("image0"),
                      QStringLiteral("openDefaultForm()")}},
        {QStringLiteral("image"), {QStringLiteral("image"), QStringLiteral("image0")}, QStringLiteral("89504e47")},
        {QStringLiteral("image"), {QStringLiteral("image"), QStringLiteral("image9")}, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(w.hasJson(c.member));
        EXPECT_EQ(w.json(c.member, c.params), c.answer) << c.member.toStdString();
    }
    // Without a module name the actions of all modules come back as one flat list of four values
    // each: module, name, icon name and slot. Two actions give 8.
    EXPECT_EQ(w.json_actions({QStringLiteral("actions")}).toList().size(), 8);
    EXPECT_FALSE(w.hasJson(QStringLiteral("borrar")));
}

TEST(MainFormRecord, ReadsToolBarActionsAndSlots) {
    // Action b stands twice in the toolbar, and has no text and only a toggled(bool) connection.
    // Action a has a text and an activated() connection.
    const QString ui = QStringLiteral(
        "<!DOCTYPE UI><UI version=\"3.3\"><class>m</class><widget class=\"QMainWindow\"/>"
        "<toolbars><toolbar><action name=\"b\"/><action name=\"a\"/><action name=\"b\"/></toolbar></toolbars>"
        "<actions><action><property name=\"name\"><cstring>a</cstring></property>"
        "<property name=\"text\"><string>Alta</string></property></action>"
        "<action><property name=\"name\"><cstring>b</cstring></property></action></actions>"
        "<connections><connection><sender>a</sender><signal>activated()</signal><receiver>m</receiver>"
        "<slot>execDefaultScript()</slot></connection>"
        "<connection><sender>b</sender><signal>toggled(bool)</signal><receiver>m</receiver>"
        "<slot>openDefaultForm()</slot></connection></connections></UI>");
    const std::optional<MainFormRecord> r = MainFormRecord::fromUi(QStringLiteral("m"), ui);
    ASSERT_TRUE(r);
    // The repeated b is dropped and the first position counts: b, a, b becomes b, a.
    EXPECT_EQ(r->toolbar, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(r->actions.value(QStringLiteral("a")).text, "Alta");
    EXPECT_EQ(r->actions.value(QStringLiteral("a")).slot, "execDefaultScript()");
    // Only activated() connections set the slot, so b's toggled(bool) leaves it empty.
    EXPECT_EQ(r->actions.value(QStringLiteral("b")).slot, "");
    // Broken XML and well-formed XML with another root element both give an empty optional.
    EXPECT_FALSE(MainFormRecord::fromUi(QStringLiteral("m"), QStringLiteral("<UI><roto")));
    EXPECT_FALSE(MainFormRecord::fromUi(QStringLiteral("m"), QStringLiteral("<html/>")));
}
