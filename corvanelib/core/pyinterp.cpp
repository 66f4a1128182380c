/*
 * Links the embedded Python interpreter with the rest of the program: it converts text and
 * scalars, turns exit requests into process statuses, finalises the interpreter once, and builds a
 * small module whose functions reach the program's Logger. The bridge script runs inside that
 * module's own namespace, so the logger methods it patches call the C++ functions as plain
 * globals. A Python record thus goes from its logger through the bridge handler to cl_log and on
 * to Logger::get. Both install functions obtain the module through one helper, so either may run
 * first.
 */
#include "core/pyinterp.h"

#include "core/logging.h"
#include "core/systemexit.h"

#include <QString>

namespace corvane {

namespace {

bool g_finalized = false;

// Reads (name: str, level: int) from a fast call.
bool nameAndLevel(PyObject* const* args, Py_ssize_t nargs, const char* fn, QString* name, int* level) {
    // A fast call hands over a bare array with no checking done, so the count and the type must be
    // tested before args is read or converted.
    if (nargs != 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes exactly 2 arguments (%zd given)", fn, nargs);
        return false;
    }
    if (!PyUnicode_Check(args[0])) {
        PyErr_Format(PyExc_TypeError, "%s() argument 1 must be str", fn);
        return false;
    }
    long l = PyLong_AsLong(args[1]);
    // -1 is a possible level and also PyLong_AsLong's failure value; only a pending error tells
    // the two apart.
    if (l == -1 && PyErr_Occurred()) return false;
    *name = qtext(args[0]);
    *level = static_cast<int>(l);
    return !PyErr_Occurred();
}

PyObject* cl_log(PyObject*, PyObject* args) {
    PyObject* name = nullptr;
    int level = 0;
    PyObject* message = nullptr;
    if (!PyArg_ParseTuple(args, "UiU:log", &name, &level, &message)) return nullptr;
    // A C++ exception must not unwind through the interpreter's C frames, so it becomes a
    // RuntimeError. The bridge's emit catches that and passes the record to handleError.
    try {
        Logger::get(qtext(name)).log(level, qtext(message));
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The bridge's _isEnabledFor calls this for each level test that gets past Python's own disabled
// and manager.disable checks. The answer is not cached on the Python side.
PyObject* cl_is_enabled(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    QString name;
    int level = 0;
    if (!nameAndLevel(args, nargs, "is_enabled", &name, &level)) return nullptr;
    return PyBool_FromLong(Logger::get(name).isEnabledFor(level));
}

// The bridge calls this after _checkLevel has turned a level name such as "INFO" into its number,
// which is why only integers are accepted here.
PyObject* cl_set_level(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    QString name;
    int level = 0;
    if (!nameAndLevel(args, nargs, "set_level", &name, &level)) return nullptr;
    Logger::get(name).setLevel(level);
    Py_RETURN_NONE;
}

PyObject* cl_effective_level(PyObject*, PyObject* args) {
    PyObject* name = nullptr;
    if (!PyArg_ParseTuple(args, "U:effective_level", &name)) return nullptr;
    return PyLong_FromLong(Logger::get(qtext(name)).effectiveLevel());
}

PyObject* cl_excepthook(PyObject*, PyObject* args) {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* tb = nullptr;
    if (!PyArg_ParseTuple(args, "OOO:excepthook", &type, &value, &tb)) return nullptr;
    // The subtype test makes a script's own exception derived from SystemExit count as an exit
    // request too. PyType_Check has to come first, because PyType_IsSubtype needs a real type
    // object and a script can call the hook with any values.
    if (PyType_Check(type) && PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type),
                                               reinterpret_cast<PyTypeObject*>(PyExc_SystemExit))) {
        endProgram(exitStatusForSystemExit(value));
    }
    PyErr_Display(type, value, tb);
    Py_RETURN_NONE;
}

// The names are the globals that the bridge script calls. The fast-call functions have a different
// signature from PyCFunction, hence the casts; the METH_FASTCALL flag tells the interpreter how to
// call them, so flag and signature must change together.
PyMethodDef g_methods[] = {
    {"log", cl_log, METH_VARARGS, "log(name, level, message): hands a record to the program's logger."},
    {"is_enabled", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(cl_is_enabled)), METH_FASTCALL,
     "is_enabled(name, level): whether the program's logger of that name takes the level."},
    {"set_level", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(cl_set_level)), METH_FASTCALL,
     "set_level(name, level): sets the level of the program's logger of that name."},
    {"effective_level", cl_effective_level, METH_VARARGS, "effective_level(name)"},
    {"excepthook", cl_excepthook, METH_VARARGS,
     "excepthook(type, value, traceback): prints the error; an exit request ends the process."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT, "_corvanelog", "Bridge from the interpreter to the program's logger.",
    -1, g_methods, nullptr, nullptr, nullptr, nullptr,
};

// Runs inside the namespace of _corvanelog. Python loggers keep their own
// objects but ask ours about levels, and every record ends in our logger.
const char* const kBridgeSource = R"PY(
import logging as _logging

def _cname(name):
    return "" if name == "root" else name

def addLoggingLevel(levelName, levelNum, methodName=None):
    if not methodName:
        methodName = levelName.lower()
    if hasattr(_logging, levelName):
        raise AttributeError("{} already defined in logging module".format(levelName))
    if hasattr(_logging, methodName):
        raise AttributeError("{} already defined in logging module".format(methodName))
    if hasattr(_logging.getLoggerClass(), methodName):
        raise AttributeError("{} already defined in logger class".format(methodName))

