/*
 * Makes the actions of a module's XML file callable from scripts and loads their scripts on first
 * use. ModuleActions::load registers the actions in the project's table and enters lazy loaders in
 * the script namespace. Such a loader calls XMLAction::load or formRecordWidget, which make or
 * reuse a form; without a desktop form hook, load_script then fills it with script, widget and
 * iface. Project::callPy reaches the same forms by dotted name. The project's action table, the
 * forms cached in an action and its Python holder are the state these paths share.
 */
#include "project/xmlaction.h"

#include "core/logging.h"
#include "core/package.h"
#include "core/utils.h"
#include "metadata/hxaction.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "sql/xjconnection.h"

#include <QFileInfo>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("main.XMLAction")); }
const Logger& modLog() { return Logger::get(QStringLiteral("main.ModuleActions")); }
const Logger& projLog() { return Logger::get(QStringLiteral("main.Project")); }

QString reprOf(PyObject* o) {
    if (!o) return QStringLiteral("None");
    PyRef r = PyRef::steal(PyObject_Repr(o));
    if (!r) {
        PyErr_Clear();
        return QStringLiteral("?");
    }
    return qtext(r.get());
}

// Accepts null and None and answers null for a missing attribute, so lookups can be chained
// without a check between them. The Python error is cleared because a pending one would disturb
// the next call into the interpreter; a property that raises therefore looks like a missing one.
PyRef attr(PyObject* o, const char* name) {
    if (!o || o == Py_None) return PyRef();
    PyRef r = PyRef::steal(PyObject_GetAttrString(o, name));
    if (!r) PyErr_Clear();
    return r;
}

bool hasAttr(PyObject* o, const QString& name) {
    if (!o || o == Py_None) return false;
    PyRef n = pyText(name);
    const int r = PyObject_HasAttr(o, n.get());
    PyErr_Clear();
    return r == 1;
}

// A null value is stored as None. An object that refuses the attribute is left as it is, and the
// caller is not told.
void setAttr(PyObject* o, const char* name, PyObject* value) {
    if (!o || o == Py_None) return;
    if (PyObject_SetAttrString(o, name, value ? value : Py_None) < 0) PyErr_Clear();
}

bool isNone(const PyRef& r) { return !r || r.get() == Py_None; }

}  // namespace

ActionFormFactory& actionFormFactory() {
    // One table of hooks for the whole program. A hook may be unset, so callers test it before use
    // and otherwise take the path without a desktop form.
    static ActionFormFactory f;
    return f;
}

// ---------------------------------------------------------------- XMLAction

XMLAction::XMLAction(Project& project, ModuleActions* mod, const XmlElement* element) : project_(project), mod_(mod) {
    // These tags exist even when the file omits them: they start as null strings and reach the
    // holder as None, so a script reading action.table gets None instead of an AttributeError.
    // Child elements then overwrite them or add further tags.
    for (const char* tag : {"form", "name", "script", "table", "mainform", "mainscript", "formrecord"})
        members_.insert(QString::fromLatin1(tag), QString());
    if (element) {
        for (const XmlElement& child : element->children)
            members_.insert(child.tag, auto_qt_translate_text(child.text.isNull() ? QVariant() : QVariant(child.text)).trimmed());
    }
    // Must come before the holder is made, since the holder is created with the name.
    // ModuleActions::load recognises "unnamed" and enters no loaders for it.
    if (members_.value(QStringLiteral("name")).isEmpty()) members_.insert(QStringLiteral("name"), QStringLiteral("unnamed"));
    holder_ = project_.scripts().newActionHolder(name());
    for (auto it = members_.begin(); it != members_.end(); ++it) {
        // On the holder, "script" is where load_script puts the loaded module, so the tag's text
        // stays in members_ and is not copied.
        if (it.key() == QLatin1String("script")) continue;
        PyRef v = it.value().isNull() ? PyRef::borrow(Py_None) : pyText(it.value());
        setAttr(holder_.get(), it.key().toUtf8().constData(), v.get());
    }
}

XMLAction::~XMLAction() {
    if (!actionFormFactory().release) return;
    for (const PyRef& form : {mainform_widget_, formrecord_widget_})
        if (form) actionFormFactory().release(form.get());
}

