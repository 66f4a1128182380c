// The main window "talmir" over a fake module catalogue: two areas, three
// modules (one without a window form), the action tree, menus, dispatch,
// recent actions, bookmarks, tabs, state and the exit question.
#include "mainform/mainformenv.h"
#include "mainform/talmirdocklistview.h"
#include "mainform/talmirmainform.h"

#include "../dgi/fakeprompt.h"
#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "core/logging.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

using namespace corvane;

// Drives the main window without a database or real modules: FakeEnv supplies areas, modules and
// small window forms built as XML text, and records what the window asks of it. The fixture clears
// the stored settings, collects log messages and installs a prompt with prepared answers; start()
// then builds a window and runs its initialisation. Tests trigger commands by name in the action
// tree and compare the tree, menus, docks, tabs and recorded calls. Start-up itself makes calls,
// so tests that check a single step clear the records just before it.
QString windowForm(const QString& name, const QStringList& toolbar, const QString& menubar, const QStringList& actions,
                   const QStringList& connections) {
    QString text = QStringLiteral("<!DOCTYPE UI><UI version=\"3.3\" stdsetdef=\"1\"><class>%1</class>"
                                  "<widget class=\"QMainWindow\"><property name=\"name\"><cstring>%1</cstring></property>"
                                  "</widget>")
                       .arg(name);
    // The menu bar arrives as ready XML and is inserted as it stands, so callers must escape it
    // themselves, as in "&amp;Menu1".
    text += QStringLiteral("<menubar>%1</menubar><toolbars><toolbar dock=\"2\">").arg(menubar);
    for (const QString& a : toolbar) text += a == QLatin1String("-") ? QStringLiteral("<separator/>") : QStringLiteral("<action name=\"%1\"/>").arg(a);
    text += QStringLiteral("</toolbar></toolbars><actions>");
    // Each action gets the text "Text <name>", which lets the menu tests tell an action's text
    // from its object name.
    for (const QString& a : actions)
        text += QStringLiteral("<action><property name=\"name\"><cstring>%1</cstring></property>"
                               "<property name=\"text\"><string>Text %1</string></property></action>")
                    .arg(a);
    text += QStringLiteral("</actions><connections>");
    for (const QString& c : connections) {
        // A connection is written as three words, sender, signal and slot, for example "a1
        // activated() openDefaultForm()". All three must be present, as they are read by position;
        // the receiver is the form itself.
        const QStringList p = c.split(QLatin1Char(' '));
        text += QStringLiteral("<connection><sender>%1</sender><signal>%2</signal><receiver>%3</receiver>"
                               "<slot>%4</slot></connection>")
                    .arg(p.at(0), p.at(1), name, p.at(2));
    }
    return text + QStringLiteral("</connections></UI>");
}

// Eleven names, b0 to b10: one more than the list of recent actions holds.
QStringList bActions() {
    QStringList out;
    for (int i = 0; i < 11; ++i) out << QStringLiteral("b%1").arg(i);
    return out;
}

