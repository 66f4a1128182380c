/*
 * Carries values, calls and errors between Qt and the embedded Python interpreter. callDotted
 * finds a callable through lookup, and call turns the arguments into Python objects with toPython;
 * toVariant makes the way back. A failure ends in takeError, which moves the pending Python
 * exception into a PyError and leaves the interpreter without one. PyRef holds owned references,
 * and the helpers in the unnamed namespaces rely on the GilLock their callers hold.
 */
#include "script/pycall.h"

#include <sip.h>

#include <QObject>
#include <QStringList>
#include <cstdio>

#include "core/systemexit.h"

namespace corvane {
namespace script {

namespace {

// Null, a non-string and text that can't be encoded as UTF-8, such as a lone surrogate, all give
// an empty string with no error pending.
QString textOf(PyObject* s) {
    if (!s || !PyUnicode_Check(s)) return QString();
    Py_ssize_t n = 0;
    const char* p = PyUnicode_AsUTF8AndSize(s, &n);
    if (!p) {
        PyErr_Clear();
        return QString();
    }
    return QString::fromUtf8(p, static_cast<int>(n));
}

QString strOf(PyObject* o) {
    // str() may run Python code and raise; that error is dropped, as this serves error reporting
    // itself.
    PyRef s = PyRef::steal(PyObject_Str(o));
    if (!s) {
        PyErr_Clear();
        return QString();
    }
    return textOf(s.get());
}

// PyQt5.sip's C API, taken once; null (with nothing pending) when PyQt5 is missing.
const sipAPIDef* sipApi() {
    static const sipAPIDef* api = nullptr;
    // A failed import isn't remembered, so the next call tries again.
    if (!api) {
        api = static_cast<const sipAPIDef*>(PyCapsule_Import("PyQt5.sip._C_API", 0));
        if (!api) PyErr_Clear();
    }
    return api;
}

const sipTypeDef* findType(const char* name) {
    const sipAPIDef* api = sipApi();
    return api ? api->api_find_type(name) : nullptr;
}

void storeError(PyError* error) {
    // Taken even when the caller passed no error, so that no stale exception stays pending.
    PyError e = takeError();
    if (error) *error = std::move(e);
}

}  // namespace

bool PyError::isSystemExit() const {
    GilLock gil;
    return exception && PyErr_GivenExceptionMatches(exception.get(), PyExc_SystemExit);
}

PyError takeError() {
    GilLock gil;
    PyError e;
    if (!PyErr_Occurred()) return e;
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    // Normalising may replace all three pointers, so PyRef takes them over afterwards.
    PyErr_NormalizeException(&type, &value, &tb);
    PyRef t = PyRef::steal(type), v = PyRef::steal(value), trace = PyRef::steal(tb);
    // PyErr_Fetch hands the traceback over separately; attached to the exception, it can be read
    // back by printError.
    if (v && trace) PyException_SetTraceback(v.get(), trace.get());
    e.exception = v ? v : t;
    e.type = t ? QString::fromUtf8(reinterpret_cast<PyTypeObject*>(t.get())->tp_name) : QString();
    e.message = v ? strOf(v.get()) : QString();
    PyRef tbmod = PyRef::steal(PyImport_ImportModule("traceback"));
    PyRef lines = tbmod ? PyRef::steal(PyObject_CallMethod(tbmod.get(), "format_exception", "OOO",
                                                           t.get(), v ? v.get() : Py_None,
                                                           trace ? trace.get() : Py_None))
                        : PyRef();
    if (lines && PyList_Check(lines.get())) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(lines.get()); ++i)
            e.traceback += textOf(PyList_GET_ITEM(lines.get(), i));
    }
    // Drops what the import or the formatting may have raised; the traceback text is then left
    // empty.
    PyErr_Clear();
    return e;
}

