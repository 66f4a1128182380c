// launchtools.qrcimporter: imports modules and packages from folders of the
// resource tree (":/..."), where a module is the header-less marshal file
// "<name>.pyo" and a package a folder with "__init__.pyo". Offers the finder and
// loader methods of PEP 451 and the older find_loader/find_module/load_module.
#include "launcher/launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <marshal.h>
#include <new>

namespace corvane {

namespace {

// The interpreter allocates this as raw memory, so qi_new constructs the two Qt fields and
// qi_dealloc destroys them. qi_init fills both from the same folder, and lookup relies on their
// agreeing.
struct QrcImporter {
    // Has to come first, because importer() casts between PyObject* and QrcImporter*.
    PyObject_HEAD
    QString folder_path;       // ":/..." always ending in "/"
    QStringList folder_parts;  // components below the root
};

// Module and Package are run by this importer from marshalled code, Extension goes to the
// interpreter's own loader, and Namespace is a bare folder with nothing to run.
enum class Kind { NotFound, Module, Package, Extension, Namespace };

struct Lookup {
    Kind kind = Kind::NotFound;
    QString pathname;  // folder path + short name
    QString filename;  // what gets loaded
};

// Set while find_loader hands a dotted name to the search from the top.
bool g_recursing = false;

QrcImporter* importer(PyObject* self) { return reinterpret_cast<QrcImporter*>(self); }

// Sets the error and returns null, so a method can fail with a single return statement.
PyObject* cantFind(PyObject* fullname) {
    PyErr_Format(PyExc_ImportError, "qrcimporter: can't find module %U", fullname);
    return nullptr;
}

PyObject* openError(const QString& path) {
    PyErr_Format(PyExc_ImportError, "qrcimporter: error opening file %s", path.toUtf8().constData());
    return nullptr;
}

// Matches the full dotted name against the folder, then tries the candidates in order. With folder
// ":/a/", the name "a.b" splits into ["a"] and "b"; ["a"] equals folder_parts, so ":/a/b.pyo",
// ":/a/b/__init__.pyo", "a.b.so" in the executable's folder and the folder ":/a/b" are tried. The
// first hit wins, so a module hides a package of the same name.
Lookup lookup(const QrcImporter* self, const QString& fullname) {
    Lookup r;
    QStringList parts = fullname.split(QLatin1Char('.'));
    QString shortName = parts.takeLast();
    // The parent parts must equal the whole folder path, not just its end: "b" or "x.b" asked of
    // ":/a/" is NotFound without a look at the resources.
    if (parts != self->folder_parts) return r;
    r.pathname = self->folder_path + shortName;
    // Empty until the folder is recorded; the extension test is then skipped. Extensions are real
    // files named by the full dotted name, not by the short one.
    QString exeDir = launchtools_get_executable_dir();
    if (QFileInfo(r.pathname + QLatin1String(".pyo")).isFile()) {
        r.kind = Kind::Module;
        r.filename = r.pathname + QLatin1String(".pyo");
    } else if (QFileInfo(r.pathname + QLatin1String("/__init__.pyo")).isFile()) {
        r.kind = Kind::Package;
        r.filename = r.pathname + QLatin1String("/__init__.pyo");
    } else if (!exeDir.isEmpty() && QFileInfo(exeDir + '/' + fullname + QLatin1String(".so")).isFile()) {
        r.kind = Kind::Extension;
        r.filename = exeDir + '/' + fullname + QLatin1String(".so");
    } else if (QFileInfo(r.pathname).isDir()) {
        r.kind = Kind::Namespace;
        r.filename = r.pathname;
    }
    return r;
}

// Returns the unmarshalled code object, or an empty reference with a Python error set, so callers
// only test the result and pass the failure on.
PyRef readCode(const Lookup& lk) {
    QFile f(lk.filename);
    if (!f.open(QIODevice::ReadOnly)) {
        openError(lk.filename);
        return PyRef();
    }
    QByteArray data = f.readAll();
    // The whole file is the marshal data, with no header to skip. An empty or truncated file makes
    // the unmarshalling fail with its own error.
    PyRef code = PyRef::steal(PyMarshal_ReadObjectFromString(data.constData(), data.size()));
    // Marshal data can hold other objects, such as a tuple or a number, so the type is checked
    // before anything tries to execute it.
    if (code && !PyCode_Check(code.get())) {
        PyErr_Format(PyExc_ImportError, "qrcimporter: %s holds no code object", lk.filename.toUtf8().constData());
        return PyRef();
    }
    return code;
}

// Empty with the Python error set if either the import or the attribute fails; callers can fetch
// several and test them together.
PyRef attrOf(const char* module, const char* name) {
    PyRef m = PyRef::steal(PyImport_ImportModule(module));
    return m ? PyRef::steal(PyObject_GetAttrString(m.get(), name)) : PyRef();
}

// Accepts a null value as failure, so the result of a call that may have failed can be passed
// straight in; the error is then the one that call set.
bool setAttr(PyObject* o, const char* name, PyObject* value) {
    return value && PyObject_SetAttrString(o, name, value) == 0;
}

// "O" takes a reference of its own, so the list stays valid after the local text is released.
PyRef oneItemList(const QString& s) {
    PyRef t = pyText(s);
    return t ? PyRef::steal(Py_BuildValue("[O]", t.get())) : PyRef();
}

// The module spec for what the lookup found (never for NotFound).
PyRef makeSpec(PyObject* self, const Lookup& lk, PyObject* fullname) {
    PyRef filename = pyText(lk.filename);
    if (!filename) return PyRef();
    if (lk.kind == Kind::Extension) {
        // The interpreter's own extension loader (imp.load_module is deprecated here).
        PyRef loaderType = attrOf("_frozen_importlib_external", "ExtensionFileLoader");
        PyRef fromLocation = attrOf("_frozen_importlib_external", "spec_from_file_location");
        if (!loaderType || !fromLocation) return PyRef();
        PyRef loader = PyRef::steal(PyObject_CallFunctionObjArgs(loaderType.get(), fullname, filename.get(), nullptr));
        if (!loader) return PyRef();
        PyRef args = PyRef::steal(Py_BuildValue("(OO)", fullname, filename.get()));
        // spec_from_file_location takes the loader only by keyword, hence the full call with a
        // dictionary.
        PyRef kwargs = PyRef::steal(Py_BuildValue("{s:O}", "loader", loader.get()));
        if (!args || !kwargs) return PyRef();
        return PyRef::steal(PyObject_Call(fromLocation.get(), args.get(), kwargs.get()));
    }
    PyRef specType = attrOf("_frozen_importlib", "ModuleSpec");
    if (!specType) return PyRef();
    // A namespace folder has neither loader nor origin. The path finder takes such a spec as one
    // portion and goes on collecting others from the remaining path entries.
    bool located = lk.kind != Kind::Namespace;
    // The importer itself is the loader, so the import system later calls qi_exec_module on this
    // same object.
    PyRef args = PyRef::steal(Py_BuildValue("(OO)", fullname, located ? self : Py_None));
    PyRef kwargs = PyRef::steal(PyDict_New());
    if (!args || !kwargs) return PyRef();
    if (located && PyDict_SetItemString(kwargs.get(), "origin", filename.get()) < 0) return PyRef();
    if (lk.kind != Kind::Module && PyDict_SetItemString(kwargs.get(), "is_package", Py_True) < 0) return PyRef();
    PyRef spec = PyRef::steal(PyObject_Call(specType.get(), args.get(), kwargs.get()));
    if (!spec) return spec;
    // With has_location set, the import system copies origin into the module's __file__.
    if (located && !setAttr(spec.get(), "has_location", Py_True)) return PyRef();
    // Becomes the package's __path__. For "a.b" it is [":/a/b"], and an importer for that folder
    // has folder_parts ["a", "b"], which is what lookup needs to find "a.b.c".
    if (lk.kind != Kind::Module && !setAttr(spec.get(), "submodule_search_locations", oneItemList(lk.pathname).get()))
        return PyRef();
    return spec;
}

// The search from the top for a dotted name this folder does not hold: how
// built-in modules with dotted names are found below a package folder. The
// path finder is left out: without a package path it would look for the last
// part of the name in the top-level folders, which is never the module asked for.
PyRef delegatedSpec(PyObject* fullname) {
    PyObject* meta = PySys_GetObject("meta_path");  // borrowed
    // Works on a copy, since a finder may change sys.meta_path while it is being asked.
    PyRef finders = PyRef::steal(meta ? PySequence_List(meta) : PyList_New(0));
    PyRef pathFinder = attrOf("_frozen_importlib_external", "PathFinder");
    if (!finders || !pathFinder) return PyRef();
    // While this is set, a qrcimporter reached through one of the finders answers "not found"
    // instead of starting the same search again. The loop leaves by break, not return, so that the
    // reset below is reached on failure too.
    g_recursing = true;
    PyRef result = PyRef::borrow(Py_None);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(finders.get()); ++i) {
        PyObject* finder = PyList_GET_ITEM(finders.get(), i);
        if (finder == pathFinder.get()) continue;
        PyRef findSpec = PyRef::steal(PyObject_GetAttrString(finder, "find_spec"));
        // A finder without find_spec is passed over; its AttributeError must be cleared, or it
        // would still be pending during the next calls.
        if (!findSpec) {
            PyErr_Clear();
            continue;
        }
        // The path is None, as for a top-level name. An exception from a finder ends the search
        // and goes to the caller, rather than being taken for "not found".
        PyRef spec = PyRef::steal(PyObject_CallFunctionObjArgs(findSpec.get(), fullname, Py_None, nullptr));
        if (!spec) {
            result = PyRef();
            break;
        }
        if (spec.get() == Py_None) continue;
        PyRef loader = PyRef::steal(PyObject_GetAttrString(spec.get(), "loader"));
        if (!loader) {
            result = PyRef();
            break;
        }
        // A spec without a loader describes a namespace package, which is no answer here, so the
        // search goes on.
        if (loader.get() != Py_None) {
            result = spec;
            break;
        }
    }
    g_recursing = false;
    return result;
}

// Restricts the search to dotted names outside a running search: "a.b" qualifies, "a" does not.
bool mayDelegate(const QString& fullname) { return fullname.contains(QLatin1Char('.')) && !g_recursing; }

// Compares the complete dotted name, so a built-in module "a.b" is found only if it is registered
// under exactly that name.
bool inBuiltinTable(const QString& fullname) {
    QByteArray n = fullname.toUtf8();
    for (const struct _inittab* p = PyImport_Inittab; p && p->name; ++p)
        if (n == p->name) return true;
    return false;
}

PyObject* execInModule(PyObject* code, PyObject* module) {
    PyObject* dict = PyModule_GetDict(module);  // borrowed
    if (!dict) return nullptr;
    // Added only if absent, so a module that already has its own builtins keeps them.
    if (!PyDict_GetItemString(dict, "__builtins__") &&
        PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins()) < 0)
        return nullptr;
    // Through the bootstrap's marker function, so tracebacks leave out the import machinery.
    PyRef removed = attrOf("_frozen_importlib", "_call_with_frames_removed");
    PyObject* exec = PyDict_GetItemString(PyEval_GetBuiltins(), "exec");  // borrowed
    if (!removed || !exec) return nullptr;
    // Amounts to exec(code, dict): with one dictionary given, it serves as both globals and
    // locals, and top-level names end up as module attributes.
    return PyObject_CallFunctionObjArgs(removed.get(), exec, code, dict, nullptr);
}

