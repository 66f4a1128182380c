// The mobile main window over a small module catalogue: the talmir window with
// the console open at start, every dock closed whatever the settings hold,
// module init calls that report their errors, and unreadable window forms
// reported on standard output.
#include "tests/mainform/fakeenv.h"
#include "mainform/mobile.h"
#include "mainform/talmirdocklistview.h"

#include "../dgi/fakeprompt.h"
#include "application/hxapplication.h"
#include "core/hxsettings.h"
#include "dgi/mainformmodule.h"
#include "tests/application/fakeproject.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace corvane;

class Mobile : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Talmir"), QStringLiteral("Corvane")).clear();
        kzApp()->setProject(&project);
        kzApp()->setConsoleFactory([](QWidget* parent) { return new QPlainTextEdit(parent); });
    }
    void TearDown() override { kzApp()->setProject(nullptr); }
    test::StyleEnv env;
    test::FakeProject project;
    test::FakePrompt prompt;
    test::Installed installed{&prompt};
};

TEST_F(Mobile, DocksClosedAndConsoleOpenWhateverTheSettingsHold) {
    HXSettings s;
    for (const char* dock : {"corvaneDockMarksListView", "corvaneDockRecentListView", "corvaneDockModulesListView"}) {
        const QString key = QStringLiteral("MainWindow/%1/").arg(QLatin1String(dock));
        s.writeEntry(key + QStringLiteral("visible"), true);
        s.writeEntry(key + QStringLiteral("width"), 123);
        s.writeEntry(key + QStringLiteral("height"), 77);
    }
    testing::internal::CaptureStdout();
    MobileMainForm w(&env);
    w.initScript();
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(w.isVisible());
    EXPECT_TRUE(kzApp()->consoleShown());
    for (DockListView* d : {w.dck_mar_, w.dck_rec_, w.dck_mod_}) {
        EXPECT_TRUE(d->w_->isHidden()) << d->w_->objectName().toStdString();
        EXPECT_EQ(d->lw_->size(), QSize(123, 77));
    }
    auto* views = w.findChild<QMenu*>(QStringLiteral("viewsMenu"));
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->actions().size(), 3);
    for (QAction* entry : views->actions()) EXPECT_FALSE(entry->isChecked()) << entry->objectName().toStdString();
    // The same tree as "talmir": the readable module has its action.
    EXPECT_NE(findDescendant(w.ag_menu_, QStringLiteral("a1")), nullptr);
    EXPECT_EQ(out, "WARN::corvanelib.plugins.mainform.mobile.mobile::widgetActions::No se ha podido cargar m2.ui\n");
    // The user opens a dock from "&Vistas".
    views->actions().at(2)->setChecked(true);
    EXPECT_FALSE(w.dck_mod_->w_->isHidden());
}

TEST_F(Mobile, ModuleInitRunsOnceWithItsErrorsReported) {
    MobileMainForm w(&env);
    w.initScript();
    w.initModule(QStringLiteral("m1"));
    w.initModule(QStringLiteral("m1"));
    // Through the application's call, errors shown (the last field), never the silent road.
    EXPECT_EQ(project.calls.filter(QStringLiteral("iface.init")),
              (QStringList{QStringLiteral("call:sys.iface.init():none:1"), QStringLiteral("call:m1.iface.init():none:1")}));
    EXPECT_TRUE(env.calls.filter(QStringLiteral("silent:")).isEmpty());
    EXPECT_EQ(env.calls.filter(QStringLiteral("active:")),
              (QStringList{QStringLiteral("active:sys"), QStringLiteral("active:m1"), QStringLiteral("active:m1")}));
    EXPECT_EQ(w.initialized_mods_, (QStringList{QStringLiteral("sys"), QStringLiteral("m1")}));
}

TEST_F(Mobile, TheStyleModuleIsRegistered) {
    registerMobileMainForm();
    HXMainFormModule* module = mainFormModule(style_mobile::moduleName());
    ASSERT_NE(module, nullptr);
    EXPECT_NE(dynamic_cast<MobileMainForm*>(module->mainWindow()), nullptr);
    module->clearMainWindow();
    EXPECT_EQ(module->mainWindow(), nullptr);
    unloadMainFormModules();
}

}  // namespace
