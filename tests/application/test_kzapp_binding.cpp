// kzApp as scripts see it: the one C++ application object behind _corvane.kzApp().
#include "tests/script/pyembed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "application/hxapplication.h"
#include "core/decorators.h"
#include "core/hxsettings.h"
#include "script/pycall.h"
#include "tests/application/fakeproject.h"
#include "tests/dgi/logcapture.h"

using corvane::HXApplication;
using corvane::PyRef;
namespace test = corvane::test;

namespace {

// The C++ application and the script globals live on between tests, so each test starts by binding
// the name a and ends by taking its own objects out again.
class KzAppBindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startInterpreter(); }
    void SetUp() override {
        app = corvane::kzApp();
        // The import also leaves _corvane in the script globals, where the expressions of the
        // tests use it. A failed assertion here keeps the test body from running.
        ASSERT_TRUE(test::exec(QStringLiteral("import _corvane\na = _corvane.kzApp()\n")));
    }
    void TearDown() override {
        // The project and window are locals of the test body and are destroyed by now, while the
        // application lives on. Its pointers are dropped so that no later test follows them.
        app->setProject(nullptr);
        app->setMainWidgetRef(nullptr);
        test::exec(QStringLiteral("del a"));
    }
    // Compares with the True object itself. An expression that gives merely a true value, such as
    // 1, fails, and so does one that raises and gives no result.
    static void expectTrue(const QString& expression) {
        PyRef r = test::eval(expression);
        EXPECT_EQ(r.get(), Py_True) << expression.toStdString();
    }
    HXApplication* app = nullptr;
};

TEST_F(KzAppBindingTest, OneInstanceOwnedByCpp) {
    // Identity, not equality: each call must return the same wrapper, so attributes and
    // comparisons in scripts refer to one object.
    expectTrue(QStringLiteral("_corvane.kzApp() is a"));
    expectTrue(QStringLiteral("type(a) is _corvane.HXApplication"));
    expectTrue(QStringLiteral("a.objectName() == 'kzApp'"));
    // With ownership on the C++ side, collecting the wrapper does not delete the application. The
    // collection further down puts this to the test.
    expectTrue(QStringLiteral("__import__('PyQt5.sip').sip.ispyowned(a) is False"));
    EXPECT_EQ(corvane::script::unwrap(test::eval(QStringLiteral("a")).get()), app);
    // Scripts never make a second one.
    ASSERT_TRUE(test::exec(QStringLiteral("try:\n"
                                          "    _corvane.HXApplication()\n"
                                          "    made = True\n"
                                          "except TypeError:\n"
                                          "    made = False\n")));
    // Any exception other than TypeError would have left the script and failed the assertion
    // above, so the constructor was refused in just the expected way.
    expectTrue(QStringLiteral("made is False"));
    // Dropping every Python reference leaves the C++ object alive.
    ASSERT_TRUE(test::exec(QStringLiteral("del a\nimport gc\ngc.collect()\n")));
    EXPECT_EQ(app->objectName(), "kzApp");
    // Binds the name again, both to show that a new wrapper works and because TearDown() deletes
    // a.
    ASSERT_TRUE(test::exec(QStringLiteral("a = _corvane.kzApp()\n")));
    expectTrue(QStringLiteral("a.objectName() == 'kzApp'"));
}

TEST_F(KzAppBindingTest, AnswersAsInCppWithNoneKeptApart) {
    QWidget window;
    window.setObjectName(QStringLiteral("principal"));
    // The expected values are read from the C++ object at run time and written into the
    // expressions as Python literals, so the checks hold in any locale. The time can match to the
    // millisecond only if timeUser() gives the same moment each time.
    const QString checks[] = {
        QStringLiteral("a.commaSeparator() == ") + corvane::pyrepr(app->commaSeparator()),
        QStringLiteral("a.localeSystem().name() == ") + corvane::pyrepr(app->localeSystem().name()),
        QStringLiteral("a.timeUser().toMSecsSinceEpoch() == %1").arg(app->timeUser().toMSecsSinceEpoch()),
        // No project: nothing to answer with.
        QStringLiteral("a.mainWidget() is None"),
        QStringLiteral("a.db() is None"),
        QStringLiteral("a.tmp_dir() is None"),
        QStringLiteral("a.call('sys.x') is None"),
        QStringLiteral("a.modules() == {}"),
        QStringLiteral("a.consoleShown() is False"),
        QStringLiteral("a.showDebug() is True"),
    };
    for (const QString& c : checks) expectTrue(c);

    test::FakeProject project;
    // The fake returns this for any function, so 'hecho' shows only that the result travels back;
    // the arguments are checked separately in the recorded call.
    project.callResult = QStringLiteral("hecho");
    app->setProject(&project);
    app->setMainWidgetRef(&window);
    const QString withProject[] = {
        QStringLiteral("a.tmp_dir() == '/tmp/corvane-fake'"),
        QStringLiteral("a.call('flfactppal.iface.pub_x', [1, 'dos'], a, showErrors=False) == 'hecho'"),
        QStringLiteral("a.mainWidget().objectName() == 'principal'"),
        QStringLiteral("a.mainWidget() is a.mainWidget()"),
    };
    for (const QString& c : withProject) expectTrue(c);
    // Shows what became of each Python argument: the list [1, 'dos'] arrives as 1,dos, the wrapper
    // a as the application with its object name, and showErrors=False as 0.
    EXPECT_TRUE(project.calls.contains(QStringLiteral("call:flfactppal.iface.pub_x(1,dos):kzApp:0")))
        << project.calls.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(test::exec(QStringLiteral("a.execMainScript('clientes')\n"
                                          "a.setScriptEntryFunction('sys.entrada')\n"
                                          "a.callScriptEntryFunction()\n")));
    EXPECT_TRUE(project.calls.contains(QStringLiteral("execMainScript:clientes")));
    EXPECT_TRUE(project.calls.contains(QStringLiteral("call:sys.entrada():kzApp:1")));
    // The entry function is emptied when it is called, so it cannot run a second time.
    EXPECT_TRUE(app->scriptEntryFunction().isEmpty());
}

