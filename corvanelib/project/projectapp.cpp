/*
 * Adapts a Project to the IProject interface the application works with, and installs the factory
 * and converter hooks that make this possible. Most calls go straight to the held project; those
 * on modules, areas and forms reach the module manager through the open connection and do little
 * or nothing while it is missing. Script calls cross into Python under the interpreter lock and
 * come back as Qt values. registerProjectSubsystem() has to run before a project is created or a
 * QS script converted, since the factory and the converters are set there.
 */
#include "project/projectapp.h"

#include "cursor/hxsqlquery.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/logging.h"
#include "core/systemexit.h"
#include "dgi/dgi_schema.h"
#include "dgi/mainformmodule.h"
#include "metadata/hxmanager.h"
#include "project/hxmanagermodules.h"
#include "project/hxstaticloader.h"
#include "project/hxstaticloaderdialog.h"
#include "project/project.h"
#include "project/xmlaction.h"
#include "qs/generator.h"
#include "script/pycall.h"
#include "qs/pytnyzer.h"
#include "project/selftest.h"
#include "sql/xjconnection.h"

#include <QDialog>
#include <QSplashScreen>
#include <cstdio>

namespace corvane {

namespace {

// The project is held by value and so lives exactly as long as this adapter. The display interface
// and the main form are plain pointers that are not deleted here.
class ProjectApp : public IProject {
public:
    explicit ProjectApp(dgi_schema* dgi) : p_(display(dgi)), dgi_(dgi) {}

    // Copies the display's answers once, when the project is built; a later change in the display
    // is not seen. A null display leaves the defaults: every flag false and no extra
    // initialisation function.
    static ProjectDisplay display(dgi_schema* dgi) {
        ProjectDisplay d;
        if (dgi) {
            d.useDesktop = dgi->useDesktop();
            d.localDesktop = dgi->localDesktop();
            d.mobilePlatform = dgi->mobilePlatform();
            // Captures the bare pointer, so the display must still exist when the project calls
            // this.
            d.extraProjectInit = [dgi] { dgi->extraProjectInit(); };
        }
        return d;
    }

    void load_db(const QString& database, const QString& host, const QString& port, const QString& user,
                 const QString& password, const QString& driverAlias) override {
        p_.load_db(database, host, port, user, password, driverAlias);
    }
    bool loadProjectFile(const QString&) override { return false; }
    // A run that fails on an open connection (a query, the cache) ends the start
    // with that error; a connection that does not open is the caller's to report.
    void run() override {
        if (!p_.run() && p_.conn && p_.conn->isOpen())
            throw StartError{QStringLiteral("RuntimeError"), p_.runError()};
    }
    XJConnection* conn() const override { return p_.conn.get(); }
    QString dbname() const override { return p_.dbname(); }
    QString version() const override { return QString::number(p_.version); }
    QString tempDir() const override { return p_.get_temp_dir(); }
    void setTempDir(const QString& dir) override { p_.setTempDir(dir); }

    void setDebugLevel(int level) override { p_.setDebugLevel(level); }
    QString main_form_name() const override { return p_.main_form_name; }
    void setMainForm(HXMainFormModule* module) override { mainForm_ = module; }
    HXMainWindow* main_window() const override { return mainForm_ ? mainForm_->mainWindow() : nullptr; }
    void createSqlDriversManager() override {}
    void setDeleteCache(bool on) override { p_.deleteCache = on; }
    void setParseProject(bool on) override { p_.parseProject = on; }
    void setSplash(QSplashScreen* splash) override {
        // A null splash installs an empty function, which makes hasSplash() false again.
        if (!splash) {
            p_.setSplash(nullptr);
            return;
        }
        // The lambda keeps the bare pointer: pass null here before the splash screen is destroyed,
        // or the next message would use a dead widget.
        p_.setSplash([splash](const QString& text) { splash->showMessage(text, Qt::AlignLeft, Qt::white); });
    }

