// What the mobile main window changes in the main window "talmir" for small
// screens: the console opens at start, a module's iface.init runs with its
// errors reported, an unreadable window form is reported on standard output,
// and the docks start closed whatever their stored visibility.
#pragma once

#include <QString>
#include <QStringList>

class QDockWidget;
class QWidget;

namespace corvane {

class IProject;

namespace style_mobile {

// The dotted name of the style module.
QString moduleName();

// The last step of init: the application's message console is opened.
void initEnd();
// Activating a module: the first time (per initialized list) its "iface.init"
// runs through the application's call with errors reported (so a missing
// function is logged); then the module becomes the active one.
void initModule(IProject& project, const QString& id, QStringList& initializedMods);
// "WARN::<style module>::widgetActions::No se ha podido cargar <file>" on standard output.
void reportUnreadableForm(const QString& fileName);
// A dock's readState: the stored width and height go to its tree, the stored
// visibility is ignored and the dock is closed; answers the visibility that
// set_visible reports (false).
bool dockReadState(QDockWidget* dock, QWidget* tree);

}  // namespace style_mobile
}  // namespace corvane
