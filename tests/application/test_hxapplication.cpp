/*
 * Exercises the application object against a project and a main window that record their calls,
 * and a prompt whose answers the test chooses. Most tests build their own HXApplication and hand
 * it the project, then compare the recorded texts or the captured log. Work the application
 * postpones happens only when the event loop turns, so such tests spin the loop before they look.
 * Settings, font and style belong to the whole process, so a test sets the entries it depends on
 * first and puts the font or style back. The system locale is read from the environment, which is
 * why those cases start this binary again as a child process.
 */
#include "application/hxapplication.h"
#include "core/decorators.h"
#include "core/hxsettings.h"
#include "dgi/dgi_qt.h"
#include "dgi/mainformmodule.h"
#include "tests/application/fakeproject.h"
#include "tests/dgi/fakeprompt.h"
#include "tests/dgi/logcapture.h"

#include <QApplication>
#include <QDockWidget>
#include <QWhatsThis>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakeProject;
using corvane::test::FakePrompt;
using corvane::test::Installed;
using corvane::test::LogCapture;

namespace {

// Writes to a list owned by the test, separate from the project's calls, so the order between
// window and project operations is not compared. The list must outlive the window, and the widget
// is a plain member that nobody else may delete.
class RecordingWindow : public HXMainWindow {
public:
    QStringList* calls;
    QWidget widget;
    explicit RecordingWindow(QStringList* c) : calls(c) {}
    void initScript() override { *calls << "initScript"; }
    void show() override { *calls << "show"; }
    bool reinitSript() override {
        *calls << "reinitSript";
        return true;
    }
    QWidget* w_() override { return &widget; }
    void clearInitializedMods() override { *calls << "clearInitializedMods"; }
};

// Does not wait: only timers and events already due are handled. Several rounds are made so that
// work posted by one handler gets its turn in a later round.
void runPendingTimers() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// QWhatsThat is a private class of Qt with no public header, so the popup can be recognised only
// by its class name among the top-level widgets. One that exists but is hidden does not count.
bool whatsThisShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QString::fromLatin1(w->metaObject()->className()) == QLatin1String("QWhatsThat") && w->isVisible())
            return true;
    return false;
}

}  // namespace

struct LocaleCase {
    const char* locale;
    const char* comma;
    const char* langId;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LocaleCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }

class CommaSeparator : public ::testing::TestWithParam<LocaleCase> {};

// The language id is the language in capitals, not the territory: en_US must give EN and not US.
// The C locale has no language code and stays C.
TEST_P(CommaSeparator, FollowsTheSystemLocale) {
    HXApplication app{QLocale(QString::fromLatin1(GetParam().locale))};
    EXPECT_EQ(app.commaSeparator(), QString::fromLatin1(GetParam().comma));
    EXPECT_EQ(app.multiLangId(), QString::fromLatin1(GetParam().langId));
}

// The language id serves as the test name because a name may hold no characters such as the
// underscore of es_ES. Names must also be unique, so a second case with the same language would
// need another name.
INSTANTIATE_TEST_SUITE_P(Locales, CommaSeparator,
                         ::testing::Values(LocaleCase{"es_ES", ",", "ES"}, LocaleCase{"C", ".", "C"},
                                           LocaleCase{"en_US", ".", "EN"}, LocaleCase{"de_DE", ",", "DE"}),
                         [](const auto& info) { return std::string(info.param.langId); });

TEST(HXApplication, ProjectCallsAreForwarded) {
    // Declared before the application, so it is destroyed after the object that keeps a pointer to
    // it.
    FakeProject project;
    HXApplication app;
    app.setProject(&project);
    app.setObjectName(QStringLiteral("kzApp"));
    project.callResult = 42;
    EXPECT_EQ(app.call(QStringLiteral("flfactppal.iface.pub_valor"), {1, QStringLiteral("a")}, &app, false), QVariant(42));
    app.execMainScript(QStringLiteral("clientes"));
    app.execMainScript(QStringLiteral("desconocida"));  // unknown action: nothing
    // Asks for one loadModule per entry of modulesList, in list order, which gives the sys and
    // flfacturac entries below.
    app.loadScripts();
    app.staticLoaderSetup();
    EXPECT_EQ(app.tmp_dir(), "/tmp/corvane-fake");
    // Comparing the complete list also shows that the unknown action never reached the project.
    // The final 0 of the call entry is showErrors passed as false.
    EXPECT_EQ(project.calls,
              (QStringList{"call:flfactppal.iface.pub_valor(1,a):kzApp:0", "execMainScript:clientes",
                           "loadModule:sys", "loadModule:flfacturac", "staticLoaderSetup"}));
}

