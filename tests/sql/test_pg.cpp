// The PostgreSQL drivers against the test server.
#include "sqltestsupport.h"

#include "sql/drivers/hxqpsql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

using namespace corvane;
using namespace corvane::test;

namespace {

// Each alias is both the test parameter and the driver name handed to XJConnection. The parameter
// keeps this very pointer, which is why the test-name generators below can compare addresses,
// while code that wraps GetParam() in a QString compares the text.
const char* const kThreads = "PostgreSQL (PSYCOPG2)";
const char* const kTimer = "PostgreSQL (PG8000)";

// Every database the suite makes; all are dropped when the suite ends.
QStringList& createdDbs()
{
    // Built on the first call and kept until the program ends, so tests can append to the returned
    // reference and the environment can read and clear the same list afterwards.
    static QStringList names;
    return names;
}

class DropCreatedDatabases : public ::testing::Environment {
public:
    // GoogleTest calls this once the tests of a run are over, so the database that PgTest shares
    // between tests is not dropped while one of them still needs it. With an empty list the server
    // is not even looked up.
    void TearDown() override
    {
        PgServer server;
        if (createdDbs().isEmpty() || !PgServer::get(&server))
            return;
        // PostgreSQL refuses to drop the database a session is connected to, so the drops are sent
        // from "postgres".
        XJConnection admin("postgres", server.host, server.port, server.user, QString(), kTimer);
        // The loop variable is a copy: doubling its quotes for the identifier leaves the stored
        // name as it was. A name such as a"b is sent as "a""b".
        for (QString db : createdDbs()) {
            db.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            // Names are recorded before the database is created, so IF EXISTS covers those whose
            // creation failed. FORCE ends sessions still connected, which would otherwise block
            // the drop. EXPECT rather than ASSERT lets the loop go on to the remaining names after
            // a failure.
            EXPECT_TRUE(admin.execute_query("DROP DATABASE IF EXISTS \"" + db + "\" WITH (FORCE)")) << db.toStdString();
        }
        createdDbs().clear();
    }
};

// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const dropCreated =
    ::testing::AddGlobalTestEnvironment(new DropCreatedDatabases);

// Runs each test once per driver alias. The tests share one database, made by the first SetUp that
// finds no name stored, but each test gets a fresh connection in conn. Tables therefore outlive
// their test inside the shared database, and tests take their names from table().
class PgTest : public ConnectionSuite {
protected:
    void SetUp() override
    {
        CORVANE_REQUIRE_PG(server);
        // The name is stored and recorded before the connection is tried. If the ASSERT fails, the
        // database is still on the list of those to drop, and later tests skip this block and fail
        // at their own connection.
        if (suiteDb().isEmpty()) {
            // Connecting to a missing database raises the create-database question. This prompt
            // accepts it by default and lives only for this block, so it must be declared before
            // the connection.
            FakePrompt yes;
            suiteDb() = uniqueName("corvane_sql");
            createdDbs() << suiteDb();
            XJConnection c(suiteDb(), server.host, server.port, server.user, QString(), kTimer);
            ASSERT_TRUE(c.isOpen()) << c.lastError().toStdString();
        }
        conn.reset(open(GetParam()));
        ASSERT_TRUE(conn->isOpen()) << conn->lastError().toStdString();
    }

    // The caller owns the returned connection. An empty db means the shared database. The
    // connection is returned even when opening failed, so callers check isOpen() first.
    XJConnection* open(const char* alias, const QString& db = QString())
    {
        return new XJConnection(db.isEmpty() ? suiteDb() : db, server.host, server.port, server.user, QString(),
                                QString::fromUtf8(alias));
    }
    PgServer server;
};

}  // namespace

TEST_P(PgTest, NestedTransactionStatements)
{
    // The two messages checked after this come from cursors that end a transaction other than the
    // last one started. They are logged at different levels, Warning for a commit and Info for a
    // rollback, and the nesting must still unwind until no transaction is open.
    runNesting(*conn, savepointNesting("BEGIN TRANSACTION", "COMMIT TRANSACTION", "ROLLBACK TRANSACTION"));
    EXPECT_TRUE(logs.has(Level::Warning,
                         QStringLiteral("El cursor va a terminar la transacción 2 pero la última que inició es la 1")));
    EXPECT_TRUE(logs.has(Level::Info, QStringLiteral("HXSqlDatabase: El cursor va a deshacer la transacción 1 pero "
                                                     "la última que inició es la 2")));
    EXPECT_FALSE(conn->driver()->inTransaction());
}

TEST_P(PgTest, InnerRollbackKeepsOuterWork)
{
    const QString t = table("nest");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (n INT4)"));
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO " + t + " VALUES (1)");
    // The second level is a savepoint inside the first one's transaction. doRollback therefore
    // undoes only the insert of 2, and doCommit then makes the 1 permanent.
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO " + t + " VALUES (2)");
    ASSERT_TRUE(conn->doRollback(&c));
    ASSERT_TRUE(conn->doCommit(&c));
    EXPECT_EQ(select("SELECT n FROM " + t), XJRows({{1LL}}));
}

TEST_P(PgTest, FailedStatementMakesTheCommitFail)
{
    const QString t = table("fail");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (n INT4)"));
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    ASSERT_TRUE(exec("INSERT INTO " + t + " VALUES (1)"));
    // Any error inside a PostgreSQL transaction aborts it. A COMMIT then raises no error but is
    // answered with ROLLBACK, so doCommit has to notice that answer and return false. The level
    // must still drop to 0, or the connection would count a transaction the server has already
    // ended.
    EXPECT_FALSE(exec("SELECT * FROM no_such_table"));
    EXPECT_FALSE(conn->doCommit(&c));
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_FALSE(conn->driver()->inTransaction());
    EXPECT_EQ(logs.count("doCommit: Fallo al intentar terminar transacción: "), 1);
    // The insert of 1 succeeded but went with the aborted transaction.
    EXPECT_TRUE(select("SELECT n FROM " + t).isEmpty());

    // The driver's own commit: the server's ROLLBACK answer is a failure.
    XJSqlDriver* d = conn->driver();
    // From here the driver is called directly, so the connection's level counting and its own
    // messages play no part.
    ASSERT_TRUE(d->transaction());
    EXPECT_FALSE(d->execute_query("SELEC 1"));
    EXPECT_EQ(d->lastError(), QStringLiteral("No se puedo ejecutar la siguiente query SELEC 1"));
    // Clearing here removes the messages of the failed statement, so the count below belongs to
    // the commit alone.
    logs.clear();
    EXPECT_FALSE(d->commitTransaction());
    EXPECT_EQ(d->lastError(), QStringLiteral("No se pudo aceptar la transacción (COMMIT)"));
    EXPECT_EQ(logs.count("PSQLDriver:: No se pudo aceptar la transacción COMMIT\n "), 1);
    EXPECT_FALSE(d->inTransaction());
}

