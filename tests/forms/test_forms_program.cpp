// The real program opens the demo's "clientes" action: its master form is built
// from the form description, bound to its script, and the script's init runs.
#include "../mainform/demorun.h"

namespace {

using namespace corvane::test;

TEST(FormsProgram, DemoActionOpensItsMasterForm) {
    Demo demo;
    ASSERT_TRUE(demo.ok);
    // The script's init connects the grid's signal: it ran once the form was shown.
    const QString initRan = QStringLiteral("Connect:: <clientes.FormInternalObj");
    LiveRun run(demo.work.path(),
                {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-a"), QStringLiteral("clientes"),
                 QStringLiteral("-vvvv")},
                baseEnv(demo.work.path()), initRan);
    ASSERT_TRUE(run.reached) << run.err.toStdString();
    run.finish();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cargando script clientes de <_corvane.HXFormDB")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Procesando clientes.ui")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("no puede abrir su formulario maestro")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("Traceback")));
}

}  // namespace
