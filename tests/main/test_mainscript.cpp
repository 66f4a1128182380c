/*
 * Runs the start sequence in process through mainScript() and checks how each road ends: a
 * returned status, a SystemExit carrying a code, or a StartError. The fixture puts a recording
 * project, a connection dialog and an interface into the program's factories, and run() captures
 * standard output around the call. What the project was asked is copied out when it is destroyed,
 * so tests read it after run() has ended. Factories and settings are shared by the whole process
 * and must be put back after a test. The last tests start the real executable and look at its exit
 * status and streams.
 */
#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "core/systemexit.h"
#include "dgi/dgi_qt.h"
#include "dgi/dgiregistry.h"
#include "dgi/mainformmodule.h"
#include "main/connectiondialog.h"
#include "main/mainscript.h"
#include "tests/application/fakeproject.h"
#include "tests/dgi/fakeprompt.h"
#include "tests/dgi/logcapture.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakeProject;
using corvane::test::LogCapture;

namespace {

// In the tests that expect this warning the start still ends with status 0.
const QString kNoConnection = QStringLiteral("No connection was provided. Aborting Corvane load.");

// Ends the event loop with the status once it runs; events processed before
// (the splash screen paints at once) do not count.
void exitOnceTheLoopRuns(int status) {
    // The timer has no interval and keeps firing. At loop level 0 the events come from a plain
    // processEvents() call, where exit() would have no loop to end, so it waits for the next
    // round.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, status] {
        if (QThread::currentThread()->loopLevel() == 0) return;
        timer->deleteLater();
        QCoreApplication::exit(status);
    });
    timer->start(0);
}

// A project made by the start sequence; what it was asked outlives it.
struct Recorded {
    // Carries data both ways. openDatabase and failingActions are read when the project is made,
    // while calls and splashMessages are written when it is destroyed. They are assigned, not
    // appended, so a second run replaces the record of the first.
    QStringList calls;
    QStringList splashMessages;
    bool openDatabase = false;
    QStringList failingActions;
};

class OwnedProject : public FakeProject {
public:
    explicit OwnedProject(Recorded* r) : out(r) {
        openDatabase = r->openDatabase;
        failingActions = r->failingActions;
    }
    ~OwnedProject() override {
        out->calls = calls;
        out->splashMessages = splashMessages;
    }
    Recorded* out;
};

// Its call list belongs to the test and is shared with Style, so the calls of both land in one
// order.
class Window : public HXMainWindow {
public:
    QStringList* calls;
    QWidget widget;
    explicit Window(QStringList* c) : calls(c) {}
    void initScript() override { *calls << "initScript"; }
    void show() override {
        *calls << "show";
        exitOnceTheLoopRuns(5);  // the user closes at once
    }
    QWidget* w_() override { return &widget; }
    void clearInitializedMods() override {}
};

// After clearMainWindow() it reports no window, although the Window member lives as long as the
// module. The list it refers to must outlive it.
class Style : public HXMainFormModule {
public:
    explicit Style(QStringList* c) : calls(*c), window(c) {}
    QStringList& calls;
    Window window;
    bool cleared = false;
    HXMainWindow* mainWindow() override { return cleared ? nullptr : &window; }
    void clearMainWindow() override {
        calls << "clearMainWindow";
        cleared = true;
    }
    void setDebugLevel(int level) override { calls << QStringLiteral("setDebugLevel:%1").arg(level); }
};

// An empty db means that the person chose nothing. Host, port and user differ from the defaults of
// a connect string, so a recorded load_db shows where its values came from.
class Dialog : public IConnectionDialog {
public:
    QString db;
    void load() override {}
    // Status 3 lets a test recognise that this loop was the one that ended.
    void show() override { exitOnceTheLoopRuns(3); }
    bool close() override { return true; }
    QString database() const override { return db; }
    QString hostname() const override { return QStringLiteral("localhost"); }
    QString portnumber() const override { return QStringLiteral("5433"); }
    QString username() const override { return QStringLiteral("ana"); }
    QString password() const override { return QStringLiteral("secreta"); }
    QString driveralias() const override { return QStringLiteral("PostgreSQL"); }
};