    // Null before there is a connection, and also when the connection's module manager is of
    // another class, because of the qobject_cast. Callers therefore test the result each time
    // instead of keeping it.
    HXManagerModules* mm() const {
        return p_.conn ? qobject_cast<HXManagerModules*>(p_.conn->managerModules()) : nullptr;
    }
    void loadIdAreas() override {
        if (auto* m = mm()) m->loadIdAreas();
    }
    void loadAllIdModules() override {
        if (auto* m = mm()) m->loadAllIdModules();
    }
    QStringList listAllIdModules() const override { return mm() ? mm()->listAllIdModules() : QStringList(); }
    QStringList moduleIds() const override { return p_.modules.keys(); }
    // QVariantMap sorts by key, so the registration order is lost here; moduleIds() keeps it. With
    // "ventas" registered before "almacen", this map gives "almacen" first.
    QVariantMap modules() const override {
        QVariantMap out;
        for (const QString& id : p_.modules.keys()) out.insert(id, p_.modules.value(id)->description);
        return out;
    }
    // The result tells whether the id is registered; what load() returns is not passed on.
    bool loadModule(const QString& id) override {
        if (!p_.modules.contains(id)) return false;
        p_.modules.value(id)->load();
        return true;
    }
    QStringList actionNames() const override { return p_.actions.keys(); }
    bool hasAction(const QString& name) const override { return p_.actions.contains(name); }
    bool loadAction(const QString& name, QString* error) override {
        XMLActionPtr a = p_.actions.value(name);
        if (!a) {
            if (error) *error = pyformat(QStringLiteral("Action name %s not found"), {name});
            return false;
        }
        QString raised;
        // Only a failed load that left an error text counts as an error. A load that returns false
        // with nothing raised still gives true, and *error stays untouched.
        if (a->load(&raised) || raised.isEmpty()) return true;
        if (error) *error = raised;
        return false;
    }
    void execMainScript(const QString& actionName) override {
        if (XMLActionPtr a = p_.actions.value(actionName)) a->execMainScript(actionName);
    }
    // An action with a script and no form runs its script, as its window-form entry does.
    void openActionMasterForm(const QString& actionName) override {
        XMLActionPtr a = p_.actions.value(actionName);
        if (!a) return;
        // All three conditions must hold: an action with a scriptform but also a table, for
        // example, goes to openDefaultForm().
        if (a->value(QStringLiteral("form")).isEmpty() && a->value(QStringLiteral("table")).isEmpty() &&
            !a->value(QStringLiteral("scriptform")).isEmpty())
            a->execMainScript(actionName);
        else
            a->openDefaultForm();
    }
    void rollbackOpenTransaction() override {
        if (p_.conn && p_.conn->transactionLevel() > 0) p_.conn->rollbackTransaction();
    }
    QString test() override {
        QString error;
        const QString result = runSelfTests(QString(), &error);
        // The error text goes to standard error only; the result is returned either way.
        if (!error.isEmpty()) std::fputs(error.toUtf8().constData(), stderr);
        return result;
    }

    // Through the one conversion (script/pycall.h): our objects reach the script
    // as their wrappers; a result without a Qt value comes back as a PyRef.
    QVariant call(const QString& function, const QVariantList& args, QObject* context, bool showErrors) override {
        // Declared before the Python references so that it is destroyed after them: their release
        // at the end of the scope still needs the interpreter lock.
        script::GilLock lock;
        PyRef tuple = p_.scripts().toPython(args);
        // A null tuple means that one argument had no Python form. The function is then not called
        // at all, and the caller gets an invalid QVariant.
        if (!tuple) {
            Logger::get(QStringLiteral("main.Project")).error("js.call: %s", ScriptEngine::takeError());
            return QVariant();
        }
        PyRef ctx = context ? script::wrap(context) : PyRef();
        QString raised;
        PyRef r = p_.callPy(function, tuple.get(), ctx.get(), showErrors, &raised);
        if (!r) return QVariant();
        script::PyError error;
        const QVariant value = script::toVariant(r.get(), &error);
        // A result that cannot be read is logged, and whatever value the conversion produced is
        // still returned.
        if (error.isSet())
            Logger::get(QStringLiteral("main.Project")).error("js.call: el resultado de %s no se puede leer: %s", function,
                                                              error.message);
        return value;
    }