// The action that stands for a module itself. The constructor, given no element, makes a holder
// for "unnamed", so a second one is made here under the module's name. With scriptform set to that
// name, load() runs the module's own script: for "sys" it looks for sys.py, sys.qs.py or sys.qs.
std::shared_ptr<XMLAction> XMLAction::moduleAction(Project& project, ModuleActions* mod, const QString& moduleName) {
    auto a = std::make_shared<XMLAction>(project, mod, nullptr);
    a->members_.insert(QStringLiteral("name"), moduleName);
    a->members_.insert(QStringLiteral("alias"), moduleName);
    a->members_.insert(QStringLiteral("scriptform"), moduleName);
    a->holder_ = project.scripts().newActionHolder(moduleName);
    PyRef n = pyText(moduleName);
    setAttr(a->holder_.get(), "alias", n.get());
    setAttr(a->holder_.get(), "scriptform", n.get());
    return a;
}

bool XMLAction::formLoaded(PyObject* form) {
    PyRef l = attr(form, "_loaded");
    if (!l) return false;
    const int t = PyObject_IsTrue(l.get());
    PyErr_Clear();
    return t == 1;
}

// Reuses the cached form while its _loaded attribute is true and builds a new one otherwise.
// Without the desktop hook, _loaded is set after load_script succeeds, and a failure returns
// before mainform_widget_ is assigned, so a half-built form is not cached and the next call tries
// again. The reason for the failure is in *raised.
PyRef XMLAction::load(QString* raised) {
    if (mainform_widget_ && formLoaded(mainform_widget_.get())) return mainform_widget_;
    log().debug("Loading action %s . . . ", name());
    PyRef form;
    if (project_._DGI.useDesktop && actionFormFactory().createForm) {
        form = actionFormFactory().createForm(*this);
    } else {
        form = project_.scripts().newFormHolder(holder_.get());
        if (!form) return PyRef();
        if (!load_script(value(QStringLiteral("scriptform")), form.get(), raised)) return PyRef();
        setAttr(form.get(), "_loaded", Py_True);
    }
    mainform_widget_ = form;
    log().debug("End of action load %s (iface:%s ; widget:%s)", name(), reprOf(attr(form.get(), "iface").get()),
                reprOf(attr(form.get(), "widget").get()));
    return form;
}

PyRef XMLAction::loadRecord(PyObject* cursor, QString* raised) {
    if (!formrecord_widget_ || !formLoaded(formrecord_widget_.get())) {
        log().warning("Loading record action %s . . . ", name());
        PyRef form;
        if (project_._DGI.useDesktop && actionFormFactory().createFormRecord) {
            form = actionFormFactory().createFormRecord(*this, cursor);
        } else {
            form = project_.scripts().newFormHolder(holder_.get());
            if (form) {
                if (!load_script(value(QStringLiteral("scriptformrecord")), form.get(), raised)) return PyRef();
                setAttr(form.get(), "_loaded", Py_True);
            }
        }
        formrecord_widget_ = form;
        if (form)
            log().debug("End of record action load %s (iface:%s ; widget:%s)", name(),
                        reprOf(attr(form.get(), "iface").get()), reprOf(attr(form.get(), "widget").get()));
    }
    // Outside the block above, so that a cached form also gets the new cursor. A form whose
    // setCursor is missing or raises is still returned.
    if (cursor && formrecord_widget_) {
        PyRef r = PyRef::steal(PyObject_CallMethod(formrecord_widget_.get(), "setCursor", "O", cursor));
        if (!r) PyErr_Clear();
    }
    return formrecord_widget_;
}

// Used by the lazy formRecord entries. It returns a held form without testing _loaded, and a first
// load passes no cursor, so setCursor is not called.
PyRef XMLAction::formRecordWidget(QString* raised) {
    if (formrecord_widget_) return formrecord_widget_;
    return loadRecord(nullptr, raised);
}

void XMLAction::openDefaultForm() {
    log().info("Opening default form for Action %s", name());
    PyRef form = load();
    if (form && project_._DGI.localDesktop && actionFormFactory().show) actionFormFactory().show(form.get());
}