class OwnLoop : public dgi_schema {
public:
    OwnLoop() {
        _name = QStringLiteral("ownloop");
        setUseMLDefault(false);
    }
    // An invalid QVariant is the answer for any other parameter, and the start turns it into
    // status 0.
    QVariant alternativeMain(const QVariantMap& options) override {
        return options.value(QStringLiteral("dgi_parameter")).toString() == QLatin1String("seven") ? QVariant(7)
                                                                                                   : QVariant();
    }
};

// Tests fill in recorded, choose the factories, then call run() and look at recorded and out.
class StartSequence : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are stored outside the fixture, so mobile mode is cleared before as well as
        // after each test.
        HXSettings().writeEntry(QStringLiteral("rucomportamiento/mobileMode"), QVariant());
        registerDgiModule(QStringLiteral("dgi_ownloop"), [] { return std::make_unique<OwnLoop>(); });
    }
    void TearDown() override {
        // A null factory takes the test's own away again: the start then has no project, or falls
        // back to the built-in dialog.
        setProjectFactory(nullptr);
        setConnectionDialogFactory(nullptr);
        unregisterDgiModule(QStringLiteral("dgi_ownloop"));
        HXSettings().writeEntry(QStringLiteral("rucomportamiento/mobileMode"), QVariant());
    }
    // The factory looks at recorded when the start calls it, so its input fields may be set up to
    // the moment of run().
    void withProject() {
        setProjectFactory([this](dgi_schema*) { return std::make_unique<OwnedProject>(&recorded); });
    }
    // Runs the module body; stdout is kept in out.
    int run(QStringList args) {
        // mainScript() expects the program name first, as in argv.
        args.prepend(QStringLiteral("corvane"));
        ::testing::internal::CaptureStdout();
        int status = -1;
        // The capture has to end on both roads, since GoogleTest allows one stdout capture at a
        // time. The text is stored before the exception goes on, so a test that catches it can
        // still check out.
        try {
            status = mainScript(args);
        } catch (...) {
            out = QString::fromStdString(::testing::internal::GetCapturedStdout());
            throw;
        }
        out = QString::fromStdString(::testing::internal::GetCapturedStdout());
        return status;
    }
    Recorded recorded;
    QString out;
};

}  // namespace

TEST_F(StartSequence, ConnectStringWithoutProjectSubsystemEndsWithoutConnection) {
    LogCapture log;
    EXPECT_EQ(run({QStringLiteral("-c"), QStringLiteral("somefile.sqlite3")}), 0);
    EXPECT_TRUE(log.has(Level::Warning, kNoConnection));
    EXPECT_TRUE(out.endsWith(QStringLiteral("Closing Corvane...\n")));
}

TEST_F(StartSequence, ConnectStringReachesTheProjectThenNoOpenDatabase) {
    LogCapture log;
    withProject();
    EXPECT_EQ(run({QStringLiteral("-c"), QStringLiteral("somefile.sqlite3")}), 0);
    EXPECT_EQ(recorded.calls, (QStringList{"setMainForm", "createSqlDriversManager", "setDebugLevel:200",
                                           "load_db:somefile.sqlite3:127.0.0.1:5432:postgres::", "setSplash", "run"}));
    EXPECT_TRUE(log.has(Level::Warning, kNoConnection));
    // No module is registered under the style "fake" here; FullRoadWithAMainWindow registers one.
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("main-window style fake is not available")));
}

TEST_F(StartSequence, UnknownInterfaceIsAnImportError) {
    try {
        run({QStringLiteral("--dgi"), QStringLiteral("nope")});
        FAIL() << "started";
    } catch (const StartError& e) {
        EXPECT_EQ(e.type, "ImportError");
        EXPECT_EQ(e.message, "No se ha encontrado el módulo DGI corvanelib.plugins.dgi.dgi_nope");
    }
    // The error leaves mainScript() before the closing line is printed.
    EXPECT_FALSE(out.contains(QStringLiteral("Closing Corvane...")));
}

