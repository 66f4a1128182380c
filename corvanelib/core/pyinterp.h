// Helpers for code that talks to the embedded interpreter through the C API:
// an owning reference, the exit status of an exit request, the hook that prints
// uncaught errors, and the bridge from Python's logging into our logger.
//
// Everything here runs on the main thread, with the interpreter started.
#pragma once

// Python's headers use the name "slots", which Qt defines as a keyword.
#pragma push_macro("slots")
#undef slots
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#pragma pop_macro("slots")

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <utility>

namespace corvane {

// Owns one strong reference (or none).
class PyRef {
public:
    PyRef() = default;
    // Takes over a new reference, as the C API returns them; null is allowed.
    static PyRef steal(PyObject* p) { return PyRef(p); }
    // Adds a reference to a borrowed object.
    static PyRef borrow(PyObject* p) {
        Py_XINCREF(p);
        return PyRef(p);
    }

    PyRef(const PyRef& o) : p_(o.p_) { Py_XINCREF(p_); }
    PyRef(PyRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    PyRef& operator=(PyRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~PyRef() { Py_XDECREF(p_); }

    PyObject* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives the reference away (to a C API call that steals it).
    PyObject* release() { return std::exchange(p_, nullptr); }
    void reset(PyObject* stolen = nullptr) { *this = steal(stolen); }

private:
    explicit PyRef(PyObject* p) : p_(p) {}
    PyObject* p_ = nullptr;
};

// A new str object for `s`, or null with a Python error pending.
PyRef pyText(const QString& s);
// The scalar part of the program's one value conversion (script/pycall.h builds
// the rest on it): null or invalid -> None, bool, the integer types (unsigned
// 64-bit kept whole), double, text. Null, with nothing pending, for other types.
PyRef pyScalar(const QVariant& v);
// The text of a str object; a null text (and no error left pending) for anything else.
QString qtext(PyObject* s);

// Exit status of an exit request (a SystemExit instance): no instance or a code
// of None gives 0, an integer code that integer, any other code, or a code that
// cannot be read, 1. Leaves no Python error behind.
int exitStatusForSystemExit(PyObject* exc);

// Finalises the interpreter the first time it is called; later calls do nothing.
void finalizeInterpreter();
bool interpreterFinalized();

// Makes sys.excepthook a plain traceback printer: the error is printed to
// standard error and the program goes on. An exit request that reaches the hook
// ends the process with its status (the interpreter is finalised once, first).
// Returns false with a Python error pending when the hook cannot be set.
bool installExceptHook();

// Routes every record of Python's logging to corvane::Logger::get(record.name)
// (the root logger "root" to the root ""), registers the added levels TRACE,
// NOTICE, HINT and MESSAGE with their logger methods and module functions, and
// makes Python loggers ask our loggers whether a level is enabled, so both
// agree on levels. Also provides _corvanelog.addLoggingLevel. A second call does
// nothing. Returns false with a Python error pending on failure.
bool installPythonLogging();

// Initialisation function of the built-in module "_corvanelog"; a launcher can
// enter it in the built-in table, otherwise installPythonLogging makes it.
extern "C" PyObject* PyInit__corvanelog();

}  // namespace corvane

// A Python object carried in a QVariant (toVariant's answer for objects without a Qt value).
Q_DECLARE_METATYPE(corvane::PyRef)