    def logForLevel(self, message, *args, **kwargs):
        if self.isEnabledFor(levelNum):
            self._log(levelNum, message, args, **kwargs)

    def logToRoot(message, *args, **kwargs):
        _logging.log(levelNum, message, *args, **kwargs)

    _logging.addLevelName(levelNum, levelName)
    setattr(_logging, levelName, levelNum)
    setattr(_logging.getLoggerClass(), methodName, logForLevel)
    setattr(_logging, methodName, logToRoot)

def _isEnabledFor(self, level):
    if self.disabled or self.manager.disable >= level:
        return False
    return is_enabled(_cname(self.name), level)

def _getEffectiveLevel(self):
    return effective_level(_cname(self.name))

def _setLevel(self, level):
    self.level = _logging._checkLevel(level)
    set_level(_cname(self.name), self.level)
    self.manager._clear_cache()

class _Bridge(_logging.Handler):
    def emit(self, record):
        try:
            log(_cname(record.name), record.levelno, self.format(record))
        except Exception:
            self.handleError(record)

def _install():
    L = _logging.Logger
    for _name, _level in (("TRACE", 5), ("NOTICE", 15), ("HINT", 18), ("MESSAGE", 25)):
        addLoggingLevel(_name, _level)
    for l in list(L.manager.loggerDict.values()):
        if isinstance(l, L) and l.level:
            set_level(_cname(l.name), l.level)
    L.isEnabledFor = _isEnabledFor
    L.getEffectiveLevel = _getEffectiveLevel
    L.setLevel = _setLevel
    bridge = _Bridge()
    _logging.getLogger().addHandler(bridge)
    _logging.lastResort = bridge

_install()
_installed = True
)PY";

}  // namespace

PyRef pyText(const QString& s) {
    // The byte count is passed on explicitly, so text with embedded null characters keeps its full
    // length.
    QByteArray u = s.toUtf8();
    return PyRef::steal(PyUnicode_FromStringAndSize(u.constData(), u.size()));
}

PyRef pyScalar(const QVariant& v) {
    // None, True and False are shared objects, so they are borrowed: that adds the reference which
    // the PyRef later drops.
    if (!v.isValid() || v.isNull()) return PyRef::borrow(Py_None);
    switch (v.userType()) {
    case QMetaType::Bool:
        return PyRef::borrow(v.toBool() ? Py_True : Py_False);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return PyRef::steal(PyLong_FromLongLong(v.toLongLong()));
    // These need the unsigned conversion: 18446744073709551615 would come out as -1 through the
    // signed branch. UInt fits in a signed 64-bit number and can stay above.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return PyRef::steal(PyLong_FromUnsignedLongLong(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return PyRef::steal(PyFloat_FromDouble(v.toDouble()));
    case QMetaType::QString:
        return pyText(v.toString());
    default:
        return PyRef();
    }
}