void printError(const PyError& error) {
    GilLock gil;
    if (!error.exception) return;
    PyObject* value = error.exception.get();
    // takeError stores the bare type when there was no value, so the exception may be a class
    // without a traceback.
    PyObject* type = PyExceptionInstance_Check(value) ? reinterpret_cast<PyObject*>(Py_TYPE(value)) : value;
    PyRef tb = PyExceptionInstance_Check(value) ? PyRef::steal(PyException_GetTraceback(value)) : PyRef();
    PyObject* tbArg = tb ? tb.get() : Py_None;
    PyObject* hook = PySys_GetObject("excepthook");  // borrowed
    PyRef done = hook ? PyRef::steal(PyObject_CallFunctionObjArgs(hook, type, value, tbArg, nullptr)) : PyRef();
    // With no excepthook, or one that raised itself, the interpreter's own display shows the
    // original exception.
    if (!done) {
        PyErr_Clear();
        PyErr_Display(type, value, tbArg);
    }
}

PyRef lookup(PyObject* root, const QString& dotted, PyError* error) {
    GilLock gil;
    PyRef cur = PyRef::borrow(root);
    // Assigning the next attribute releases the previous object; the first missing part leaves cur
    // null and its AttributeError pending.
    for (const QString& part : dotted.split(QLatin1Char('.'))) {
        if (!cur) break;
        cur = PyRef::steal(PyObject_GetAttrString(cur.get(), part.toUtf8().constData()));
    }
    if (!cur) storeError(error);
    return cur;
}

PyRef lookup(const QString& dotted, PyError* error) {
    GilLock gil;
    // Only the first part is imported, the rest are attributes: "os.path.join" imports os, then
    // takes path and join from it.
    const int dot = dotted.indexOf(QLatin1Char('.'));
    const QString first = dot < 0 ? dotted : dotted.left(dot);
    PyRef mod = PyRef::steal(PyImport_ImportModule(first.toUtf8().constData()));
    if (!mod) {
        storeError(error);
        return mod;
    }
    return dot < 0 ? mod : lookup(mod.get(), dotted.mid(dot + 1), error);
}

PyRef call(PyObject* callable, const QVariantList& args, PyError* error) {
    GilLock gil;
    PyRef tuple = PyRef::steal(PyTuple_New(args.size()));
    for (int i = 0; tuple && i < args.size(); ++i) {
        PyRef arg = toPython(args.at(i));
        if (!arg) {
            // Dropping the tuple releases the arguments converted so far; the conversion's error
            // is still pending and gets stored below.
            tuple.reset();
            break;
        }
        // The tuple takes over the reference, hence release().
        PyTuple_SET_ITEM(tuple.get(), i, arg.release());
    }
    PyRef result = tuple && callable ? PyRef::steal(PyObject_Call(callable, tuple.get(), nullptr)) : PyRef();
    if (!result) {
        // A null callable raises nothing by itself; the TypeError gives the caller an error to
        // see.
        if (!callable && !PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "nothing to call");
        storeError(error);
    }
    return result;
}

PyRef callDotted(const QString& dotted, const QVariantList& args, PyError* error) {
    GilLock gil;
    PyRef fn = lookup(dotted, error);
    return fn ? call(fn.get(), args, error) : fn;
}

namespace {

// PyQt5's own conversion, for the Qt value types (QDate, QByteArray, ...).
PyRef viaPyQt(const QVariant& value) {
    const sipAPIDef* api = sipApi();
    const sipTypeDef* td = findType("QVariant");
    if (!api || !td) return pyText(value.toString());
    // sip takes a non-const pointer, so it gets a local copy.
    QVariant copy(value);
    PyRef out = PyRef::steal(api->api_convert_from_type(&copy, td, nullptr));
    if (!out) {
        PyErr_Clear();
        return pyText(value.toString());
    }
    return out;
}

// Replaces the pending error with an OverflowError that quotes the number, then moves it into
// error.
void setOverflow(PyObject* value, PyError* error) {
    PyErr_Clear();
    PyRef digits = PyRef::steal(PyObject_Str(value));
    PyErr_Clear();
    const QString text = QStringLiteral("El entero %1 no cabe en 64 bits").arg(qtext(digits.get()));
    PyErr_SetString(PyExc_OverflowError, text.toUtf8().constData());
    storeError(error);
}

}  // namespace