TEST_P(PgTest, SavepointFailuresAreReported)
{
    XJSqlDriver* d = conn->driver();
    ASSERT_TRUE(d->transaction());
    // No savepoint sv_5 was made, so the server raises an error and aborts the transaction. The
    // next two calls fail for that reason: savePoint(6) would work in a healthy transaction. Only
    // a rollback is accepted from here on, which is why rollbackTransaction succeeds.
    EXPECT_FALSE(d->releaseSavePoint(5));
    EXPECT_EQ(d->lastError(), QStringLiteral("No se pudo release a punto de salvaguarda (RELEASE SAVEPOINT sv_5)"));
    EXPECT_EQ(logs.count("PSQLDriver:: No se pudo release a punto de salvaguarda RELEASE SAVEPOINT sv_5\n "), 1);
    EXPECT_FALSE(d->rollbackSavePoint(4));  // the transaction is aborted now
    EXPECT_EQ(d->lastError(),
              QStringLiteral("No se pudo rollback a punto de salvaguarda (ROLLBACK TO SAVEPOINTt sv_4)"));
    EXPECT_FALSE(d->savePoint(6));
    EXPECT_EQ(d->lastError(), QStringLiteral("No se pudo crear punto de salvaguarda (SAVEPOINT sv_6)"));
    EXPECT_TRUE(d->rollbackTransaction());

    // An inner level whose savepoint cannot be made is not opened.
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    EXPECT_FALSE(exec("SELECT * FROM no_such_table"));
    // The aborted transaction refuses the SAVEPOINT of the second level. The level must stay at 1:
    // if it rose to 2, the single doRollback below would leave the outer transaction open.
    EXPECT_FALSE(conn->doTransaction(&c));
    EXPECT_EQ(conn->transactionLevel(), 1);
    EXPECT_TRUE(conn->doRollback(&c));
    EXPECT_FALSE(d->inTransaction());
}

TEST_P(PgTest, SerialFieldCreatesItsSequence)
{
    const QString t = table("ser");
    const XJTableDef def{t, {field("id", "serial", 0, true), field("nombre", "string", 30), field("n", "int"),
                             field("u", "uint", 0, false, false), field("d", "double"), field("f", "date"),
                             field("h", "time"), field("b", "bool"), field("x", "bytearray"),
                             field("l", "stringlist")}};
    // Recording starts with this object, and take() returns the statements so far and empties the
    // list, so each check sees only what was sent since the one before.
    StatementLog sent(conn->driver());
    ASSERT_TRUE(conn->createTable(&def));
    const QString seq = t + "_id_seq";
    // The sequence is looked up and created before the table, because the DEFAULT NEXTVAL of the
    // id column refers to it. Only the CREATE TABLE itself runs inside the transaction.
    EXPECT_EQ(sent.take(),
              QStringList({"SELECT relname FROM pg_class WHERE relname='" + seq + "'", "CREATE SEQUENCE " + seq,
                           "BEGIN TRANSACTION",
                           "CREATE TABLE " + t + " (id INT4 DEFAULT NEXTVAL('" + seq +
                               "') PRIMARY KEY,nombre VARCHAR(30) NULL,n INT2 NULL,u INT4 NOT NULL,d FLOAT8 NULL,"
                               "f DATE NULL,h TIME NULL,b BOOLEAN NULL,x BYTEA NULL,l TEXT NULL)",
                           "COMMIT TRANSACTION"}));
    // existsTable answers true for a sequence as well as for a table.
    EXPECT_TRUE(conn->existsTable(seq));
    EXPECT_TRUE(conn->existsTable(t));
    EXPECT_FALSE(conn->existsTable("no_such_table"));
    // Each call uses up a number, so the second must be exactly one above the first. A column
    // without a sequence gives an invalid QVariant and a warning rather than a number.
    const QVariant a = conn->nextSerialVal(t, "id");
    const QVariant b = conn->nextSerialVal(t, "id");
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
    EXPECT_FALSE(conn->nextSerialVal(t, "nombre").isValid());
    EXPECT_TRUE(logs.has(Level::Warning, "not exec sequence"));

    // Row mapping: one QVariant type per SQL type.
    ASSERT_TRUE(exec("INSERT INTO " + t + " (nombre, n, u, d, f, h, b, x, l) VALUES (" +
                     conn->formatValue("string", "a'b\\c") + ", " + conn->formatValue("int", "-3") + ", " +
                     conn->formatValue("uint", 7) + ", " + conn->formatValue("double", "2.5") + ", " +
                     conn->formatValue("date", "25-12-2018") + ", " + conn->formatValue("time", "10:30:00") + ", " +
                     conn->formatValue("bool", "Sí") + ", " + conn->formatValue("bytearray", QByteArray("\x00'\\", 3)) +
                     ", " + conn->formatValue("stringlist", "") + ")"));
    const XJRows rows = select("SELECT nombre, n, u, d, f, h, b, x, l FROM " + t);
    ASSERT_EQ(rows.size(), 1);
    // The values come back in the server's form, not as typed: "25-12-2018" reads as "2018-12-25",
    // "Sí" as true, and the empty string list as an invalid QVariant. The byte array is built with
    // an explicit length of 3 because it starts with a NUL.
    EXPECT_EQ(rows[0], XJRow({"a'b\\c", -3LL, 7LL, 2.5, "2018-12-25", "10:30:00", true, QByteArray("\x00'\\", 3),
                              QVariant()}));
    // QVariants of different types can compare equal after conversion, so the row comparison alone
    // would not prove the types. An int read from an INT2 or INT4 column arrives as LongLong.
    EXPECT_EQ(rows[0][6].type(), QVariant::Bool);
    EXPECT_EQ(rows[0][1].type(), QVariant::LongLong);
    EXPECT_EQ(rows[0][3].type(), QVariant::Double);
    EXPECT_FALSE(rows[0][8].isValid());
}