QString qtext(PyObject* s) {
    if (!s || !PyUnicode_Check(s)) return QString();
    Py_ssize_t n = 0;
    const char* p = PyUnicode_AsUTF8AndSize(s, &n);
    // A str holding a lone surrogate has no UTF-8 form. The error is cleared so that it does not
    // surface in a later, unrelated API call.
    if (!p) {
        PyErr_Clear();
        return QString();
    }
    return QString::fromUtf8(p, static_cast<int>(n));
}

extern "C" PyObject* PyInit__corvanelog() { return PyModule_Create(&g_module); }

// Accepts an exception instance or the bare code itself: SystemExit(3) and 3 both give 3, while
// SystemExit("bye") gives 1.
int exitStatusForSystemExit(PyObject* exc) {
    if (!exc || exc == Py_None) return 0;
    PyRef code;
    if (PyExceptionInstance_Check(exc)) {
        code = PyRef::steal(PyObject_GetAttrString(exc, "code"));
        if (!code) {
            PyErr_Clear();
            return 1;
        }
    } else {
        code = PyRef::borrow(exc);
    }
    if (code.get() == Py_None) return 0;
    if (PyLong_Check(code.get())) {
        int overflow = 0;
        long v = PyLong_AsLongAndOverflow(code.get(), &overflow);
        // An integer too large for a long, such as 2**70, sets the overflow flag without raising,
        // so both the flag and a pending error are tested.
        if (overflow || (v == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return 1;
        }
        return static_cast<int>(v);
    }
    return 1;
}

void finalizeInterpreter() {
    if (g_finalized || !Py_IsInitialized()) return;
    // Set before finalising, because code run during the shutdown may call back into this function
    // and must then return at once.
    g_finalized = true;
    Py_FinalizeEx();
}

// Tells only of a finalisation done through finalizeInterpreter; one done elsewhere leaves the
// flag false.
bool interpreterFinalized() { return g_finalized; }

namespace {

PyRef corvanelogModule() {
    PyRef m = PyRef::steal(PyImport_ImportModule("_corvanelog"));
    if (m) return m;
    // Only a failed import leads to building the module here; any other error stays pending for
    // the caller.
    if (!PyErr_ExceptionMatches(PyExc_ImportError)) return m;
    PyErr_Clear();
    m = PyRef::steal(PyInit__corvanelog());
    // Once entered in sys.modules, the next import finds this same object together with the
    // _installed mark in its namespace. A fresh module would run the bridge script again, and
    // addLoggingLevel raises when a level already exists.
    if (m && PyDict_SetItemString(PyImport_GetModuleDict(), "_corvanelog", m.get()) < 0) return PyRef();
    return m;
}

}  // namespace

bool installExceptHook() {
    PyRef m = corvanelogModule();
    if (!m) return false;
    PyRef hook = PyRef::steal(PyObject_GetAttrString(m.get(), "excepthook"));
    return hook && PySys_SetObject("excepthook", hook.get()) == 0;
}

// The script copies levels already set on existing Python loggers before it replaces the logger
// methods. It also makes the bridge the lastResort handler, so records of loggers that find no
// handler still arrive.
bool installPythonLogging() {
    PyRef m = corvanelogModule();
    if (!m) return false;
    PyObject* ns = PyModule_GetDict(m.get());  // borrowed
    // The script's last statement sets this name, so its presence means the whole script ran.
    if (PyDict_GetItemString(ns, "_installed")) return true;
    // The script finds built-ins such as hasattr and setattr through this entry, which a newly
    // created module does not have.
    if (!PyDict_GetItemString(ns, "__builtins__") &&
        PyDict_SetItemString(ns, "__builtins__", PyEval_GetBuiltins()) < 0)
        return false;
    // Globals and locals are the same dictionary, so what the script defines becomes module
    // attributes and its functions can find each other later.
    PyRef done = PyRef::steal(PyRun_String(kBridgeSource, Py_file_input, ns, ns));
    return static_cast<bool>(done);
}

}  // namespace corvane
