/*
 * Answers a main-window style's questions by passing them on to the running project, its
 * connection's module manager and the application object. One static ProjectEnv serves the process
 * and holds no state: each catalogue or connection call looks its target up again, so the object
 * can be handed out before a project is open and stays valid when the project changes. While
 * nothing is there to ask, lists, icons and texts come back empty and a description falls back to
 * the id it was asked for.
 */
#include "mainform/mainformenv.h"

#include "mainform/windowform.h"

#include "acl/hxaccesscontrollists.h"
#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/package.h"
#include "cursor/hxutil.h"
#include "project/hxmanagermodules.h"
#include "project/project.h"
#include "project/xmlaction.h"
#include "script/pycall.h"
#include "sql/xjconnection.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.plugins.mainform")); }

class ProjectEnv : public MainFormEnv {
public:
    QStringList listIdAreas() override { return mm() ? mm()->listIdAreas() : QStringList(); }
    QStringList listIdModules(const QString& idA) override { return mm() ? mm()->listIdModules(idA) : QStringList(); }
    QString idAreaToDescription(const QString& idA) override { return mm() ? mm()->idAreaToDescription(idA) : idA; }
    QString idModuleToDescription(const QString& idM) override {
        return mm() ? mm()->idModuleToDescription(idM) : idM;
    }
    QPixmap iconModule(const QString& idM) override { return mm() ? mm()->iconModule(idM) : QPixmap(); }
    std::optional<QString> contentCached(const QString& n) override {
        return mm() ? mm()->contentCached(n) : std::nullopt;
    }
    std::optional<QString> idModuleOfFile(const QString& n) override {
        return mm() ? mm()->idModuleOfFile(n) : std::nullopt;
    }
    void setActiveIdModule(const QString& idM) override {
        if (mm()) mm()->setActiveIdModule(idM);
    }

    // Without a project, or with access lists of another type, the window keeps the actions as its
    // form made them.
    void processAccessRules(QObject* window) override {
        Project* p = Project::instance();
        if (auto* lists = p ? qobject_cast<HXAccessControlLists*>(p->acl()) : nullptr) lists->process(window);
    }
    QWidget* createMasterForm(const QString& actionName, QWidget* parent) override {
        Project* p = Project::instance();
        XMLActionPtr action = p ? p->actions.value(actionName) : nullptr;
        if (!action) {
            log().warning(QStringLiteral("addForm: no existe la acción %s"), actionName);
            return nullptr;
        }
        if (!actionFormFactory().createForm) {
            log().warning(QStringLiteral("addForm: la acción %s no puede abrir su formulario maestro: los formularios "
                                         "no están disponibles en esta versión"),
                          actionName);
            return nullptr;
        }
        // The action builds its form as a script object; unwrap then gives the Qt object behind
        // it. A null form or an object that is not a widget ends as a null result, which addForm
        // takes as no tab to add.
        PyRef form = action->load();
        script::GilLock lock;
        auto* w = qobject_cast<QWidget*>(form ? script::unwrap(form.get()) : nullptr);
        // Clearing the window flag makes the form a child inside the parent instead of a top-level
        // window. setParent also hides the widget, so the caller has to show it.
        if (w) w->setParent(parent, w->windowFlags() & ~Qt::Window);
        return w;
    }
    void execMainScript(const QString& actionName) override { kzApp()->execMainScript(actionName); }
    void callSilent(const QString& function) override { kzApp()->call(function, {}, nullptr, false); }
    void callSys(const QString& function) override { kzApp()->call(QStringLiteral("sys.") + function, {}, nullptr, true); }

    QString databaseName() override {
        XJConnection* c = kzApp()->db();
        return c ? c->DBName() : QString();
    }
    QString nameUser() override {
        XJConnection* c = kzApp()->db();
        return c ? c->user() : QString();
    }
    QString nameBD() override { return databaseName(); }
    bool isUserBuild() override {
        IProject* p = kzApp()->project();
        // The version is upper-cased first, so "User", "user" and "USER" all match anywhere in it.
        return p && p->version().toUpper().contains(QLatin1String("USER"));
    }
    QString sharedSetting(const QString& key) override {
        // The table appears with the metadata manager's delayed start; until then nothing is set.
        XJConnection* c = kzApp()->db();
        if (!c || !c->existsTable(QStringLiteral("hxsettings"))) return QString();
        // Quotes in the key are doubled to stay inside the SQL literal: a key a'b is searched as
        // 'a''b'.
        const QVariant v = HXUtil().sqlSelect(QStringLiteral("hxsettings"), QStringLiteral("valor"),
                                              QStringLiteral("hxkey = '%1'").arg(QString(key).replace('\'', "''")));
        // A Bool is taken as no value; toString would otherwise turn it into the text "false" or
        // "true" and pass that off as a setting.
        return v.type() == QVariant::Bool ? QString() : v.toString();
    }

private:
    // Null when there is no project, no connection, or a manager of another class. Callers test it
    // on each use rather than keep the pointer.
    static HXManagerModules* mm() {
        Project* p = Project::instance();
        return p && p->conn ? qobject_cast<HXManagerModules*>(p->conn->managerModules()) : nullptr;
    }
};

}  // namespace

QWidget* MainFormEnv::createUI(const QString& fileName, const QString& text) {
    return buildWindowForm(fileName, text);
}

QString MainFormEnv::osName() { return HXUtil::getOS(); }

bool MainFormEnv::isDebuggerMode() {
    return HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"), false);
}

MainFormEnv* projectMainFormEnv() {
    // Made on the first call and kept until the process ends; callers share it and must not delete
    // it.
    static ProjectEnv env;
    return &env;
}

QIcon iconFromMineSource(const QString& name) {
    // An icon file on disk wins over the embedded resource of the same name, so a file in
    // share/icons replaces the built-in picture. A name found in neither place gives a null icon.
    const QString path = filedir(QStringLiteral("../share/icons/") + name);
    if (QFileInfo(path).isFile()) return QIcon(path);
    const QString embedded = QStringLiteral(":/share/icons/") + name;
    return QFileInfo(embedded).isFile() ? QIcon(embedded) : QIcon();
}

QString trScripts(const QString& text) { return HXUtil().translate(QStringLiteral("scripts"), text); }

}  // namespace corvane