// Answers with fixed data and keeps a record instead of acting. Unknown areas give no modules, and
// unknown files no content.
class FakeEnv : public MainFormEnv {
public:
    bool withSys = false;
    // In calls each entry has a prefix for its kind, such as "exec:a2" or "active:m3", so one list
    // keeps the order across kinds. The other list holds the action names whose forms were
    // requested.
    QStringList calls, opened;
    // The order of areas and modules here is the order the tree and menu tests expect.
    QStringList listIdAreas() override {
        QStringList a{QStringLiteral("A"), QStringLiteral("B")};
        if (withSys) a << QStringLiteral("sys");
        return a;
    }
    QStringList listIdModules(const QString& idA) override {
        if (idA == QLatin1String("A")) return {QStringLiteral("m1"), QStringLiteral("m2")};
        if (idA == QLatin1String("B")) return {QStringLiteral("m3")};
        if (idA == QLatin1String("sys")) return {QStringLiteral("sys")};
        return {};
    }
    QString idAreaToDescription(const QString& idA) override { return QStringLiteral("Area ") + idA; }
    QString idModuleToDescription(const QString& idM) override { return QStringLiteral("Mod ") + idM; }
    QPixmap iconModule(const QString&) override { return QPixmap(); }
    // There is no entry for m3.ui, so m3 is the module without a window form.
    std::optional<QString> contentCached(const QString& n) override {
        // In m1, a1 and a2 stand in the tool bar and again in the menu bar, while a3 is found in
        // the menu bar alone. The three connections differ on purpose: one opens a form, one runs
        // a script, and the one for a3 uses a signal other than activated().
        if (n == QLatin1String("m1.ui"))
            return windowForm(QStringLiteral("m1"), {QStringLiteral("a1"), QStringLiteral("a2")},
                              QStringLiteral("<item text=\"&amp;Menu1\" name=\"x\"><action name=\"a1\"/><separator/>"
                                             "<action name=\"a3\"/></item><item text=\"&amp;Menu2\" name=\"y\">"
                                             "<item text=\"Sub\" name=\"z\"><action name=\"a2\"/></item></item>"),
                              {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")},
                              {QStringLiteral("a1 activated() openDefaultForm()"),
                               QStringLiteral("a2 activated() execDefaultScript()"),
                               QStringLiteral("a3 toggled(bool) openDefaultForm()")});
        // Has a tool bar but an empty menu bar, so m2 gets no submenu of further actions.
        if (n == QLatin1String("m2.ui")) {
            QStringList conns;
            for (const QString& b : bActions()) conns << b + QStringLiteral(" activated() openDefaultForm()");
            return windowForm(QStringLiteral("m2"), bActions(), QString(), bActions(), conns);
        }
        if (n == QLatin1String("b3.ui")) return QStringLiteral("<UI/>");
        return std::nullopt;
    }
    // Assigns files by their first letter: b1.ui belongs to m2, whereas m1.ui has no owner here.
    std::optional<QString> idModuleOfFile(const QString& n) override {
        return n.startsWith(QLatin1Char('b')) ? std::optional<QString>(QStringLiteral("m2")) : std::nullopt;
    }
    void setActiveIdModule(const QString& idM) override { calls << QStringLiteral("active:") + idM; }
    QString hidden;  // the action the access rules hide
    // Plays the access rules by hiding one action by object name, if the given window has it. The
    // call is recorded even when nothing is hidden.
    void processAccessRules(QObject* window) override {
        calls << QStringLiteral("acl:") + window->objectName();
        if (auto* a = hidden.isEmpty() ? nullptr : window->findChild<QAction*>(hidden)) a->setVisible(false);
    }
    // The new widget is a child of the given parent, which therefore deletes it. Its title is what
    // the tests later read as the tab text.
    QWidget* createMasterForm(const QString& actionName, QWidget* parent) override {
        opened << actionName;
        auto* w = new QWidget(parent);
        w->setWindowTitle(QStringLiteral("Form ") + actionName);
        return w;
    }
    void execMainScript(const QString& actionName) override { calls << QStringLiteral("exec:") + actionName; }
    void callSilent(const QString& function) override { calls << QStringLiteral("call:") + function; }
    void callSys(const QString& function) override { calls << QStringLiteral("sys:") + function; }
    QString databaseName() override { return QStringLiteral("testdb"); }
    QString nameUser() override { return QStringLiteral("ana"); }
    QString nameBD() override { return QStringLiteral("testdb"); }
    bool isUserBuild() override { return false; }
    // One key has its own text, which appears in a label of the window; the other keys read as
    // "True".
    QString sharedSetting(const QString& key) override {
        return key == QLatin1String("verticalName") ? QStringLiteral("Empresa") : QStringLiteral("True");
    }
};

// Object names of the action tree, one line per object, two blanks a level.
void dumpTree(QObject* o, int depth, QStringList& out) {
    for (QObject* c : o->children()) {
        // Children of other types are left out along with whatever is below them. The rest follows
        // the order of the object's child list.
        if (!qobject_cast<QAction*>(c) && !qobject_cast<QActionGroup*>(c)) continue;
        out << QString(depth * 2, QLatin1Char(' ')) + c->objectName();
        dumpTree(c, depth + 1, out);
    }
}

void dumpMenu(QMenu* menu, int depth, QStringList& out) {
    for (QAction* a : menu->actions()) {
        const QString pad(depth * 2, QLatin1Char(' '));
        // Separators are tested first, as they have no text to show. Submenus get the suffix " >",
        // so an empty submenu still differs from a plain entry.
        if (a->isSeparator()) {
            out << pad + QStringLiteral("---");
        } else if (a->menu()) {
            out << pad + a->text() + QStringLiteral(" >");
            dumpMenu(a->menu(), depth + 1, out);
        } else {
            out << pad + a->text();
        }
    }
}

// Member order matters: the prompt is declared before the object that holds its address, so it is
// destroyed after it. Windows are locals of the tests and are gone before the fixture's
// environment is.
class Talmir : public ::testing::Test {
protected:
    void SetUp() override {
        // Empties these user settings before each test, so that what one test stored there does
        // not reach the next.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Talmir"), QStringLiteral("Corvane")).clear();
        // The callback writes into this fixture, which is why TearDown removes it before the
        // fixture goes away.
        sink = addLogSink([this](const LogRecord& r) { logged << r.message; });
    }
    void TearDown() override { removeLogSink(sink); }
    // Every call builds a new window on the same environment, so records and settings carry over
    // from one window to the next within a test. Switches such as withSys or hidden have to be set
    // beforehand.
    std::unique_ptr<TalmirMainForm> start() {
        auto w = std::make_unique<TalmirMainForm>(&env);
        w->initScript();
        return w;
    }
    QStringList tree(TalmirMainForm& w) {
        QStringList out{w.ag_menu_->objectName()};
        dumpTree(w.ag_menu_, 1, out);
        return out;
    }
    QMenu* menuCorvane(TalmirMainForm& w) { return w.findChild<QMenu*>(QStringLiteral("menuCorvane")); }
    // Goes through the action tree, not through a menu. An unknown name is reported here, but the
    // ASSERT leaves only this helper and the calling test runs on.
    void trigger(TalmirMainForm& w, const QString& name) {
        auto* a = qobject_cast<QAction*>(findDescendant(w.ag_menu_, name));
        ASSERT_TRUE(a) << name.toStdString();
        a->trigger();
    }
    FakeEnv env;
    test::FakePrompt prompt;
    test::Installed installed{&prompt};
    QStringList logged;
    int sink = 0;
};

TEST_F(Talmir, ActionTreeHasTheNamedGroups) {
    auto w = start();
    // Names ending in "_actiongroup_name" are the entries that stand for a group itself. The tool
    // bar of m1 fills m1Actions, and its menu bar becomes m1ActionsMore with one equally named
    // group for each top menu; a2 sits directly in the second, as the nested "Sub" level is
    // flattened. Without a form, m3 has just its own entry.
    const QStringList expected = {
        "corvaneActionGroup",
        "  corvaneActionGroup_actiongroup_name",
        "  A",
        "    A_actiongroup_name",
        "    m1",
        "      m1Actions",
        "        a1",
        "        a2",
        "        separator",
        "        m1ActionsMore",
        "          m1ActionsMore_actiongroup_name",
        "          m1ActionsMoreActions",
        "            m1ActionsMoreActions_actiongroup_name",
        "            a1",
        "            separator",
        "            a3",
        "          m1ActionsMoreActions",
        "            m1ActionsMoreActions_actiongroup_name",
        "            a2",
        "      m1_actiongroup_name",
        "    m2",
        "      m2Actions",
        "        b0", "        b1", "        b2", "        b3", "        b4", "        b5", "        b6", "        b7",
        "        b8", "        b9", "        b10",
        "      m2_actiongroup_name",
        "  B",
        "    B_actiongroup_name",
        "    m3",
        "      m3_actiongroup_name",
        "  shConsoleAction",
        "  exitAction",
    };
    EXPECT_EQ(tree(*w), expected);
    EXPECT_EQ(w->objectName(), "container");
    EXPECT_EQ(w->w_(), w.get());
    // A form that cannot be loaded is logged and the module stays in the tree.
    EXPECT_TRUE(logged.contains("No se ha podido cargar m3.ui")) << logged.join('\n').toStdString();
    // The first label shows the shared setting "verticalName", the second the user and the
    // database name joined by "@".
    EXPECT_EQ(w->findChild<QLabel*>("tLabel")->text(), "Empresa");
    EXPECT_EQ(w->findChild<QLabel*>("tLabel2")->text(), "ana@testdb");
    EXPECT_EQ(w->tw_->count(), 0);  // the placeholder page is gone
}

TEST_F(Talmir, MenuCorvaneRepeatsTheTree) {
    auto w = start();
    QStringList menu;
    dumpMenu(menuCorvane(*w), 0, menu);
    // Texts replace the object names of the tree: areas and modules appear with their
    // descriptions, actions with their form's text. "Más" holds the menu bar's menus under their
    // own titles.
    QStringList expected = {"Area A >", "  Mod m1 >", "    Text a1", "    Text a2", "    ---", "    Más >",
                            "      &Menu1 >", "        Text a1", "        ---", "        Text a3", "      &Menu2 >",
                            "        Text a2", "  Mod m2 >"};
    for (const QString& b : bActions()) expected << QStringLiteral("    Text ") + b;
    // With no actions below it, m3 is a plain entry and not a submenu.
    expected << "Area B >" << "  Mod m3" << "Mostrar Consola de mensajes" << "&Salir";
    EXPECT_EQ(menu, expected);
    // The views submenu lists the docks in the order marks, recent, modules.
    QMenu* views = w->findChild<QMenu*>("viewsMenu");
    ASSERT_TRUE(views);
    QStringList titles;
    for (QAction* a : views->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"Marcadores", "Recientes", "Módulos"}));
}