TEST_P(PgTest, QuotedTextsRoundTrip)
{
    const QString t = table("quotes");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (k INT4, s TEXT)"));
    // These texts already look quoted or escaped. "it''s" must return with both quotes and
    // "back\slash\'" with both backslashes, so formatValue has to treat each character as data.
    const QStringList texts{"O'Brien", "''", "it''s", "back\\slash\\'", "\\'; DROP TABLE " + t + "; --", "ñandú €"};
    // The formatted text is the last arg() filled in, so a percent sign and digit inside it could
    // not be taken for a placeholder. The index goes into k to fix the order in which the texts
    // are read back.
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 VALUES (%2, %3)").arg(t).arg(i).arg(conn->formatValue("string", texts[i]))));
    QStringList back;
    for (const XJRow& r : select("SELECT s FROM " + t + " ORDER BY k"))
        back << r.value(0).toString();
    EXPECT_EQ(back, texts);
    auto st = conn->cursor();
    // A bound parameter is sent apart from the statement and is not quoted by the caller. Finding
    // one row proves that the stored text has a single apostrophe.
    ASSERT_TRUE(st->execute("SELECT count(*) FROM " + t + " WHERE s = $1", {"O'Brien"}));
    EXPECT_EQ(st->fetchAll(), XJRows({{1LL}}));
}

TEST_P(PgTest, FetchProtocolDeclaresAndFetches)
{
    const QString t = table("fetch");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n FROM generate_series(1, 30) g"));
    XJSqlDriver* d = conn->driver();
    auto one = conn->cursor();
    auto two = conn->cursor();
    StatementLog sent(d);
    // refreshQuery declares a server cursor for a row set, refreshFetch brings a block of it to
    // the given statement, and fetchAll hands that block over. Two row sets are interleaved here
    // to show that each statement keeps its own rows.
    d->refreshQuery("cur_a_00000001", "n", t, "n <= 10 ORDER BY n", one.get(), conn->db());
    d->refreshQuery("cur_b_00000001", "n", t, "n > 10 ORDER BY n", two.get(), conn->db());
    d->refreshFetch(4, "cur_a_00000001", t, one.get(), "n", "n <= 10");
    d->refreshFetch(1000, "cur_b_00000001", t, two.get(), "n", "n > 10");
    // The first row set has 10 rows, so a block of 4 comes back full and a second FETCH 4 follows.
    // The other has 20 rows against the 1000 asked for: a short block means the end, and no
    // further FETCH is sent. The filter passed to refreshFetch does not reach the server.
    EXPECT_EQ(sent.take(),
              QStringList({"DECLARE cur_a_00000001 NO SCROLL CURSOR WITH HOLD FOR SELECT n FROM " + t +
                               " WHERE n <= 10 ORDER BY n ",
                           "DECLARE cur_b_00000001 NO SCROLL CURSOR WITH HOLD FOR SELECT n FROM " + t +
                               " WHERE n > 10 ORDER BY n ",
                           // a full block: the next one is asked for at once (read ahead)
                           "FETCH 4 FROM cur_a_00000001", "FETCH 4 FROM cur_a_00000001",
                           // the last rows: nothing more to read ahead
                           "FETCH 1000 FROM cur_b_00000001"}));
    // Only the 4 rows asked for are handed over. Rows 5 to 8 have been requested too, but stay
    // hidden until another refreshFetch asks for them, so the second fetchAll is empty.
    EXPECT_EQ(d->fetchAll(one.get(), t, "", "n", "cur_a_00000001"), XJRows({{1LL}, {2LL}, {3LL}, {4LL}}));
    EXPECT_TRUE(d->fetchAll(one.get(), t, "", "n", "cur_a_00000001").isEmpty());
    EXPECT_EQ(d->fetchAll(two.get(), t, "", "n", "cur_b_00000001").size(), 20);
    sent.take();
    d->refreshFetch(100, "cur_a_00000001", t, one.get(), "n", "");
    EXPECT_EQ(d->fetchAll(one.get(), t, "", "n", "cur_a_00000001"),
              XJRows({{5LL}, {6LL}, {7LL}, {8LL}, {9LL}, {10LL}}));
    // Four rows came read ahead; only the rest was asked for.
    EXPECT_EQ(sent.take(), QStringList({"FETCH 96 FROM cur_a_00000001"}));

    // A new row set on the same statement cursor closes the one before it.
    sent.take();
    // The old cursor is looked up in pg_cursors before the CLOSE, since closing a cursor that no
    // longer exists is an error.
    d->refreshQuery("cur_a_00000002", "n", t, "1 = 1", one.get(), conn->db());
    EXPECT_EQ(sent.take(), QStringList({"SELECT 1 FROM pg_cursors WHERE name = $1", "CLOSE cur_a_00000001",
                                        "DECLARE cur_a_00000002 NO SCROLL CURSOR WITH HOLD "
                                        "FOR SELECT n FROM " + t + " WHERE 1 = 1 "}));
    // The other model's cursor is untouched.
    d->refreshFetch(5, "cur_b_00000001", t, two.get(), "n", "");
    // All 20 rows were already read, so an empty result here is the normal end of a row set and
    // logs nothing. An unknown cursor name, tried below, also gives no rows but logs a failure.
    EXPECT_TRUE(d->fetchAll(two.get(), t, "", "n", "cur_b_00000001").isEmpty());
    EXPECT_EQ(logs.count("refreshFetch"), 0);

    d->refreshFetch(5, "cur_nope", t, two.get(), "n", "");
    EXPECT_EQ(logs.count("PSQLDriver.refreshFetch\n "), 1);
    EXPECT_TRUE(d->fetchAll(two.get(), t, "", "n", "cur_nope").isEmpty());
}

