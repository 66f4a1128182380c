// The real program on the demo database picks the mobile window when the
// settings ask for the mobile mode, and starts it off screen.
#include "demorun.h"

namespace {

using namespace corvane::test;

TEST(MobileProgram, MobileModeStartsTheMobileWindow) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    const QString config = demo.work.filePath(QStringLiteral("config"));
    ASSERT_TRUE(writeFile(config + QStringLiteral("/Talmir/Corvane.conf"),
                          "[rucomportamiento]\nmobileMode=true\n"
                          "[MainWindow]\ncorvaneDockModulesListView\\visible=true\n"));
    QProcessEnvironment env = baseEnv(demo.work.path());
    LiveRun run(demo.work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-vvvv")}, env,
                kShown);
    // Without the style the start ends before the window ("No main window ...").
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    EXPECT_FALSE(run.err.contains(QStringLiteral("The main-window style"))) << run.err.toStdString();
    expectCleanStart(run.err);
}

}  // namespace