TEST_F(Talmir, ReducedMenusAreFlatWithoutMore) {
    // Has to be stored before the window starts, since the menus are built then.
    HXSettings().writeEntry("rucomportamiento/ActionsMenuRed", true);
    auto w = start();
    QStringList menu;
    dumpMenu(menuCorvane(*w), 0, menu);
    // Reduced mode takes the entries of the menu bar in place of those of the tool bar: m1 lists
    // a1, separator, a3 and a2 in one level. As m2 has no menu bar, its submenu stays empty.
    const QStringList expected = {"Area A >", "  Mod m1 >", "    Text a1", "    ---", "    Text a3", "    Text a2",
                                  "  Mod m2 >", "Area B >", "  Mod m3", "Mostrar Consola de mensajes", "&Salir"};
    EXPECT_EQ(menu, expected);
    EXPECT_FALSE(findDescendant(w->ag_menu_, "m1ActionsMore"));
}

TEST_F(Talmir, DebuggerModeAddsTheSystemCommands) {
    env.withSys = true;
    // Builds a window for each value of the setting. Comparing the presence with the flag itself
    // checks both that the commands appear and that they stay away.
    for (bool debugger : {false, true}) {
        HXSettings().writeEntry("application/isDebuggerMode", debugger);
        auto w = start();
        QStringList menu;
        dumpMenu(menuCorvane(*w), 0, menu);
        EXPECT_EQ(menu.contains("  Configurar carga estática"), debugger) << menu.join('\n').toStdString();
        EXPECT_EQ(menu.contains("  Recargar scripts"), debugger);
        EXPECT_EQ(findDescendant(w->ag_menu_, "reinitAction") != nullptr, debugger);
    }
}

