// The start sequence: the launcher runs it as its frozen "__main__".
#pragma once

#include <QStringList>

class QApplication;
class QSplashScreen;

namespace corvane {

class dgi_schema;
class HXMainFormModule;
class IProject;
struct CorvaneOptions;

// The module body for the process's own arguments (sys.argv): returns the exit
// status, or throws SystemExit / StartError (see core/systemexit.h).
int mainScript();
// The same for the given arguments (the program name first).
int mainScript(const QStringList& argv);

// Registers the interfaces, styles, dialogs and project built into the program.
void registerStartComponents();

// The steps of the start, in the order the module body runs them.
int main(const QStringList& argv);
int init_project(dgi_schema& dgi, QSplashScreen* splash, const CorvaneOptions& options, IProject& project,
                 HXMainFormModule* mainForm, QApplication* app);
[[noreturn]] void preload_actions(IProject& project, const QString& forceload = QString());
void show_connection_dialog(IProject& project, QApplication& app, dgi_schema& dgi);

}  // namespace corvane
