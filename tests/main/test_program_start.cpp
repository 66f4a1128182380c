// The real program started as a new user would: each case runs `corvane` in a
// fresh working folder and checks its exit status and what it says.
#include "programrun.h"

#include <gtest/gtest.h>

namespace {

using namespace corvane::test;

// One row of the start table: args and env go to runCorvane, and status, says and never are
// compared with what comes back. Rows fill the fields by position, so a field added in the middle
// shifts the values after it.
struct StartCase {
    // Also the suffix of the test's name, where gtest accepts letters, digits and underscores and
    // wants no duplicates.
    const char* label;
    QStringList args;
    QMap<QString, QString> env;
    int status;
    QString says;     // on standard error
    QString never;    // never on standard error ("" for no check)
};
// gtest finds this through the namespace of StartCase and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

const QString kNoConnection = QStringLiteral("No connection was provided. Aborting Corvane load.");
const QString kNoDisplay = QStringLiteral("No display to show Corvane on");

TEST_P(ProgramStart, EndsWithItsStatusAndMessage) {
    const StartCase& c = GetParam();
    QTemporaryDir work;
    const Outcome r = runCorvane(work.path(), c.args, c.env);
    // Stops here, since the exit status of a run that has not ended says nothing.
    ASSERT_TRUE(r.finished) << "still running (waiting on a question?)\n" << r.err.toStdString();
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    // A string contains the empty string, so without this guard a row with no forbidden text would
    // fail.
    if (!c.never.isEmpty()) {
        EXPECT_FALSE(r.err.contains(c.never)) << r.err.toStdString();
    }
    // No connection is made before there are connection parameters: no database file appears.
    EXPECT_TRUE(QDir(work.path()).entryList({QStringLiteral("*.sqlite3"), QStringLiteral("*.db")}, QDir::Files).isEmpty());
}

// The rows without a connection end with status 0, the others with 1. The display rows guard
// against Qt's own ending: with no usable platform plugin it aborts the process, which would not
// give status 1. staleDisplay blanks the platform and Wayland variables so that DISPLAY decides,
// and it counts on no X server answering at :97.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStart,
    ::testing::Values(
        StartCase{"noOptions", {}, {}, 0, kNoConnection, QStringLiteral("RuntimeError")},
        StartCase{"missingProjectFile", {QStringLiteral("-l"), QStringLiteral("nada")}, {}, 0, kNoConnection,
                  QStringLiteral("RuntimeError")},
        StartCase{"staleDisplay", {QStringLiteral("-c"), QStringLiteral("x.sqlite3")},
                  {{QStringLiteral("QT_QPA_PLATFORM"), QString()}, {QStringLiteral("WAYLAND_DISPLAY"), QString()},
                   {QStringLiteral("DISPLAY"), QStringLiteral(":97")}},
                  1, kNoDisplay, QStringLiteral("Aborted")},
        StartCase{"unknownPlatform", {QStringLiteral("-c"), QStringLiteral("x.sqlite3")},
                  {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("nosuchplatform")}}, 1, kNoDisplay,
                  QStringLiteral("could not be initialized")},
        StartCase{"unknownDriverAlias", {QStringLiteral("-c"), QStringLiteral("ana:x:NoSuchDriver@localhost/empresa")},
                  {}, 1, QStringLiteral("No se encontro el driver 'NoSuchDriver'"), QStringLiteral("Closing Corvane")}),
    [](const auto& info) { return std::string(info.param.label); });

// --trace-debug on the demo: every event is traced, and code without a source
// file (the program's own glue) is traced without Qt complaining per event.
TEST(ProgramTrace, TraceDebugReadsOnlyFilesThatExist) {
    QTemporaryDir work;
    // cp makes "agenda" itself the copy because that folder does not exist yet; otherwise the copy
    // would land inside it. execute() gives a negative number when cp cannot start or crashes, so
    // only 0 is success.
    ASSERT_TRUE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(CORVANE_DEMO_DIR),
                                                         work.filePath(QStringLiteral("agenda"))}) == 0);
    // Must come before the run, which opens the same database name relative to the same folder.
    ASSERT_TRUE(loadModule(work.path(), QStringLiteral("demo.sqlite3"), QStringLiteral("agenda")));
    const Outcome r = runCorvane(work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("--trace-debug"),
                                               QStringLiteral("--preload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("corvanelib.projectglue:"))) << r.out.left(2000).toStdString();
    // The whole of standard error is searched; left(2000) only shortens the failure text.
    EXPECT_FALSE(r.err.contains(QStringLiteral("QFSFileEngine"))) << r.err.left(2000).toStdString();
}

// A ready script module of a small module; --preload loads every action.
struct ExitCase {
    const char* label;
    const char* script;
    int status;
    QString says;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.label; }

class ScriptExit : public ::testing::TestWithParam<ExitCase> {};

// Builds a one-action module around the script of the case, loads it into a database and lets
// --preload run the script, so that the exit is raised while the program is loading the action.
TEST_P(ScriptExit, FollowsTheLaunchersExitTable) {
    const ExitCase& c = GetParam();
    QTemporaryDir work;
    const QString mod = work.filePath(QStringLiteral("salida"));
    ASSERT_TRUE(writeFile(mod + QStringLiteral("/salida.mod"),
                          "<!DOCTYPE MODULE><MODULE><name>salida</name><alias>Salida</alias><area>S</area>"
                          "<areaname>Pruebas</areaname><version>0.1</version></MODULE>"));
    // The scriptform ties the action to scripts/salida.py; if the two names differ, the script of
    // the case is not the one the action asks for.
    ASSERT_TRUE(writeFile(mod + QStringLiteral("/salida.xml"),
                          "<!DOCTYPE ACTIONS><ACTIONS><action><name>salida</name>"
                          "<scriptform>salida</scriptform></action></ACTIONS>"));
    ASSERT_TRUE(writeFile(mod + QStringLiteral("/salida.ui"), "<UI/>"));
    ASSERT_TRUE(writeFile(mod + QStringLiteral("/scripts/salida.py"), c.script));
    ASSERT_TRUE(loadModule(work.path(), QStringLiteral("s.sqlite3"), QStringLiteral("salida")));
    const Outcome r = runCorvane(work.path(), {QStringLiteral("-c"), QStringLiteral("s.sqlite3"), QStringLiteral("--preload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    // An empty text is found in any output, so rows with QString() check the status alone.
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    // A script that asks to exit must not be reported as a script that failed to load.
    EXPECT_FALSE(r.err.contains(QStringLiteral("ERROR al cargar script PY"))) << r.err.toStdString();
}

// Python's own rules give the numbers: SystemExit(7) ends with 7, while sys.exit with a text such
// as 'adios' ends with 1. The 7 and the 5 differ from the general failure status 1, so a plain
// error cannot pass for them. The last row raises inside _class_init, after the module's top level
// has run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptExit,
    ::testing::Values(
        ExitCase{"topLevelExitSeven", "raise SystemExit(7)\n", 7, QString()},
        ExitCase{"topLevelExitText", "import sys\nsys.exit('adios')\n", 1, QString()},
        ExitCase{"topLevelKeyboardInterrupt", "raise KeyboardInterrupt\n", 1, QStringLiteral("KeyboardInterrupt")},
        ExitCase{"classInitExitFive",
                 "from _corvane import FormDBWidget\n"
                 "class FormInternalObj(FormDBWidget):\n"
                 "    def _class_init(self):\n"
                 "        raise SystemExit(5)\n",
                 5, QString()}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