TEST_F(Talmir, DispatchBySignature) {
    auto w = start();
    // A command string has the form signal:slot:action. Each of these three calls has one part
    // that does not fit, and each gets its own message with the full string.
    w->triggerAction("triggered():openDefaultForm():nada");
    EXPECT_TRUE(logged.contains("---> triggerAction: Action not Found: triggered():openDefaultForm():nada"));
    w->triggerAction("toggled():openDefaultForm():a1");
    EXPECT_TRUE(logged.contains("---> triggerAction: Unhandled signal: toggled():openDefaultForm():a1"));
    w->triggerAction("triggered():nada():a1");
    EXPECT_TRUE(logged.contains("---> tiggerAction: Unhandled slot : triggered():nada():a1"));

    env.calls.clear();
    trigger(*w, "a2");  // execDefaultScript through the window form's connection
    EXPECT_EQ(env.calls, QStringList({"exec:a2"}));
    env.calls.clear();
    trigger(*w, "a3");  // its connection is not "activated()": nothing
    EXPECT_TRUE(env.calls.isEmpty());
    EXPECT_TRUE(env.opened.isEmpty());
}

TEST_F(Talmir, AccessRulesHideModuleActions) {
    // Set before start(), because the rules are applied while the modules' forms are loaded.
    env.hidden = "a2";
    auto w = start();
    EXPECT_TRUE(env.calls.contains("acl:m1"));
    EXPECT_TRUE(env.calls.contains("acl:m2"));
    QStringList rows;
    // Column 1 of the modules dock holds the action's name; the iterator also visits the nested
    // rows.
    for (QTreeWidgetItemIterator it(w->dck_mod_->lw_); *it; ++it) rows << (*it)->text(1);
    EXPECT_TRUE(rows.contains("a1"));
    EXPECT_FALSE(rows.contains("a2"));
    env.calls.clear();
    w->triggerAction("triggered():execDefaultScript():a2");  // hidden: ignored
    EXPECT_TRUE(env.calls.isEmpty());
    QStringList menu;
    dumpMenu(menuCorvane(*w), 0, menu);
    for (QAction* a : menuCorvane(*w)->findChildren<QAction*>("a2")) EXPECT_FALSE(a->isVisible());
}