// ---- methods --------------------------------------------------------------

PyObject* qi_find_spec(PyObject* self, PyObject* args) {
    PyObject* fullname = nullptr;
    PyObject* target = nullptr;
    if (!PyArg_ParseTuple(args, "U|O:find_spec", &fullname, &target)) return nullptr;
    QString name = qtext(fullname);
    Lookup lk = lookup(importer(self), name);
    // release() hands the reference to the interpreter; if makeSpec failed, it passes on null with
    // the error set.
    if (lk.kind != Kind::NotFound) return makeSpec(self, lk, fullname).release();
    if (!mayDelegate(name)) Py_RETURN_NONE;
    return delegatedSpec(fullname).release();
}

PyObject* qi_create_module(PyObject*, PyObject*) { Py_RETURN_NONE; }

// Second half of an import that began with qi_find_spec. Nothing is remembered between the two, so
// the name is read back from the module and looked up again.
PyObject* qi_exec_module(PyObject* self, PyObject* module) {
    PyRef fullname;
    PyRef spec = PyRef::steal(PyObject_GetAttrString(module, "__spec__"));
    if (spec && spec.get() != Py_None) {
        fullname = PyRef::steal(PyObject_GetAttrString(spec.get(), "name"));
    } else {
        // A missing __spec__ leaves an AttributeError behind, which has to go before falling back
        // to __name__.
        PyErr_Clear();
        fullname = PyRef::steal(PyObject_GetAttrString(module, "__name__"));
    }
    if (!fullname) return nullptr;
    // Both attributes can be overwritten with any object from Python, while the lookup needs text.
    if (!PyUnicode_Check(fullname.get())) {
        PyErr_SetString(PyExc_TypeError, "exec_module() needs a module with a text name");
        return nullptr;
    }
    Lookup lk = lookup(importer(self), qtext(fullname.get()));
    if (lk.kind != Kind::Module && lk.kind != Kind::Package) return cantFind(fullname.get());
    PyRef code = readCode(lk);
    return code ? execInModule(code.get(), module) : nullptr;
}

