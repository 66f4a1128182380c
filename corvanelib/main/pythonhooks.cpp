/*
 * Links the program's start to the embedded Python interpreter through the C API: it gathers
 * arguments, sets the exception hook and line tracer, probes PyQt5 and runs the garbage collector.
 * The Python calls need a live interpreter and its lock, so the public functions test
 * Py_IsInitialized first and then hold a Gil until they return. After installTraceit, Python
 * itself calls traceit, which prints events with text from sourceLine's cache.
 */
#include "core/pyinterp.h"

#include <frameobject.h>

#include "main/pythonhooks.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstdio>

static_assert(PY_MAJOR_VERSION >= 3, "Tienes que usar Python 3 o superior.");

namespace corvane {

namespace {

// Holds the interpreter lock for a scope, whether or not the thread had it before. Declare it
// ahead of any PyRef, so that the references are dropped while the lock is still held.
struct Gil {
    PyGILState_STATE state = PyGILState_Ensure();
    ~Gil() { PyGILState_Release(state); }
};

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

// The lines of each source file, read once; a module without a file (from the
// tree, or built in memory) has none.
QString sourceLine(QString file, int line) {
    static QHash<QString, QStringList> sources;
    // Both suffixes lose one letter: "mod.pyc" becomes "mod.py", the file with readable text.
    if (file.endsWith(QLatin1String(".pyc")) || file.endsWith(QLatin1String(".pyo"))) file.chop(1);
    if (file.isEmpty() || file.startsWith(QLatin1Char(':'))) return QString();
    auto it = sources.find(file);
    if (it == sources.end()) {
        QStringList lines;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            while (!f.atEnd()) {
                // Trailing blanks go; the indentation stays.
                QString text = QString::fromUtf8(f.readLine());
                while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
                lines << text;
            }
        }
        // A file that cannot be opened is stored with an empty list, so it is not tried again.
        it = sources.insert(file, lines);
    }
    // Python counts lines from 1 and the list from 0; a line out of range gives an empty string.
    return it->value(line - 1);
}

int traceit(PyObject*, PyFrameObject* frame, int what, PyObject*) {
    PyObject* globals = PyEval_GetGlobals();  // borrowed: the frame's globals
    const QString module = globals ? qtext(PyDict_GetItemString(globals, "__name__")) : QString();
    const QString file = globals ? qtext(PyDict_GetItemString(globals, "__file__")) : QString();
    const int line = PyFrame_GetLineNumber(frame);
    std::printf("%s:%d:%s %s\n", module.toUtf8().constData(), line, eventName(what),
                sourceLine(file, line).toUtf8().constData());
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
            for (Py_ssize_t i = 0; i < PyList_Size(argv); ++i) args << qtext(PyList_GetItem(argv, i));
            return args;
        }
    }
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        for (const QByteArray& a : cmdline.readAll().split('\0')) args << QString::fromLocal8Bit(a);
        // Arguments end in a zero byte, so "corvane\0-x\0" splits into three parts, the last one
        // empty. Removing just one part keeps a genuine empty argument at the end.
        if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    }
    return args;
}

void installPlainExceptHook() {
    if (!Py_IsInitialized()) return;
    Gil gil;
    if (!installExceptHook()) PyErr_Print();
}

void installTraceit() {
    if (!Py_IsInitialized()) return;
    Gil gil;
    PyEval_SetTrace(traceit, nullptr);
}

DependencyProbe probeQtBinding() {
    // Without an interpreter no script runs, and nothing needs the binding.
    if (!Py_IsInitialized()) return {true, QString(QT_VERSION_STR), QString()};
    Gil gil;
    PyRef module = PyRef::steal(PyImport_ImportModule("PyQt5.QtCore"));
    if (!module) {
        PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
        // Fetching clears the error and hands over the references, hence the three XDECREFs; value
        // may be null.
        PyErr_Fetch(&type, &value, &trace);
        PyRef text = PyRef::steal(value ? PyObject_Str(value) : nullptr);
        const QString error = qtext(text.get());
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(trace);
        PyErr_Clear();
        return {false, QString(), error};
    }
    // A binding without this attribute still counts as found; the lookup error is cleared.
    PyRef version = PyRef::steal(PyObject_GetAttrString(module.get(), "QT_VERSION_STR"));
    PyErr_Clear();
    return {true, qtext(version.get()), QString()};
}

void collectGarbage() {
    if (!Py_IsInitialized()) return;
    Gil gil;
    PyGC_Collect();
}

}  // namespace corvane
