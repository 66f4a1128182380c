/*
 * Runs the Python side of the project: it converts QS scripts into Python modules, loads them, and
 * keeps the namespace where their names live. ready() compiles the embedded glue source into a
 * module once, and the methods that build holders, loaders and script modules go through it first.
 * convert() writes a module and keeps its compiled code under the target path, where loadModule()
 * picks it up and hands it to the glue. Nothing here takes the interpreter lock, so callers must
 * hold it, and the converters must be installed before the first conversion.
 */
#include "project/scriptengine.h"

#include "core/logging.h"
#include "project/project.h"
#include "project/projectglue_source.h"
#include "script/pycall.h"

#include <QFile>
#include <QTextCodec>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("main.Project")); }

// A function-local static is built on first use, so a converter can be installed even during
// static initialisation. It is empty until then, and users test for that.
ScriptConverter& converter() {
    static ScriptConverter c;
    return c;
}

using CFunction = std::function<PyObject*(PyObject*)>;

// Frees the heap copy of the function made by cfunction() when the last reference to the capsule
// goes.
void destroyCapsule(PyObject* capsule) {
    delete static_cast<CFunction*>(PyCapsule_GetPointer(capsule, "corvane.cfunction"));
}

// Python passes the capsule as self. If its name does not match, PyCapsule_GetPointer has already
// set an error, and returning null hands that error to the calling script.
PyObject* callCapsule(PyObject* self, PyObject* args) {
    auto* fn = static_cast<CFunction*>(PyCapsule_GetPointer(self, "corvane.cfunction"));
    if (!fn) return nullptr;
    return (*fn)(args);
}

// One static definition serves every callable, since what differs is in the capsule. It must
// outlive them all: PyCFunction_New keeps the pointer and does not copy the structure.
PyMethodDef callDef = {"loader", callCapsule, METH_VARARGS, nullptr};

}  // namespace

void setScriptConverter(ScriptConverter c) { converter() = std::move(c); }

namespace {
ScriptConverter& uncheckedConverter() {
    static ScriptConverter c;
    return c;
}
}  // namespace

void setUncheckedScriptConverter(ScriptConverter c) { uncheckedConverter() = std::move(c); }

namespace {
ConversionCheck& conversionCheck() {
    static ConversionCheck c;
    return c;
}
}  // namespace

void setConversionCheck(ConversionCheck check) { conversionCheck() = std::move(check); }

// Without an installed check every module counts as current.
bool isCurrentConversion(const QString& modulePath) {
    return !conversionCheck() || conversionCheck()(modulePath);
}

std::optional<QString> convertScript(const QString& qsText, QString* error) {
    if (!converter()) {
        if (error) *error = QStringLiteral("no script converter");
        return std::nullopt;
    }
    return converter()(qsText, error);
}

// Cheap to call repeatedly: once glue_ is set it returns at once. glue_ is set only after the
// source has run without error, so a failed attempt is made again on the next call.
bool ScriptEngine::ready() {
    if (!Py_IsInitialized()) return false;
    if (glue_) return true;
    PyRef module = PyRef::steal(PyModule_New("corvanelib.projectglue"));
    if (!module) return false;
    PyObject* dict = PyModule_GetDict(module.get());
    PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins());
    const QByteArray src = QByteArray(kProjectGlueSource);
    PyRef code = PyRef::steal(Py_CompileString(src.constData(), "corvanelib/projectglue.py", Py_file_input));
    PyRef result = code ? PyRef::steal(PyEval_EvalCode(code.get(), dict, dict)) : PyRef();
    if (!result) {
        log().error("No se puede preparar el módulo de scripts del proyecto:\n%s", takeError());
        return false;
    }
    PyObject* modules = PyImport_GetModuleDict();
    // Entering the module in sys.modules lets scripts import it by name although it was built in
    // memory.
    PyDict_SetItemString(modules, "corvanelib.projectglue", module.get());
    glue_ = module;
    return true;
}

void ScriptEngine::shutdown() {
    // With the interpreter already finalised, dropping a reference would touch freed Python state.
    // The pointers are therefore abandoned with release(), and this must happen before
    // compiled_.clear() runs the destructors.
    if (!Py_IsInitialized()) {
        glue_.release();
        ns_.release();
        projectObject_.release();
        for (Compiled& c : compiled_) c.code.release();
        compiled_.clear();
        return;
    }
    compiled_.clear();
    projectObject_ = PyRef();
    glue_ = PyRef();
    ns_ = PyRef();
}

void ScriptEngine::setNamespace(PyObject* dict) {
    ns_ = PyRef::borrow(dict);
    seedNamespace();
}

void ScriptEngine::seedNamespace() {
    // The base class of every script form, unless the namespace brings its own.
    if (!ns_ || !ready() || PyDict_GetItemString(ns_.get(), "FormDBWidget")) return;
    PyRef base = PyRef::steal(PyObject_GetAttrString(glue_.get(), "FormDBWidget"));
    if (base) PyDict_SetItemString(ns_.get(), "FormDBWidget", base.get());
    PyErr_Clear();
}

