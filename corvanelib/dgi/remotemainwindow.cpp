/*
 * Serves the project's main form as data for a remote client. initScript reads the areas and
 * modules, loadModule loads each module and takes the actions from its main-form record, and
 * loadAction files them in the maps. The json_ methods read those maps, so they return empty
 * results until initScript or the load methods have run. RemoteMainForm owns the window and
 * launches an action by looking it up there.
 */
#include "dgi/remotemainwindow.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/logging.h"
#include "dgi/dgi_schema.h"
#include "dgi/jsonrpcparser.h"
#include "mainform/mainformenv.h"

#include <QWidget>


namespace corvane::jsonrpc {

namespace {

// A project set on the window wins; otherwise the application's project is used, which may be
// null, so callers test the result.
IProject* currentProject(IProject* given) { return given ? given : kzApp()->project(); }

// A missing parameter reads as an empty text, which the module and action lists take as "no
// filter".
QString param(const QVariantList& params, int i) { return params.value(i).toString(); }

}  // namespace

RemoteMainWindow::RemoteMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("container"));
}

void RemoteMainWindow::initScript() {
    IProject* project = currentProject(project_);
    if (!project) return;
    const ProjectAreas found = ProjectAreas::read(*project);
    for (auto it = found.areas.cbegin(); it != found.areas.cend(); ++it) loadArea(it.key(), it.value());
    for (const ProjectAreas::Module& m : found.modules) loadModule(m.id, m.area, m.description);
}

void RemoteMainWindow::loadArea(const QString& id, const QString& description) { areas_.insert(id, description); }

bool RemoteMainWindow::loadModule(const QString& id, const QString& area, const QString& description) {
    IProject* project = currentProject(project_);
    // An area the project did not list gets its own id as description, so every recorded module
    // points to a known area.
    if (!areas_.contains(area)) areas_.insert(area, area);
    // The entry is in the map while the module loads and is taken out again on failure, or when
    // there is no project. The area stays.
    modules_.insert(id, ModuleEntry{area, description, id});
    if (!project || !project->loadModule(id)) {
        printLine(QStringLiteral("WARN: Ignorando modulo '%1' por fallo al cargar").arg(id));
        modules_.remove(id);
        return false;
    }
    // A module without a main-form record still counts as loaded; it just adds no actions.
    if (const std::optional<MainFormRecord> record = MainFormRecord::load(*project, id)) {
        for (const MainFormAction& a : record->actions) loadAction(a, id);
        for (const QString& name : record->toolbar) loadToolBarsAction(name);
    }
    return true;
}

void RemoteMainWindow::loadAction(const MainFormAction& action, const QString& module) {
    // Both maps are filled together under the action name, which lets json_actions use the keys of
    // one in the other. When two modules define the same name, the later one replaces the action
    // and its module.
    _actionsConnects.insert(action.name, action);
    _actions.insert(action.name, module);
    if (!action.iconName.isEmpty()) _images.insert(action.iconName, action.iconData);
}

// The names here must match those json dispatches on: json gives an invalid value for an unknown
// name, and this test tells that apart from a real answer.
bool RemoteMainWindow::hasJson(const QString& member) const {
    static const QStringList members{QStringLiteral("areas"), QStringLiteral("modules"), QStringLiteral("actions"),
                                     QStringLiteral("image")};
    return members.contains(member);
}

QVariant RemoteMainWindow::json(const QString& member, const QVariantList& params) const {
    if (member == QLatin1String("areas")) return json_areas(params);
    if (member == QLatin1String("modules")) return json_modules(params);
    if (member == QLatin1String("actions")) return json_actions(params);
    if (member == QLatin1String("image")) return json_image(params);
    return QVariant();
}

QVariant RemoteMainWindow::json_areas(const QVariantList&) const {
    QVariantMap out;
    for (auto it = areas_.cbegin(); it != areas_.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

// The parameters are those of the request: the member name comes first.
QVariant RemoteMainWindow::json_modules(const QVariantList& params) const {
    const QString area = param(params, 1);
    QVariantList out;
    for (const ModuleEntry& m : modules_) {
        if (!area.isEmpty() && m.area != area) continue;
        // The list is flat, three texts per module in the order id, description, area; two modules
        // give six items, not two lists.
        out << m.name << m.description << m.area;
    }
    return out;
}

QVariant RemoteMainWindow::json_actions(const QVariantList& params) const {
    const QString module = param(params, 1);
    QVariantList out;
    for (auto it = _actions.cbegin(); it != _actions.cend(); ++it) {
        if (!module.isEmpty() && it.value() != module) continue;
        const MainFormAction& a = _actionsConnects[it.key()];
        // Flat as well, with four items per action: module id, action name, icon name and slot.
        // The client must step through it by four.
        out << it.value() << a.name << a.iconName << a.slot;
    }
    return out;
}

// The first action that uses the icon supplies its data; an empty or unknown icon name gives
// false.
QVariant RemoteMainWindow::json_image(const QVariantList& params) const {
    const QString icon = param(params, 1);
    for (const MainFormAction& a : _actionsConnects)
        if (!icon.isEmpty() && a.iconName == icon) return a.iconData;
    return false;
}

// The pointer refers into the map, so it must not be kept across a later loadAction.
const MainFormAction* RemoteMainWindow::action(const QString& name) const {
    auto it = _actionsConnects.constFind(name);
    return it == _actionsConnects.constEnd() ? nullptr : &*it;
}

// The window is a Qt child of the form and is deleted with it; the guarded pointer becomes null if
// the window goes earlier.
RemoteMainForm::RemoteMainForm() : window_(new RemoteMainWindow(this)) {}

RemoteMainForm::~RemoteMainForm() = default;

QVariant RemoteMainForm::json_process(const QVariantList& params) {
    if (param(params, 0) != QLatin1String("launch") || !window_) return QStringLiteral("notFound");
    const QString name = param(params, 1);
    const MainFormAction* a = window_->action(name);
    IProject* project = kzApp()->project();
    if (!a || !project) {
        printLine(QStringLiteral("Traceback: no existe la acción %1 del formulario principal").arg(name));
        return false;
    }
    // A master form is built in memory and sent to the client.
    dgi_schema* dgi = kzApp()->dgi();
    // Only an action that opens the default form, is known to the project and runs on a non-local
    // interface takes this path; the others run as on a desktop.
    if (a->slot == QLatin1String("openDefaultForm()") && dgi && !dgi->localDesktop() && project->hasAction(name)) {
        QWidget* form = projectMainFormEnv()->createMasterForm(name, nullptr);
        // A form that could not be created gives false without reaching showWidget.
        return form && dgi->showWidget(form);
    }
    return a->run(*project);
}

}  // namespace corvane::jsonrpc