TEST_F(StartSequence, InterfaceWithItsOwnMainLineEndsTheStart) {
    withProject();
    EXPECT_EQ(run({QStringLiteral("--dgi"), QStringLiteral("ownloop"), QStringLiteral("--dgi_parameter"),
                   QStringLiteral("seven")}),
              7);
    // This run uses the form with "=" and gives no parameter, so alternativeMain() returns no
    // number.
    EXPECT_EQ(run({QStringLiteral("--dgi=ownloop")}), 0);
    EXPECT_TRUE(recorded.calls.isEmpty());  // no project was made
}

TEST_F(StartSequence, MissingProjectFileOnlyWarns) {
    LogCapture log;
    withProject();
    // The name is given without its ending: "demo" is looked for as "demo.xml".
    EXPECT_EQ(run({QStringLiteral("-l"), QStringLiteral("demo")}), 0);
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("el proyecto demo.xml no existe.")));
    EXPECT_TRUE(log.has(Level::Warning, kNoConnection));
    EXPECT_FALSE(recorded.calls.filter(QStringLiteral("load_db")).size());
}

TEST_F(StartSequence, MobilePlatformOpensTheLocalDatabase) {
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/mobileMode"), true);
    withProject();
    EXPECT_EQ(run({}), 0);
    // Host, port, user and password are empty between the file name and the driver.
    EXPECT_TRUE(recorded.calls.contains("load_db:corvane.sqlite3:::::SQLite3"));
}

TEST_F(StartSequence, ConnectionDialogChoiceIsLoaded) {
    test::FakePrompt person;  // a desktop where someone answers
    test::Installed desktop(&person);
    withProject();
    setConnectionDialogFactory([](dgi_schema*) {
        auto d = std::make_unique<Dialog>();
        d->db = QStringLiteral("empresa");
        return d;
    });
    // TearDown resets mobile mode but not this setting, so it is cleared right after the run.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/deleteCache"), true);
    EXPECT_EQ(run({}), 0);
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/deleteCache"), QVariant());
    EXPECT_TRUE(recorded.calls.contains("setDeleteCache:1"));
    // The cache option is recorded as 1 while the parse option, which nobody set, stays 0.
    EXPECT_TRUE(recorded.calls.contains("setParseProject:0"));
    EXPECT_TRUE(recorded.calls.contains("load_db:empresa:localhost:5433:ana:secreta:PostgreSQL"));
}

TEST_F(StartSequence, ConnectionDialogWithoutChoiceEndsWithItsLoopStatus) {
    test::FakePrompt person;  // a desktop where someone answers
    test::Installed desktop(&person);
    withProject();
    // db stays empty, so the dialog closes without a choice.
    setConnectionDialogFactory([](dgi_schema*) { return std::make_unique<Dialog>(); });
    try {
        run({});
        FAIL() << "went on";
    } catch (const SystemExit& e) {
        // The loop's status arrives as the code of a SystemExit, not as a return value.
        EXPECT_EQ(e.code, QVariant(3));
    }
    EXPECT_TRUE(recorded.calls.filter(QStringLiteral("load_db")).isEmpty());
}

// Without another factory the start shows the built-in dialog; closed without a
// choice, nothing is loaded.
TEST_F(StartSequence, BuiltInConnectionDialogIsShown) {
    test::FakePrompt person;  // a desktop where someone answers
    test::Installed desktop(&person);
    QTemporaryDir profiles;
    // An empty temporary folder keeps the dialog away from the profiles of whoever runs the tests.
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/profiles_folder"), profiles.path());
    withProject();
    QString shown;
    // Queued before run(), it fires once events are processed. If no dialog were visible by then,
    // shown would stay empty and the title check would fail.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DlgConnect*>(w); d && d->isVisible()) {
                shown = d->windowTitle();
                d->close();
            }
        // Closing the window makes no choice; the explicit exit gives the loop a status the test
        // can tell apart.
        QCoreApplication::exit(4);
    });
    try {
        run({});
        ADD_FAILURE() << "went on";
    } catch (const SystemExit& e) {
        EXPECT_EQ(e.code, QVariant(4));
    }
    HXSettings().writeEntry(QStringLiteral("rucomportamiento/profiles_folder"), QString());
    EXPECT_EQ(shown, QStringLiteral("Acceso"));
    EXPECT_TRUE(recorded.calls.filter(QStringLiteral("load_db")).isEmpty());
}

