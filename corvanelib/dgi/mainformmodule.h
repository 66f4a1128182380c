// What the start sequence and the application object ask of a main-window style
// module and of its window. The styles register their modules by module name.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace corvane {

class HXMainWindow {
public:
    virtual ~HXMainWindow() = default;
    virtual void initScript() = 0;  // build and show
    virtual void show() = 0;
    // Rebuild after a re-initialisation; false when the style has no such step.
    virtual bool reinitSript() { return false; }
    virtual QWidget* w_() = 0;
    // Forgets the modules whose script init has run (initialized_mods_).
    virtual void clearInitializedMods() = 0;
};

class HXMainFormModule {
public:
    virtual ~HXMainFormModule() = default;
    virtual HXMainWindow* mainWindow() = 0;  // null once cleared
    virtual void clearMainWindow() = 0;
    virtual void setDebugLevel(int level) = 0;  // MainForm.setDebugLevel
};

// Module factory, called once when the module is first asked for; the module
// object then lives until unloadMainFormModules: the end of the run, before the
// application object goes, as the widgets it holds must.
using MainFormModuleFactory = std::function<HXMainFormModule*()>;
// moduleName: "corvanelib.plugins.mainform.<style>.<style>".
void registerMainFormModule(const QString& moduleName, MainFormModuleFactory factory);
// The loaded module, or null when no style of that name is built in.
HXMainFormModule* mainFormModule(const QString& moduleName);
// Deletes every loaded module; a later lookup makes a new one.
void unloadMainFormModules();

}  // namespace corvane
