// The real program against the test PostgreSQL (skipped without it).
#include "programrun.h"

#include <gtest/gtest.h>

namespace {

using namespace corvane::test;

// Off screen the create-database question of PostgreSQL is answered as without
// a desktop (no), logged, and the start ends without a connection.
TEST(ProgramPg, MissingDatabaseQuestionIsLoggedAndAnsweredNo) {
    const QString host = qEnvironmentVariable("CORVANE_TEST_PGHOST"), port = qEnvironmentVariable("CORVANE_TEST_PGPORT"),
                  user = qEnvironmentVariable("CORVANE_TEST_PGUSER");
    if (host.isEmpty() || port.isEmpty() || user.isEmpty()) GTEST_SKIP() << "no test PostgreSQL (scripts/test starts one)";
    QTemporaryDir work;
    const QString db = QStringLiteral("corvane_no_such_db_%1").arg(QCoreApplication::applicationPid());
    const Outcome r = runCorvane(work.path(),
                             {QStringLiteral("-c"),
                              QStringLiteral("%1::PostgreSQL (PSYCOPG2)@%2:%3/%4").arg(user, host, port, db)},
                             {}, 30000);
    ASSERT_TRUE(r.finished) << "waiting on a question nobody sees\n" << r.err.toStdString();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("¿Desea crearla? (no display: default answer)"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("No connection was provided. Aborting Corvane load.")));
}

}  // namespace