TEST_F(Talmir, EachModuleInitRunsOnce) {
    auto w = start();
    // The system script's init has already run during start-up, before any module is activated.
    EXPECT_EQ(env.calls.count("call:sys.iface.init"), 1);
    trigger(*w, "m1_actiongroup_name");
    trigger(*w, "m1_actiongroup_name");
    trigger(*w, "m3_actiongroup_name");
    // Two activations of m1 give one init call.
    EXPECT_EQ(env.calls.count("call:m1.iface.init"), 1);
    EXPECT_EQ(env.calls.count("call:m3.iface.init"), 1);
    // For m3 the change of the active module is recorded after its init, as the last call.
    EXPECT_EQ(env.calls.last(), "active:m3");
    // A re-initialisation forgets them: the next activation calls init again.
    w->clearInitializedMods();
    trigger(*w, "m1_actiongroup_name");
    EXPECT_EQ(env.calls.count("call:m1.iface.init"), 2);
}

TEST_F(Talmir, RecentKeepsTenNewestFirst) {
    auto w = start();
    // Triggering b0 to b10 makes eleven entries for ten places, so b0, the oldest, drops out and
    // b10 stands first.
    for (const QString& b : bActions()) trigger(*w, b);
    QStringList expected;
    for (int i = 10; i >= 1; --i) expected << QStringLiteral("b%1").arg(i);
    EXPECT_EQ(w->dck_rec_->actionNames(), expected);
    // An action already in the list moves to the front and takes no second place, so the length
    // stays ten.
    trigger(*w, "b5");
    expected.removeAll("b5");
    expected.prepend("b5");
    EXPECT_EQ(w->dck_rec_->actionNames(), expected);
    // A recent row triggers the tree's command again.
    env.opened.clear();
    // Row 0 is b5 after the move, so row 1 is b10.
    w->dck_rec_->activateAction(w->dck_rec_->lw_->topLevelItem(1));
    EXPECT_EQ(env.opened, QStringList({"b10"}));
}

TEST_F(Talmir, SameActionTwiceGivesOneTab) {
    auto w = start();
    trigger(*w, "b0");
    trigger(*w, "b1");
    trigger(*w, "b0");
    // The second b0 asks for a new form even though one is open.
    EXPECT_EQ(env.opened, QStringList({"b0", "b1", "b0"}));
    // Three forms were made but two tabs remain. The old b0 page gave way and the new one was
    // added at the end, which leaves b1 at index 0 and b0, the current page, at index 1.
    ASSERT_EQ(w->tw_->count(), 2);
    EXPECT_EQ(w->tw_->tabText(0), "Form b1");
    EXPECT_EQ(w->tw_->tabText(1), "Form b0");
    EXPECT_EQ(w->tw_->currentIndex(), 1);
}

TEST_F(Talmir, BookmarkingTwiceKeepsOne) {
    auto w = start();
    auto* b2 = qobject_cast<QAction*>(findDescendant(w->ag_menu_, "b2"));
    auto* b7 = qobject_cast<QAction*>(findDescendant(w->ag_menu_, "b7"));
    w->addMark(b2);
    w->addMark(b7);
    w->addMark(b2);
    // A repeated bookmark keeps its place: b2 stays first, unlike in the recent list, where a
    // repeat moves to the front.
    EXPECT_EQ(w->dck_mar_->actionNames(), QStringList({"b2", "b7"}));
    // The removal acts on the dock's current row, so one has to be selected first.
    w->dck_mar_->lw_->setCurrentItem(w->dck_mar_->lw_->topLevelItem(0));
    EXPECT_TRUE(w->removeMarkFromItem());
    EXPECT_EQ(w->dck_mar_->actionNames(), QStringList({"b7"}));
}