// Off screen nobody could fill the dialog in: it is not shown, and the start
// ends as without connection parameters.
TEST_F(StartSequence, OffscreenShowsNoConnectionDialog) {
    // No prompt is installed here, unlike in the dialog tests above.
    LogCapture log;
    withProject();
    bool made = false;
    setConnectionDialogFactory([&made](dgi_schema*) {
        made = true;
        return std::make_unique<Dialog>();
    });
    EXPECT_EQ(run({}), 0);
    // The factory is not even called, so no dialog was built and then hidden.
    EXPECT_FALSE(made);
    EXPECT_TRUE(log.has(Level::Warning, kNoConnection));
    EXPECT_TRUE(recorded.calls.filter(QStringLiteral("load_db")).isEmpty());
}

TEST_F(StartSequence, OpenDatabaseWithoutMainWindowLoadsModulesAndEnds) {
    LogCapture log;
    recorded.openDatabase = true;
    withProject();
    EXPECT_EQ(run({QStringLiteral("-c"), QStringLiteral("demo.sqlite3")}), 0);
    // Keeps what follows "run". Were "run" missing, indexOf() would give -1 and mid(0) the whole
    // list, which fails the comparison.
    const QStringList tail = recorded.calls.mid(recorded.calls.indexOf("run") + 1);
    EXPECT_EQ(tail, (QStringList{"loadIdAreas", "loadAllIdModules", "loadModule:sys", "loadModule:flfacturac"}));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("No main window is available")));
}

TEST_F(StartSequence, FullRoadWithAMainWindow) {
    QStringList styleCalls;  // the module goes at the end of the run
    // The key ends in the style name that the fake project asks for.
    registerMainFormModule(QStringLiteral("corvanelib.plugins.mainform.fake.fake"),
                           [&styleCalls] { return new Style(&styleCalls); });
    recorded.openDatabase = true;
    withProject();
    // Window::show() asks for status 5, and that status comes back as the result of the start.
    EXPECT_EQ(run({QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-a"),
                   QStringLiteral("clientes")}),
              5);
    // The window is cleared last, after its loop has ended.
    EXPECT_EQ(styleCalls, (QStringList{"setDebugLevel:200", "initScript", "show", "clearMainWindow"}));
    EXPECT_TRUE(recorded.calls.contains("call:sys.iface.init()():none:1"));
    // The action from -a is opened after the modules and the script's init call.
    EXPECT_EQ(recorded.calls.last(), "openActionMasterForm:clientes");
    EXPECT_EQ(recorded.splashMessages, (QStringList{"Iniciando proyecto ...", "Creando interfaz ...",
                                                    "Abriendo interfaz ...", "Listo ..."}));
    // The registered function refers to styleCalls, which dies with this test, so it must not stay
    // in the registry.
    registerMainFormModule(QStringLiteral("corvanelib.plugins.mainform.fake.fake"), nullptr);
}