// The namespace is chosen once: one already set, else the dictionary of corvanelib.qsa, else a new
// dictionary. It is then kept until setNamespace() or shutdown(), so a qsa module that becomes
// importable later is not picked up. The result is a borrowed pointer, null when the glue is not
// ready.
PyObject* ScriptEngine::nameSpace() {
    if (ns_ || !ready()) return ns_.get();
    PyRef qsa = PyRef::steal(PyImport_ImportModule("corvanelib.qsa"));
    if (qsa) {
        ns_ = PyRef::borrow(PyModule_GetDict(qsa.get()));
    } else {
        PyErr_Clear();
        log().debug("Sin corvanelib.qsa: los nombres de los módulos van a un espacio propio");
        ns_ = PyRef::steal(PyDict_New());
    }
    seedNamespace();
    return ns_.get();
}

bool ScriptEngine::nsHas(const QString& name) {
    PyObject* ns = nameSpace();
    if (!ns) return false;
    PyRef key = pyText(name);
    // PyDict_Contains gives -1 on an error, so comparing with 1 treats that as absent.
    return PyDict_Contains(ns, key.get()) == 1;
}

void ScriptEngine::nsSet(const QString& name, PyObject* value) {
    PyObject* ns = nameSpace();
    if (!ns) return;
    PyRef key = pyText(name);
    PyDict_SetItem(ns, key.get(), value);
}

void ScriptEngine::dropLazyEntries() {
    PyObject* ns = nameSpace();
    if (!ns || !glue_) return;
    PyObject* cls = PyObject_GetAttrString(glue_.get(), "DelayedObjectProxyLoader");
    PyRef clsRef = PyRef::steal(cls);
    // PyDict_Items returns a separate list, which makes deleting from the namespace inside the
    // loop possible. With {"a": a loader, "b": 1}, only "a" is removed.
    PyRef items = PyRef::steal(PyDict_Items(ns));
    for (Py_ssize_t i = 0; items && i < PyList_GET_SIZE(items.get()); ++i) {
        PyObject* pair = PyList_GET_ITEM(items.get(), i);
        if (PyObject_IsInstance(PyTuple_GET_ITEM(pair, 1), cls) == 1) PyDict_DelItem(ns, PyTuple_GET_ITEM(pair, 0));
    }
    PyErr_Clear();
}

PyRef ScriptEngine::emptyScript() {
    if (!ready()) return PyRef();
    PyRef m = PyRef::steal(PyObject_CallMethod(glue_.get(), "empty_script", nullptr));
    if (!m) log().error("No se puede crear el script vacío:\n%s", takeError());
    return m;
}

PyRef ScriptEngine::newActionHolder(const QString& name) {
    if (!ready()) return PyRef();
    PyRef n = pyText(name);
    PyRef h = PyRef::steal(PyObject_CallMethod(glue_.get(), "ActionHolder", "O", n.get()));
    if (!h) PyErr_Clear();
    return h;
}

PyRef ScriptEngine::newFormHolder(PyObject* action) {
    if (!ready()) return PyRef();
    // A null action is passed as None, because the "O" format does not accept a null pointer.
    PyRef h = PyRef::steal(PyObject_CallMethod(glue_.get(), "FormHolder", "O", action ? action : Py_None));
    if (!h) PyErr_Clear();
    return h;
}

// Built on first use and then kept; the pointer is borrowed, so callers must not release it. A
// failed build gives None and is tried again next time.
PyObject* ScriptEngine::projectObject() {
    if (projectObject_ || !ready()) return projectObject_ ? projectObject_.get() : Py_None;
    Project* project = &project_;
    PyRef call = cfunction([project](PyObject* args) -> PyObject* {
        PyObject *name = nullptr, *list = Py_None, *ctx = Py_None, *show = Py_True;
        // Only the name is required, and it must be a string. The arguments and the context
        // default to None, and showing errors defaults to True.
        if (!PyArg_ParseTuple(args, "U|OOO", &name, &list, &ctx, &show)) return nullptr;
        QString raised;
        PyRef r = project->callPy(qtext(name), list, ctx == Py_None ? nullptr : ctx, PyObject_IsTrue(show) == 1, &raised);
        // A null reference is an error meant for the caller, so it becomes a RuntimeError in the
        // calling script with the raised text.
        if (!r) {
            PyErr_SetString(PyExc_RuntimeError, raised.toUtf8().constData());
            return nullptr;
        }
        return r.release();
    });
    projectObject_ = PyRef::steal(PyObject_CallMethod(glue_.get(), "ProjectHolder", "O", call.get()));
    if (!projectObject_) PyErr_Clear();
    return projectObject_ ? projectObject_.get() : Py_None;
}

// The capsule owns the function and the Python callable holds a reference to the capsule, so the
// captures live until Python drops the callable. Pointers captured in fn must stay valid that
// long.
PyRef ScriptEngine::cfunction(std::function<PyObject*(PyObject*)> fn) {
    PyRef capsule = PyRef::steal(PyCapsule_New(new CFunction(std::move(fn)), "corvane.cfunction", destroyCapsule));
    if (!capsule) return PyRef();
    return PyRef::steal(PyCFunction_New(&callDef, capsule.get()));
}

