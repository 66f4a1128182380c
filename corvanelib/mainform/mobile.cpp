/*
 * Adapts the desktop main window to small screens by overriding a few hooks that the base class
 * calls while it starts, restores docks and activates modules. The work behind two of the hooks
 * sits in free functions of style_mobile, which need no main window to run. The style is
 * registered as a factory, and its window is made when the factory creates the module.
 */
#include "mainform/mobile.h"

#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "mainform/stylemodule.h"
#include "mainform/talmirdocklistview.h"

#include <QDockWidget>
#include <QTreeWidget>
#include <cstdio>

namespace corvane {

MobileMainForm::MobileMainForm(MainFormEnv* env) : TalmirMainForm(env) {}

void MobileMainForm::init() {
    TalmirMainForm::init();
    kzApp()->showConsole();
}

void MobileMainForm::reportUnreadableForm(const QString& formFile) { style_mobile::reportUnreadableForm(formFile); }

void MobileMainForm::readDockState(DockListView* dock) {
    if (!dock) return;
    // Closing a dock that is already hidden sends no visibility change, so the signal is sent here
    // by hand to uncheck the dock's menu entry.
    emit dock->set_visible(style_mobile::dockReadState(dock->w_, dock->lw_));
}

void MobileMainForm::runModuleInit(const QString& function) { kzApp()->call(function, {}, nullptr, true); }

void registerMobileMainForm() {
    registerMainFormModule(style_mobile::moduleName(), [] { return new StyleModule<MobileMainForm>; });
}

namespace style_mobile {

QString moduleName() { return QStringLiteral("corvanelib.plugins.mainform.mobile.mobile"); }

void reportUnreadableForm(const QString& fileName) {
    const QString line = QStringLiteral("WARN::%1::widgetActions::No se ha podido cargar %2\n").arg(moduleName(), fileName);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool dockReadState(QDockWidget* dock, QWidget* tree) {
    if (!dock) return false;
    const QString key = QStringLiteral("MainWindow/") + dock->objectName() + QLatin1Char('/');
    HXSettings settings;
    if (tree) {
        // The defaults are the tree's present size, so without stored entries the resize changes
        // nothing.
        const int width = settings.readEntry(key + QStringLiteral("width"), tree->width()).toInt();
        const int height = settings.readEntry(key + QStringLiteral("height"), tree->height()).toInt();
        tree->resize(width, height);
    }
    dock->close();
    return false;
}

}  // namespace style_mobile
}  // namespace corvane