// The rows of a FETCH are decoded by whoever reads them first, on the reader's thread.
TEST_P(PgTest, FetchedRowsReachEveryReader)
{
    const QString t = table("readers");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n, 'fila ' || g AS s FROM generate_series(1, 6) g"));
    XJSqlDriver* d = conn->driver();
    auto st = conn->cursor();
    d->refreshQuery("cur_rd_00000001", "n, s", t, "1 = 1 ORDER BY n", st.get(), conn->db());
    // The thread is joined at once, so nothing runs in parallel. What matters is that rows fetched
    // on one thread are then read on another.
    std::thread([&] { d->refreshFetch(3, "cur_rd_00000001", t, st.get(), "n, s", "1 = 1"); }).join();
    EXPECT_TRUE(st->hasRows());
    EXPECT_EQ(st->rowCount(), 3);
    EXPECT_EQ(st->columnNames(), QStringList({"n", "s"}));
    // fetchOne, fetchMany and the driver's fetchAll share one position in the block: they return
    // rows 1, 2 and 3 in turn, and nothing is left for hasRows().
    EXPECT_EQ(st->fetchOne(), XJRow({1LL, QStringLiteral("fila 1")}));
    EXPECT_EQ(st->fetchMany(1), XJRows({{2LL, QStringLiteral("fila 2")}}));
    EXPECT_EQ(d->fetchAll(st.get(), t, "", "n, s", "cur_rd_00000001"), XJRows({{3LL, QStringLiteral("fila 3")}}));
    EXPECT_FALSE(st->hasRows());
    // Rows never read are dropped by the next statement, and by the statement's end.
    d->refreshFetch(2, "cur_rd_00000001", t, st.get(), "n, s", "1 = 1");
    // Rows 4 and 5 were fetched but not read, and this statement discards them. The server cursor
    // has moved on all the same, so the next refreshFetch of one row returns row 6, the last.
    ASSERT_TRUE(st->execute("SELECT 7"));
    EXPECT_EQ(st->fetchAll(), XJRows({{7LL}}));
    d->refreshFetch(1, "cur_rd_00000001", t, st.get(), "n, s", "1 = 1");
    EXPECT_EQ(st->fetchAll(), XJRows({{6LL, QStringLiteral("fila 6")}}));
    d->refreshFetch(5, "cur_rd_00000001", t, st.get(), "n, s", "1 = 1");
    EXPECT_FALSE(st->hasRows());
    st.reset();
    EXPECT_EQ(logs.count("PSQLDriver"), 0);
}

// A full block is followed at once by the next FETCH (read ahead) while no
// transaction is open. Whatever uses the connection meanwhile collects it first,
// and every row arrives once and in order, whatever each fetch asks for.
TEST_P(PgTest, RowsReadAheadArriveOnceAndInOrder)
{
    const QString t = table("ahead");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n FROM generate_series(1, 400) g"));
    XJSqlDriver* d = conn->driver();
    auto st = conn->cursor();
    auto other = conn->cursor();
    FakeCursor c;
    const QString cur = "cur_ahead_00000001";
    d->refreshQuery(cur, "n", t, "1 = 1 ORDER BY n", st.get(), conn->db());
    StatementLog sent(d);
    // before runs ahead of the fetch and puts the connection to some other use. inTransaction
    // wraps the fetch in a transaction of its own, and onThread moves it to a worker thread.
    struct Step {
        const char* what;
        int count;
        std::function<void()> before;
        bool inTransaction = false;
        bool onThread = false;
    };
    // The counts are chosen to cut across the blocks read ahead. After two fetches of 10, rows 21
    // to 30 are waiting: the fetch of 3 takes part of them and the fetch of 7 the rest. The fetch
    // of 25 then leaves 25 more waiting, which the 40 inside a transaction must use first.
    const Step steps[] = {
        {"first block", 10, [] {}},
        {"after a query on another statement cursor", 10,
         [&] {
             ASSERT_TRUE(other->execute("SELECT count(*) FROM " + t)) << other->lastError().toStdString();
             EXPECT_EQ(other->fetchAll(), XJRows({{400LL}}));
         }},
        {"fewer than read ahead", 3, [&] { EXPECT_FALSE(d->inTransaction()); }},
        {"the rest of the block read ahead", 7, [] {}},
        {"after a committed edit", 25,
         [&] {
             ASSERT_TRUE(conn->doTransaction(&c));
             // A server cursor shows the rows as they were when it was declared, so this new row
             // must not turn up and the total stays at 400.
             ASSERT_TRUE(exec("INSERT INTO " + t + " VALUES (1000)"));
             ASSERT_TRUE(conn->doCommit(&c)) << conn->lastError().toStdString();
         }},
        {"more than read ahead, inside a transaction", 40, [] {}, true},
        {"after the transaction", 5, [] {}},
        {"on a worker thread", 50, [] {}, false, true},
        {"on a worker thread again", 50, [] {}, false, true},
        {"past the end", 1000, [] {}},
    };
    XJRows all;
    int expectedSoFar = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        if (s.inTransaction) {
            ASSERT_TRUE(conn->doTransaction(&c));
            // Drops the statements that opened the transaction, so the check after the fetch lists
            // only what the fetch itself sent.
            sent.take();
        }
        if (s.onThread)
            std::thread([&] { d->refreshFetch(s.count, cur, t, st.get(), "n", "1 = 1"); }).join();
        else
            d->refreshFetch(s.count, cur, t, st.get(), "n", "1 = 1");
        if (s.inTransaction) {
            // The 25 rows read ahead before it, then the other 15 in the fetch's own
            // savepoint; nothing is read ahead inside the transaction.
            EXPECT_EQ(sent.take(), QStringList({"SELECT 1 FROM pg_cursors WHERE name = $1", "SAVEPOINT hx_fetch",
                                                "FETCH 15 FROM " + cur, "RELEASE SAVEPOINT hx_fetch"}));
            ASSERT_TRUE(conn->doCommit(&c)) << conn->lastError().toStdString();
        }
        // The steps before the last add up to 200 rows, so the final request for 1000 expects
        // min(1000, 400 - 200) = 200.
        const int expected = std::min(s.count, 400 - expectedSoFar);
        EXPECT_EQ(st->rowCount(), expected);
        const XJRows got = d->fetchAll(st.get(), t, "1 = 1", "n", cur);
        EXPECT_EQ(got.size(), expected);
        expectedSoFar += expected;
        all += got;
    }
    ASSERT_EQ(all.size(), 400);
    // The count alone would miss a row lost and another repeated. Comparing each position with its
    // number proves that every row came once and in order.
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], XJRow({i + 1LL})) << "row " << i;
    d->refreshFetch(10, cur, t, st.get(), "n", "1 = 1");
    EXPECT_TRUE(d->fetchAll(st.get(), t, "1 = 1", "n", cur).isEmpty());
    EXPECT_EQ(logs.count("PSQLDriver"), 0);
}