// A missing project is no error for the caller: call() gives an invalid QVariant and db() a null
// pointer, and each leaves a warning that names the method.
TEST(HXApplication, WithoutProjectSaysSoAndGivesNothing) {
    LogCapture log;
    HXApplication app;
    EXPECT_FALSE(app.call(QStringLiteral("sys.iface.init")).isValid());
    EXPECT_EQ(app.db(), nullptr);
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("kzApp.call: not available, no project is loaded")));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("kzApp.db: not available")));
}

TEST(HXApplication, ScriptEntryFunctionRunsOnceWithTheApplicationAsContext) {
    FakeProject project;
    HXApplication app;
    app.setObjectName(QStringLiteral("kzApp"));
    app.setProject(&project);
    app.setScriptEntryFunction(QStringLiteral("flfactppal.iface.entrada"));
    app.evaluateProject();
    EXPECT_TRUE(project.calls.isEmpty());  // on a later turn of the event loop
    // The deferred call uses up the entry function, so the direct call on the next line has
    // nothing left to run and the list holds a single entry.
    runPendingTimers();
    app.callScriptEntryFunction();
    EXPECT_EQ(project.calls, (QStringList{"call:flfactppal.iface.entrada():kzApp:1"}));
}

// reinit() only raises the initializing() flag and posts the rest. The flag is what turns a second
// request away until the posted half has finished.
TEST(HXApplication, ReinitRunsItsSecondHalfLaterAndOnlyOnce) {
    FakeProject project;
    QStringList windowCalls;
    RecordingWindow window(&windowCalls);
    project.window = &window;
    HXApplication app;
    app.setProject(&project);
    app.reinit();
    EXPECT_TRUE(app.initializing());
    app.reinit();  // under way: nothing
    EXPECT_TRUE(project.calls.isEmpty());
    runPendingTimers();
    EXPECT_FALSE(app.initializing());
    // A single copy of the sequence proves that the second reinit() queued nothing. The order
    // matters: managers are finished and the active module is emptied before the project is
    // cleared, the modules are loaded only after run, and sys.init comes last, when they are all
    // there.
    EXPECT_EQ(project.calls,
              (QStringList{"finishManagers", "setActiveModule:", "clearProject", "dropLazyScriptObjects", "run",
                           "loadIdAreas", "loadAllIdModules", "initMetadata", "loadModule:sys",
                           "loadModule:flfacturac", "call:sys.init()():none:1"}));
    EXPECT_EQ(windowCalls, (QStringList{"clearInitializedMods", "reinitSript"}));
}

// If the flag stayed up after an exception, each later reinit() would be taken for a repeat and
// ignored, and runs would stay at 1.
TEST(HXApplication, FailedReinitClearsItsGuard) {
    LogCapture log;
    FakeProject project;
    int runs = 0;
    project.onRun = [&] {
        // Only the first run fails. The counter goes up before the throw, so it counts attempts
        // and not successes.
        if (++runs == 1) throw std::runtime_error("database gone");
    };
    HXApplication app;
    app.setProject(&project);
    app.reinit();
    runPendingTimers();
    EXPECT_FALSE(app.initializing());
    EXPECT_TRUE(log.has(Level::Error, QStringLiteral("database gone")));
    app.reinit();
    runPendingTimers();
    EXPECT_EQ(runs, 2);
    // The call to sys.init follows run in the sequence, so finding it shows that the second
    // attempt went past the point where the first one broke off.
    EXPECT_TRUE(project.calls.contains("call:sys.init()():none:1"));
}

TEST(HXApplication, ReinitDoesNothingOnceExiting) {
    FakeProject project;
    HXApplication app;
    app.setProject(&project);
    app.generalExit(false);
    app.reinit();
    runPendingTimers();
    // Looks for run alone, not for an empty list, because generalExit() itself makes project calls
    // such as finishManagers.
    EXPECT_FALSE(project.calls.contains("run"));
}