PyObject* qi_find_loader(PyObject* self, PyObject* args) {
    PyObject* fullname = nullptr;
    if (!PyArg_ParseTuple(args, "U:find_loader", &fullname)) return nullptr;
    QString name = qtext(fullname);
    Lookup lk = lookup(importer(self), name);
    switch (lk.kind) {
    case Kind::Module:
    case Kind::Package:
    case Kind::Extension:
        // The importer is the loader and the portions are empty. A namespace folder gives the
        // reverse, for example (None, [":/a/b"]).
        return Py_BuildValue("(O[])", self);
    case Kind::Namespace: {
        PyRef portions = oneItemList(lk.pathname);
        return portions ? Py_BuildValue("(OO)", Py_None, portions.get()) : nullptr;
    }
    case Kind::NotFound:
        break;
    }
    if (!mayDelegate(name)) return Py_BuildValue("(O[])", Py_None);
    PyRef spec = delegatedSpec(fullname);
    if (!spec) return nullptr;
    // The older protocol wants only a loader, so it is taken out of the spec; None stays None.
    PyRef loader = spec.get() == Py_None ? PyRef::borrow(Py_None) : PyRef::steal(PyObject_GetAttrString(spec.get(), "loader"));
    return loader ? Py_BuildValue("(O[])", loader.get()) : nullptr;
}

