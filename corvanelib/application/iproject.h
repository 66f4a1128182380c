// What the start sequence and the application object ask of the project. The
// project subsystem supplies the implementation and registers its factory; with
// none registered no project is made and the start ends without a connection.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QSplashScreen;
class QWidget;

namespace corvane {

class dgi_schema;
class HXMainFormModule;
class HXMainWindow;
class XJConnection;

class IProject {
public:
    virtual ~IProject() = default;

    // Connection and run.
    virtual void load_db(const QString& database, const QString& host, const QString& port, const QString& user,
                         const QString& password, const QString& driverAlias) = 0;
    // A project file from the folder "projects"; false when it cannot be read.
    virtual bool loadProjectFile(const QString& path) = 0;
    virtual void run() = 0;
    virtual XJConnection* conn() const = 0;  // null before load_db
    virtual QString dbname() const = 0;
    virtual QString version() const = 0;
    virtual QString tempDir() const = 0;  // get_temp_dir

    // Set-up by the start sequence.
    virtual void setDebugLevel(int level) = 0;
    virtual QString main_form_name() const = 0;
    virtual void setMainForm(HXMainFormModule* module) = 0;
    virtual HXMainWindow* main_window() const = 0;
    virtual void createSqlDriversManager() = 0;  // a new XJSqlDrivers
    virtual void setDeleteCache(bool on) = 0;
    virtual void setParseProject(bool on) = 0;
    virtual void setSplash(QSplashScreen* splash) = 0;

    // Areas, modules and actions.
    virtual void loadIdAreas() = 0;
    virtual void loadAllIdModules() = 0;
    virtual QStringList listAllIdModules() const = 0;
    virtual QStringList moduleIds() const = 0;    // the module registry, in its order
    virtual QVariantMap modules() const = 0;      // module id -> module object
    virtual bool loadModule(const QString& id) = 0;  // false when the project has no such module
    virtual QStringList actionNames() const = 0;
    virtual bool hasAction(const QString& name) const = 0;
    // Loads an action; false with the error's text when it failed.
    virtual bool loadAction(const QString& name, QString* error) = 0;
    virtual void execMainScript(const QString& actionName) = 0;
    virtual void openActionMasterForm(const QString& actionName) = 0;
    virtual void rollbackOpenTransaction() = 0;
    virtual QString test() = 0;

    // Script calls by dotted name.
    virtual QVariant call(const QString& function, const QVariantList& args, QObject* context,
                          bool showErrors) = 0;

    // Upkeep reached through the application object.
    virtual void staticLoaderSetup() = 0;
    // The module manager's form building (a form file of the project) into parent;
    // null when there is no such form.
    virtual QWidget* createUI(const QString& /*n*/, QWidget* /*parent*/) { return nullptr; }
    // A chosen temporary folder, used at once (the project's rule for its own folder applies).
    virtual void setTempDir(const QString& /*dir*/) {}
    virtual void clearProject() = 0;  // empties actions, areas, modules, tables
    virtual QString activeModule() const = 0;
    virtual void setActiveModule(const QString& id) = 0;
    virtual void finishManagers() = 0;            // module and metadata managers' finish
    virtual void initMetadata() = 0;              // metadata manager's init and cleanupMetaData
    virtual void dropLazyScriptObjects() = 0;     // lazily built script objects leave the namespace
};

using ProjectFactory = std::function<std::unique_ptr<IProject>(dgi_schema* dgi)>;
void setProjectFactory(ProjectFactory factory);
// The project for the display interface, or null when no project subsystem is built in.
std::unique_ptr<IProject> createProject(dgi_schema* dgi);

}  // namespace corvane
