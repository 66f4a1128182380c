// The launcher as a whole: exit statuses, arguments, search path, the error hook
// and the logging bridge, each checked on a probe process.
#include "launcher/launcher.h"
#include "probe_runner.h"

#include <QDir>
#include <QTextCodec>
#include <gtest/gtest.h>

namespace {

// Written by the probe's atexit handler, so it comes after the output of the script itself.
const QString kFinalised = QStringLiteral("finalised\n");

// A case sets either code or thrown. The probe looks at PROBE_THROW first and does not run
// PROBE_CODE when it is set.
struct ExitCase {
    const char* what;
    const char* code;   // PROBE_CODE
    const char* thrown; // PROBE_THROW
    int status;
    // Being exact, it also counts finalisations: a missing or a second "finalised" line fails the
    // case.
    const char* out;     // exact standard output
    const char* errHas;  // text standard error holds; "" means it must be empty
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.what; }


class ExitStatus : public ::testing::TestWithParam<ExitCase> {};

// Goes through runProbe and not runCode, because runCode would put PROBE_CODE in the environment
// even for the cases that only throw.
TEST_P(ExitStatus, MapsTheEndToTheStatusAndFinalisesOnce) {
    const ExitCase& c = GetParam();
    QMap<QString, QString> env;
    if (*c.code) env.insert(QStringLiteral("PROBE_CODE"), QString::fromUtf8(c.code));
    if (*c.thrown) env.insert(QStringLiteral("PROBE_THROW"), QString::fromUtf8(c.thrown));
    ProbeRun r = runProbe(ProbeOptions{env, {}, {}, {}});
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8(c.out));
    // An empty errHas demands silence. This is what proves that an exit with a text gives status 1
    // without printing the text, as the plain Python interpreter would do.
    if (*c.errHas)
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errHas))) << r.err.toStdString();
    else
        EXPECT_EQ(r.err, QString());
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, ExitStatus,
    ::testing::Values(
        ExitCase{"plain end", "print('ok')", "", 0, "ok\nfinalised\n", ""},
        ExitCase{"exit without value", "raise SystemExit", "", 0, "finalised\n", ""},
        ExitCase{"exit with None", "raise SystemExit(None)", "", 0, "finalised\n", ""},
        ExitCase{"exit 32", "import sys\nsys.exit(32)", "", 32, "finalised\n", ""},
        ExitCase{"exit with a text", "import sys\nsys.exit('se acab\\u00f3')", "", 1, "finalised\n", ""},
        ExitCase{"exit with a huge int", "raise SystemExit(2**100)", "", 1, "finalised\n", ""},
        ExitCase{"uncaught error", "x = 1\n1/0", "", 1, "finalised\n",
                 "Traceback (most recent call last):\n  File \"<string>\", line 2, in <module>\n"
                 "ZeroDivisionError: division by zero"},
        ExitCase{"start function returns", "", "return:7", 7, "finalised\n", ""},
        ExitCase{"SystemExit thrown, none", "", "exit:", 0, "finalised\n", ""},
        ExitCase{"SystemExit thrown, 32", "", "exit:32", 32, "finalised\n", ""},
        ExitCase{"SystemExit thrown, text", "", "exit:texto", 1, "finalised\n", ""},
        ExitCase{"StartError thrown", "", "error:ValueError:Action name x not found", 1, "finalised\n",
                 "ValueError: Action name x not found"},
        ExitCase{"StartError of unknown type", "", "error:NoSuchThing:mal", 1, "finalised\n", "RuntimeError: mal"},
        ExitCase{"other C++ exception", "", "std", 1, "finalised\n", "RuntimeError: boom"},
        ExitCase{"hook prints and goes on",
                 "import sys\nsys.excepthook(ValueError, ValueError('sigue'), None)\nprint('goes on')", "", 0,
                 "goes on\nfinalised\n", "ValueError: sigue"},
        ExitCase{"exit request reaching the hook",
                 "import sys\nsys.excepthook(SystemExit, SystemExit(7), None)\nprint('not here')", "", 7,
                 "finalised\n", ""},
        ExitCase{"error in a Qt slot is printed and the program goes on",
                 "from PyQt5.QtCore import QCoreApplication, QTimer\n"
                 "app = QCoreApplication([])\n"
                 "def bad():\n"
                 "    raise ValueError('en el slot')\n"
                 "QTimer.singleShot(0, bad)\n"
                 "QTimer.singleShot(0, app.quit)\n"
                 "app.exec_()\n"
                 "print('goes on')", "", 0, "goes on\nfinalised\n", "ValueError: en el slot"},
        ExitCase{"exit request in a Qt slot",
                 "from PyQt5.QtCore import QCoreApplication, QTimer\n"
                 "app = QCoreApplication([])\n"
                 "def leave():\n"
                 "    raise SystemExit('adios')\n"
                 "QTimer.singleShot(0, leave)\n"
                 "app.exec_()\n"
                 "print('not here')", "", 1, "finalised\n", ""},
        ExitCase{"exit request 5 in a Qt slot",
                 "from PyQt5.QtCore import QCoreApplication, QTimer\n"
                 "app = QCoreApplication([])\n"
                 "def leave():\n"
                 "    raise SystemExit(5)\n"
                 "QTimer.singleShot(0, leave)\n"
                 "app.exec_()\n"
                 "print('not here')", "", 5, "finalised\n", ""},
        ExitCase{"text exit request reaching the hook",
                 "import sys\nsys.excepthook(SystemExit, SystemExit('no'), None)", "", 1, "finalised\n", ""}));

