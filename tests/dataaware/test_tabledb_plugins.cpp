// Forms of version 4 build the data-aware classes through Qt's loader and its custom-widget descriptors.
#include <QFile>
#include <QUiLoader>

#include "dataaware/hxdatatable.h"
#include "dataaware/hxfielddb.h"
#include "dataaware/hxtabledb.h"
#include "formloader/createui.h"
#include "legacy/qtable.h"
#include "plugins/qtwidgetsplugins/hxwidgetplugins.h"
#include "tabledbfixture.h"

namespace corvane::test {
namespace {

// Registers the data-aware tables and the field widget with the form loaders, then builds the same
// version 4 form in two ways: through Qt's QUiLoader and through createUI. Both are handed the
// base fixture's form, which the table widget needs above it to load.
class TablePlugins : public TableDB {
protected:
    void SetUp() override {
        TableDB::SetUp();
        registerDataAwareTables();
        registerHXFieldDB();
    }
    static QString form() { return QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) + "/fixtures/tabledb_v4.ui"; }
};

TEST_F(TablePlugins, DescriptorsNameEachClassAndItsModule) {
    // QUiLoader lists the classes it can create, so a descriptor whose class was not registered
    // shows up here by name.
    const QStringList available = QUiLoader().availableWidgets();
    for (const HXWidgetPluginInfo& info : widgetPluginsInformation())
        EXPECT_TRUE(available.contains(info.className)) << info.className.toStdString();
    // The descriptors are picked by position, so changing their order in the list breaks these
    // checks even if the module paths stay right.
    EXPECT_EQ(widgetPluginsInformation().at(1).modulePath, "corvanelib.hxlegacy.hxtabledb");
    EXPECT_EQ(widgetPluginsInformation().at(0).modulePath, "corvanelib.hxlegacy.hxfielddb");
    EXPECT_EQ(widgetPluginsInformation().at(3).modulePath, "corvanelib.xjcontrolsfactory");
}

TEST_F(TablePlugins, QtsOwnLoaderBuildsTheDataAwareClasses) {
    QUiLoader loader;
    QFile file(form());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // load() returns null on failure and keeps the reason in errorString().
    QWidget* built = loader.load(&file, form_.get());
    ASSERT_TRUE(built) << loader.errorString().toStdString();
    EXPECT_TRUE(built->findChild<HXFieldDB*>("fdbNombre"));
    EXPECT_TRUE(built->findChild<HXDataTable*>("gridSuelta"));
    EXPECT_TRUE(built->findChild<legacy::HXTable*>("tablaLegada"));
    auto* table = built->findChild<HXTableDB*>("tdbClientes");
    ASSERT_TRUE(table);
    // The filter comes from the form file and is already set before load(), which then leaves the
    // one customer whose saldo is above 15.
    EXPECT_EQ(table->filter(), "saldo > 15");
    ASSERT_TRUE(table->load());  // it found the form above it
    EXPECT_EQ(table->tableRecords()->numRows(), 1);
}

TEST_F(TablePlugins, TheModuleManagersRoadBuildsThemToo) {
    QWidget* target = formloader::createUI(form(), form_.get());
    // createUI fills the widget it is given and returns that same one, whereas QUiLoader returns a
    // new widget below the parent. The children are therefore looked up on form_ itself.
    ASSERT_EQ(target, form_.get());
    EXPECT_TRUE(form_->findChild<HXFieldDB*>("fdbNombre"));
    EXPECT_TRUE(form_->findChild<HXTableDB*>("tdbClientes"));
    EXPECT_TRUE(form_->findChild<HXDataTable*>("gridSuelta"));
}

}  // namespace
}  // namespace corvane::test
