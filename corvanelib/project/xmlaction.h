// Live actions (logger "main.XMLAction"): one per action element of a module's
// action file; they make the action's forms, load its script and run its main
// script. ModuleActions reads an action file and enters the lazily built names.
#pragma once

#include "core/pyinterp.h"
#include "core/xmltree.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

namespace corvane {

class Module;
class ModuleActions;
class Project;
class XMLAction;

// Forms with windows, made by the form subsystem; without them (or off the
// desktop) an action's forms are plain holders of its script.
struct ActionFormFactory {
    // The master form (HXFormDB) of the action, parent w_ of the main window.
    std::function<PyRef(XMLAction&)> createForm;
    // The record form (HXFormRecordDB) of the action over the cursor (or none).
    std::function<PyRef(XMLAction&, PyObject* cursor)> createFormRecord;
    // Shows a form on a local desktop.
    std::function<void(PyObject* form)> show;
    // Deletes a form the action made, while the project's connection still stands.
    std::function<void(PyObject* form)> release;
};
ActionFormFactory& actionFormFactory();

class XMLAction : public std::enable_shared_from_this<XMLAction> {
public:
    // From an action element, or (without one) the module's own action.
    XMLAction(Project& project, ModuleActions* mod, const XmlElement* element);
    ~XMLAction();
    static std::shared_ptr<XMLAction> moduleAction(Project& project, ModuleActions* mod, const QString& moduleName);

    // A member by tag: null (none) when the element did not have it.
    QString value(const QString& tag) const { return members_.value(tag); }
    bool has(const QString& tag) const { return members_.contains(tag); }
    QString name() const { return members_.value(QStringLiteral("name")); }
    ModuleActions* mod() const { return mod_; }
    // The script-side face of the action (receives `script` when loaded without parent).
    PyObject* holder() const { return holder_.get(); }
    PyObject* mainform_widget() const { return mainform_widget_.get(); }
    PyObject* formrecord_widget() const { return formrecord_widget_.get(); }

    // The forms; null with *raised set when an error is meant for the caller.
    PyRef load(QString* raised = nullptr);
    PyRef loadRecord(PyObject* cursor, QString* raised = nullptr);
    PyRef formRecordWidget(QString* raised = nullptr);
    void openDefaultForm();
    void openDefaultFormRecord(PyObject* cursor);
    bool execMainScript(const QString& name);
    void execDefaultScript();
    void unknownSlot();

    // Loads the script (a null name: the empty script) into the parent, or into
    // the action without one. False with *raised for an error meant for the caller.
    bool load_script(const QString& scriptname, PyObject* parent = nullptr, QString* raised = nullptr);

private:
    PyRef makeFormObject(PyObject* module, PyObject* action, PyObject* parent);
    static bool formLoaded(PyObject* form);

    Project& project_;
    ModuleActions* mod_;
    QMap<QString, QString> members_;
    PyRef holder_;
    PyRef mainform_widget_, formrecord_widget_;
};
using XMLActionPtr = std::shared_ptr<XMLAction>;

class ModuleActions {
public:
    ModuleActions(Module& mod, const QString& path, const QString& moduleName, Project& project);
    // Reads the action file and registers its actions; false with the error text.
    bool load(QString* error = nullptr);

    Module& mod;
    QString path, moduleName;
    std::optional<XmlElement> root;

    // Read-only view of the project's actions.
    bool contains(const QString& name) const;
    XMLActionPtr value(const QString& name) const;

private:
    void enterLazy(const QString& name, const std::weak_ptr<XMLAction>& action, bool record, const QString& label,
                   bool warnPresent);
    Project& project_;
};

}  // namespace corvane
