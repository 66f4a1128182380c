// The interpreter helpers inside this process: exit statuses of exit requests
// and the agreement of Python's logger levels with ours.
#include "core/logging.h"
#include "core/pyinterp.h"

#include <gtest/gtest.h>

using corvane::PyRef;

namespace {

// The tests share one interpreter, so names and logger levels set by one are seen by the next. The
// flag is set before the start, so a failed start is not tried again. The function returns void
// because the ASSERT macros need that.
void ensurePython() {
    static bool started = false;
    if (started) return;
    started = true;
    PyConfig config;
    // The isolated configuration ignores the PYTHON* variables and the user's site folder, so the
    // results do not depend on the machine's settings.
    PyConfig_InitIsolatedConfig(&config);
    PyStatus st = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    ASSERT_FALSE(PyStatus_Exception(st)) << st.err_msg;
    ASSERT_TRUE(corvane::installPythonLogging());
}

// Evaluates in __main__, where run() leaves its names. On failure the error is printed, which also
// clears it, and the result is empty, so callers must test it before use.
PyRef eval(const char* expr) {
    PyObject* dict = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyRef r = PyRef::steal(PyRun_String(expr, Py_eval_input, dict, dict));
    if (!r) PyErr_Print();
    return r;
}

// For statements. An error that a test expects has to be caught within the code, since one that
// escapes fails the test.
void run(const char* code) {
    PyObject* dict = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyRef r = PyRef::steal(PyRun_String(code, Py_file_input, dict, dict));
    if (!r) PyErr_Print();
    ASSERT_TRUE(r) << code;
}

struct StatusCase {
    const char* exc;  // expression giving the exit request
    int status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.exc; }


class ExitStatusOf : public ::testing::TestWithParam<StatusCase> {};

// The result must come back with no Python error pending, even when reading the code attribute
// raises, as it does for BadCode.
TEST_P(ExitStatusOf, FollowsTheTable) {
    ensurePython();
    run("class BadCode(SystemExit):\n"
        "    @property\n"
        "    def code(self):\n"
        "        raise RuntimeError('unreadable')\n");
    PyRef exc = eval(GetParam().exc);
    ASSERT_TRUE(exc);
    EXPECT_EQ(corvane::exitStatusForSystemExit(exc.get()), GetParam().status);
    EXPECT_FALSE(PyErr_Occurred());
}

// The value is the plain int, so -3 stays -3 here and is not cut to a byte. 2.0 is no int, 2**80
// does not fit, and SystemExit(1, 2) has a tuple as its code, so all three give 1.
INSTANTIATE_TEST_SUITE_P(Pyinterp, ExitStatusOf,
                         ::testing::Values(StatusCase{"SystemExit()", 0}, StatusCase{"SystemExit(None)", 0},
                                           StatusCase{"SystemExit(0)", 0}, StatusCase{"SystemExit(32)", 32},
                                           StatusCase{"SystemExit(-3)", -3}, StatusCase{"SystemExit('texto')", 1},
                                           StatusCase{"SystemExit(2.0)", 1}, StatusCase{"SystemExit(2**80)", 1},
                                           StatusCase{"SystemExit(1, 2)", 1}, StatusCase{"BadCode(5)", 1},
                                           StatusCase{"None", 0}));

TEST(Pyinterp, NoExitRequestIsStatusZero) { EXPECT_EQ(corvane::exitStatusForSystemExit(nullptr), 0); }

TEST(Pyinterp, PythonLevelsFollowTheProgramsLoggers) {
    ensurePython();
    // Set on the parent only; cpp.sub has no level of its own and must take 40 from it, which
    // refuses 30 and accepts 40.
    corvane::Logger::get(QStringLiteral("cpp")).setLevel(corvane::Level::Error);
    PyRef r = eval("(logging.getLogger('cpp.sub').isEnabledFor(30), logging.getLogger('cpp.sub').isEnabledFor(40),"
                   " logging.getLogger('cpp.sub').getEffectiveLevel())");
    // Holds only while no earlier test has imported logging into the shared __main__.
    ASSERT_FALSE(r);  // logging is not imported in __main__ yet
    PyErr_Clear();
    run("import logging");
    r = eval("(logging.getLogger('cpp.sub').isEnabledFor(30), logging.getLogger('cpp.sub').isEnabledFor(40),"
             " logging.getLogger('cpp.sub').getEffectiveLevel())");
    ASSERT_TRUE(r);
    EXPECT_EQ(PyObject_IsTrue(PyTuple_GET_ITEM(r.get(), 0)), 0);
    EXPECT_EQ(PyObject_IsTrue(PyTuple_GET_ITEM(r.get(), 1)), 1);
    EXPECT_EQ(PyLong_AsLong(PyTuple_GET_ITEM(r.get(), 2)), 40);

    // The logger has already been asked from Python, so this checks that a later change on the C++
    // side is not hidden by a remembered level.
    corvane::Logger::get(QStringLiteral("cpp")).setLevel(corvane::Level::Trace);
    r = eval("logging.getLogger('cpp.sub').isEnabledFor(5)");
    EXPECT_EQ(r.get(), Py_True);

    // The other direction: a level set from Python is read back in C++, and the child without a
    // level inherits it.
    run("logging.getLogger('py.only').setLevel(logging.HINT)");
    EXPECT_EQ(corvane::Logger::get(QStringLiteral("py.only")).level(), corvane::Level::Hint);
    EXPECT_EQ(corvane::Logger::get(QStringLiteral("py.only.child")).effectiveLevel(), corvane::Level::Hint);
}

TEST(Pyinterp, RecordsReachALogSink) {
    ensurePython();
    corvane::setStderrLogging(false);
    QList<corvane::LogRecord> got;
    // The sink keeps a reference to the local list, so it must be removed before the test returns.
    int id = corvane::addLogSink([&](const corvane::LogRecord& rec) { got << rec; });
    run("import logging\nlogging.getLogger('x.y').warning('hola %s', 'mundo')\nlogging.getLogger('x.y').debug('no')");
    corvane::removeLogSink(id);
    corvane::setStderrLogging(true);
    // One record only, as debug is below the level in force. It stops the test here if the list is
    // empty, before got[0] is read.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].name, QStringLiteral("x.y"));
    EXPECT_EQ(got[0].level, corvane::Level::Warning);
    EXPECT_EQ(got[0].message, QStringLiteral("hola mundo"));
}

// The refusals cover three clashes: the level name in the logging module, the method name there,
// and the method name in the logger class.
TEST(Pyinterp, AddedLevelsAndTheirRefusals) {
    ensurePython();
    run("import logging, _corvanelog\n"
        "assert (logging.TRACE, logging.NOTICE, logging.HINT, logging.MESSAGE) == (5, 15, 18, 25)\n"
        "assert [logging.getLevelName(n) for n in (5, 15, 18, 25)] == ['TRACE', 'NOTICE', 'HINT', 'MESSAGE']\n"
        "l = logging.getLogger('a')\n"
        "assert all(callable(getattr(l, m)) and callable(getattr(logging, m))"
        " for m in ('trace', 'notice', 'hint', 'message'))\n"
        "def refused(args, text):\n"
        "    try:\n"
        "        _corvanelog.addLoggingLevel(*args)\n"
        "    except AttributeError as e:\n"
        "        assert str(e) == text, str(e)\n"
        "    else:\n"
        "        raise AssertionError(args)\n"
        "refused(('TRACE', 5), 'TRACE already defined in logging module')\n"
        "refused(('XTRA', 7, 'warning'), 'warning already defined in logging module')\n"
        "refused(('XTRA', 7, '_log'), '_log already defined in logger class')\n");
    EXPECT_TRUE(corvane::installPythonLogging());  // a second call does nothing
}

}  // namespace
