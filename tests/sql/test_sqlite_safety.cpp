// SQLite: whose transaction the shared engine connection holds, automatic rollbacks
// of the engine, and row sets nobody reads any more. Every connection of this
// process to one file shares one engine connection, so what is stored is read back
// through a raw handle of its own.
#include "sqltestsupport.h"

#include "sql/drivers/hxsqlite.h"

#include <sqlite3.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Rows of a statement read through an engine connection of its own; the error text
// as the only row when it fails.
XJRows readApart(const QString& path, const QString& sql)
{
    sqlite3* h = nullptr;
    XJRows rows;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return {{QStringLiteral("cannot open")}};
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        rows = {{QString::fromUtf8(sqlite3_errmsg(h))}};
    } else {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows.append({static_cast<qlonglong>(sqlite3_column_int64(st, 0))});
        if (rc != SQLITE_DONE)
            rows = {{QString::fromUtf8(sqlite3_errmsg(h))}};
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

class SqliteSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("safety.sqlite3"));
        conn.reset(new XJConnection(path, QString(), QString(), QString(), QString(), QString()));
        ASSERT_TRUE(conn->isOpen());
    }
    bool exec(const QString& sql) { return conn->execute_query(sql); }
    XJRows stored(const QString& sql) { return readApart(path, sql); }

    LogCapture logs;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<XJConnection> conn;
};

}  // namespace