// A read-ahead FETCH still on its way when its statement cursor ends, declares a
// new row set or loses its connection is collected and dropped.
TEST_P(PgTest, RowsReadAheadGoWithTheirRowSet)
{
    const QString t = table("aheadend");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n FROM generate_series(1, 50) g"));
    XJSqlDriver* d = conn->driver();
    // pg_cursors lists the cursors of the current session only, so the count has to run on conn,
    // the connection that declared them.
    auto serverCursors = [&] { return select("SELECT count(*) FROM pg_cursors WHERE name LIKE 'cur_end_%'"); };
    {
        // The block ends the statement with rows 1 to 5 unread and the next five already
        // requested.
        auto st = conn->cursor();
        d->refreshQuery("cur_end_00000001", "n", t, "1 = 1 ORDER BY n", st.get(), conn->db());
        d->refreshFetch(5, "cur_end_00000001", t, st.get(), "n", "1 = 1");
    }
    EXPECT_EQ(serverCursors(), XJRows({{0LL}}));

    auto st = conn->cursor();
    d->refreshQuery("cur_end_00000002", "n", t, "1 = 1 ORDER BY n", st.get(), conn->db());
    d->refreshFetch(5, "cur_end_00000002", t, st.get(), "n", "1 = 1");
    // Rows of the previous set are still unread or on their way. The new set must show 46 to 50
    // only, and one server cursor must remain, as the older one is closed.
    d->refreshQuery("cur_end_00000003", "n", t, "n > 45 ORDER BY n", st.get(), conn->db());
    d->refreshFetch(5, "cur_end_00000003", t, st.get(), "n", "1 = 1");
    EXPECT_EQ(d->fetchAll(st.get(), t, "1 = 1", "n", "cur_end_00000003"),
              XJRows({{46LL}, {47LL}, {48LL}, {49LL}, {50LL}}));
    EXPECT_EQ(serverCursors(), XJRows({{1LL}}));
    // Another row set's name on the same statement cursor does not get its rows.
    d->refreshFetch(5, "cur_end_00000002", t, st.get(), "n", "1 = 1");
    EXPECT_EQ(logs.count("PSQLDriver.refreshFetch\n "), 1);
    EXPECT_TRUE(d->fetchAll(st.get(), t, "1 = 1", "n", "cur_end_00000002").isEmpty());
    st.reset();

    // A second connection is used because closing conn would break the checks made through it.
    std::unique_ptr<XJConnection> lost(open(GetParam()));
    ASSERT_TRUE(lost->isOpen());
    XJSqlDriver* ld = lost->driver();
    auto ls = lost->cursor();
    ld->refreshQuery("cur_lost_00000001", "n", t, "1 = 1 ORDER BY n", ls.get(), lost->db());
    ld->refreshFetch(5, "cur_lost_00000001", t, ls.get(), "n", "1 = 1");
    EXPECT_EQ(ld->fetchAll(ls.get(), t, "1 = 1", "n", "cur_lost_00000001").size(), 5);
    // Rows 6 to 10 had been requested when the connection closed. The next fetch must not deliver
    // them: it logs the closed connection and leaves the statement empty.
    ld->closeConnection();
    ld->refreshFetch(5, "cur_lost_00000001", t, ls.get(), "n", "1 = 1");
    EXPECT_TRUE(ld->fetchAll(ls.get(), t, "1 = 1", "n", "cur_lost_00000001").isEmpty());
    EXPECT_EQ(logs.count("connection already closed"), 1);
    // The statement ends after its connection has closed, so there is no longer a server on which
    // to close its cursor.
    ls.reset();
}

TEST_P(PgTest, NewRowSetAfterARolledBackOneKeepsTheTransactionUsable)
{
    const QString t = table("fetchrb");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n FROM generate_series(1, 3) g"));
    XJSqlDriver* d = conn->driver();
    auto st = conn->cursor();
    FakeCursor c;
    // A row set declared inside a transaction goes with its rollback.
    ASSERT_TRUE(conn->doTransaction(&c));
    // WITH HOLD keeps a cursor beyond a commit, but a rollback of the transaction that declared it
    // removes it. The statement still remembers the name.
    d->refreshQuery("cur_r_00000001", "n", t, "1 = 1", st.get(), conn->db());
    ASSERT_TRUE(conn->doRollback(&c));
    // The next row set, inside a new transaction, must not break that transaction.
    ASSERT_TRUE(conn->doTransaction(&c));
    // A plain CLOSE of the vanished cursor would be an error and abort the new transaction. The
    // insert and commit below succeed only if that is avoided, giving 3 + 1 = 4 rows.
    d->refreshQuery("cur_r_00000002", "n", t, "1 = 1 ORDER BY n", st.get(), conn->db());
    d->refreshFetch(10, "cur_r_00000002", t, st.get(), "n", "1 = 1");
    EXPECT_EQ(d->fetchAll(st.get(), t, "1 = 1", "n", "cur_r_00000002").size(), 3);
    EXPECT_TRUE(exec("INSERT INTO " + t + " VALUES (4)"));
    EXPECT_TRUE(conn->doCommit(&c));
    EXPECT_EQ(select("SELECT count(*) FROM " + t), XJRows({{4LL}}));
}

