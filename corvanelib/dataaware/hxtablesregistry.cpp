/*
 * Registers the table widgets once per process, so that HXDataTable is known to the dgi_qt schema
 * and the form loader can make an HXTableDB by class name.
 */
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb.h"
#include "dgi/dgi_schema.h"
#include "formloader/xjqt3ui.h"
#include "plugins/qtwidgetsplugins/hxwidgetplugins.h"

namespace corvane {

void registerDataAwareTables() {
    static bool done = false;
    if (done) return;
    // Set before the registrations run, so a nested call returns at once.
    done = true;
    registerWidgetPlugins();
    dgi_schema::registerObject(QStringLiteral("dgi_qt"), QStringLiteral("HXDataTable"), &HXDataTable::staticMetaObject,
                               QStringLiteral("_corvane.HXDataTable"));
    formloader::registerWidgetClass(formloader::WidgetModule::Table, QStringLiteral("HXTableDB"),
                                    [](QWidget* parent) -> QWidget* { return new HXTableDB(parent); });
}

}  // namespace corvane