PyObject* qi_find_module(PyObject* self, PyObject* args) {
    PyObject* fullname = nullptr;
    PyObject* path = nullptr;
    if (!PyArg_ParseTuple(args, "U|O:find_module", &fullname, &path)) return nullptr;
    QString name = qtext(fullname);
    bool found = lookup(importer(self), name).kind != Kind::NotFound ||
                 (name.contains(QLatin1Char('.')) && inBuiltinTable(name));
    PyObject* r = found ? self : Py_None;
    // The caller receives a new reference, and None is counted like the importer itself.
    Py_INCREF(r);
    return r;
}

PyObject* qi_load_module(PyObject* self, PyObject* args) {
    PyObject* fullname = nullptr;
    if (!PyArg_ParseTuple(args, "U:load_module", &fullname)) return nullptr;
    Lookup lk = lookup(importer(self), qtext(fullname));
    if (lk.kind == Kind::Extension) {
        PyRef spec = makeSpec(self, lk, fullname);
        PyRef fromSpec = attrOf("_frozen_importlib", "module_from_spec");
        if (!spec || !fromSpec) return nullptr;
        PyRef module = PyRef::steal(PyObject_CallFunctionObjArgs(fromSpec.get(), spec.get(), nullptr));
        PyRef loader = module ? PyRef::steal(PyObject_GetAttrString(spec.get(), "loader")) : PyRef();
        // Registered before its code runs, so that imports in a circle find this module instead of
        // loading it a second time.
        if (!module || !loader || PyDict_SetItem(PyImport_GetModuleDict(), fullname, module.get()) < 0) return nullptr;
        PyRef done = PyRef::steal(PyObject_CallMethod(loader.get(), "exec_module", "O", module.get()));
        if (!done) {
            PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
            // The error is set aside while the half-initialised module is removed from
            // sys.modules, then restored, so the caller sees the original failure and a later
            // import starts afresh.
            PyErr_Fetch(&type, &value, &tb);
            if (PyDict_DelItem(PyImport_GetModuleDict(), fullname) < 0) PyErr_Clear();
            PyErr_Restore(type, value, tb);
            return nullptr;
        }
        return module.release();
    }
    if (lk.kind != Kind::Module && lk.kind != Kind::Package) return cantFind(fullname);
    // Read before the module is created, so an unreadable file leaves no empty entry in
    // sys.modules.
    PyRef code = readCode(lk);
    if (!code) return nullptr;
    // Returns the module already in sys.modules, or adds a new one; loading a name twice therefore
    // runs the code again in the same module.
    PyObject* module = PyImport_AddModuleObject(fullname);  // borrowed
    if (!module || PyObject_SetAttrString(module, "__loader__", self) < 0) return nullptr;
    // Has to be in place before the code runs, because "__init__" may import submodules of its own
    // package.
    if (lk.kind == Kind::Package && !setAttr(module, "__path__", oneItemList(lk.pathname).get())) return nullptr;
    PyRef file = pyText(lk.filename);
    // Runs the code, sets __file__ and returns a new reference; if the code raises, it takes the
    // module out of sys.modules.
    return file ? PyImport_ExecCodeModuleObject(fullname, code.get(), file.get(), nullptr) : nullptr;
}