PyRef toPython(const QVariant& value) {
    GilLock gil;
    const int type = value.userType();
    // A held Python object comes back as itself, which completes the round trip for what toVariant
    // couldn't convert; an empty holder becomes None.
    if (type == qMetaTypeId<PyRef>()) {
        PyRef held = value.value<PyRef>();
        return held ? held : PyRef::borrow(Py_None);
    }
    if (QMetaType::typeFlags(type) & QMetaType::PointerToQObject) return wrap(value.value<QObject*>());
    if (PyRef scalar = pyScalar(value)) return scalar;
    // A null scalar means either another type or a failed conversion; the pending error tells them
    // apart.
    if (PyErr_Occurred()) return PyRef();
    switch (type) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList l = value.toList();
        PyRef out = PyRef::steal(PyList_New(l.size()));
        for (int i = 0; out && i < l.size(); ++i) {
            PyRef item = toPython(l.at(i));
            // Returning early frees the half-filled list together with the items it already owns.
            if (!item) return PyRef();
            PyList_SET_ITEM(out.get(), i, item.release());
        }
        return out;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap m = value.toMap();
        PyRef out = PyRef::steal(PyDict_New());
        for (auto it = m.begin(); out && it != m.end(); ++it) {
            PyRef k = pyText(it.key()), v = toPython(it.value());
            // Unlike PyList_SET_ITEM, PyDict_SetItem takes its own references, so k and v keep
            // theirs.
            if (!k || !v || PyDict_SetItem(out.get(), k.get(), v.get()) < 0) return PyRef();
        }
        return out;
    }
    default:
        return viaPyQt(value);
    }
}

QVariant toVariant(PyObject* value, PyError* error) {
    GilLock gil;
    if (!value || value == Py_None) return QVariant();
    // Python's bool is a subclass of int, so this test comes first; otherwise True would turn into
    // the number 1.
    if (PyBool_Check(value)) return QVariant(value == Py_True);
    if (PyLong_Check(value)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (!overflow && !PyErr_Occurred()) return QVariant(qlonglong(n));
        // Too large for signed 64 bits, so unsigned is tried: 9223372036854775808 (2 to the 63rd)
        // fits, while 2 to the 64th and numbers below the signed range end in the overflow error.
        if (overflow > 0) {
            PyErr_Clear();
            const unsigned long long u = PyLong_AsUnsignedLongLong(value);
            if (!PyErr_Occurred()) return QVariant(qulonglong(u));
        }
        setOverflow(value, error);
        return QVariant();
    }
    if (PyFloat_Check(value)) return QVariant(PyFloat_AsDouble(value));
    if (PyUnicode_Check(value)) return QVariant(qtext(value));
    if (QObject* obj = unwrap(value)) return QVariant::fromValue(obj);
    if (PyList_Check(value) || PyTuple_Check(value)) {
        QVariantList out;
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(value);
        for (Py_ssize_t i = 0; i < n; ++i) {
            // A local error shows a failed item even when the caller passed none; one such item
            // discards the whole list.
            PyError itemError;
            out << toVariant(PySequence_Fast_GET_ITEM(value, i), &itemError);
            if (itemError.isSet()) {
                if (error) *error = itemError;
                return QVariant();
            }
        }
        return out;
    }
    if (PyDict_Check(value)) {
        QVariantMap out;
        PyObject *key = nullptr, *item = nullptr;
        bool textKeys = true;
        for (Py_ssize_t pos = 0; textKeys && PyDict_Next(value, &pos, &key, &item);) {
            // A key that isn't text, as in {1: "a"}, gives up the map, and the dict stays a Python
            // object.
            if (!PyUnicode_Check(key)) {
                textKeys = false;
                break;
            }
            PyError itemError;
            out.insert(qtext(key), toVariant(item, &itemError));
            if (itemError.isSet()) {
                if (error) *error = itemError;
                return QVariant();
            }
        }
        if (textKeys) return out;
    }
    const sipAPIDef* api = sipApi();
    const sipTypeDef* td = findType("QVariant");
    // Qt's value types (QDate, QByteArray, ...) through PyQt5; anything else stays a Python object.
    if (api && td && PyObject_TypeCheck(value, api->api_simplewrapper_type)) {
        int state = 0, err = 0;
        void* p = api->api_convert_to_type(value, td, nullptr, 0, &state, &err);
        QVariant result;
        if (!err && p) result = *static_cast<QVariant*>(p);
        // The value is copied out first, since state may mark p as a temporary that this call
        // destroys.
        if (p) api->api_release_type(p, td, state);
        PyErr_Clear();
        if (result.isValid()) return result;
    }
    return QVariant::fromValue(PyRef::borrow(value));
}

