/*
 * Brings up one CPython interpreter inside the test process and offers small helpers that run text
 * in it. Start-up registers the built-in modules, initialises from an isolated configuration,
 * installs the exception hook and the exit handler, and then runs the first imports through exec,
 * in that order. exec and eval share the dict of __main__, so names left by one call are visible
 * to later ones, across tests too. A failure in a helper is printed, which clears Python's error
 * indicator, before false or null goes back.
 */
#include "core/systemexit.h"
#include "pyembed.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

extern "C" PyObject* PyInit__corvane();
extern "C" PyObject* PyInit__corvanetest();

namespace corvane {
namespace test {

namespace {

// Both calls return borrowed references, so the result is not wrapped with steal.
PyObject* mainDict() { return PyModule_GetDict(PyImport_AddModule("__main__")); }

void printError() {
    // PyErr_Print must not be called without a pending error, hence the check.
    if (PyErr_Occurred()) PyErr_Print();
}

}  // namespace

void startInterpreter() {
    if (Py_IsInitialized()) return;
    // The table of built-in modules can be extended only before the interpreter is initialised.
    ASSERT_EQ(PyImport_AppendInittab("_corvane", PyInit__corvane), 0);
    ASSERT_EQ(PyImport_AppendInittab("_corvanetest", PyInit__corvanetest), 0);
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    // Without the site import the distribution's package folder is not on sys.path, which is why
    // it is appended by hand below before PyQt5 is imported.
    config.site_import = 0;
    config.install_signal_handlers = 0;
    // An exit request left to PyErr_Print (a slot, an override) reaches
    // sys.excepthook instead of ending the process there.
    config.inspect = 1;
    PyConfig_SetBytesString(&config, &config.program_name, "test_script_binding");
    PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    ASSERT_FALSE(PyStatus_Exception(status)) << (status.err_msg ? status.err_msg : "");
    ASSERT_TRUE(installExceptHook());
    // Ends the process as the launcher does: the interpreter finalised once first.
    setProgramEnd([](int code) {
        finalizeInterpreter();
        std::fflush(nullptr);
        std::exit(code);
    });
    ASSERT_TRUE(exec(QStringLiteral("import sys\n"
                                    "sys.path.append('/usr/lib/python3/dist-packages')\n"
                                    "from PyQt5 import QtCore, QtWidgets\n")));
}

PyRef defineModule(const QString& name, const QString& source) {
    PyRef code = PyRef::steal(Py_CompileString(source.toUtf8().constData(),
                                               (name + QStringLiteral(".py")).toUtf8().constData(),
                                               Py_file_input));
    // When the name is already in sys.modules, the code runs in that module's existing dict: names
    // it assigns are rebound, others from earlier runs remain.
    PyRef mod = code ? PyRef::steal(PyImport_ExecCodeModule(name.toUtf8().constData(), code.get())) : PyRef();
    if (!mod) printError();
    return mod;
}

bool exec(const QString& source) {
    PyRef r = PyRef::steal(PyRun_String(source.toUtf8().constData(), Py_file_input, mainDict(), mainDict()));
    if (!r) printError();
    return static_cast<bool>(r);
}

PyRef eval(const QString& expression) {
    PyRef r = PyRef::steal(PyRun_String(expression.toUtf8().constData(), Py_eval_input, mainDict(), mainDict()));
    if (!r) printError();
    return r;
}

}  // namespace test
}  // namespace corvane
