// The cursor on the test PostgreSQL: the background fetch beside other queries,
// out-of-transaction updates against a row lock, and refused commits.
#include "cursorfixture.h"

#include <QElapsedTimer>

#include "cursor/hxutil.h"

using namespace corvane;
using namespace corvane::test;

namespace {

class PgCursorTest : public CursorDb {};

// The driver that fetches on a background thread.
class PgThreadCursorTest : public CursorDb {
protected:
    // The alias picks the driver, and with it the way a model loads the rest of its rows. The
    // background fetch and timer tests assert useThreads or useTimer before they select, so
    // neither can pass by the wrong route.
    QString connAlias() const override { return QStringLiteral("PostgreSQL (PSYCOPG2)"); }
};

TEST_F(PgThreadCursorTest, BackgroundFetchBesideAnotherQuery) {
    exec("INSERT INTO numeros (id, texto, valor) SELECT g, 't' || g, g FROM generate_series(0, 4999) g");
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.model()->useThreads());
    ASSERT_TRUE(cur.select(QString(), "id"));
    int seen = 0;
    while (cur.next()) {
        // Another query runs at rows 0, 500 and so on up to 4500, ten times in all, while rows may
        // still be arriving. It must get its own answer, and the walk must lose no row.
        if (seen % 500 == 0) {
            EXPECT_EQ(scalar("SELECT count(*) FROM numeros").toInt(), 5000);
        }
        ++seen;
    }
    EXPECT_EQ(seen, 5000);
    EXPECT_EQ(cur.model()->value(4999, "id"), QVariant(qlonglong(4999)));
}

TEST_F(PgThreadCursorTest, TwoModelsOnOneConnectionKeepTheirRows) {
    exec("INSERT INTO numeros (id, texto, valor) SELECT g, 't' || g, g FROM generate_series(0, 2999) g");
    HXSqlCursor a("numeros"), b("numeros");
    ASSERT_TRUE(a.select("valor < 1500", "id"));
    ASSERT_TRUE(b.select("valor >= 1500", "id DESC"));
    int n = 0;
    // One model climbs from id 0 while the other descends from 2999: at n = 10 they hold 10 and
    // 2989. A row delivered to the wrong model would show up at once.
    while (a.next() && b.next()) {
        ASSERT_EQ(a.valueBuffer("id").toInt(), n);
        ASSERT_EQ(b.valueBuffer("id").toInt(), 2999 - n);
        ++n;
    }
    EXPECT_EQ(n, 1500);
}

TEST_F(PgCursorTest, TimerDriverReachesEveryRow) {
    exec("INSERT INTO numeros (id, texto, valor) SELECT g, 't' || g, g FROM generate_series(0, 2999) g");
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.model()->useTimer());
    ASSERT_TRUE(cur.select(QString(), "id"));
    int seen = 0;
    while (cur.next()) ++seen;
    EXPECT_EQ(seen, 3000);
    HXUtil util;
    // Only one row had valor 1 before this, so a count of 3000 shows that the update reached every
    // row.
    ASSERT_TRUE(util.sqlUpdate("numeros", "valor", 1, "1 = 1"));
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros WHERE valor = 1").toInt(), 3000);
}

TEST_F(PgCursorTest, OutOfTransactionUpdateFailsOnARowLock) {
    exec("INSERT INTO saldos (id, importe) VALUES (1, 0)");
    HXSqlCursor cur("saldos");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    ASSERT_TRUE(cur.transaction());
    // This update stays uncommitted and so holds the row lock. Setting importe below writes
    // through a second connection that needs the same lock; as one thread drives both, a wait
    // without limit would never end.
    ASSERT_TRUE(db()->execute_query("UPDATE saldos SET importe = 1 WHERE id = 1"));
    cur.setModeAccess(HXSqlCursor::Edit);
    ASSERT_TRUE(cur.refreshBuffer());
    QElapsedTimer t;
    t.start();
    cur.setValueBuffer("importe", 5);
    // The blocked write must give up within 30 seconds and leave its reason in lastError.
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_FALSE(cur.lastError().isEmpty());
    EXPECT_EQ(cur.transactionLevel(), 1);
    EXPECT_EQ(scalar("SELECT importe FROM saldos WHERE id = 1").toInt(), 1);  // the main transaction is intact
    // The commit releases the row lock and keeps the 1; the failed 5 must not appear.
    ASSERT_TRUE(cur.commit());
    EXPECT_EQ(scalar("SELECT importe FROM saldos WHERE id = 1").toInt(), 1);
    // Without the lock the update goes through the auxiliary connection at once.
    cur.setModeAccess(HXSqlCursor::Edit);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("importe", 7);
    EXPECT_EQ(scalar("SELECT importe FROM saldos WHERE id = 1").toInt(), 7);
    EXPECT_EQ(cur.valueBuffer("importe"), QVariant(qlonglong(7)));
}

TEST_F(PgCursorTest, ACommitTheServerRefusesIsFalse) {
    // The constraint is added by plain SQL on the server, so the refusal comes from there and
    // commitBuffer has to turn it into false.
    exec("ALTER TABLE numeros ADD CONSTRAINT valor_positivo CHECK (valor >= 0)");
    HXSqlCursor cur("numeros");
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("id", 1);
    cur.setValueBuffer("valor", -1);
    EXPECT_FALSE(cur.commitBuffer());
    // The buffer outlives the refusal, so correcting valor is enough. The retry also needs the
    // failed insert to have been rolled back, as PostgreSQL rejects further statements in a failed
    // transaction.
    cur.setValueBuffer("valor", 1);
    EXPECT_TRUE(cur.commitBuffer());
}

}  // namespace
