// The record cursor's services on the project: hooks and counters through the
// project's call routine, record forms through the live actions, file owners
// through the module manager.
#include "script/pycall.h"

#include "cursor/hxcursorservices.h"
#include "metadata/hxmanager.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "project/projectcursor.h"
#include "project/scriptengine.h"
#include "project/xmlaction.h"

namespace corvane {

namespace {

// Keeps no state: each method asks for Project::instance() again, so the one installed object
// copes with a project that is missing or replaced.
class ProjectCursorServices : public HXCursorServices {
public:
    HXCallResult call(const QString& function, const QVariantList& args, QObject* context, bool silent) override {
        HXCallResult out;
        Project* p = Project::instance();
        if (!p) return out;
        script::GilLock gil;
        PyRef tuple = PyRef::steal(PyTuple_New(args.size()));
        // PyTuple_SET_ITEM takes over the reference, hence release(); a plain get() would drop the
        // item twice.
        for (int i = 0; i < args.size(); ++i) PyTuple_SET_ITEM(tuple.get(), i, script::toPython(args.at(i)).release());
        PyRef ctx = context ? script::wrap(context) : PyRef();
        QString raised;
        PyRef r = p->callPy(function, tuple.get(), ctx ? ctx.get() : nullptr, !silent, &raised);
        if (!r) {
            // A null result counts as raised only when it came with a text.
            out.raised = !raised.isEmpty();
            return out;
        }
        // The bool test must come before the number test, because Python's bool is a subclass of
        // int and PyLong_Check accepts True as well.
        if (PyBool_Check(r.get())) out.value = r.get() == Py_True;
        else if (r.get() == Py_None) out.value = QVariant();
        else if (PyLong_Check(r.get()) || PyFloat_Check(r.get()) || PyUnicode_Check(r.get()))
            out.value = ScriptEngine::toVariant(r.get());
        else
            out.value = script::isTrue(r.get()) ? QVariant(QStringLiteral("<object>")) : QVariant(QString());
        return out;
    }

    bool openDefaultFormRecord(const QString& actionName, QObject* cursor) override {
        Project* p = Project::instance();
        std::shared_ptr<XMLAction> a = p ? p->actions.value(actionName) : nullptr;
        if (!a) return false;
        script::GilLock gil;
        PyRef c = script::wrap(cursor);
        a->openDefaultFormRecord(c.get());
        return true;
    }

    std::optional<QString> idModuleOfFile(const QString& fileName) override {
        Project* p = Project::instance();
        auto* mm = p && p->conn ? qobject_cast<HXManagerModules*>(p->conn->managerModules()) : nullptr;
        return mm ? mm->idModuleOfFile(fileName) : std::nullopt;
    }
};

}  // namespace

void installProjectCursorServices() {
    // Static because install() receives only its address, which must stay valid after this
    // function returns.
    static ProjectCursorServices services;
    HXCursorServices::install(&services);
    // Refreshes the file keys first, then the module ids and the areas, on the connection it is
    // given and not the project's own.
    HXManager::setModulesReloader([](XJConnection* conn) {
        auto* mm = conn ? qobject_cast<HXManagerModules*>(conn->managerModules()) : nullptr;
        if (!mm) return;
        mm->loadKeyFiles();
        mm->loadAllIdModules();
        mm->loadIdAreas();
    });
}

}  // namespace corvane