// The comparison is made inside Python, on characters, so the test does not depend on how the
// probe's output is encoded.
TEST(Launcher, ArgumentsReachSysArgvAsTheSameCharacters) {
    ProbeOptions o;
    // The texts take two and three bytes per character in UTF-8. "-x" is also an option of the
    // Python interpreter and must arrive as a plain argument instead of being consumed.
    o.args = QStringList{QStringLiteral("\u00f1and\u00fa"), QStringLiteral("\u65e5\u672c"), QStringLiteral("-x")};
    // Status 3 tells a mismatch from an uncaught error, which gives 1. The doubled backslashes
    // leave the escapes for Python to read, and ascii() keeps the printed list legible in a
    // failure message.
    o.env.insert(QStringLiteral("PROBE_CODE"),
                 QStringLiteral("import sys\n"
                                "print(ascii(sys.argv[1:]))\n"
                                "sys.exit(0 if sys.argv[1:] == ['\\u00f1and\\u00fa', '\\u65e5\\u672c', '-x'] else 3)"));
    ProbeRun r = runProbe(o);
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
}

TEST(Launcher, StartedThroughARelativePathTheSearchPathIsAbsolute) {
    QDir dir(probeDir());
    // The folder above the probe's. With the probe in /b/launcher, the working folder is /b and
    // the program is started as "launcher/" plus its file name.
    QString parent = QFileInfo(dir.absolutePath()).absolutePath();
    ProbeOptions o;
    o.workingDir = parent;
    o.program = dir.dirName() + QStringLiteral("/") + QFileInfo(probePath()).fileName();
    // These two must have no effect: the script expects no "/nowhere" in sys.path and an optimize
    // flag of 1, not 2.
    o.env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral("/nowhere"));
    o.env.insert(QStringLiteral("PYTHONOPTIMIZE"), QStringLiteral("2"));
    o.env.insert(QStringLiteral("PROBE_DIR"), dir.absolutePath());
    // The expected sys.path starts with the resource root, then the probe's "./" and "./libs" made
    // absolute, then the standard library folders. The list is compared whole, so an extra entry
    // or another order fails.
    o.env.insert(QStringLiteral("PROBE_CODE"), QStringLiteral(
        "import os, sys\n"
        "d = os.environ['PROBE_DIR']\n"
        "assert sys.path == [':/', d, d + '/libs', '/usr/lib/python3.11', '/usr/lib/python3.11/lib-dynload',"
        " '/usr/lib/python3/dist-packages'], sys.path\n"
        "assert sys.frozen is True\n"
        "assert (sys.flags.no_site, sys.flags.ignore_environment, sys.flags.optimize) == (1, 1, 1), sys.flags\n"
        "assert sys.path_hooks[0].__name__ == 'qrcimporter', sys.path_hooks\n"
        "assert sys.modules['__main__'].__file__ == ':/__main__.pyo'\n"
        "import launchtools\n"
        "assert launchtools.hexversion == 0x2020000\n"
        "assert launchtools.qrcimporter.__module__ + '.' + launchtools.qrcimporter.__name__"
        " == 'launchtools.qrcimporter'\n"
        "assert 'launchtools' in sys.builtin_module_names and 'lt_pkg.builtin' in sys.builtin_module_names\n"));
    ProbeRun r = runProbe(o);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

struct PathCase {
    const char* entry;
    const char* expected;  // "@" stands for the executable folder
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.entry; }


class PathEntry : public ::testing::TestWithParam<PathCase> {};

// Calls expandPathEntry in this process, with a made-up executable folder, so no probe is started
// and the folder need not exist.
TEST_P(PathEntry, ExpandsResolvesAndCleans) {
    // The bytes are UTF-8, and the codec passed below must decode them for the expected text to
    // match.
    qputenv("LT_VAR", "/opt/\xc3\xa9t\xc3\xa9");
    // Holds a dollar name as its value, to show that an expanded value is not expanded again.
    qputenv("LT_DOLLAR", "$LT_VAR");
    qunsetenv("LT_UNSET");
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QString expected = QString::fromUtf8(GetParam().expected).replace('@', QStringLiteral("/srv/app"));
    EXPECT_EQ(corvane::expandPathEntry(QString::fromUtf8(GetParam().entry), QStringLiteral("/srv/app"), utf8),
              expected);
}