void XMLAction::openDefaultFormRecord(PyObject* cursor) {
    log().info("Opening default formRecord for Action %s", name());
    PyRef form = loadRecord(cursor);
    if (form && project_._DGI.localDesktop && actionFormFactory().show) actionFormFactory().show(form.get());
}

bool XMLAction::execMainScript(const QString& actionName) {
    auto* mm = project_.conn ? qobject_cast<HXManagerModules*>(project_.conn->managerModules()) : nullptr;
    HXActionPtr def = mm ? readActionDefinition(actionName, mm->listAllIdModules(),
                                                [mm](const QString& n) { return mm->contentCached(n); })
                         : nullptr;
    if (!def) {
        log().warning("No existe la acción %s", actionName);
        return true;
    }
    project_.call(actionName + QStringLiteral(".main"), {}, nullptr, false);
    return true;
}

// Loads with no parent, so load_script hangs the module on the action's holder and the form object
// on the module; that is why the form is read back as holder.script.form. main() runs on the
// form's iface if it has one, otherwise on the form itself. If the script or form is missing, the
// chained lookups end in null and nothing runs.
void XMLAction::execDefaultScript() {
    log().info("Executing default script for Action %s", name());
    load_script(value(QStringLiteral("scriptform")));
    PyRef script = attr(holder_.get(), "script");
    PyRef form = attr(script.get(), "form");
    mainform_widget_ = form;
    PyRef iface = attr(form.get(), "iface");
    PyObject* target = !isNone(iface) ? iface.get() : form.get();
    if (!target || target == Py_None) return;
    PyRef r = PyRef::steal(PyObject_CallMethod(target, "main", nullptr));
    if (!r) log().error("%s", ScriptEngine::takeError());
}

void XMLAction::unknownSlot() { log().error("Executing unknown script for Action %s", name()); }

// Null has two causes: the module has no FormInternalObj, with no Python error pending, or the
// glue raised, with the error left for the caller to take.
PyRef XMLAction::makeFormObject(PyObject* module, PyObject* action, PyObject* parent) {
    PyRef cls = attr(module, "FormInternalObj");
    if (!cls) return PyRef();
    return PyRef::steal(PyObject_CallMethod(project_.scripts().glue(), "make_form_object", "OOOO", cls.get(),
                                            action ? action : Py_None, project_.scripts().projectObject(),
                                            parent ? parent : Py_None));
}

