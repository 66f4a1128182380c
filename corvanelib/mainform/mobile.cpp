#include "mainform/mobile.h"

#include "application/hxapplication.h"
#include "application/iproject.h"
#include "core/hxsettings.h"

#include <QDockWidget>
#include <cstdio>

namespace corvane::style_mobile {

QString moduleName() { return QStringLiteral("corvanelib.plugins.mainform.mobile.mobile"); }

void initEnd() { kzApp()->showConsole(); }

void initModule(IProject& project, const QString& id, QStringList& initializedMods) {
    if (!initializedMods.contains(id)) {
        initializedMods << id;
        project.call(id + QStringLiteral(".iface.init"), {}, nullptr, true);
    }
    project.setActiveModule(id);
}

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
        const int width = settings.readEntry(key + QStringLiteral("width"), tree->width()).toInt();
        const int height = settings.readEntry(key + QStringLiteral("height"), tree->height()).toInt();
        tree->resize(width, height);
    }
    dock->close();
    return false;
}

}  // namespace corvane::style_mobile
