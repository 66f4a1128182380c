// The mobile main window (style "mobile", chosen when the display interface
// reports a mobile platform): the main window "talmir" with a few changes for
// small screens. It loads the same layout form, builds the same action tree,
// menus, tabs, recents and bookmarks and keeps the same settings; only:
// - init ends by opening the application's message console;
// - activating a module runs its "iface.init" through the application's call
//   with errors reported (a missing function is logged), not silenced;
// - an unreadable module window form is reported on standard output as
//   "WARN::<style module>::widgetActions::No se ha podido cargar <file>";
// - a dock's stored visibility is ignored: every dock starts closed (its entry
//   in "&Vistas" unchecked) while its tree takes the stored size.
#pragma once

#include "mainform/talmirmainform.h"

#include <QString>

class QDockWidget;
class QWidget;

namespace corvane {

class MobileMainForm : public TalmirMainForm {
    Q_OBJECT
public:
    explicit MobileMainForm(MainFormEnv* env);

    void init() override;
    void reportUnreadableForm(const QString& formFile) override;
    void readDockState(DockListView* dock) override;
    void runModuleInit(const QString& function) override;
};

// Registers the style module "corvanelib.plugins.mainform.mobile.mobile".
void registerMobileMainForm();

namespace style_mobile {

// The dotted name of the style module.
QString moduleName();
// "WARN::<style module>::widgetActions::No se ha podido cargar <file>" on standard output.
void reportUnreadableForm(const QString& fileName);
// A dock's readState: the stored width and height go to its tree, the stored
// visibility is ignored and the dock is closed; answers the visibility that
// set_visible reports (false).
bool dockReadState(QDockWidget* dock, QWidget* tree);

}  // namespace style_mobile
}  // namespace corvane
