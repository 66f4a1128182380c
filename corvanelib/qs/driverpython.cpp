/*
 * Uses the embedded Python interpreter to check that module text compiles and to load a module
 * file as a test. Both entry points hold a PythonCall for their whole length, so the interpreter
 * is running and its lock is held before any object is touched. Ref releases the objects made on
 * the way, and a pending Python error is turned into text before the lock is given up.
 */
#include "qs/driverpython.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <QFileInfo>

namespace corvane::qs {

namespace {

// Holds the interpreter lock for one call; starts the interpreter when the process
// has none yet (the command-line tools).
class PythonCall {
public:
    PythonCall() {
        // Must come before PyGILState_Ensure, which needs a running interpreter. The argument 0
        // leaves the process's signal handlers alone.
        if (!Py_IsInitialized()) Py_InitializeEx(0);
        state_ = PyGILState_Ensure();
    }
    ~PythonCall() { PyGILState_Release(state_); }
    PythonCall(const PythonCall&) = delete;
    PythonCall& operator=(const PythonCall&) = delete;

private:
    PyGILState_STATE state_;
};

// Takes over a new reference and drops it at the end of the scope. A borrowed reference must not
// go in, and the lock must outlive the object.
class Ref {
public:
    explicit Ref(PyObject* o = nullptr) : o_(o) {}
    ~Ref() { Py_XDECREF(o_); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    PyObject* get() const { return o_; }
    explicit operator bool() const { return o_ != nullptr; }

private:
    PyObject* o_;
};

// The pending exception as traceback text; clears it.
QString takeException() {
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    // Fetching clears the pending error and hands over its references, so the calls below start
    // clean.
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    Ref t(type), v(value), b(tb);
    if (!type) return QString();
    QString text;
    Ref mod(PyImport_ImportModule("traceback"));
    if (mod) {
        Ref lines(PyObject_CallMethod(mod.get(), "format_exception", "OOO", type, value ? value : Py_None,
                                      tb ? tb : Py_None));
        if (lines) {
            Ref empty(PyUnicode_FromString(""));
            Ref joined(PyUnicode_Join(empty.get(), lines.get()));
            if (joined) text = QString::fromUtf8(PyUnicode_AsUTF8(joined.get()));
        }
    }
    PyErr_Clear();
    // Falls back to the exception's own text if the traceback could not be formatted.
    if (text.isEmpty() && value) {
        Ref s(PyObject_Str(value));
        if (s) text = QString::fromUtf8(PyUnicode_AsUTF8(s.get()));
        PyErr_Clear();
    }
    return text.trimmed();
}

}  // namespace

bool compilePythonModule(const QString& text, const QString& fileName, QString* error) {
    PythonCall call;
    const QByteArray source = text.toUtf8();
    const QByteArray name = fileName.toUtf8();
    Ref code(Py_CompileStringExFlags(source.constData(), name.constData(), Py_file_input, nullptr, -1));
    if (code) return true;
    const QString trace = takeException();
    if (error) *error = trace;
    return false;
}

LoadResult loadPythonModule(const QString& path, QString* trace) {
    PythonCall call;
    // "a.qs.py" is loaded under the name "a".
    const QString name = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    Ref globals(PyDict_New());
    PyDict_SetItemString(globals.get(), "__builtins__", PyEval_GetBuiltins());
    // Loads from the given path without searching sys.path, and does not enter the module in
    // sys.modules.
    static const char* loader =
        "import importlib.machinery, importlib.util\n"
        "def _load(name, path):\n"
        "    loader = importlib.machinery.SourceFileLoader(name, path)\n"
        "    spec = importlib.util.spec_from_loader(name, loader)\n"
        "    module = importlib.util.module_from_spec(spec)\n"
        "    loader.exec_module(module)\n"
        "    return module\n";
    Ref ran(PyRun_String(loader, Py_file_input, globals.get(), globals.get()));
    if (!ran) {
        if (trace) *trace = takeException();
        return LoadResult::Failed;
    }
    PyObject* fn = PyDict_GetItemString(globals.get(), "_load");  // borrowed
    Ref module(PyObject_CallFunction(fn, "ss", name.toUtf8().constData(), path.toUtf8().constData()));
    if (module) return LoadResult::Loaded;
    // Must be asked before takeException, which clears the pending error.
    const bool notFound = PyErr_ExceptionMatches(PyExc_FileNotFoundError);
    const QString text = takeException();
    if (trace) *trace = text;
    return notFound ? LoadResult::NotFound : LoadResult::Failed;
}

}  // namespace corvane::qs