// Finds the script, loads it as a module, builds its form object and hangs the results on parent_,
// or on the action's holder without one. False means that the interpreter or the empty script is
// unavailable, the chosen Python file does not exist, or the QS conversion failed. A script that
// is not found, fails to load or cannot build its object is replaced by the empty script and the
// answer is still true, so true does not prove that the script ran.
bool XMLAction::load_script(const QString& scriptname_, PyObject* parent_, QString* raised) {
    ScriptEngine& se = project_.scripts();
    if (!se.ready()) {
        if (raised) *raised = QStringLiteral("El intérprete no está disponible");
        return false;
    }
    QString scriptname = scriptname_;
    if (!scriptname.isNull()) {
        // "ventas.qs" and "ventas" both become "ventas", to which the suffixes are added below.
        scriptname.remove(QStringLiteral(".qs"));
        log().info("Cargando script %s de %s accion %s", scriptname, reprOf(parent_), name());
    }
    PyObject* parent = parent_ ? parent_ : holder_.get();
    PyRef action = holder_;
    // The form object should belong to the action the parent carries, which may differ from this
    // one. An ActionHolder is used directly; any other object is matched by its name, read from
    // name or objectName, called first if it is a method. A name unknown to the project gives a
    // null action, passed on as None.
    if (parent_) {
        PyRef given = attr(parent_, "_action");
        PyRef holderCls = attr(se.glue(), "ActionHolder");
        if (given && holderCls && PyObject_IsInstance(given.get(), holderCls.get()) == 1) {
            action = given;
        } else {
            PyErr_Clear();
            PyRef n = attr(given.get(), "name");
            if (!n) n = attr(given.get(), "objectName");  // a QObject standing for the action
            if (n && PyCallable_Check(n.get())) n = PyRef::steal(PyObject_CallNoArgs(n.get()));
            const QString an = n ? qtext(n.get()) : QString();
            PyErr_Clear();
            action = project_.actions.contains(an) ? PyRef::borrow(project_.actions.value(an)->holder()) : PyRef();
        }
    }
    PyRef empty = se.emptyScript();
    if (!empty) return false;
    // Set before the search, so the early returns below leave the parent with the empty script.
    setAttr(parent, "script", empty.get());

    PyRef module = empty;
    if (!scriptname.isEmpty()) {
        // For "ventas" this tries ventas.py, then ventas.qs.py; ventas.qs is converted when no
        // Python file turns up. When static loading is enabled, a path from it replaces the one
        // found here.
        std::optional<QString> pyPath = _path(scriptname + QStringLiteral(".py"), false);
        if (!pyPath) pyPath = _path(scriptname + QStringLiteral(".qs.py"), false);
        std::optional<QString> qsPath = _path(scriptname + QStringLiteral(".qs"), false);
        auto* mm = project_.conn ? qobject_cast<HXManagerModules*>(project_.conn->managerModules()) : nullptr;
        if (mm && mm->staticBdInfo() && mm->staticBdInfo()->enabled()) {
            if (auto p = mm->staticBdInfo()->pathStatic(scriptname + QStringLiteral(".qs.py")))
                pyPath = p;
            else if (auto q = mm->staticBdInfo()->pathStatic(scriptname + QStringLiteral(".qs")))
                qsPath = q;
        }
        const QString tmp = project_.tmpdir();
        // Takes the path by value because QString::replace changes the string in place and the
        // real path is still needed.
        auto shown = [&](QString p) { return p.replace(tmp, QStringLiteral("tempdata")); };
        if (pyPath) {
            log().info("Loading script PY %s . . . ", scriptname);
            if (!QFileInfo(*pyPath).isFile()) {
                if (raised) *raised = pyformat(QStringLiteral("No existe el fichero %s"), {*pyPath});
                return false;
            }
            log().info("Cargando %s : %s ", scriptname, shown(*pyPath));
            QString error;
            PyRef m = se.loadModule(scriptname, *pyPath, &error);
            if (m)
                module = m;
            else
                log().error("ERROR al cargar script PY para la accion %s:\n%s", name(), error);
        } else if (qsPath) {
            // The converted module is expected beside its source: ventas.qs gives ventas.qs.py. If
            // parseScript succeeds but that file is absent, the error is logged and the empty
            // script stays in use.
            if (!project_.parseScript(*qsPath, QString(), raised)) return false;
            log().info("Loading script QS %s . . . ", scriptname);
            const QString generated = *qsPath + QStringLiteral(".py");
            QString error;
            PyRef m;
            if (QFileInfo(generated).isFile()) {
                log().info("Cargando %s : %s ", scriptname, shown(generated));
                m = se.loadModule(scriptname, generated, &error);
            } else {
                error = pyformat(QStringLiteral("No existe el módulo convertido %s"), {shown(generated)});
            }
            if (m)
                module = m;
            else
                log().error("ERROR al cargar script QS para la accion %s:\n%s", name(), error);
        }
    }
    PyRef obj = makeFormObject(module.get(), action.get(), parent_);
    // Second attempt with the empty script, so that a broken class still leaves the form with an
    // object. takeError also clears the pending error, which has to happen before Python is called
    // again.
    if (!obj && module.get() != empty.get()) {
        log().error("ERROR al crear el objeto del script %s para la accion %s:\n%s", scriptname, name(),
                    ScriptEngine::takeError());
        module = empty;
        obj = makeFormObject(module.get(), action.get(), parent_);
    }
    if (!obj) {
        log().error("%s", ScriptEngine::takeError());
        return true;
    }
    setAttr(parent, "script", module.get());
    setAttr(module.get(), "form", obj.get());
    // With a script name but no parent, the holder gets just the module; its widget and iface are
    // reached through script.form, as execDefaultScript does.
    if (parent_ || scriptname.isEmpty()) {
        setAttr(parent, "widget", obj.get());
        PyRef iface = attr(obj.get(), "iface");
        if (!isNone(iface)) setAttr(parent, "iface", iface.get());
    }
    return true;
}