// Ends the program for SystemExit, with the status it carries, and for KeyboardInterrupt, with 1
// after printing the traceback. Other exceptions are left to the caller.
void endOnExitRequest(const PyError& error) {
    if (!error.isSet()) return;
    GilLock gil;
    PyObject* exc = error.exception.get();
    if (PyErr_GivenExceptionMatches(exc, PyExc_SystemExit)) endProgram(exitStatusForSystemExit(exc));
    if (PyErr_GivenExceptionMatches(exc, PyExc_KeyboardInterrupt)) {
        if (!error.traceback.isEmpty()) std::fputs(error.traceback.toUtf8().constData(), stderr);
        endProgram(1);
    }
}

PyRef wrap(QObject* obj) {
    GilLock gil;
    if (!obj) return PyRef::borrow(Py_None);
    const sipAPIDef* api = sipApi();
    const sipTypeDef* td = findType("QObject");
    if (!api || !td) {
        PyErr_SetString(PyExc_ImportError, "PyQt5 is not available");
        return PyRef();
    }
    // An existing wrapper is answered as it is; a new one is made of the most
    // derived class the modules' sub-class converters know.
    return PyRef::steal(api->api_convert_from_type(obj, td, nullptr));
}

QObject* unwrap(PyObject* wrapper) {
    GilLock gil;
    const sipAPIDef* api = sipApi();
    const sipTypeDef* td = findType("QObject");
    // The type check has to precede the cast, which is valid for sip wrappers alone.
    if (!api || !td || !wrapper || !PyObject_TypeCheck(wrapper, api->api_simplewrapper_type)) return nullptr;
    void* p = api->api_get_cpp_ptr(reinterpret_cast<sipSimpleWrapper*>(wrapper), td);
    PyErr_Clear();  // a deleted object sets RuntimeError
    return static_cast<QObject*>(p);
}

bool transferToCpp(PyObject* wrapper) {
    GilLock gil;
    const sipAPIDef* api = sipApi();
    if (!unwrap(wrapper) || !api) return false;
    // With Py_None as owner sip gives the object to C++ and holds an extra reference to the
    // wrapper, so Python's collector doesn't delete it.
    api->api_transfer_to(wrapper, Py_None);
    return true;
}

bool isTrue(PyObject* v) {
    GilLock gil;
    if (!v) return false;
    // The test may run a script's __bool__ or __len__; if that raises, the value counts as false
    // and the error is dropped.
    int t = PyObject_IsTrue(v);
    if (t < 0) PyErr_Clear();
    return t > 0;
}

// Tells a truthy object from a plain True: 1 and "x" give true, True itself gives false.
bool isTrueNonBool(PyObject* v) { return v && !PyBool_Check(v) && isTrue(v); }

}  // namespace script
}  // namespace corvane
