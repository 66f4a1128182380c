// What a main-window style asks of the running program: the module catalogue
// of the module manager, the module window forms, the master forms of actions,
// script calls and a few shared settings. The program's implementation reads
// the project of the process; tests give a fake catalogue.
#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <optional>

class QMainWindow;
class QObject;
class QWidget;

namespace corvane {

class MainFormEnv {
public:
    virtual ~MainFormEnv() = default;

    // Module manager (areas in listIdAreas order, "sys" last).
    virtual QStringList listIdAreas() = 0;
    virtual QStringList listIdModules(const QString& idA) = 0;
    virtual QString idAreaToDescription(const QString& idA) = 0;
    virtual QString idModuleToDescription(const QString& idM) = 0;
    virtual QPixmap iconModule(const QString& idM) = 0;
    virtual std::optional<QString> contentCached(const QString& n) = 0;
    virtual std::optional<QString> idModuleOfFile(const QString& n) = 0;
    virtual void setActiveIdModule(const QString& idM) = 0;

    // The module's window form built from its text (a hidden main window holding
    // its actions), or null when it gives none. The caller owns the result.
    virtual QWidget* createUI(const QString& fileName, const QString& text);
    // Applies the connected user's access rules to a module window (its actions).
    virtual void processAccessRules(QObject* window) { Q_UNUSED(window); }
    // The master form of an action, parent `parent`; null when none can be made.
    virtual QWidget* createMasterForm(const QString& actionName, QWidget* parent) = 0;
    // The action's main script (execDefaultScript).
    virtual void execMainScript(const QString& actionName) = 0;
    // A function by dotted name, errors silenced (a module's iface.init).
    virtual void callSilent(const QString& function) = 0;
    // A function of the system script through `sys` ("loadModules" ...).
    virtual void callSys(const QString& function) = 0;

    // Connection and edition.
    virtual QString databaseName() = 0;  // kzApp.db().database()
    virtual QString nameUser() = 0;
    virtual QString nameBD() = 0;
    virtual QString osName();
    virtual bool isUserBuild() = 0;
    virtual bool isDebuggerMode();
    // valor of the hxsettings row of that key; empty when missing.
    virtual QString sharedSetting(const QString& key) = 0;
};

// The program's environment over the project of the process.
MainFormEnv* projectMainFormEnv();

// Icon of the icon set share/icons; empty when the file is missing.
QIcon iconFromMineSource(const QString& name);
// sys.translate in the context "scripts".
QString trScripts(const QString& text);

}  // namespace corvane
