// The real program opens the demo's "paises" action: a form of version 4 whose
// table widget (check column on) filters its countries by the quick search the
// script types.
#include "../mainform/demorun.h"

namespace {

using namespace corvane::test;

TEST(TableDBProgram, DemoMasterFormSearchesItsGrid) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    // "Po" on the name leaves Portugal alone (on the code it would leave none).
    const QString searched = QStringLiteral("Paises mostrados: 1");
    LiveRun run(demo.work.path(),
                {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-a"), QStringLiteral("paises"),
                 QStringLiteral("-vvvv")},
                baseEnv(demo.work.path()), searched);
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Procesando paises.ui (v4.0)"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Paises mostrados: 3")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("\"upper(nombre) LIKE 'PO%'\"")));
    for (const char* never : {"Traceback", "ERROR", "No se encontro el control", "DefFun putFirstCol"})
        EXPECT_FALSE(run.err.contains(QLatin1String(never))) << never << "\n" << run.err.toStdString();
}

}  // namespace