PyObject* qi_get_code(PyObject* self, PyObject* args) {
    PyObject* fullname = nullptr;
    if (!PyArg_ParseTuple(args, "U:get_code", &fullname)) return nullptr;
    Lookup lk = lookup(importer(self), qtext(fullname));
    switch (lk.kind) {
    case Kind::NotFound: return cantFind(fullname);
    // Found, but without Python code to give: None says so, while an unknown name is an
    // ImportError.
    case Kind::Namespace:
    case Kind::Extension: Py_RETURN_NONE;
    default: return readCode(lk).release();
    }
}

PyObject* qi_is_package(PyObject* self, PyObject* args) {
    PyObject* fullname = nullptr;
    if (!PyArg_ParseTuple(args, "U:is_package", &fullname)) return nullptr;
    Lookup lk = lookup(importer(self), qtext(fullname));
    if (lk.kind == Kind::NotFound) return cantFind(fullname);
    return PyBool_FromLong(lk.kind == Kind::Package);
}

PyObject* qi_get_data(PyObject*, PyObject* args) {
    PyObject* path = nullptr;
    if (!PyArg_ParseTuple(args, "O&:get_data", PyUnicode_FSDecoder, &path)) return nullptr;
    // The converter returned a new reference, which is released here on each way out.
    PyRef owned = PyRef::steal(path);
    PyRef bytes = PyRef::steal(PyUnicode_EncodeFSDefault(path));
    if (!bytes) return nullptr;
    QString name = QFile::decodeName(QByteArray(PyBytes_AS_STRING(bytes.get()), static_cast<int>(PyBytes_GET_SIZE(bytes.get()))));
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return openError(name);
    QByteArray data = f.readAll();
    return PyBytes_FromStringAndSize(data.constData(), data.size());
}

PyObject* qi_get_source(PyObject*, PyObject*) { Py_RETURN_NONE; }

// ---- type -----------------------------------------------------------------

PyObject* qi_new(PyTypeObject* type, PyObject*, PyObject*) {
    // tp_alloc returns zeroed memory and runs no C++ constructors, hence the placement new below.
    // Doing it here rather than in qi_init lets qi_dealloc destroy the fields even if qi_init
    // fails.
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    new (&importer(self)->folder_path) QString();
    new (&importer(self)->folder_parts) QStringList();
    return self;
}

