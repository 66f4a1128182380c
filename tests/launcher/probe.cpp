// A program built like the launcher's executable, with a start function that
// runs the Python code of PROBE_CODE, or with PROBE_THROW ends the way the text
// says ("exit:<code>", "error:<type>:<message>", "return:<n>", "std").
// Its own resource tree holds the importer's test modules.
#include "core/logging.h"
#include "launcher/launcher.h"

#include <QByteArray>
#include <cstdio>
#include <stdexcept>

namespace {

PyModuleDef builtinDef = {
    PyModuleDef_HEAD_INIT, "lt_pkg.builtin", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// A failed AddStringConstant leaves its Python error set, and Py_CLEAR turns m into null, so the
// importer gets the usual null-with-error result and the half-made module is released.
extern "C" PyObject* PyInit_lt_builtin() {
    PyObject* m = PyModule_Create(&builtinDef);
    if (m && PyModule_AddStringConstant(m, "kind", "builtin") < 0) Py_CLEAR(m);
    return m;
}

// The text after the first colon is kept whole, later colons included: "error:ValueError:a:b"
// gives the type "ValueError" and the message "a:b".
[[noreturn]] void throwAsTold(const QString& how) {
    QString rest = how.section(':', 1);
    if (how.startsWith(QLatin1String("exit:"))) {
        bool isInt = false;
        int n = rest.toInt(&isInt);
        // Tested before the text case because an empty text is no number either and would
        // otherwise be thrown as a text exit.
        if (rest.isEmpty()) throw corvane::SystemExit{};
        if (isInt) throw corvane::SystemExit{n};
        throw corvane::SystemExit{rest};
    }
    if (how.startsWith(QLatin1String("error:")))
        throw corvane::StartError{rest.section(':', 0, 0), rest.section(':', 1)};
    throw std::runtime_error("boom");
}

int probeMain() {
    // Registered before anything can throw or exit, so each finalisation writes its line,
    // whichever way the probe ends.
    PyRun_SimpleString(
        "import atexit, sys\n"
        "atexit.register(lambda: (sys.stdout.write('finalised\\n'), sys.stdout.flush()))\n");
    if (qEnvironmentVariableIsSet("PROBE_SINK")) {
        corvane::addLogSink([](const corvane::LogRecord& r) {
            // C's stdout buffer is separate from Python's sys.stdout, hence the flush after each
            // record to keep the two in order in a pipe.
            std::printf("SINK|%s|%d|%s\n", r.name.toUtf8().constData(), r.level, r.message.toUtf8().constData());
            std::fflush(stdout);
        });
    }
    QString how = qEnvironmentVariable("PROBE_THROW");
    if (how.startsWith(QLatin1String("return:"))) return how.section(':', 1).toInt();
    if (!how.isEmpty()) throwAsTold(how);
    PyObject* dict = PyModule_GetDict(PyImport_AddModule("__main__"));
    QByteArray code = qgetenv("PROBE_CODE");
    // When the code raises, the result is null and the error stays set while 0 is still returned;
    // the failing status comes from the caller.
    corvane::PyRef r = corvane::PyRef::steal(PyRun_String(code.constData(), Py_file_input, dict, dict));
    return 0;
}

// No count is passed with these tables, so the null entry marks the end and must stay last.
const corvane::FrozenScript frozen[] = {{"__main__", probeMain}, {nullptr, nullptr}};
corvane::ExtensionModule extensions[] = {{"lt_pkg.builtin", PyInit_lt_builtin}, {nullptr, nullptr}};
const char* const pathList[] = {"./", "./libs", nullptr};

}  // namespace

int main(int argc, char** argv) {
    corvane::setFrozenScripts(frozen);
    return corvane::start_application(argc, argv, extensions, "__main__", pathList);
}