TEST(HXApplication, QueryExit) {
    FakeProject project;
    FakePrompt prompt;
    Installed guard(&prompt);
    HXApplication app;
    app.setProject(&project);
    EXPECT_TRUE(app.queryExit());  // no connection
    XJConnection* conn = project.openTemporaryDatabase();
    ASSERT_TRUE(conn->isOpen());
    // A connection that is not interactive lets the application exit without a question, which is
    // why the prompt must still be empty two lines below.
    conn->setInteractiveGUI(false);
    EXPECT_TRUE(app.queryExit());
    EXPECT_TRUE(prompt.asked.isEmpty());
    // From here on the question is asked and the answer decides: Yes gives true, No gives false.
    conn->setInteractiveGUI(true);
    for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        prompt.answer = answer;
        EXPECT_EQ(app.queryExit(), answer == QMessageBox::Yes);
    }
    EXPECT_EQ(prompt.asked.first(), "question:Salir ...:¿ Quiere salir de la aplicación ?");
    // The refusal comes before any question. The list of questions is cleared first, as the loop
    // above has filled it and the empty check would otherwise fail.
    app.setNotExit(true);
    prompt.asked.clear();
    EXPECT_FALSE(app.queryExit());
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST(HXApplication, GeneralExitSavesStateAndEndsTheEventLoop) {
    FakeProject project;
    project.openTemporaryDatabase();
    HXApplication app{QLocale(QStringLiteral("es_ES"))};
    app.setProject(&project);
    // Clears the entry left by earlier runs, so the ES found at the end can only have been written
    // by this exit.
    HXSettings().writeEntry(QStringLiteral("MultiLang/LangId"), QVariant());
    // Runs from inside the event loop. An exit asked for before exec() has started would have no
    // loop to end.
    QTimer::singleShot(0, &app, [&] { app.generalExit(false); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });  // guard against a loop that never ends
    // The status tells the two endings apart: 0 comes from generalExit(), 99 from the guard timer.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(app.destroying());
    EXPECT_TRUE(project.calls.contains("finishManagers"));
    EXPECT_EQ(HXSettings().readEntry(QStringLiteral("MultiLang/LangId")).toString(), "ES");
}

// destroying() must stay false after a refusal. Once an exit has begun, reinit() does nothing any
// more, so a flag raised too early would leave a running application unable to reload.
TEST(HXApplication, GeneralExitRefusedWhenNotExitIsSet) {
    FakeProject project;
    HXApplication app;
    app.setProject(&project);
    app.setNotExit(true);
    app.generalExit(true);
    EXPECT_FALSE(app.destroying());
}

TEST(HXApplication, ChooseFont) {
    FakePrompt prompt;
    Installed guard(&prompt);
    HXApplication app;
    const QFont before = QApplication::font();
    // Emptied first, so that a value found after the cancelled dialog would have to come from
    // chooseFont().
    HXSettings().writeEntry(QStringLiteral("application/font"), QVariant());

    prompt.font = std::nullopt;  // cancelled
    app.chooseFont();
    EXPECT_EQ(QApplication::font(), before);
    EXPECT_FALSE(HXSettings().readEntry(QStringLiteral("application/font")).isValid());

    prompt.font = QFont(QStringLiteral("Noto Sans"), 12, QFont::Bold, true);
    app.chooseFont();
    EXPECT_EQ(QApplication::font().pointSize(), 12);
    // Stored as family, point size, weight and italic. The weight is taken from QFont::Bold
    // because its number differs between Qt 5 and Qt 6.
    EXPECT_EQ(HXSettings().readListEntry(QStringLiteral("application/font")),
              (QStringList{"Noto Sans", "12", QString::number(QFont::Bold), "true"}));
    // The font applies to the whole application, so it is put back for the tests that follow.
    QApplication::setFont(before);
    HXSettings().writeEntry(QStringLiteral("application/font"), QVariant());
}