// A fetch-protocol statement that fails inside the user's transaction runs in a
// savepoint of its own: the transaction and its edits survive.
TEST_P(PgTest, FailingFetchStatementsLeaveTheUsersTransactionUsable)
{
    const QString t = table("fetchsp");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n FROM generate_series(1, 5) g"));
    XJSqlDriver* d = conn->driver();
    struct Case {
        const char* what;
        std::function<void(XJSqlStatement*)> fail;
    };
    const Case cases[] = {
        {"FETCH fails", [&](XJSqlStatement* st) {
             // The division fails at n = 3. DECLARE does not compute the rows, so the error comes
             // with the FETCH, and none of the block is handed over, not even the rows before it.
             d->refreshQuery("cur_z_00000001", "10 / (n - 3)", t, "1 = 1 ORDER BY n", st, conn->db());
             d->refreshFetch(10, "cur_z_00000001", t, st, "n", "1 = 1");
             EXPECT_TRUE(d->fetchAll(st, t, "", "n", "cur_z_00000001").isEmpty());
         }},
        {"DECLARE fails", [&](XJSqlStatement* st) {
             d->refreshQuery("cur_z_00000002", "n", "no_such_table", "1 = 1", st, conn->db());
         }},
        {"cursor gone with a rollback", [&](XJSqlStatement* st) {
             // This name was declared in the transaction rolled back at the start of the case, so
             // its FETCH finds no cursor.
             d->refreshFetch(10, "cur_gone_00000001", t, st, "n", "1 = 1");
             EXPECT_TRUE(d->fetchAll(st, t, "", "n", "cur_gone_00000001").isEmpty());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto st = conn->cursor();
        FakeCursor c;
        // A row set declared in a transaction that rolls back is gone afterwards.
        ASSERT_TRUE(conn->doTransaction(&c));
        d->refreshQuery("cur_gone_00000001", "n", t, "1 = 1", st.get(), conn->db());
        ASSERT_TRUE(conn->doRollback(&c));
        auto other = conn->cursor();

        ASSERT_TRUE(conn->doTransaction(&c));
        ASSERT_TRUE(exec("INSERT INTO " + t + " VALUES (100)"));
        // The failure is placed between two inserts. If it aborted the user's transaction, the
        // second insert and the commit would fail; if it rolled back too far, the row 100 would be
        // missing and the count would not be 2.
        k.fail(other.get());
        EXPECT_TRUE(exec("INSERT INTO " + t + " VALUES (101)"));
        EXPECT_TRUE(conn->doCommit(&c)) << conn->lastError().toStdString();
        EXPECT_EQ(select("SELECT count(*) FROM " + t + " WHERE n >= 100"), XJRows({{2LL}}));
        // Removes both rows so that the next case starts again from the five original ones.
        ASSERT_TRUE(exec("DELETE FROM " + t + " WHERE n >= 100"));
    }
    // The savepoint is the fetch's own, never one of the connection's levels.
    StatementLog sent(d);
    auto st = conn->cursor();
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    d->refreshQuery("cur_y_00000001", "n", t, "1 = 1", st.get(), conn->db());
    ASSERT_TRUE(conn->doCommit(&c));
    // The fetch's savepoint is opened and released inside sv_0, so the connection's numbering of
    // levels is not disturbed.
    EXPECT_EQ(sent.take(), QStringList({"BEGIN TRANSACTION", "SAVEPOINT sv_0", "SAVEPOINT hx_fetch",
                                        "DECLARE cur_y_00000001 NO SCROLL CURSOR WITH HOLD FOR SELECT n FROM " + t +
                                            " WHERE 1 = 1 ",
                                        "RELEASE SAVEPOINT hx_fetch", "RELEASE SAVEPOINT sv_0", "COMMIT TRANSACTION"}));
}

// A statement cursor that ends closes its server cursor (no result set stays
// materialised on the server).
TEST_P(PgTest, DestroyedStatementCursorsCloseTheirServerCursors)
{
    const QString t = table("fetchclose");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS n FROM generate_series(1, 3) g"));
    XJSqlDriver* d = conn->driver();
    // This local open hides the fixture's open() within the test.
    auto open = [&] { return select("SELECT count(*) FROM pg_cursors WHERE name LIKE 'cur_grid_%'"); };
    {
        // Leaving the block destroys the five statements, and with them their server cursors: 5
        // before, 0 after. Declared WITH HOLD, they would otherwise stay until the session ends.
        std::vector<std::unique_ptr<XJSqlStatement>> grids;
        for (int i = 0; i < 5; ++i) {
            grids.push_back(conn->cursor());
            d->refreshQuery(QStringLiteral("cur_grid_%1").arg(i), "n", t, "1 = 1", grids.back().get(), conn->db());
        }
        EXPECT_EQ(open(), XJRows({{5LL}}));
    }
    EXPECT_EQ(open(), XJRows({{0LL}}));
}

TEST_P(PgTest, BoundParametersKeepEveryByte)
{
    auto st = conn->cursor();
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    // The casts tell the server the type of each parameter. length() is computed on the server, so
    // 256 proves that all bytes arrived there, apart from how they are decoded on the way back.
    ASSERT_TRUE(st->execute("SELECT $1::bytea, length($1::bytea), $2::text", {bytes, QString::fromUtf8("añ'\\x")}))
        << st->lastError().toStdString();
    EXPECT_EQ(st->fetchAll(), XJRows({{bytes, 256LL, QString::fromUtf8("añ'\\x")}}));
    // A text holding NUL is refused, never cut short.
    EXPECT_FALSE(st->execute("SELECT $1::text", {QString::fromUtf8("ab\0cd", 5)}));
    // PostgreSQL cannot store NUL in a text value. The test string is built with an explicit
    // length of 5, which keeps the NUL and the two letters after it.
    EXPECT_TRUE(st->lastError().contains("NUL")) << st->lastError().toStdString();
    EXPECT_FALSE(st->hasRows());
}

TEST_P(PgTest, SpecialFloatsReadAsThemselves)
{
    const XJRows rows = select("SELECT 'NaN'::float8, 'Infinity'::float8, '-Infinity'::float4, 'NaN'::numeric, "
                               "1.5::numeric, -2::int8");
    ASSERT_EQ(rows.size(), 1);
    const XJRow& r = rows.first();
    // NaN is not equal to itself, so it needs isnan() while the infinities can be compared
    // directly. The numeric column covers a second type that can hold NaN.
    EXPECT_TRUE(std::isnan(r.at(0).toDouble()));
    EXPECT_EQ(r.at(1).toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(r.at(2).toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(r.at(3).toDouble()));
    EXPECT_EQ(r.at(4), QVariant(1.5));
    EXPECT_EQ(r.at(5), QVariant(-2LL));
}

// The engine, not a text scanner, keeps a text to one statement.
TEST_P(PgTest, OneCommandPerText)
{
    const QString t = table("victim");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (n INT4)"));
    logs.clear();
    // To a scanner that knows only single quotes, everything from the quote between the dollar
    // signs to the last one is a string. For PostgreSQL, $$'$$ is a complete string, so the
    // semicolon ends the statement and the DROP is a second command, which a prepared statement
    // refuses.
    EXPECT_FALSE(exec("SELECT 'a'||$$'$$; DROP TABLE " + t + "; --'"));
    EXPECT_TRUE(conn->existsTable(t));
    EXPECT_EQ(logs.count("cannot insert multiple commands into a prepared statement"), 1);
}

TEST_P(PgTest, RefreshQueryFailureMessage)
{
    auto c = conn->cursor();
    conn->driver()->refreshQuery("cur_x_00000001", "n", "no_such_table", "1 = 1", c.get(), conn->db());
    // The two drivers report a failed DECLARE with different messages. The comparison goes through
    // QString, so it tests the text and not the pointer.
    if (QString::fromUtf8(GetParam()) == kThreads)
        EXPECT_EQ(logs.count("Error en consulta DECLARE cur_x_00000001"), 1);
    else
        EXPECT_EQ(logs.count("CursorTableModel.Refresh\n "), 1);
}

TEST_P(PgTest, TablesDBNameAndSiblings)
{
    const QString t = table("lst");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (n INT4)"));
    ASSERT_TRUE(exec("CREATE VIEW " + t + "_v AS SELECT * FROM " + t));
    const QStringList all = conn->tables();
    // tables() without a type lists tables first, then views, then system tables, so the three
    // positions must rise in that order.
    const int ti = all.indexOf(t), vi = all.indexOf(t + "_v"), si = all.indexOf("pg_class");
    EXPECT_GE(ti, 0);
    EXPECT_GT(vi, ti);
    EXPECT_GT(si, vi);
    EXPECT_EQ(conn->tables("Views").indexOf(t), -1);
    EXPECT_GE(conn->tables("SystemTables").indexOf("pg_class"), 0);
    EXPECT_EQ(conn->DBName(), suiteDb());

    XJConnection* aux = conn->useConn("Aux");
    ASSERT_TRUE(aux->isOpen());
    EXPECT_EQ(aux->driverName(), conn->driverName());
    FakeCursor a, b;
    ASSERT_TRUE(conn->doTransaction(&a));
    // A transaction is open on conn at this point. Level 1 on aux shows that it begins its own
    // transaction and does not nest inside the other one.
    ASSERT_TRUE(aux->doTransaction(&b));  // its own session, its own transaction
    EXPECT_EQ(aux->transactionLevel(), 1);
    aux->doRollback(&b);
    conn->doRollback(&a);
    // The checks below still call aux, so removing a connection must close it without destroying
    // the object at that moment. Calls on its driver then return false with a warning, and conn
    // stays open.
    conn->removeConn("Aux");
    EXPECT_FALSE(aux->isOpen());
    logs.clear();
    EXPECT_FALSE(aux->driver()->savePoint(1));
    EXPECT_TRUE(logs.has(Level::Warning, "PSQLDriver::savePoint: Database not open"));
    EXPECT_FALSE(aux->driver()->execute_query("SELECT 1"));
    EXPECT_TRUE(logs.has(Level::Warning, "PSQLDriver::execute_query. DB is closed"));
    EXPECT_FALSE(aux->driver()->commitTransaction());
    EXPECT_TRUE(conn->isOpen());
}

// GoogleTest allows only letters, digits and underscores in these names, so the aliases, with
// their spaces and brackets, cannot be used as they are.
INSTANTIATE_TEST_SUITE_P(BothDrivers, PgTest, ::testing::Values(kThreads, kTimer),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param == kThreads ? "Threads" : "Timer");
                         });

// A suite of its own, with the same fixture, so that it can be instantiated for the threaded
// driver alone.
class PgThreadTest : public PgTest {};

TEST_P(PgThreadTest, ThreadFetchWhileTheMainThreadQueries)
{
    const QString t = table("rows");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " AS SELECT g AS id, 'fila ' || g AS txt FROM generate_series(1, 5000) g"));
    XJSqlDriver* d = conn->driver();
    ASSERT_TRUE(d->useThreads());
    auto model = conn->cursor();
    // The main thread reads rows 1 to 1000 first. The loop then fetches 2000 at a time: 1001 to
    // 3000, 3001 to 5000, and a third, empty round that ends it.
    d->refreshQuery("cur_rows_00000001", "id, txt", t, "1 = 1 ORDER BY id", model.get(), conn->db());
    d->refreshFetch(1000, "cur_rows_00000001", t, model.get(), "id, txt", "1 = 1");
    XJRows all = d->fetchAll(model.get(), t, "1 = 1", "id, txt", "cur_rows_00000001");
    int mainQueries = 0;
    for (;;) {
        // Written by the fetching thread and read by this one, hence atomic. It is new in each
        // round, so a round cannot see the end of the previous fetch.
        std::atomic<bool> done{false};
        std::thread fetch([&] {
            d->refreshFetch(2000, "cur_rows_00000001", t, model.get(), "id, txt", "1 = 1");
            done = true;
        });
        auto other = conn->cursor();
        // Queries on another statement cursor of the same connection go on for as long as the
        // fetch runs. The body runs before the test of done, so even a very quick fetch is
        // accompanied by one query.
        do {
            ASSERT_TRUE(other->execute("SELECT count(*) FROM " + t)) << other->lastError().toStdString();
            EXPECT_EQ(other->fetchAll(), XJRows({{5000LL}}));
            ++mainQueries;
        } while (!done);
        // model is filled by the thread, so it is read only after the join.
        fetch.join();
        const XJRows more = d->fetchAll(model.get(), t, "1 = 1", "id, txt", "cur_rows_00000001");
        if (more.isEmpty())
            break;
        all += more;
    }
    ASSERT_EQ(all.size(), 5000);
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], XJRow({i + 1LL, QStringLiteral("fila %1").arg(i + 1)}));
    // The three rounds give at least one query each, so 4 means that in some round the fetch was
    // still running when the first query had finished.
    EXPECT_GE(mainQueries, 4);
    EXPECT_EQ(logs.count("PSQLDriver"), 0);
}