// ---------------------------------------------------------------- ModuleActions

ModuleActions::ModuleActions(Module& mod_, const QString& path_, const QString& moduleName_, Project& project)
    : mod(mod_), path(path_), moduleName(moduleName_), project_(project) {
    if (path.isEmpty()) modLog().error("El módulo no tiene un path válido %s", moduleName);
}

// Both look in the project's table, so actions of other modules are found as well.
bool ModuleActions::contains(const QString& name) const { return project_.actions.contains(name); }
XMLActionPtr ModuleActions::value(const QString& name) const { return project_.actions.value(name); }

// The first entry under a name stays; a later one is reported and dropped. warnPresent decides
// whether that is a warning or a debug line.
void ModuleActions::enterLazy(const QString& entry, const std::weak_ptr<XMLAction>& weak, bool record,
                              const QString& label, bool warnPresent) {
    ScriptEngine& se = project_.scripts();
    if (se.nsHas(entry)) {
        if (warnPresent)
            modLog().warning("No se sobreescribe variable de entorno %s", entry);
        else
            modLog().debug("No se sobreescribe variable de entorno %s", entry);
        return;
    }
    PyRef loader = se.newLoader(
        [weak, record]() -> PyRef {
            // The weak pointer keeps a namespace entry from prolonging the action's life; once the
            // action is gone the entry yields None. A failure text becomes an OSError in the
            // calling script.
            XMLActionPtr a = weak.lock();
            if (!a) return PyRef::borrow(Py_None);
            QString raised;
            PyRef form = record ? a->formRecordWidget(&raised) : a->load(&raised);
            if (!form && !raised.isEmpty()) PyErr_SetString(PyExc_OSError, raised.toUtf8().constData());
            return form;
        },
        label);
    if (loader) se.nsSet(entry, loader.get());
}

// An unreadable file returns false before anything is registered. Otherwise module "ventas" with
// an action "clientes" yields the entries ventas, formclientes and formRecordclientes, none of
// which loads a script until it is used.
bool ModuleActions::load(QString* error) {
    root = load2xml(path);
    if (!root) {
        if (error) *error = pyformat(QStringLiteral("No se puede leer el fichero de acciones %s"), {path});
        return false;
    }
    XMLActionPtr own = XMLAction::moduleAction(project_, this, moduleName);
    project_.actions.insert(moduleName, own);
    enterLazy(moduleName, own, false, QStringLiteral("QSA.Module.") + moduleName, true);
    // The scripts' sys forwards unknown names to the system script's form object.
    if (moduleName == QLatin1String("sys") && !project_.scripts().nsHas(QStringLiteral("formsys"))) {
        std::weak_ptr<XMLAction> weak = own;
        PyRef loader = project_.scripts().newLoader(
            [weak]() -> PyRef {
                XMLActionPtr a = weak.lock();
                if (!a) return PyRef::borrow(Py_None);
                QString raised;
                PyRef form = a->load(&raised);
                if (!form) {
                    if (!raised.isEmpty()) PyErr_SetString(PyExc_OSError, raised.toUtf8().constData());
                    return form;
                }
                // load_script stores the form object as the holder's widget; that object has the
                // script's functions, so it is preferred to the holder.
                PyRef widget = attr(form.get(), "widget");
                return !isNone(widget) ? widget : form;
            },
            QStringLiteral("QSA.Module.sys.Action.formsys"));
        if (loader) project_.scripts().nsSet(QStringLiteral("formsys"), loader.get());
    }
    for (const XmlElement& e : root->children) {
        auto action = std::make_shared<XMLAction>(project_, this, &e);
        const QString name = action->name();
        project_.actions.insert(name, action);
        // Nameless actions share one key in the table, where a later one replaces the earlier, and
        // get no namespace entry.
        if (name == QLatin1String("unnamed")) continue;
        enterLazy(QStringLiteral("form") + name, action, false,
                  QStringLiteral("QSA.Module.%1.Action.form%2").arg(moduleName, name), true);
        enterLazy(QStringLiteral("formRecord") + name, action, true,
                  QStringLiteral("QSA.Module.%1.Action.formRecord%2").arg(moduleName, name), false);
    }
    return true;
}