TEST_F(Talmir, StateComesBackPerDatabase) {
    {
        auto w = start();
        trigger(*w, "b1");
        trigger(*w, "b2");
        trigger(*w, "b3");
        // Chooses the middle of three tabs, b2; restoring would otherwise end on the last one
        // opened and hide a lost index.
        w->tw_->setCurrentIndex(1);
        w->addMark(qobject_cast<QAction*>(findDescendant(w->ag_menu_, "b9")));
        w->dck_rec_->w_->close();
        w->writeState();
    }
    // The key contains the database name, so open actions are kept for each database. The dock's
    // visibility below is stored without it.
    EXPECT_EQ(HXSettings().readListEntry("MainWindow/testdb/openActions"), QStringList({"b1", "b2", "b3"}));
    // The default given is true, so a false result shows that the value was really written.
    EXPECT_FALSE(HXSettings().boolValue("MainWindow/corvaneDockRecentListView/visible", true));
    env.opened.clear();
    env.calls.clear();
    auto w = start();
    // The forms are requested again in their saved tab order.
    EXPECT_EQ(env.opened, QStringList({"b1", "b2", "b3"}));
    EXPECT_EQ(w->tw_->currentIndex(), 1);
    EXPECT_TRUE(env.calls.contains("active:m2"));  // the module owning b1.ui
    EXPECT_EQ(w->dck_rec_->actionNames(), QStringList({"b3", "b2", "b1"}));
    EXPECT_EQ(w->dck_mar_->actionNames(), QStringList({"b9"}));
    EXPECT_TRUE(w->dck_rec_->w_->isHidden());
    // An entry of the views menu is named after its dock with "View" added.
    auto* entry = w->findChild<QAction*>("corvaneDockRecentListViewView");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isChecked());
    EXPECT_TRUE(w->findChild<QAction*>("corvaneDockModulesListViewView")->isChecked());
    // Checking the entry shows the dock again.
    entry->setChecked(true);
    EXPECT_FALSE(w->dck_rec_->w_->isHidden());
}

TEST_F(Talmir, ExitNoKeepsTheWindow) {
    auto w = start();
    prompt.answer = QMessageBox::No;
    // The question appears while the window closes, so the answer has to be prepared before this
    // call.
    w->close();
    EXPECT_EQ(prompt.asked, QStringList({"question:Corvane:¿ Quiere salir de la aplicación ?"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isEnabled());
    // No width has been stored: answering No leaves before the state is written.
    EXPECT_FALSE(HXSettings().readEntry("MainWindow/width").isValid());
}

TEST_F(Talmir, ExitYesWritesTheStateAndEndsTheLoop) {
    auto w = start();
    trigger(*w, "b4");
    prompt.answer = QMessageBox::Yes;
    // Queued so that the exit happens inside the event loop started below; a quit before exec()
    // would have no loop to end.
    QTimer::singleShot(0, w.get(), [&] { w->triggerAction("triggered():exit():exitAction"); });
    // Safety net only: the loop must end through the exit itself.
    bool ended = true;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        // Records that the guard, not the exit command, ended the loop, which fails the test
        // instead of letting it hang.
        ended = false;
        QCoreApplication::quit();
    });
    guard.start(20000);
    QApplication::exec();
    EXPECT_TRUE(ended);
    // The open action was saved although no tab is left at the end, so the state is written before
    // the pages are closed.
    EXPECT_EQ(HXSettings().readListEntry("MainWindow/testdb/openActions"), QStringList({"b4"}));
    EXPECT_EQ(HXSettings().readNumEntry("MainWindow/width"), w->width());
    EXPECT_EQ(w->tw_->count(), 0);
}

TEST_F(Talmir, ReinitRebuildsAndKeepsRecents) {
    auto w = start();
    trigger(*w, "b1");
    w->addMark(qobject_cast<QAction*>(findDescendant(w->ag_menu_, "b2")));
    env.calls.clear();
    // Forgets which modules were initialised before rebuilding, so that the system script's init
    // is called anew; the cleared records above prove that the call belongs to this step.
    w->clearInitializedMods();
    EXPECT_TRUE(w->reinitSript());
    EXPECT_TRUE(env.calls.contains("call:sys.iface.init"));
    EXPECT_EQ(w->dck_rec_->actionNames(), QStringList({"b1"}));
    EXPECT_EQ(w->dck_mar_->actionNames(), QStringList({"b2"}));
    QStringList menu;
    dumpMenu(menuCorvane(*w), 0, menu);
    EXPECT_EQ(menu.first(), "Area A >");
    // A second "&Salir" would mean that the new entries were added behind the old ones instead of
    // replacing them.
    EXPECT_EQ(menu.count("&Salir"), 1);
    // Each help entry still opens its dialog once.
    prompt.asked.clear();
    // Triggered once, the entry must ask once; a connection made again during the rebuild would
    // show up as a second dialog.
    w->findChild<QAction*>("aboutQtAction")->trigger();
    EXPECT_EQ(prompt.asked, QStringList({"aboutQt"}));
    // The refreshed recent row reaches the rebuilt tree's command.
    env.opened.clear();
    w->dck_rec_->activateAction(w->dck_rec_->lw_->topLevelItem(0));
    EXPECT_EQ(env.opened, QStringList({"b1"}));
}

}  // namespace