TEST_F(StartSequence, UnknownActionIsAValueError) {
    recorded.openDatabase = true;
    withProject();
    try {
        // The name is checked although no main window style is registered.
        run({QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--action=nope")});
        FAIL() << "started";
    } catch (const StartError& e) {
        EXPECT_EQ(e.type, "ValueError");
        EXPECT_EQ(e.message, "Action name nope not found");
    }
}

TEST_F(StartSequence, PreloadLoadsMatchingActionsAndExitsZero) {
    recorded.openDatabase = true;
    // The first action fails on purpose, to show that one failure does not stop the others.
    recorded.failingActions = QStringList{QStringLiteral("clientes")};
    withProject();
    try {
        run({QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--preload")});
        FAIL() << "went on";
    } catch (const SystemExit& e) {
        EXPECT_EQ(e.code, QVariant(0));
    }
    EXPECT_TRUE(out.contains(QStringLiteral("Traceback: clientes failed")));
    const QStringList loads = recorded.calls.filter(QStringLiteral("loadAction:"));
    EXPECT_EQ(loads, (QStringList{"loadAction:clientes", "loadAction:facturas"}));
    // One failed action means one rollback.
    EXPECT_EQ(recorded.calls.filter(QStringLiteral("rollback")).size(), 1);

    // --force-load: only names found inside the text
    try {
        // "facturas_prov" contains "facturas" but not "clientes", so one of the two actions is
        // loaded. The calls compared below come from this second run alone.
        run({QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--force-load"),
             QStringLiteral("facturas_prov")});
        FAIL() << "went on";
    } catch (const SystemExit& e) {
        EXPECT_EQ(e.code, QVariant(0));
    }
    EXPECT_EQ(recorded.calls.filter(QStringLiteral("loadAction:")), (QStringList{"loadAction:facturas"}));
}

TEST_F(StartSequence, TestOptionPrintsTheProjectsTests) {
    recorded.openDatabase = true;
    withProject();
    EXPECT_EQ(run({QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--test")}), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("all tests passed\n")));
}

// The program itself, started on a database file with the subsystems built so far.
TEST(Program, ConnectStringLoadsTheModulesAndEndsWithStatusZero) {
    // The database is made in the working folder, so it goes away with the temporary one.
    QTemporaryDir work;
    QProcess corvane;
    corvane.setWorkingDirectory(work.path());
    // --test ends the start after the modules and the self-tests, behind the main window.
    corvane.start(QStringLiteral(CORVANE_EXE),
                  {QStringLiteral("-c"), QStringLiteral("somefile.sqlite3"), QStringLiteral("--test")});
    ASSERT_TRUE(corvane.waitForFinished(60000));
    // Read before the status check so that a failure can show what the program printed.
    const QString err = QString::fromUtf8(corvane.readAllStandardError());
    EXPECT_EQ(corvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvane.exitCode(), 0) << err.toStdString();
    // The SQLite driver makes the missing file.
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("somefile.sqlite3"))));
    EXPECT_TRUE(corvane.readAllStandardOutput().endsWith("Closing Corvane...\n"));
}

// In the real program the StartError becomes exit status 1, with its message on standard error.
TEST(Program, UnknownInterfaceEndsWithStatusOne) {
    QTemporaryDir work;
    QProcess corvane;
    corvane.setWorkingDirectory(work.path());
    corvane.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("--dgi"), QStringLiteral("nope")});
    ASSERT_TRUE(corvane.waitForFinished(60000));
    EXPECT_EQ(corvane.exitCode(), 1);
    EXPECT_TRUE(corvane.readAllStandardError().contains(
        "No se ha encontrado el módulo DGI corvanelib.plugins.dgi.dgi_nope"));
}

TEST(Program, WithoutADisplayEndsWithAMessageNotAnAbort) {
    QTemporaryDir work;
    QProcess corvane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt can take its platform from each of these variables, so all three have to go for the start
    // to find no display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
    corvane.setProcessEnvironment(env);
    corvane.setWorkingDirectory(work.path());
    corvane.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("-c"), QStringLiteral("somefile.sqlite3")});
    ASSERT_TRUE(corvane.waitForFinished(60000));
    // An abort would be reported as CrashExit, so a normal exit with status 1 shows that the
    // program ended by itself.
    EXPECT_EQ(corvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvane.exitCode(), 1);
    EXPECT_TRUE(corvane.readAllStandardError().contains("No display to show Corvane on"));
}
