// Reads the packaged-build mark (sys.frozen) that the launcher sets at every start.
#include <Python.h>

#include "dgi/dgi_schema.h"

namespace corvane {

bool packagedBuildMark() {
    if (!Py_IsInitialized()) return false;
    PyGILState_STATE gil = PyGILState_Ensure();
    PyObject* frozen = PySys_GetObject("frozen");  // borrowed
    bool on = frozen && PyObject_IsTrue(frozen) == 1;
    PyErr_Clear();
    PyGILState_Release(gil);
    return on;
}

}  // namespace corvane
