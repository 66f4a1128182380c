#include <Python.h>
#include <frameobject.h>

#include "main/pythonhooks.h"

#include <QFile>
#include <cstdio>

static_assert(PY_MAJOR_VERSION >= 3, "Tienes que usar Python 3 o superior.");

namespace corvane {

namespace {

struct Gil {
    PyGILState_STATE state = PyGILState_Ensure();
    ~Gil() { PyGILState_Release(state); }
};

QString text(PyObject* o) {
    if (!o || !PyUnicode_Check(o)) return QString();
    const char* utf8 = PyUnicode_AsUTF8(o);
    if (!utf8) {
        PyErr_Clear();
        return QString();
    }
    return QString::fromUtf8(utf8);
}

const char* eventName(int what) {
    switch (what) {
    case PyTrace_CALL: return "call";
    case PyTrace_EXCEPTION: return "exception";
    case PyTrace_LINE: return "line";
    case PyTrace_RETURN: return "return";
    case PyTrace_OPCODE: return "opcode";
    default: return "unknown";
    }
}

int traceit(PyObject*, PyFrameObject* frame, int what, PyObject*) {
    PyObject* globals = PyEval_GetGlobals();  // borrowed; the frame's globals
    QString module = globals ? text(PyDict_GetItemString(globals, "__name__")) : QString();
    QString file = globals ? text(PyDict_GetItemString(globals, "__file__")) : QString();
    if (file.endsWith(QLatin1String(".pyc")) || file.endsWith(QLatin1String(".pyo"))) file.chop(1);
    const int line = PyFrame_GetLineNumber(frame);
    QString source;
    if (!file.startsWith(QLatin1Char(':')) && QFile::exists(file)) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            for (int n = 1; !f.atEnd(); ++n) {
                QByteArray l = f.readLine();
                if (n == line) {
                    source = QString::fromUtf8(l).trimmed();
                    break;
                }
            }
        }
    }
    std::printf("%s:%d:%s %s\n", module.toUtf8().constData(), line, eventName(what), source.toUtf8().constData());
    PyErr_Clear();
    return 0;
}

}  // namespace

QStringList startArguments() {
    QStringList args;
    if (Py_IsInitialized()) {
        Gil gil;
        PyObject* argv = PySys_GetObject("argv");  // borrowed
        if (argv && PyList_Check(argv)) {
            for (Py_ssize_t i = 0; i < PyList_Size(argv); ++i) args << text(PyList_GetItem(argv, i));
            return args;
        }
    }
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        for (const QByteArray& a : cmdline.readAll().split('\0')) args << QString::fromLocal8Bit(a);
        if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    }
    return args;
}

void installPlainExceptHook() {
    if (!Py_IsInitialized()) return;
    Gil gil;
    PyObject* plain = PySys_GetObject("__excepthook__");
    if (plain) PySys_SetObject("excepthook", plain);
    PyErr_Clear();
}

void installTraceit() {
    if (!Py_IsInitialized()) return;
    Gil gil;
    PyEval_SetTrace(traceit, nullptr);
}

bool qtBindingLoads(QString* error) {
    if (!Py_IsInitialized()) return true;
    Gil gil;
    PyObject* module = PyImport_ImportModule("PyQt5.QtCore");
    if (module) {
        Py_DECREF(module);
        return true;
    }
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyObject* s = value ? PyObject_Str(value) : nullptr;
    if (error) *error = text(s);
    Py_XDECREF(s);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    PyErr_Clear();
    return false;
}

void collectGarbage() {
    if (!Py_IsInitialized()) return;
    Gil gil;
    PyGC_Collect();
}

}  // namespace corvane
