// Helpers of the legacy classes' binding code (included only by generated code).
#pragma once

#include "core/pyinterp.h"

#include <QVariant>

namespace corvane {
namespace legacy {

// str(value); false with the Python error left pending.
inline bool pyStr(PyObject* value, QString* out) {
    PyObject* s = PyObject_Str(value);
    if (!s) return false;
    *out = qtext(s);
    Py_DECREF(s);
    return true;
}

// A flag given as a Python value: a text is true only when it is exactly "true".
inline QVariant pyFlagOrText(PyObject* value) {
    if (PyUnicode_Check(value)) return QVariant(qtext(value));
    const int truth = PyObject_IsTrue(value);
    if (truth < 0) PyErr_Clear();
    return QVariant(truth > 0);
}

}  // namespace legacy
}  // namespace corvane