PyRef ScriptEngine::newLoader(std::function<PyRef()> loader, const QString& name) {
    if (!ready()) return PyRef();
    PyRef fn = cfunction([loader](PyObject*) -> PyObject* {
        PyRef r = loader();
        // A C function may return null only with an error set, so an empty result without one
        // becomes None. With an error set, null goes through and the script sees the exception.
        if (!r && !PyErr_Occurred()) return Py_NewRef(Py_None);
        return r.release();
    });
    PyRef cls = PyRef::steal(PyObject_GetAttrString(glue_.get(), "DelayedObjectProxyLoader"));
    PyRef args = PyRef::steal(PyTuple_Pack(1, fn.get()));
    PyRef kwargs = PyRef::steal(PyDict_New());
    PyRef n = pyText(name);
    PyDict_SetItemString(kwargs.get(), "name", n.get());
    PyRef entry = PyRef::steal(PyObject_Call(cls.get(), args.get(), kwargs.get()));
    if (!entry) log().error("%s", takeError());
    return entry;
}

PyRef ScriptEngine::loadModule(const QString& name, const QString& path, QString* error) {
    if (!ready()) {
        if (error) *error = QStringLiteral("El intérprete no está disponible");
        return PyRef();
    }
    PyRef n = pyText(name), p = pyText(path);
    // Code compiled by convert() in this process is passed along with its source bytes; for any
    // other path both arguments are None.
    const auto it = compiled_.constFind(path);
    PyRef code = it != compiled_.constEnd() ? it->code : PyRef::borrow(Py_None);
    PyRef text = PyRef::steal(it != compiled_.constEnd()
                                  ? PyBytes_FromStringAndSize(it->text.constData(), it->text.size())
                                  : Py_NewRef(Py_None));
    PyRef m = PyRef::steal(
        PyObject_CallMethod(glue_.get(), "load_script_module", "OOOO", n.get(), p.get(), code.get(), text.get()));
    if (!m) {
        const QString e = takeError();
        if (error) *error = e;
    }
    return m;
}

bool ScriptEngine::convert(const QString& qsPath, const QString& target, QString* error) {
    // Forgets the earlier code first: if any later step fails, loadModule() cannot run an outdated
    // version for this path.
    compiled_.remove(target);
    // compiled here, once, when the interpreter can run the code; else checked by the converter
    const bool compileHere = uncheckedConverter() && ready();
    const ScriptConverter& convertText = compileHere ? uncheckedConverter() : converter();
    if (!convertText) {
        if (error) *error = QStringLiteral("no hay conversor de QS disponible");
        return false;
    }
    QFile in(qsPath);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    // QS files are cached in ISO-8859-15 and read back the same way.
    const QString text = QTextCodec::codecForName("ISO-8859-15")->toUnicode(in.readAll());
    const std::optional<QString> module = convertText(text, error);
    if (!module) return false;
    Compiled c{module->toUtf8(), PyRef()};
    if (compileHere) {
        // compiled under the name the load gives the file
        PyRef file = pyText(target);
        // The -1 uses the interpreter's own optimisation level. The source must be UTF-8, as the
        // bytes in c.text are.
        c.code = file ? PyRef::steal(Py_CompileStringObject(c.text.constData(), file.get(), Py_file_input, nullptr, -1))
                      : PyRef();
        if (!c.code) {
            const QString why = takeError();
            if (error) *error = QStringLiteral("The generated module does not compile:\n") + why;
            return false;
        }
    }
    // Compiling comes before writing, so code rejected here never replaces the file at the target.
    // Storing comes last, so compiled_ holds only code whose text was written.
    if (!writeFileAtomic(target, c.text, error)) return false;
    if (c.code) compiled_.insert(target, std::move(c));
    return true;
}

// Gives an empty text when no Python error is pending. Otherwise the traceback is preferred to the
// bare message, and its final newlines are cut so that log lines end cleanly.
QString ScriptEngine::takeError() {
    if (!PyErr_Occurred()) return QString();
    const script::PyError e = script::takeError();
    // An exit request of a script follows the launcher's exit table.
    script::endOnExitRequest(e);
    QString text = e.traceback.isEmpty() ? e.message : e.traceback;
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

PyRef ScriptEngine::toPython(const QVariantList& list) {
    PyRef tuple = PyRef::steal(PyTuple_New(list.size()));
    for (int i = 0; tuple && i < list.size(); ++i) {
        PyRef item = script::toPython(list.at(i));
        // One item that cannot be converted makes the whole result null; the half-filled tuple is
        // freed, which Python allows with empty slots. An empty list gives an empty tuple, not
        // null.
        if (!item) return PyRef();
        PyTuple_SET_ITEM(tuple.get(), i, item.release());
    }
    return tuple;
}

PyRef ScriptEngine::toPython(const QVariant& v) { return script::toPython(v); }

QVariant ScriptEngine::toVariant(PyObject* o) { return script::toVariant(o); }

}  // namespace corvane
