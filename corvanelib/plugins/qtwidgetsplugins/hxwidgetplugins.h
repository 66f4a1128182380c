// The custom-widget descriptors Qt's form loader reads for forms of version 4 and
// later: one per data-aware class, each naming the module path and the class it
// makes (HXFieldDB, HXTableDB, HXDataTable and the legacy HXTable).
//
// Contract:
// - registerWidgetPlugins() makes the descriptors a static plug-in collection
//   before any loader reads its plug-ins; safe to call more than once.
// - A descriptor builds its class directly (never through a loader), so a
//   loader asking our factory and the factory asking a loader cannot loop.
#pragma once

#include <QList>
#include <QString>

namespace corvane {

struct HXWidgetPluginInfo {
    QString className;
    QString modulePath;  // the module the class belongs to, as scripts name it
};

// The descriptors' module information.
QList<HXWidgetPluginInfo> widgetPluginsInformation();

void registerWidgetPlugins();

}  // namespace corvane
