// A project that records what it is asked, for the application object and the
// start sequence.
#pragma once

#include "application/iproject.h"
#include "sql/xjconnection.h"

#include <QSplashScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

namespace corvane::test {

// Operations append one text to calls, with their arguments after colons, so a test can compare a
// whole sequence with a single list. The plain getters and test() leave no entry, so a query by
// the code under test never disturbs an expected list. Answers come from the public fields, which
// a test may change between calls.
class FakeProject : public IProject {
public:
    QStringList calls;  // every operation, in order
    // Filled by the signal connection made in setSplash(), so it stays empty until a splash is set
    // and shows a message.
    QStringList splashMessages;
    bool openDatabase = false;  // load_db opens a real SQLite file in a temporary folder
    QStringList actions{QStringLiteral("clientes"), QStringLiteral("facturas")};
    QStringList modulesList{QStringLiteral("sys"), QStringLiteral("flfacturac")};
    QString active;
    QString database;
    // An action named here is still recorded by loadAction(), which then fails with an error text
    // built from the name.
    QStringList failingActions;
    std::function<void()> onRun;  // may throw, for failure tests
    QVariant callResult = true;
    HXMainFormModule* mainForm = nullptr;
    // Not owned: the test keeps the window alive for as long as main_window() may hand it out.
    HXMainWindow* window = nullptr;
    // Declared before connection because members are destroyed in reverse order: the connection
    // goes first, then the folder that holds its file.
    QTemporaryDir folder;
    std::unique_ptr<XJConnection> connection;

    // Empty arguments keep their colons, so positions stay readable: database d, user u and driver
    // SQLite3 alone give "load_db:d:::u::SQLite3".
    void load_db(const QString& db, const QString& host, const QString& port, const QString& user,
                 const QString& password, const QString& driver) override {
        calls << QStringLiteral("load_db:%1:%2:%3:%4:%5:%6").arg(db, host, port, user, password, driver);
        database = db;
        if (openDatabase) openTemporaryDatabase();
    }
    // The file name is fixed and does not depend on the arguments of load_db(). A second call
    // replaces the connection, and pointers returned earlier then dangle.
    XJConnection* openTemporaryDatabase() {
        connection = std::make_unique<XJConnection>(folder.filePath(QStringLiteral("fake.sqlite3")), QString(),
                                                    QString(), QString(), QString(), QStringLiteral("SQLite3"));
        return connection.get();
    }
    bool loadProjectFile(const QString& path) override {
        calls << "loadProjectFile:" + path;
        return false;
    }
    void run() override {
        // Recorded before onRun is called, so a run that throws still shows up in calls.
        calls << "run";
        if (onRun) onRun();
    }
    // Null until openTemporaryDatabase() has run, which is how a test gets a project without a
    // connection.
    XJConnection* conn() const override { return connection.get(); }
    QString dbname() const override { return database; }
    QString version() const override { return QStringLiteral("0.6"); }
    QString tempDir() const override { return QStringLiteral("/tmp/corvane-fake"); }
    void setDebugLevel(int level) override { calls << QStringLiteral("setDebugLevel:%1").arg(level); }
    QString main_form_name() const override { return QStringLiteral("fake"); }
    void setMainForm(HXMainFormModule* module) override {
        calls << "setMainForm";
        mainForm = module;
    }
    HXMainWindow* main_window() const override { return window; }
    void createSqlDriversManager() override { calls << "createSqlDriversManager"; }
    void setDeleteCache(bool on) override { calls << QStringLiteral("setDeleteCache:%1").arg(on); }
    void setParseProject(bool on) override { calls << QStringLiteral("setParseProject:%1").arg(on); }
    // A null splash is recorded as "setSplash:none" and connects nothing. The lambda holds this
    // without a receiver object to end the connection, so the fake must outlive the messages of
    // the splash.
    void setSplash(QSplashScreen* splash) override {
        calls << (splash ? "setSplash" : "setSplash:none");
        if (splash)
            QObject::connect(splash, &QSplashScreen::messageChanged, [this](const QString& m) { splashMessages << m; });
    }
    void loadIdAreas() override { calls << "loadIdAreas"; }
    void loadAllIdModules() override { calls << "loadAllIdModules"; }
    QStringList listAllIdModules() const override { return modulesList; }
    QStringList moduleIds() const override { return modulesList; }
    QVariantMap modules() const override { return {{QStringLiteral("sys"), 1}}; }
    // The request is recorded even for an unknown id; only the result tells whether modulesList
    // has it.
    bool loadModule(const QString& id) override {
        calls << "loadModule:" + id;
        return modulesList.contains(id);
    }
    QStringList actionNames() const override { return actions; }
    bool hasAction(const QString& name) const override { return actions.contains(name); }
    // The caller may pass a null error. The text is written only on failure, so on success
    // whatever error held stays as it was.
    bool loadAction(const QString& name, QString* error) override {
        calls << "loadAction:" + name;
        if (!failingActions.contains(name)) return true;
        if (error) *error = "Traceback: " + name + " failed";
        return false;
    }
    void execMainScript(const QString& name) override { calls << "execMainScript:" + name; }
    void openActionMasterForm(const QString& name) override { calls << "openActionMasterForm:" + name; }
    void rollbackOpenTransaction() override { calls << "rollback"; }
    QString test() override { return QStringLiteral("all tests passed"); }
    // Arguments are turned to text and joined with commas, and showErrors becomes 1 or 0. Function
    // f with 1 and "a", no context and showErrors true gives "call:f(1,a):none:1".
    QVariant call(const QString& function, const QVariantList& args, QObject* context, bool showErrors) override {
        QStringList texts;
        for (const QVariant& a : args) texts << a.toString();
        calls << QStringLiteral("call:%1(%2):%3:%4")
                     .arg(function, texts.join(QLatin1Char(',')), context ? context->objectName() : QStringLiteral("none"))
                     .arg(showErrors);
        return callResult;
    }
    void staticLoaderSetup() override { calls << "staticLoaderSetup"; }
    void clearProject() override { calls << "clearProject"; }
    QString activeModule() const override { return active; }
    // Both recorded and stored, so activeModule() answers with it afterwards. An empty id leaves
    // the bare text "setActiveModule:".
    void setActiveModule(const QString& id) override {
        calls << "setActiveModule:" + id;
        active = id;
    }
    void finishManagers() override { calls << "finishManagers"; }
    void initMetadata() override { calls << "initMetadata"; }
    void dropLazyScriptObjects() override { calls << "dropLazyScriptObjects"; }
};

}  // namespace corvane::test