TEST(HXApplication, StyleMenuOffersEveryStyleAndSetsTheChosenOne) {
    // initStyles() ticks the action that matches this entry, so it has to be written before the
    // menu is filled.
    HXSettings().writeEntry(QStringLiteral("application/style"), QStringLiteral("Fusion"));
    QMainWindow window;
    auto* menu = new QMenu(&window);
    // The application is given only the main widget, so it can reach the menu only as a child of
    // the window, by this object name.
    menu->setObjectName(QStringLiteral("style"));
    HXApplication app;
    app.setMainWidgetRef(&window);
    app.initStyles();
    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    QAction* windows = menu->findChild<QAction*>(QStringLiteral("style_Windows"));
    QAction* fusion = menu->findChild<QAction*>(QStringLiteral("style_Fusion"));
    ASSERT_TRUE(windows && fusion);
    EXPECT_TRUE(fusion->isChecked());
    EXPECT_FALSE(windows->isChecked());
    windows->trigger();
    EXPECT_EQ(HXSettings().readEntry(QStringLiteral("application/style")).toString(), "Windows");
    // Qt gives the running style a lower-case object name, while the setting keeps the spelling of
    // the action, Windows.
    EXPECT_EQ(QApplication::style()->objectName(), "windows");
    EXPECT_TRUE(windows->isChecked());
    EXPECT_FALSE(fusion->isChecked());
    app.setStyle(QString());  // empty: nothing
    EXPECT_EQ(HXSettings().readEntry(QStringLiteral("application/style")).toString(), "Windows");
    // The style is shared by the whole process; this returns both style and setting to where the
    // test began.
    app.setStyle(QStringLiteral("Fusion"));
}

// Each of the two conditions is left out in turn: first no interface at all, then an interface
// without a main widget, then a main widget with a remote desktop. Only the last call, with both
// met, may show the popup.
TEST(HXApplication, PopupWarnNeedsTheLocalDesktopAndAMainWidget) {
    dgi_qt local;
    dgi_qt remote;
    remote.setLocalDesktop(false);
    QMainWindow window;
    window.resize(200, 100);
    HXApplication app;
    app.popupWarn(QStringLiteral("sin interfaz"));
    app.setDgi(&local);
    app.popupWarn(QStringLiteral("sin ventana"));
    // One check covers both calls above, since either would have left a visible popup.
    EXPECT_FALSE(whatsThisShown());
    app.setMainWidgetRef(&window);
    app.setDgi(&remote);
    window.show();
    app.popupWarn(QStringLiteral("remota"));
    EXPECT_FALSE(whatsThisShown());
    app.setDgi(&local);
    app.popupWarn(QStringLiteral("<b>Aviso</b>"));
    EXPECT_TRUE(whatsThisShown());
    // The popup is a top-level widget of its own and does not go away with the window, so a later
    // whatsThisShown() could still find it.
    QWhatsThis::hideText();
}

TEST(HXApplication, WriteStateModuleOnlyForTheActiveModulesMainWidget) {
    FakeProject project;
    QMainWindow window;
    window.setGeometry(10, 20, 300, 200);
    window.setObjectName(QStringLiteral("flfacturac"));
    HXApplication app;
    app.setProject(&project);
    app.setMainWidgetRef(&window);
    HXSettings settings;
    settings.writeEntry(QStringLiteral("Geometry/flfacturac/Width"), QVariant());
    // The object name of the main widget is flfacturac, so with another module active nothing may
    // be written, and the emptied Width entry stays invalid.
    project.active = QStringLiteral("otro");
    app.writeStateModule();
    EXPECT_FALSE(settings.readEntry(QStringLiteral("Geometry/flfacturac/Width")).isValid());
    project.active = QStringLiteral("flfacturac");
    app.writeStateModule();
    EXPECT_EQ(settings.readNumEntry(QStringLiteral("Geometry/flfacturac/Width")), 300);
    EXPECT_EQ(settings.readNumEntry(QStringLiteral("Geometry/flfacturac/Height")), 200);
    // The list of open windows is empty because the main window holds none in this test.
    EXPECT_TRUE(settings.readListEntry(QStringLiteral("windowsOpened/flfacturac")).isEmpty());
}

TEST(HXApplication, CaptionCarriesTheProjectVersion) {
    FakeProject project;
    QMainWindow window;
    HXApplication app;
    app.setProject(&project);
    app.setMainWidgetRef(&window);
    app.setCaptionMainWidget(QStringLiteral("Facturación"));
    EXPECT_EQ(window.windowTitle(), "Corvane v0.6 - Facturación");
}

