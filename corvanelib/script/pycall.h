// C++ calling into the embedded interpreter: names looked up by dotted path,
// calls with converted arguments, and our objects as their one Python wrapper.
// Results stay Python objects, so callers can tell True from a true value that
// is not a boolean. Every function takes the interpreter lock itself and leaves
// no Python error pending; failures come back as a null PyRef and a PyError.
#pragma once

// Qt's "slots" macro breaks CPython's headers: keep it out of them whatever
// was included before.
#pragma push_macro("slots")
#undef slots
#include "core/pyinterp.h"
#pragma pop_macro("slots")

#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;

namespace corvane {
namespace script {

// Holds the interpreter lock for its scope; nests freely.
class GilLock {
public:
    GilLock() : state_(PyGILState_Ensure()) {}
    ~GilLock() { PyGILState_Release(state_); }
    GilLock(const GilLock&) = delete;
    GilLock& operator=(const GilLock&) = delete;

private:
    PyGILState_STATE state_;
};

// A Python error taken off the interpreter.
struct PyError {
    QString type;       // the exception class name, "AttributeError"
    QString message;    // str() of the exception
    QString traceback;  // the text traceback.print_exception writes
    PyRef exception;    // the exception object itself

    bool isSet() const { return static_cast<bool>(exception); }
    bool isSystemExit() const;
};

// Takes the pending Python error (none pending: an empty PyError).
PyError takeError();
// Hands a taken error to sys.excepthook, as an uncaught error of an event
// handler: printed with its traceback; an exit request ends the process there.
void printError(const PyError& error);

// root.a.b.c; with no root, the first part is a module (imported when needed).
PyRef lookup(const QString& dotted, PyError* error = nullptr);
PyRef lookup(PyObject* root, const QString& dotted, PyError* error = nullptr);

// callable(*args), each argument converted by toPython.
PyRef call(PyObject* callable, const QVariantList& args = {}, PyError* error = nullptr);
// lookup(dotted) then call.
PyRef callDotted(const QString& dotted, const QVariantList& args = {}, PyError* error = nullptr);

// A QObject* (also a QWidget* or any registered QObject pointer type) becomes its
// wrapper; anything else goes through PyQt5's QVariant conversion.
PyRef toPython(const QVariant& value);
// PyQt5's conversion to QVariant; a wrapped QObject becomes a QObject*.
QVariant toVariant(PyObject* value);

// The one wrapper of obj, of its most-derived bound class (None for null).
PyRef wrap(QObject* obj);
// The C++ object of a wrapper; null for anything else or a deleted object.
QObject* unwrap(PyObject* wrapper);
// Hands the wrapped object to C++: the wrapper (and a Python subclass's state)
// then lives exactly as long as the C++ object, whoever deletes it.
bool transferToCpp(PyObject* wrapper);

// How callers read an answer.
inline bool isNone(PyObject* v) { return v == Py_None; }
inline bool isBool(PyObject* v) { return v && PyBool_Check(v); }
// Python truth; an object whose truth cannot be taken counts as false.
bool isTrue(PyObject* v);
// A true value that is not a boolean ("x", 1, a list ...), never True itself.
bool isTrueNonBool(PyObject* v);

}  // namespace script
}  // namespace corvane