    void staticLoaderSetup() override {
        auto* m = mm();
        auto* info = m ? dynamic_cast<KZStaticBdInfo*>(m->staticBdInfo()) : nullptr;
        if (!info) return;
        // The form is built into this plain dialog, which HXStaticLoaderDialog then drives. That
        // object is a temporary, gone at the end of its statement, so the dialog is deleted after
        // it; the failure path deletes the dialog too.
        auto* dialog = new QDialog(kzApp() ? kzApp()->mainWidget() : nullptr);
        QString error;
        if (!m->createUI(QStringLiteral("HXStaticLoaderUI.ui"), nullptr, dialog, QString(), &error)) {
            Logger::get(QStringLiteral("main.HXStaticLoader")).warning("staticLoaderSetup: %s", error);
            delete dialog;
            return;
        }
        HXStaticLoaderDialog(*info, dialog).exec();
        delete dialog;
    }
    QWidget* createUI(const QString& n, QWidget* parent) override {
        auto* m = mm();
        return m ? m->createUI(n, nullptr, parent) : nullptr;
    }
    // Empties four registries; the connection and the file registry stay as they are. Modules and
    // actions are shared pointers, so one still held elsewhere outlives the clearing.
    void clearProject() override {
        p_.actions.clear();
        p_.areas.clear();
        p_.modules.clear();
        p_.tables.clear();
    }
    QString activeModule() const override { return mm() ? mm()->activeIdModule() : QString(); }
    void setActiveModule(const QString& id) override {
        if (auto* m = mm()) m->setActiveIdModule(id);
    }
    // The module manager is finished before the metadata manager, and each step is skipped when
    // its manager is missing.
    void finishManagers() override {
        if (auto* m = mm()) m->finish();
        if (p_.conn)
            if (auto* md = qobject_cast<HXManager*>(p_.conn->manager())) md->finish();
    }
    void initMetadata() override {
        if (p_.conn)
            if (auto* md = qobject_cast<HXManager*>(p_.conn->manager())) md->init();
    }
    // Takes no interpreter lock, unlike call(): the caller must already hold it.
    void dropLazyScriptObjects() override { p_.scripts().dropLazyEntries(); }

private:
    Project p_;
    dgi_schema* dgi_;
    HXMainFormModule* mainForm_ = nullptr;
};

// QS text in, module text out, through the script converter's two passes (the element
// tree handed from one to the other in memory).
std::optional<QString> convertQs(const QString& text, QString* error) {
    return qs::convertText(text, QStringLiteral("script.qs.py"), true, error);
}

// The false leaves out the converter's own check of the module. ScriptEngine::convert() uses this
// form when it compiles the result itself, so the code is not compiled twice.
std::optional<QString> convertQsUnchecked(const QString& text, QString* error) {
    return qs::convertText(text, QStringLiteral("script.qs.py"), false, error);
}

}  // namespace

void registerProjectSubsystem() {
    setScriptConverter(convertQs);
    setUncheckedScriptConverter(convertQsUnchecked);
    setConversionCheck(qs::isCurrentConversion);
    // The manager's query definitions become free queries.
    HXSqlQuery::registerManagerQueries();
    // kzApp() is looked up when a warning is shown, not here, so registration may come before the
    // application object exists.
    projectServices().popupWarn = [](const QString& text) { kzApp()->popupWarn(text); };
    setProjectFactory([](dgi_schema* dgi) -> std::unique_ptr<IProject> { return std::make_unique<ProjectApp>(dgi); });
}

}  // namespace corvane