int qi_init(PyObject* self, PyObject* args, PyObject* kwds) {
    if (kwds && PyDict_Size(kwds) > 0) {
        PyErr_SetString(PyExc_TypeError, "qrcimporter() takes no keyword arguments");
        return -1;
    }
    PyObject* path = nullptr;
    if (!PyArg_ParseTuple(args, "O&:qrcimporter", PyUnicode_FSDecoder, &path)) return -1;
    QString folder = qtext(path);
    Py_DECREF(path);
    // The slash lets lookup append the short name directly and makes ":" and ":/" the same root
    // folder.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!folder.startsWith(QLatin1Char(':')) || !QFileInfo(folder).isDir()) {
        // ImportError is how a path hook declines an entry: the path finder then tries the next
        // hook, so ordinary folders in sys.path are left to the others.
        PyErr_SetString(PyExc_ImportError, "qrcimporter: not a qrc file");
        return -1;
    }
    importer(self)->folder_path = folder;
    // ":/a/b/" gives ["a", "b"]; the root ":/" gives an empty list, which matches names without a
    // dot.
    importer(self)->folder_parts = folder.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return 0;
}

void qi_dealloc(PyObject* self) {
    // Fetched first, because the object is gone after tp_free. An instance of a heap type holds a
    // reference to its type, which is dropped last.
    PyTypeObject* type = Py_TYPE(self);
    importer(self)->folder_path.~QString();
    importer(self)->folder_parts.~QStringList();
    type->tp_free(self);
    Py_DECREF(type);
}

PyMethodDef g_methods[] = {
    {"find_spec", qi_find_spec, METH_VARARGS, "find_spec(fullname, target=None) -> module spec or None"},
    {"create_module", qi_create_module, METH_O, "create_module(spec) -> None: the default module is used"},
    {"exec_module", qi_exec_module, METH_O, "exec_module(module): runs the module's code in it"},
    {"find_loader", qi_find_loader, METH_VARARGS, "find_loader(fullname) -> (loader, portions)"},
    {"find_module", qi_find_module, METH_VARARGS, "find_module(fullname, path=None) -> self or None"},
    {"load_module", qi_load_module, METH_VARARGS, "load_module(fullname) -> module"},
    {"get_code", qi_get_code, METH_VARARGS, "get_code(fullname) -> code object or None"},
    {"is_package", qi_is_package, METH_VARARGS, "is_package(fullname) -> bool"},
    {"get_data", qi_get_data, METH_VARARGS, "get_data(path) -> bytes"},
    {"get_source", qi_get_source, METH_O, "get_source(fullname) -> None: no sources are kept"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot g_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(qi_new)},
    {Py_tp_init, reinterpret_cast<void*>(qi_init)},
    {Py_tp_dealloc, reinterpret_cast<void*>(qi_dealloc)},
    {Py_tp_methods, g_methods},
    {Py_tp_doc, const_cast<char*>("qrcimporter(folder): imports modules from a folder of the resource tree")},
    {0, nullptr},
};

// The size covers the Qt fields, so tp_alloc reserves room for them. Without the base type flag
// Python code cannot derive from the type.
PyType_Spec g_spec = {"launchtools.qrcimporter", static_cast<int>(sizeof(QrcImporter)), 0, Py_TPFLAGS_DEFAULT,
                      g_slots};

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT, "launchtools", "The launcher's tools.", -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

extern "C" PyObject* PyInit_launchtools() {
    PyRef m = PyRef::steal(PyModule_Create(&g_module));
    if (!m || PyModule_AddIntConstant(m.get(), "hexversion", 0x2020000) < 0) return nullptr;
    PyObject* type = PyType_FromSpec(&g_spec);
    // PyModule_AddObject takes over the reference only on success, so on failure it is still held
    // here; Py_XDECREF also covers a type that was never created.
    if (!type || PyModule_AddObject(m.get(), "qrcimporter", type) < 0) {
        Py_XDECREF(type);
        return nullptr;
    }
    return m.release();
}

}  // namespace corvane