// ---------------------------------------------------------------- Project.call

PyRef Project::callPy(const QString& function, PyObject* args, PyObject* object_context, bool showException,
                      QString* raised) {
    if (!scripts_.ready()) {
        if (raised) *raised = QStringLiteral("El intérprete no está disponible");
        return PyRef();
    }
    projLog().trace("JS.CALL: fn:%s args:%s ctx:%s", function, reprOf(args), reprOf(object_context));
    QString fn = function;
    if (fn.endsWith(QLatin1String("()"))) fn.chop(2);
    const QStringList parts = fn.split(QLatin1Char('.'));
    PyRef ctx = PyRef::borrow(object_context);
    QString funname = parts.size() == 1 ? parts.at(0) : (parts.size() > 2 ? parts.at(2) : parts.at(1));
    if (!object_context) {
        if (!actions.contains(parts.at(0))) {
            if (showException) {
                if (parts.size() > 1)
                    projLog().error("No existe la acción %s en el módulo %s", parts.at(1), parts.at(0));
                else
                    projLog().error("No existe la acción %s", parts.at(0));
            }
            return PyRef::borrow(Py_False);
        }
        XMLActionPtr action = actions.value(parts.at(0));
        // value(1) gives an empty string for a name without a dot, where at(1) would be out of
        // range. Such a name has no function part and, without a context, ends in the last branch
        // as False.
        const QString second = parts.value(1);
        if (second == QLatin1String("iface") || parts.size() == 2) {
            PyRef form = action->load(raised);
            if (!form) {
                if (raised && !raised->isEmpty()) return PyRef();
            } else if (parts.size() == 2) {
                // In "ventas.main" the second part is the function, so the owner is searched for:
                // iface first, then widget, with the form as the last resort.
                PyRef iface = attr(form.get(), "iface");
                PyRef widget = attr(form.get(), "widget");
                if (!isNone(iface) && hasAttr(iface.get(), second))
                    ctx = iface;
                else if (!isNone(widget) && hasAttr(widget.get(), second))
                    ctx = widget;
                else
                    ctx = form;
            } else {
                ctx = attr(form.get(), "iface");
            }
        } else if (second == QLatin1String("widget")) {
            QString err;
            if (!action->load_script(parts.at(0), nullptr, &err)) {
                if (raised) *raised = err;
                return PyRef();
            }
            if (raised) *raised = pyformat(QStringLiteral("%s: el script se ha cargado; la llamada no se ejecuta"), {function});
            return PyRef();
        } else {
            return PyRef::borrow(Py_False);
        }
        if (isNone(ctx)) {
            if (showException)
                projLog().error("No existe el script para la acción %s en el módulo %s", parts.at(0), parts.at(0));
            return PyRef::borrow(Py_False);
        }
    }
    PyRef fnObj;
    {
        PyRef n = pyText(funname);
        fnObj = PyRef::steal(PyObject_GetAttr(ctx.get(), n.get()));
    }
    if (!fnObj) {
        PyErr_Clear();
        if (showException) projLog().error("No existe la función %s en %s", funname, parts.at(0));
        return PyRef::borrow(Py_True);
    }
    // PyObject_Call requires a tuple. No arguments become an empty one; something that is not
    // iterable leaves argTuple null and is handled below like a call that raised.
    PyRef argTuple;
    if (!args || args == Py_None)
        argTuple = PyRef::steal(PyTuple_New(0));
    else
        argTuple = PyRef::steal(PySequence_Tuple(args));
    PyRef result = argTuple ? PyRef::steal(PyObject_Call(fnObj.get(), argTuple.get(), nullptr)) : PyRef();
    if (!result) {
        // Taken even when it is not logged, because returning None with an error still pending
        // would break the next Python call.
        const QString trace = ScriptEngine::takeError();
        if (showException) projLog().error("js.call: error al llamar %s de %s\n%s", function, reprOf(ctx.get()), trace);
        return PyRef::borrow(Py_None);
    }
    return result;
}

}  // namespace corvane
