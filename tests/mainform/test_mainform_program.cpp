// The real program on the demo database: it reaches the main window with the
// system module's files in place (no missing "sys.xml"/"sys.ui", no missing
// system-script function), and --test runs the self-test plug-ins.
#include "demorun.h"

#include <QRegularExpression>

namespace {

using namespace corvane::test;

TEST(MainFormProgram, DemoReachesTheMainWindow) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    LiveRun run(demo.work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-vvvv")},
                baseEnv(demo.work.path()), kShown);
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    expectCleanStart(run.err);
    // The tree holds the demo area with its module, and the system area.
    EXPECT_TRUE(run.err.contains(QStringLiteral("updateActionGroup: área D (Demostracion): módulos agenda")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("updateActionGroup: área sys (Sistema): módulos sys")));
    // The system module's files were copied beside the program, its scripts without ".src".
    EXPECT_TRUE(QFileInfo::exists(demo.work.filePath(QStringLiteral("share/corvane/scripts/sys.qs.py"))));
    EXPECT_TRUE(QFileInfo::exists(demo.work.filePath(QStringLiteral("share/corvane/forms/sys.ui"))));
}

TEST(MainFormProgram, SelfTestPrintsPointsOverMaximum) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    const Outcome r = runCorvane(demo.work.path(), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"),
                                                    QStringLiteral("--test")},
                                 {{QStringLiteral("XDG_CONFIG_HOME"), demo.work.filePath(QStringLiteral("config"))}});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << r.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("test HXSqlCursor_test"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^result HXSqlCursor_test \\d+ / 50$")).match(lines.at(1)).hasMatch())
        << r.out.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+/50$")).match(lines.at(2)).hasMatch()) << r.out.toStdString();
    EXPECT_EQ(lines.at(3), QStringLiteral("Closing Corvane..."));
}

}  // namespace
