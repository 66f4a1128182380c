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
#include <QMetaType>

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

// The program's one conversion between Qt values and Python objects.
// toPython: null or invalid -> None; a PyRef -> its object; a QObject* (also a
// QWidget* or any registered QObject pointer type) -> its wrapper; bool, the
// integer types (unsigned 64-bit kept whole), double, text, lists and maps ->
// bool, int, float, str, list, dict; Qt's other value types (QDate, QByteArray,
// ...) -> PyQt5's objects.
PyRef toPython(const QVariant& value);
// toVariant: None -> invalid; bool, int (signed or unsigned 64-bit), float, str
// -> their Qt values; a wrapped QObject -> QObject*; list and tuple -> a
// QVariantList; a dict with text keys -> a QVariantMap; PyQt5's value types ->
// their Qt values; anything else -> a PyRef holding the object. An int beyond
// 64 bits gives an invalid QVariant and the OverflowError in *error; nothing is
// left pending.
QVariant toVariant(PyObject* value, PyError* error = nullptr);

// A taken SystemExit ends the program with the launcher's status for it, a
// KeyboardInterrupt prints its traceback and ends it with status 1 (the
// launcher's exit table); any other error returns.
void endOnExitRequest(const PyError& error);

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