INSTANTIATE_TEST_SUITE_P(ThreadDriver, PgThreadTest, ::testing::Values(kThreads),
                         [](const ::testing::TestParamInfo<const char*>&) { return std::string("Threads"); });

// Connecting: the create-database question, refusals and failures.
class PgConnectTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { CORVANE_REQUIRE_PG(server); }
    PgServer server;
    LogCapture logs;
};

TEST_P(PgConnectTest, MissingDatabaseAsksAndRefusalCreatesNothing)
{
    FakePrompt prompt;
    prompt.answer = false;
    const QString db = uniqueName("corvane_no");
    XJConnection c(db, server.host, server.port, server.user, QString(), QString::fromUtf8(GetParam()));
    EXPECT_FALSE(c.isOpen());
    // The prompt records title and text joined by a bar. The name is not added to createdDbs()
    // because the refusal must leave nothing to drop.
    EXPECT_EQ(prompt.asked, QStringList({"Corvane|La base de datos " + db + " no existe.\n¿Desea crearla?"}));
    EXPECT_GE(prompt.splashHidden, 1);
    EXPECT_TRUE(prompt.infos.isEmpty());
    // Nothing was created: asking again gives the question again.
    prompt.asked.clear();
    XJConnection again(db, server.host, server.port, server.user, QString(), QString::fromUtf8(GetParam()));
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(prompt.asked.size(), 1);
}

