// The real program on the demo database: a test module opens the customers'
// record form and edits a new customer through its field editors (the
// province chosen from the autocompletion list), accepts it and reads it back.
#include "../mainform/demorun.h"

namespace {

using namespace corvane::test;

TEST(FieldDbProgram, DemoRecordFormEditsThroughItsFieldEditors) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(CORVANE_FIELDDB_FIXTURES "/hxtesttest"),
                                                      demo.work.filePath(QStringLiteral("hxtesttest"))}),
              0);
    ASSERT_TRUE(loadModule(demo.work.path(), QStringLiteral("demo.sqlite3"), QStringLiteral("hxtesttest")));
    const QString stored = QStringLiteral("hxtesttest: guardado ");
    LiveRun run(demo.work.path(),
                {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-a"), QStringLiteral("clientes")},
                baseEnv(demo.work.path()), stored);
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    EXPECT_TRUE(run.err.contains(QStringLiteral("hxtesttest: formReady formRecordclientes"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("hxtesttest: lista 2")));  // "0" offers 08 and 09
    EXPECT_TRUE(run.err.contains(QStringLiteral("hxtesttest: tras cerrar: ficha True, lista False")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("hxtesttest: provincia 09")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("hxtesttest: formClosed formRecordclientes")));
    EXPECT_TRUE(run.err.contains(stored + QStringLiteral("Cliente de prueba|09|12.5"))) << run.err.toStdString();
    expectCleanStart(run.err);
}

}  // namespace