TEST_F(KzAppBindingTest, StateAndSettingsReachTheCppObject) {
    ASSERT_TRUE(test::exec(QStringLiteral("a.setNotExit(True)\nrefused = a.queryExit()\n")));
    EXPECT_TRUE(app->notExit());
    expectTrue(QStringLiteral("refused is False"));
    // Taken back because the application is shared: left set, it would refuse every exit asked for
    // later in this process.
    ASSERT_TRUE(test::exec(QStringLiteral("a.setNotExit(False)\n")));
    EXPECT_FALSE(app->notExit());

    ASSERT_TRUE(test::exec(QStringLiteral("a.setStyle('Windows')\n")));
    EXPECT_EQ(corvane::HXSettings().readEntry(QStringLiteral("application/style")).toString(), "Windows");
    EXPECT_EQ(QApplication::style()->objectName(), "windows");
    ASSERT_TRUE(test::exec(QStringLiteral("a.setStyle('')\n")));  // empty: nothing changes
    EXPECT_EQ(corvane::HXSettings().readEntry(QStringLiteral("application/style")).toString(), "Windows");
    // Puts back the style of the process, which the script above changed for all widgets.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

TEST_F(KzAppBindingTest, MarkedStubsTakeAnyArgumentsAndAnswerNone) {
    // Needed because a signature already logged in this process is not logged again, and the
    // checks below would then miss it.
    corvane::resetMarkerThrottle();
    test::LogCapture log;
    corvane::Logger::get(QStringLiteral("corvanelib.decorators")).setLevel(corvane::Level::Warning);
    expectTrue(QStringLiteral("a.init() is None"));
    // A text, None and a number are passed together to show that a stub takes whatever a script
    // gives it, without a fixed parameter list.
    expectTrue(QStringLiteral("a.statusHelpMsg('listo', None, 3) is None"));
    expectTrue(QStringLiteral("a.classType() is None"));
    corvane::Logger::get(QStringLiteral("corvanelib.decorators")).setLevel(corvane::Level::NotSet);
    const QString all = log.messages().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Not yet impl.: init(<HXApplication>) -> None"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Not yet impl.: statusHelpMsg("))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Not yet impl.: classType("))) << all.toStdString();
}

TEST_F(KzAppBindingTest, SignalsReachPythonSlotsAndASlotErrorIsPrinted) {
    // Qt calls slots in the order they were connected, so broken runs first. A name in the list
    // then proves that its error did not stop the slots after it.
    ASSERT_TRUE(test::exec(QStringLiteral(
        "names = []\n"
        "def broken(name):\n"
        "    raise RuntimeError('fallo en el slot ' + name)\n"
        "a.objectNameChanged.connect(broken)\n"
        "a.objectNameChanged.connect(names.append)\n")));
    // The emit happens inside the script: the line after it runs only when the
    // slot's error is printed and the script goes on.
    ::testing::internal::CaptureStderr();
    const bool ran = test::exec(QStringLiteral("after = False\n"
                                               "a.setObjectName('otro')\n"
                                               "after = True\n"
                                               "import sys; sys.stderr.flush()\n"));
    const QString printed = QString::fromStdString(::testing::internal::GetCapturedStderr());
    // Must come before the name is restored: the slots would otherwise run again, print another
    // traceback and add a second name.
    ASSERT_TRUE(test::exec(QStringLiteral("a.objectNameChanged.disconnect()\n")));
    app->setObjectName(QStringLiteral("kzApp"));

    // Checked only now, after the capture is closed and the slots are disconnected, so a failure
    // leaves neither behind for the next test.
    EXPECT_TRUE(ran);
    expectTrue(QStringLiteral("after is True"));
    expectTrue(QStringLiteral("names == ['otro']"));
    EXPECT_TRUE(printed.contains(QStringLiteral("Traceback (most recent call last):"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("RuntimeError: fallo en el slot otro"))) << printed.toStdString();
}

}  // namespace
