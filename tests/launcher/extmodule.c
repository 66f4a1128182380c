/* An extension module placed beside the probe as "<dotted name>.so". */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)

static struct PyModuleDef def = {PyModuleDef_HEAD_INIT, LT_NAME, NULL, -1, NULL, NULL, NULL, NULL, NULL};

PyMODINIT_FUNC CAT(PyInit_, LT_SHORT)(void) {
    PyObject* m = PyModule_Create(&def);
    if (m && PyModule_AddStringConstant(m, "kind", "extension") < 0) {
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