TEST_P(PgConnectTest, AcceptedQuestionCreatesTheDatabaseOnce)
{
    FakePrompt prompt;
    const QString db = uniqueName("Corvane \"Q\"");  // quoted identifier, case and quote kept
    // Recorded before connecting, so the database is dropped at the end even if a later check
    // fails.
    createdDbs() << db;
    XJConnection c(db, server.host, server.port, server.user, QString(), QString::fromUtf8(GetParam()));
    ASSERT_TRUE(c.isOpen()) << c.lastError().toStdString();
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(c.DBName(), db);
    auto st = c.cursor();
    // DBName() could merely repeat the name it was given, so the server is asked as well. Both
    // must keep the capital letter, the space and the quotes.
    ASSERT_TRUE(st->execute("SELECT current_database()"));
    EXPECT_EQ(st->fetchAll(), XJRows({{db}}));
}

TEST_P(PgConnectTest, UnknownRoleIsAConnectionErrorWithoutQuestion)
{
    FakePrompt prompt;
    // The database "postgres" exists, so only the role can fail. Such an error must be reported
    // once and not be taken for a missing database, which would raise the question.
    XJConnection c("postgres", server.host, server.port, "no_such_role", QString(), QString::fromUtf8(GetParam()));
    EXPECT_FALSE(c.isOpen());
    EXPECT_TRUE(prompt.asked.isEmpty());
    ASSERT_EQ(prompt.infos.size(), 1);
    EXPECT_TRUE(prompt.infos.first().startsWith("Corvane|Error de conexión\n"));
    EXPECT_TRUE(prompt.infos.first().contains("no_such_role"));
    // A connection that failed to open can still be called: statements and transactions return
    // false.
    EXPECT_FALSE(c.execute_query("SELECT 1"));
    FakeCursor cur;
    EXPECT_FALSE(c.doTransaction(&cur));
}

TEST_P(PgConnectTest, UnreachableServerIsAConnectionError)
{
    FakePrompt prompt;
    XJConnection c("postgres", server.host, "1", server.user, QString(), QString::fromUtf8(GetParam()));
    EXPECT_FALSE(c.isOpen());
    ASSERT_EQ(prompt.infos.size(), 1);
    EXPECT_TRUE(prompt.infos.first().startsWith("Corvane|Error de conexión\n"));
    // The message shown to the user and lastError() begin with the same text, but only the shown
    // one carries the title.
    EXPECT_TRUE(c.lastError().startsWith("Error de conexión\n"));
}

TEST_P(PgConnectTest, ClientEncodingIsSet)
{
    FakePrompt prompt;
    XJSqlDrivers r;
    ASSERT_TRUE(r.loadDriver(r.aliasToName(QString::fromUtf8(GetParam()))));
    // The driver is loaded without XJConnection, whose constructor connects straight away. Only so
    // can the log be in place before connect() sends its first statement.
    StatementLog sent(r.driver());
    ASSERT_TRUE(r.driver()->connect("postgres", server.host, server.port, server.user, QString()));
    const QStringList statements = sent.take();
    // One driver sets the encoding with a statement and the other sends none, yet SHOW must report
    // UTF8 for both.
    if (QString::fromUtf8(GetParam()) == kTimer)
        EXPECT_EQ(statements, QStringList({"SET CLIENT_ENCODING TO 'UTF8'"}));
    else
        EXPECT_TRUE(statements.isEmpty());
    auto st = r.driver()->newStatement();
    ASSERT_TRUE(st->execute("SHOW client_encoding"));
    EXPECT_EQ(st->fetchAll(), XJRows({{"UTF8"}}));
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, PgConnectTest, ::testing::Values(kThreads, kTimer),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param == kThreads ? "Threads" : "Timer");
                         });
