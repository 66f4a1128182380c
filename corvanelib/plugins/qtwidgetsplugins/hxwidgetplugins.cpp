// Built as a static plug-in: the collection's instance is registered by hand.
#define QT_STATICPLUGIN
#include "plugins/qtwidgetsplugins/hxwidgetplugins.h"

#include <QIcon>
#include <QObject>
#include <QtPlugin>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <functional>

#include "dataaware/hxdatatable.h"
#include "dataaware/hxfielddb.h"
#include "dataaware/hxtabledb.h"
#include "legacy/qtable.h"

namespace corvane {

// The constructor of HXWidgetPlugins makes one descriptor per entry. The class names must match
// those that make() compares.
QList<HXWidgetPluginInfo> widgetPluginsInformation() {
    return {{QStringLiteral("HXFieldDB"), QStringLiteral("corvanelib.hxlegacy.hxfielddb")},
            {QStringLiteral("HXTableDB"), QStringLiteral("corvanelib.hxlegacy.hxtabledb")},
            {QStringLiteral("HXDataTable"), QStringLiteral("corvanelib.hxlegacy.hxdatatable")},
            {QStringLiteral("HXTable"), QStringLiteral("corvanelib.xjcontrolsfactory")}};
}

namespace {

QWidget* make(const QString& className, QWidget* parent) {
    if (className == QLatin1String("HXFieldDB")) return new HXFieldDB(parent);
    if (className == QLatin1String("HXTableDB")) return new HXTableDB(parent);
    if (className == QLatin1String("HXDataTable")) return new HXDataTable(parent);
    // Reached by any name not matched above; the HXTable entry relies on it. A new entry without
    // its own branch would also produce this table.
    return new legacy::HXTable(parent);
}

class HXWidgetDescriptor : public QDesignerCustomWidgetInterface {
public:
    // Keeps its own copy of the entry, since the list it comes from is a temporary.
    explicit HXWidgetDescriptor(const HXWidgetPluginInfo& info) : info_(info) {}
    QString name() const override { return info_.className; }
    QString group() const override { return QStringLiteral("Corvane"); }
    QString toolTip() const override { return QString(); }
    QString whatsThis() const override { return QString(); }
    // Gives the script module path here, not a C++ header.
    QString includeFile() const override { return info_.modulePath; }
    QIcon icon() const override { return QIcon(); }
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override { return make(info_.className, parent); }

private:
    HXWidgetPluginInfo info_;
};

}  // namespace

// With QT_STATICPLUGIN defined, the metadata macro makes moc generate
// qt_static_plugin_HXWidgetPlugins, which comes in with the .moc file and is used by
// registerWidgetPlugins().
class HXWidgetPlugins : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    HXWidgetPlugins() {
        for (const HXWidgetPluginInfo& info : widgetPluginsInformation()) widgets_ << new HXWidgetDescriptor(info);
    }
    // The descriptors have no QObject parent, so the collection owns them, and pointers from
    // customWidgets() end with it.
    ~HXWidgetPlugins() override { qDeleteAll(widgets_); }
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

private:
    QList<QDesignerCustomWidgetInterface*> widgets_;
};

}  // namespace corvane

#include "hxwidgetplugins.moc"

void corvane::registerWidgetPlugins() {
    // The registration returns nothing, so the comma expression supplies a value for the static.
    // Its initialiser runs once, so repeated calls do not register the collection again.
    static const bool done = (qRegisterStaticPluginFunction(qt_static_plugin_HXWidgetPlugins()), true);
    (void)done;
}