// Variables are replaced first, then a relative result is put under the executable folder, then
// the path is cleaned: "../lib//x/./y/" becomes /srv/app/../lib//x/./y/ and so /srv/lib/x/y. A
// name runs as far as it can, so "$LT_VARx" is a different, unset variable and leaves an empty
// entry, which is the folder itself, while "-" ends the name in "$LT_VAR-x". "$LT_UNSET/p" leaves
// "/p", already absolute. Resource paths are cleaned but not moved.
INSTANTIATE_TEST_SUITE_P(Launcher, PathEntry,
                         ::testing::Values(PathCase{"./", "@"}, PathCase{"./libs", "@/libs"},
                                           PathCase{"../lib//x/./y/", "/srv/lib/x/y"},
                                           PathCase{"$LT_VAR/mods", "/opt/\xc3\xa9t\xc3\xa9/mods"},
                                           PathCase{"$LT_VAR-x", "/opt/\xc3\xa9t\xc3\xa9-x"},
                                           PathCase{"$LT_VARx", "@"},
                                           PathCase{"$LT_UNSET/p", "/p"},
                                           PathCase{"$LT_DOLLAR/q", "@/$LT_VAR/q"},
                                           PathCase{"a$", "@/a$"},
                                           PathCase{":/corvanelib//x/", ":/corvanelib/x"}));

// Python's logging reaches our logger; our levels decide.
struct LogCase {
    const char* what;
    const char* code;
    // Holds only the sink's lines, as SINK|name|level|message; the test itself adds the finalised
    // line.
    const char* out;  // exact standard output
    const char* err;  // exact standard error
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.what; }


class LoggingBridge : public ::testing::TestWithParam<LogCase> {};

TEST_P(LoggingBridge, RecordsGoToTheProgramsLogger) {
    // The probe only asks whether the variable is set, so its value does not matter.
    QMap<QString, QString> env{{QStringLiteral("PROBE_SINK"), QStringLiteral("1")}};
    ProbeRun r = runCode(QStringLiteral("import logging\n") + QString::fromUtf8(GetParam().code), env);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8(GetParam().out) + kFinalised);
    // Compared exactly, so a record written twice, by our logger and by a Python handler, would
    // fail.
    EXPECT_EQ(r.err, QString::fromUtf8(GetParam().err));
}

// Each accepted record shows up twice, once in the sink and once on standard error. The root
// logger has an empty name, hence "SINK||30|r". Levels pass down the dotted names: TRACE on 'x'
// lets x.y write at 5, and a root level of 15 lets notice through but drops trace. Turning
// propagation off does not keep a record from our logger.
INSTANTIATE_TEST_SUITE_P(
    Launcher, LoggingBridge,
    ::testing::Values(
        LogCase{"warning", "logging.getLogger('x.y').warning('hola %s', 1)", "SINK|x.y|30|hola 1\n",
                "WARNING: hola 1\n"},
        LogCase{"root", "logging.warning('r')", "SINK||30|r\n", "WARNING: r\n"},
        LogCase{"disabled", "logging.getLogger('x.y').debug('no')\nlogging.getLogger('x.y').info('no')", "", ""},
        LogCase{"added level", "logging.getLogger('x').setLevel(logging.TRACE)\nlogging.getLogger('x.y').trace('t')",
                "SINK|x.y|5|t\n", "TRACE: t\n"},
        LogCase{"module function", "logging.getLogger().setLevel(15)\nlogging.notice('n')\nlogging.trace('no')",
                "SINK||15|n\n", "NOTICE: n\n"},
        LogCase{"logger without handlers that does not propagate",
                "l = logging.getLogger('solo')\nl.propagate = False\nl.error('e')", "SINK|solo|40|e\n", "ERROR: e\n"},
        LogCase{"exception", "try:\n    1/0\nexcept ZeroDivisionError:\n    logging.getLogger('e').exception('mal')",
                "SINK|e|40|mal\nTraceback (most recent call last):\n  File \"<string>\", line 3, in <module>\n"
                "ZeroDivisionError: division by zero\n",
                "ERROR: mal\nTraceback (most recent call last):\n  File \"<string>\", line 3, in <module>\n"
                "ZeroDivisionError: division by zero\n"},
        LogCase{"basicConfig adds no second writer", "logging.basicConfig()\nlogging.error('once')",
                "SINK||40|once\n", "ERROR: once\n"}));

}  // namespace