TEST_F(SqliteSafetyTest, RemovingASiblingRollsBackItsTransactionAndLaterWritesAreKept)
{
    ASSERT_TRUE(exec("CREATE TABLE t (n INTEGER)"));
    XJConnection* aux = conn->useConn(QStringLiteral("Aux"));
    FakeCursor c;
    ASSERT_TRUE(aux->doTransaction(&c));
    ASSERT_TRUE(aux->execute_query("INSERT INTO t VALUES (1)"));
    // No other connection ends the sibling's transaction.
    EXPECT_FALSE(conn->commitTransaction());
    EXPECT_FALSE(conn->execute_query("COMMIT"));
    EXPECT_TRUE(aux->driver()->inTransaction());
    EXPECT_FALSE(conn->driver()->inTransaction());

    conn->removeConn(QStringLiteral("Aux"));
    ASSERT_TRUE(exec("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(stored("SELECT n FROM t"), XJRows({{2LL}}));
    conn.reset();
    EXPECT_EQ(readApart(path, "SELECT n FROM t"), XJRows({{2LL}}));
}

TEST_F(SqliteSafetyTest, TheOwnerEndsItsTransactionWhateverTheOthersTry)
{
    ASSERT_TRUE(exec("CREATE TABLE t (n INTEGER)"));
    XJConnection* aux = conn->useConn(QStringLiteral("Aux"));
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    ASSERT_TRUE(exec("INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(aux->rollbackTransaction());
    EXPECT_FALSE(aux->execute_query("ROLLBACK"));
    EXPECT_FALSE(aux->execute_query("END TRANSACTION"));
    ASSERT_TRUE(conn->doCommit(&c));
    EXPECT_EQ(stored("SELECT n FROM t"), XJRows({{1LL}}));
}

// The engine rolls back on its own: the open levels fail, later statements of those
// levels are not committed, and every commit of them answers false.
TEST_F(SqliteSafetyTest, AnAutomaticRollbackFailsTheOpenLevels)
{
    struct Case {
        const char* what;
        const char* setup;
        const char* failing;
    };
    const Case cases[] = {
        {"conflict clause", "CREATE TABLE u (n INTEGER PRIMARY KEY ON CONFLICT ROLLBACK)", "INSERT INTO u VALUES (1)"},
        {"RAISE(ROLLBACK)", "CREATE TRIGGER no_ten BEFORE INSERT ON u WHEN new.n = 10 BEGIN "
                            "SELECT RAISE(ROLLBACK, 'diez no'); END",
         "INSERT INTO u VALUES (10)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        exec("DROP TABLE IF EXISTS u");
        if (QByteArray(k.setup).startsWith("CREATE TRIGGER")) {
            ASSERT_TRUE(exec("CREATE TABLE u (n INTEGER PRIMARY KEY)"));
        }
        ASSERT_TRUE(exec(k.setup));
        FakeCursor outer, inner;
        ASSERT_TRUE(conn->doTransaction(&outer));
        ASSERT_TRUE(exec("INSERT INTO u VALUES (1)"));
        ASSERT_TRUE(conn->doTransaction(&inner));
        EXPECT_FALSE(exec(k.failing));
        EXPECT_EQ(conn->transactionLevel(), 2);
        EXPECT_TRUE(conn->transactionFailed());
        // Still transactional: nothing of this reaches the file.
        EXPECT_TRUE(exec("INSERT INTO u VALUES (2)"));
        EXPECT_EQ(stored("SELECT count(*) FROM u"), XJRows({{0LL}}));
        FakeCursor deeper;
        EXPECT_FALSE(conn->doTransaction(&deeper));
        EXPECT_TRUE(conn->doRollback(&inner));
        EXPECT_FALSE(conn->doCommit(&outer));
        EXPECT_EQ(conn->transactionLevel(), 0);
        EXPECT_FALSE(conn->transactionFailed());
        EXPECT_FALSE(conn->driver()->inTransaction());
        EXPECT_EQ(stored("SELECT count(*) FROM u"), XJRows({{0LL}}));
        // The connection works as before afterwards.
        ASSERT_TRUE(conn->doTransaction(&outer));
        ASSERT_TRUE(exec("INSERT INTO u VALUES (3)"));
        ASSERT_TRUE(conn->doCommit(&outer));
        EXPECT_EQ(stored("SELECT n FROM u"), XJRows({{3LL}}));
    }
    EXPECT_GE(logs.count("La base de datos ha deshecho la transacción en curso"), 2);
}

TEST_F(SqliteSafetyTest, AStatementOutsideTheLevelsFindsTheMismatchAtTheNextTransactionCall)
{
    ASSERT_TRUE(exec("CREATE TABLE t (n INTEGER)"));
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    ASSERT_TRUE(exec("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(exec("ROLLBACK"));  // the owner's own statement, past the levels
    // A deeper level is refused: it would open a new engine transaction by itself.
    FakeCursor inner;
    EXPECT_FALSE(conn->doTransaction(&inner));
    EXPECT_FALSE(conn->doCommit(&c));
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_FALSE(conn->driver()->inTransaction());
    EXPECT_EQ(stored("SELECT count(*) FROM t"), XJRows({{0LL}}));
    ASSERT_TRUE(exec("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(stored("SELECT n FROM t"), XJRows({{2LL}}));
}

// A row set nobody reads any more is finalized: no read lock stays on the file and
// the same connection can drop the table (as the table rebuild does).
TEST_F(SqliteSafetyTest, AbandonedRowSetsLeaveNoLock)
{
    ASSERT_TRUE(exec("CREATE TABLE t AS WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g "
                     "WHERE n < 50) SELECT n FROM g"));
    XJSqlDriver* d = conn->driver();
    struct Case {
        const char* what;
        std::function<void(std::unique_ptr<XJSqlStatement>&)> abandon;
    };
    const Case cases[] = {
        {"refresh under a new name",
         [&](std::unique_ptr<XJSqlStatement>& st) {
             d->refreshQuery("cur_t_00000002", "n", "t", "1 = 1", st.get(), conn->db());
         }},
        {"statement cursor destroyed", [](std::unique_ptr<XJSqlStatement>& st) { st.reset(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(exec("CREATE TABLE IF NOT EXISTS victim (n INTEGER)"));
        auto st = conn->cursor();
        d->refreshQuery("cur_t_00000001", "n", "t", "1 = 1 ORDER BY n", st.get(), conn->db());
        d->refreshFetch(3, "cur_t_00000001", "t", st.get(), "n", "1 = 1");
        k.abandon(st);
        if (st)
            d->fetchAll(st.get(), "t", "1 = 1", "n", "cur_t_00000002");
        EXPECT_TRUE(exec("DROP TABLE victim")) << conn->lastError().toStdString();
    }
}