TEST(HXApplication, ConsoleNeedsAMainWindowAndTheWidgetSet) {
    LogCapture log;
    QMainWindow window;
    HXApplication app;
    app.showConsole();  // no main widget: nothing
    app.setMainWidgetRef(&window);
    app.showConsole();
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("console output is not available")));
    // The factory supplies the widget that shows the output. Without one showConsole() can only
    // warn, as the call above does.
    app.setConsoleFactory([](QWidget* parent) { return new QWidget(parent); });
    // The title is looked up in the context "system".
    struct SystemTranslator : QTranslator {
        // A null string for other contexts means no translation, so Qt goes on to its other
        // sources. The suffix reaches the title only when the context is exactly "system".
        QString translate(const char* context, const char* source, const char*, int) const override {
            return QByteArray(context) == "system" ? QString::fromUtf8(source) + QStringLiteral(" (tr)") : QString();
        }
    } translator;
    // The destructor of QTranslator removes it from the application, so later tests do not see the
    // suffix.
    QCoreApplication::installTranslator(&translator);
    window.show();
    app.showConsole();
    auto* dock = window.findChild<QDockWidget*>();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), "Mensajes de Talmir (tr)");
    EXPECT_EQ(window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(app.consoleShown());
}

TEST(HXApplication, MarkedStubsLogOncePerSignature) {
    // The record of signatures already logged is shared by the process, so a test run earlier
    // could have used up these lines.
    resetMarkerThrottle();
    LogCapture log;
    Logger::get(QStringLiteral("corvanelib.decorators")).setLevel(Level::Warning);
    HXApplication app;
    EXPECT_FALSE(app.checkForUpdate().isValid());
    app.checkForUpdate();
    app.checkForUpdate({QStringLiteral("x")});
    int lines = 0;
    for (const auto& r : log.records)
        if (r.name == QLatin1String("corvanelib.decorators") && r.level == Level::Warning) ++lines;
    // Three calls but two signatures: the call without arguments is logged once though made twice,
    // and the one with "x" counts as another.
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(log.has(Level::Warning,
                        QStringLiteral("Not yet impl.: checkForUpdate(<HXApplication>) -> None")));
    // The logger is shared too. NotSet gives the decision back to its parent loggers.
    Logger::get(QStringLiteral("corvanelib.decorators")).setLevel(Level::NotSet);
}

TEST(HXApplication, KzAppIsOneNamedInstance) {
    HXApplication* first = kzApp();
    EXPECT_EQ(first, kzApp());
    EXPECT_EQ(first->objectName(), "kzApp");
}

// The system locale comes from the environment: each case runs this binary again.
TEST(SystemLocale, CommaSeparatorFollowsTheEnvironment) {
    const struct {
        const char* locale;
        const char* comma;
    } cases[] = {{"es_ES.UTF-8", ","}, {"C", "."}};
    for (const auto& c : cases) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL takes precedence over LANG, so a value inherited from the caller's environment
        // would win if only LANG were set.
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
        // Serves two purposes in the child: it enables the probe, which is skipped without it, and
        // carries the value to compare with.
        env.insert(QStringLiteral("CORVANE_EXPECT_COMMA"), QString::fromLatin1(c.comma));
        probe.setProcessEnvironment(env);
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SystemLocaleProbe.*")});
        ASSERT_TRUE(probe.waitForFinished(60000));
        // The child prints its failure to its own output, so that text is attached here together
        // with the locale.
        EXPECT_EQ(probe.exitCode(), 0) << c.locale << "\n" << probe.readAll().toStdString();
    }
}

// Uses kzApp(), which is built without an explicit locale, and not a local object given one. In a
// normal run the variable is absent and the test is skipped.
TEST(SystemLocaleProbe, KzAppCommaSeparator) {
    const QString expected = qEnvironmentVariable("CORVANE_EXPECT_COMMA");
    if (expected.isEmpty()) GTEST_SKIP() << "run by SystemLocale.CommaSeparatorFollowsTheEnvironment";
    EXPECT_EQ(kzApp()->commaSeparator(), expected);
}
