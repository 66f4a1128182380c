// The connection, the registry and the SQLite driver on temporary files.
#include "sqltestsupport.h"

#include "core/hxsettings.h"
#include "core/systemexit.h"
#include "sql/drivers/hxsqlite.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace corvane;
using namespace corvane::test;

namespace {

// Gives each test a database file of its own in a fresh directory, so tables and rows never carry
// over from one test to the next. The conn, logs, exec() and select() used below come with the
// support header; only the location of the file is added here.
class SqliteTest : public ConnectionSuiteOf<::testing::Test> {
protected:
    // Passes every argument but the path as a null string, so the driver alias is empty and the
    // registry falls back to its default, HXsqlite. The ASSERT forms stop a test here, before it
    // can use a connection that did not open.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("corvane.sqlite3"));
        conn.reset(new XJConnection(path, QString(), QString(), QString(), QString(), QString()));
        ASSERT_TRUE(conn->isOpen());
    }

    // QTemporaryDir deletes the directory and its content when destroyed, so tests may leave extra
    // files such as other.sqlite3 behind.
    QTemporaryDir dir;
    QString path;
};

// Takes the fields by value so that a braced list at the call can be moved into the definition
// without another copy.
XJTableDef table(const QString& name, QList<XJFieldDef> fields)
{
    return XJTableDef{name, std::move(fields)};
}

}  // namespace

TEST(XJSqlDriversTest, AliasesPortsAndDefaults)
{
    // Declared before the registry so that it is already listening when the driver is loaded
    // further down.
    LogCapture logs;
    XJSqlDrivers r;
    EXPECT_EQ(r.aliasList(),
              QStringList({"MySQL_INNODB (EN OBRAS)", "MySQL_MyISAM (EN OBRAS)", "PostgreSQL (PSYCOPG2)",
                           "PostgreSQL (PG8000)", "SQLite3"}));
    // An empty alias and an unknown one are told apart: the first selects the default driver, the
    // second gives a null string.
    EXPECT_EQ(r.aliasToName(QString()), QStringLiteral("HXsqlite"));
    EXPECT_EQ(r.aliasToName(QStringLiteral("PostgreSQL (PG8000)")), QStringLiteral("hxqpsql2"));
    EXPECT_TRUE(r.aliasToName(QStringLiteral("Oracle")).isNull());
    EXPECT_EQ(r.nameToAlias(QStringLiteral("HXsqlite")), QStringLiteral("SQLite3"));
    // The lookup by driver name ignores case: "hxsqlite" finds the entry registered as "HXsqlite".
    EXPECT_EQ(r.nameToAlias(QStringLiteral("hxsqlite")), QStringLiteral("SQLite3"));
    EXPECT_TRUE(r.nameToAlias(QStringLiteral("nope")).isNull());
    EXPECT_EQ(r.port(QStringLiteral("PostgreSQL (PG8000)")), QStringLiteral("5432"));
    EXPECT_EQ(r.port(QStringLiteral("SQLite3")), QStringLiteral("0"));
    EXPECT_TRUE(r.port(QStringLiteral("nope")).isNull());
    // The answer has three states, which is why it is a QVariant: true, false, and invalid for an
    // alias that is not registered. Converting it straight to bool would merge the last two.
    EXPECT_EQ(r.isDesktopFile(QStringLiteral("SQLite3")), QVariant(true));
    EXPECT_EQ(r.isDesktopFile(QStringLiteral("PostgreSQL (PSYCOPG2)")), QVariant(false));
    EXPECT_FALSE(r.isDesktopFile(QStringLiteral("nope")).isValid());

    // A failed load must leave no driver behind. The later call without an argument then starts
    // from that state and chooses the default by itself.
    EXPECT_FALSE(r.loadDriver(QStringLiteral("nope")));
    EXPECT_EQ(r.driver(), nullptr);
    ASSERT_TRUE(r.loadDriver());
    EXPECT_TRUE(logs.has(Level::Info, QStringLiteral("Seleccionado driver por defecto HXsqlite")));
    EXPECT_TRUE(logs.has(Level::Info, QStringLiteral("Driver HXsqlite v0.6")));
    EXPECT_EQ(r.driverName(), QStringLiteral("HXsqlite"));
}

// An unknown alias raises the program's exit with status 1 (the launcher then
// finalises the interpreter once); the process itself is not ended here.
TEST(XJConnection, UnknownAliasRaisesTheExitWithStatusOne)
{
    LogCapture logs;
    try {
        // The constructor itself must throw, so the temporary never comes into being and the next
        // line runs only if no exception was raised.
        XJConnection(QStringLiteral("x"), QString(), QString(), QString(), QString(), QStringLiteral("Oracle"));
        ADD_FAILURE() << "no exit request";
    } catch (const SystemExit& e) {
        EXPECT_EQ(e.status(), 1);
    }
    EXPECT_TRUE(logs.has(Level::Error, QStringLiteral("XJConnection.ERROR: No se encontro el driver 'Oracle'")));
}

TEST_F(SqliteTest, DBNameAndParameters)
{
    EXPECT_EQ(conn->DBName(), QStringLiteral("corvane"));
    EXPECT_EQ(conn->database(), QStringLiteral("corvane"));
    EXPECT_EQ(conn->driverName(), QStringLiteral("HXsqlite"));
    EXPECT_TRUE(conn->connectionName().isNull());
    // A main connection serves as its own auxiliary connection, so dbAux() gives back the same
    // object and not a sibling.
    EXPECT_EQ(conn->dbAux(), conn.get());
    EXPECT_EQ(conn->driver()->db(), conn.get());
    // The warning dates from SetUp(), where the file did not exist yet; logs has been collecting
    // since before the connection was made.
    EXPECT_TRUE(logs.has(Level::Warning, QStringLiteral("La base de datos %1 no existe").arg(path)));
    // Only a name that ends with ".sqlite3" loses it.
    for (const char* name : {"company.db", "x.sqlite3.bak", "sqlite3"}) {
        // The three names are near misses: another extension, the suffix in the middle, and the
        // suffix text without its dot. Each must come back whole, while corvane.sqlite3 gives
        // "corvane".
        XJConnection other(dir.filePath(QString::fromLatin1(name)), QString(), QString(), QString(), QString(), QString());
        EXPECT_EQ(other.DBName(), QString::fromLatin1(name));
    }
}

TEST_F(SqliteTest, NestedTransactionStatements)
{
    ASSERT_TRUE(exec("CREATE TABLE t (n INTEGER)"));
    // Each row holds a step, the statements it must send and the level it must leave. A savepoint
    // is named after the level in force before it is opened: going from 1 to 2 sends sv_1, from 2
    // to 3 sends sv_2. Closing uses the same number, so leaving level 3 names sv_2. Only the step
    // between 0 and 1 touches the real transaction, and a commit or rollback at level 0 sends
    // nothing.
    runNesting(*conn, {
                          {"Ta", {"BEGIN TRANSACTION"}, 1},
                          {"Ta", {"SAVEPOINT sv_1"}, 2},
                          {"Ta", {"SAVEPOINT sv_2"}, 3},
                          {"Ra", {"ROLLBACK TRANSACTION TO SAVEPOINT sv_2"}, 2},
                          {"Ca", {"RELEASE SAVEPOINT sv_1"}, 1},
                          {"Ca", {"END TRANSACTION"}, 0},
                          {"Ca", {}, 0},
                          {"Ra", {}, 0},
                          {"Ta", {"BEGIN TRANSACTION"}, 1},
                          {"Ra", {"ROLLBACK TRANSACTION"}, 0},
                      });
}

TEST_F(SqliteTest, InnerRollbackUndoesOnlyItsLevel)
{
    ASSERT_TRUE(exec("CREATE TABLE t (n INTEGER)"));
    FakeCursor c;
    // Three calls with one cursor open the transaction, sv_1 and sv_2, with one insert after each.
    // The rollback therefore reaches back to sv_2 and drops only the row 3.
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO t VALUES (2)");
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO t VALUES (3)");
    ASSERT_TRUE(conn->doRollback(&c));  // undoes 3
    ASSERT_TRUE(conn->doCommit(&c));    // keeps 2 inside level 1
    // Two of the three levels are closed by now, but the engine transaction stays open until the
    // commit that takes the level from 1 to 0.
    EXPECT_TRUE(conn->driver()->inTransaction());
    ASSERT_TRUE(conn->doCommit(&c));
    EXPECT_FALSE(conn->driver()->inTransaction());
    EXPECT_EQ(select("SELECT n FROM t ORDER BY n"), XJRows({{1LL}, {2LL}}));
    // Each commit or rollback takes one entry off the cursor's list of opened levels, so three
    // begins and three ends must leave it empty.
    EXPECT_TRUE(c.opened.isEmpty());
    EXPECT_EQ(c.mode, XJTransactionCursor::Browse);
}

TEST_F(SqliteTest, TwoCursorsInterleavedLogMismatch)
{
    FakeCursor a, b;
    ASSERT_TRUE(conn->doTransaction(&a));
    ASSERT_TRUE(conn->doTransaction(&b));
    // Created after both begins, so it records only the statements sent by the commits.
    StatementLog sent(conn->driver());
    // The statement follows the connection's level and not the cursor's own entry. Here a opened
    // level 1 and b level 2, yet a's commit releases sv_1, which b opened. The disagreement is
    // only logged, and b then ends the transaction in the same crossed way.
    ASSERT_TRUE(conn->doCommit(&a));  // closes level 2 with a's entry 1
    EXPECT_EQ(sent.take(), QStringList({"RELEASE SAVEPOINT sv_1"}));
    EXPECT_TRUE(logs.has(Level::Warning,
                         QStringLiteral("El cursor va a terminar la transacción 2 pero la última que inició es la 1")));
    ASSERT_TRUE(conn->doCommit(&b));
    EXPECT_EQ(sent.take(), QStringList({"END TRANSACTION"}));
    EXPECT_TRUE(logs.has(Level::Warning,
                         QStringLiteral("El cursor va a terminar la transacción 1 pero la última que inició es la 2")));
    FakeCursor idle;
    ASSERT_TRUE(conn->doTransaction(&a));
    // A cursor that began nothing can still undo the current level: the call succeeds with an Info
    // message, and the transaction opened by a is gone.
    ASSERT_TRUE(conn->doRollback(&idle));
    EXPECT_TRUE(logs.has(Level::Info, QStringLiteral("HXSqlDatabaser : El cursor va a deshacer la transacción 1 pero "
                                                     "no ha iniciado ninguna")));
    EXPECT_EQ(conn->transactionLevel(), 0);
}

TEST_F(SqliteTest, CommitWithoutNotifyEmitsAutoCommitAndKeepsMode)
{
    FakeCursor c;
    // Edit is set beforehand so that a reset to Browse would show. With false as second argument
    // the commit emits autoCommit once and must leave the mode alone.
    c.mode = XJTransactionCursor::Edit;
    ASSERT_TRUE(conn->doTransaction(&c));
    ASSERT_TRUE(conn->doCommit(&c, false));
    EXPECT_EQ(c.autoCommits, 1);
    EXPECT_EQ(c.mode, XJTransactionCursor::Edit);
}

TEST_F(SqliteTest, RollbackOfModifiedBufferAsksFirst)
{
    // The first four fields and mode describe the situation: whether a prompt exists, whether it
    // is local, what it answers, and whether the buffer is modified. The rest is expected: the
    // return value, the questions asked, the reselects of the cursor and the transaction level
    // afterwards.
    struct Case {
        bool prompt, local, answer, modified;
        int mode;
        bool result;
        int asked, selects, levelAfter;
    };
    // Only the first row refuses: a local prompt answers no, so the rollback returns false and
    // level 1 stays open. Without a prompt, or with one that is not local, the rollback goes ahead
    // unasked and still reselects the record. An unmodified buffer, or a modified one in Browse
    // mode, leads to neither a question nor a reselect.
    const Case cases[] = {
        {true, true, false, true, XJTransactionCursor::Edit, false, 1, 0, 1},
        {true, true, true, true, XJTransactionCursor::Insert, true, 1, 1, 0},
        {true, false, false, true, XJTransactionCursor::Edit, true, 0, 1, 0},
        {false, true, false, true, XJTransactionCursor::Edit, true, 0, 1, 0},
        {true, true, false, false, XJTransactionCursor::Edit, true, 0, 0, 0},
        {true, true, false, true, XJTransactionCursor::Browse, true, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // The prompt is never handed to the connection; its existence is enough for it to be
        // consulted. It must therefore die at the end of each round, or the rows without a prompt
        // would meet an old one.
        std::unique_ptr<FakePrompt> prompt(k.prompt ? new FakePrompt : nullptr);
        if (prompt) {
            prompt->local = k.local;
            prompt->answer = k.answer;
        }
        FakeCursor c;
        ASSERT_TRUE(conn->doTransaction(&c));
        // Set after the begin, so that the rollback sees exactly the values of the row.
        c.mode = k.mode;
        c.modified = k.modified;
        EXPECT_EQ(conn->doRollback(&c), k.result);
        EXPECT_EQ(prompt ? prompt->asked.size() : 0, k.asked);
        if (prompt && k.asked) {
            EXPECT_EQ(prompt->asked.first(), QStringLiteral("Cancelar Cambios|Todos los cambios se cancelarán.¿Está seguro?"));
        }
        EXPECT_EQ(c.selects, k.selects);
        EXPECT_EQ(conn->transactionLevel(), k.levelAfter);
        // A refused rollback leaves level 1 open, which would make the next row start one level
        // too high. Clearing modified first lets this second rollback pass without a question.
        if (conn->transactionLevel()) {
            c.modified = false;
            conn->doRollback(&c);
        }
    }
}

TEST_F(SqliteTest, SiblingsKeepTheirOwnLevelOnTheSharedEngine)
{
    EXPECT_EQ(conn->useConn(), conn.get());
    EXPECT_EQ(conn->useConn(QString()), conn.get());
    XJConnection* aux = conn->useConn(QStringLiteral("Aux"));
    EXPECT_NE(aux, conn.get());
    EXPECT_EQ(conn->useConn(QStringLiteral("Aux")), aux);
    EXPECT_EQ(conn->useConn(aux), aux);
    EXPECT_EQ(aux->connectionName(), QStringLiteral("Aux"));
    // Names are resolved within the connection that is asked, so "Aux" requested from the sibling
    // is a further connection and not the sibling itself.
    XJConnection* auxAux = aux->useConn(QStringLiteral("Aux"));
    EXPECT_NE(auxAux, aux);
    EXPECT_TRUE(logs.has(Level::Info, QStringLiteral("XJConnection::Creando nueva conexión Aux")));
    // Main connection, sibling and the sibling's own sibling all point to one file, so they share
    // a single engine connection.
    EXPECT_EQ(HXSQLITE::openEngineConnections(), 1);

    FakeCursor c, d;
    ASSERT_TRUE(conn->doTransaction(&c));
    ASSERT_TRUE(conn->doTransaction(&c));
    EXPECT_EQ(aux->transactionLevel(), 0);
    // One engine transaction per file: the sibling cannot begin its own.
    EXPECT_FALSE(aux->doTransaction(&d));
    EXPECT_EQ(aux->transactionLevel(), 0);
    EXPECT_EQ(aux->lastError(), QStringLiteral("No se pudo crear la transacción (BEGIN)"));
    EXPECT_TRUE(logs.has(Level::Warning, QStringLiteral("doTransaction: Fallo al intentar iniciar la transacción")));
    conn->doCommit(&c);
    conn->doCommit(&c);
    ASSERT_TRUE(aux->doTransaction(&d));
    EXPECT_EQ(aux->transactionLevel(), 1);
    EXPECT_EQ(conn->transactionLevel(), 0);
    ASSERT_TRUE(aux->doCommit(&d));
}

TEST_F(SqliteTest, RemovingASiblingReleasesOnlyItsReference)
{
    ASSERT_TRUE(exec("CREATE TABLE t (n INTEGER)"));
    XJConnection* aux = conn->useConn(QStringLiteral("Aux"));
    ASSERT_TRUE(aux->execute_query("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(HXSQLITE::openEngineConnections(), 1);
    // Closes the sibling but does not destroy it: the pointer aux stays valid, and a later request
    // by name returns the same closed object.
    conn->removeConn(QStringLiteral("Aux"));
    EXPECT_FALSE(aux->isOpen());
    EXPECT_EQ(aux->db(), nullptr);
    EXPECT_EQ(conn->useConn(QStringLiteral("Aux")), aux);  // the entry stays
    // The main connection still uses the engine connection.
    EXPECT_EQ(HXSQLITE::openEngineConnections(), 1);
    EXPECT_EQ(select("SELECT n FROM t"), XJRows({{1LL}}));
    // A closed sibling has to answer false by itself, even though the engine connection it used to
    // share is still open for the main connection.
    FakeCursor c;
    EXPECT_FALSE(aux->doTransaction(&c));
    EXPECT_FALSE(aux->existsTable("t"));

    // Another file has its own engine connection; the last user closes it.
    {
        // The inner scope matters: the destructor of other must run before the count is read
        // again, taking it from 2 back to 1.
        XJConnection other(dir.filePath("other.sqlite3"), QString(), QString(), QString(), QString(), "SQLite3");
        EXPECT_EQ(HXSQLITE::openEngineConnections(), 2);
    }
    EXPECT_EQ(HXSQLITE::openEngineConnections(), 1);
    // The count covers the whole process and not just this object, so a connection still held
    // elsewhere would also keep it from reaching 0.
    conn.reset();
    EXPECT_EQ(HXSQLITE::openEngineConnections(), 0);
}

TEST(SqliteConnect, NewFileReachedThroughALinkSharesOneEngineConnection)
{
    LogCapture logs;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    // Links the directory and not the file, so the path can be followed through the link although
    // the database does not exist yet.
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("link")));
    // The file does not exist yet when the main connection opens it.
    XJConnection conn(dir.filePath("link/new.sqlite3"), QString(), QString(), QString(), QString(), "SQLite3");
    ASSERT_TRUE(conn.isOpen());
    // The sibling opens the file after the main connection has created it. If an existing file
    // were identified by another path than a new one, the two would end up on separate engine
    // connections.
    XJConnection* aux = conn.useConn(QStringLiteral("Aux"));
    ASSERT_TRUE(aux->isOpen());
    EXPECT_EQ(HXSQLITE::openEngineConnections(), 1);
    FakeCursor c, d;
    ASSERT_TRUE(conn.doTransaction(&c));
    // The refusal confirms the sharing: SQLite's plain BEGIN takes no lock yet, so with two
    // separate engine connections both begins would succeed.
    EXPECT_FALSE(aux->doTransaction(&d));  // one engine transaction per file
    conn.doRollback(&c);
}

TEST_F(SqliteTest, ClosedDriverAnswersFalseWithItsWarnings)
{
    // Without a name the call closes the main connection itself. The driver object survives this
    // and can still be called.
    conn->removeConn();
    EXPECT_FALSE(conn->isOpen());
    XJSqlDriver* d = conn->driver();
    // Drops the messages of setup and closing, so that the warnings checked below can only come
    // from the calls that follow.
    logs.clear();
    EXPECT_FALSE(d->commitTransaction());
    EXPECT_FALSE(d->savePoint(1));
    EXPECT_FALSE(d->rollbackSavePoint(2));
    EXPECT_FALSE(d->execute_query("SELECT 1"));
    EXPECT_FALSE(d->existsTable("t"));
    EXPECT_TRUE(d->tables().isEmpty());
    EXPECT_EQ(d->newStatement(), nullptr);
    EXPECT_TRUE(logs.has(Level::Warning, "corvanelib.plugins.sql.hxsqlite::commitTransaction: Database not open"));
    EXPECT_TRUE(logs.has(Level::Warning, "corvanelib.plugins.sql.hxsqlite::savePoint: Database not open"));
    EXPECT_TRUE(logs.has(Level::Warning, "corvanelib.plugins.sql.hxsqlite::execute_query: Database not open"));
    FakeCursor c;
    EXPECT_FALSE(conn->doTransaction(&c));
    EXPECT_FALSE(conn->doCommit(&c));
    // With no statement available from the driver, cursor() gives a null pointer, so callers must
    // test it before use.
    EXPECT_EQ(conn->cursor(), nullptr);
}

TEST_F(SqliteTest, ExecuteQueryFailureKeepsLastError)
{
    EXPECT_FALSE(exec("SELEC 1"));
    // The error keeps the driver's prefix and the full text of the failed statement, so the cause
    // can be traced from lastError() alone.
    EXPECT_EQ(conn->lastError(),
              QStringLiteral("corvanelib.plugins.sql.hxsqlite::No se pudo ejecutar la query.\nSELEC 1"));
    EXPECT_EQ(logs.count("No se pudo ejecutar la query."), 1);
    // One call runs one statement; a text holding two is refused as a whole. The next line shows
    // that the connection is still usable after both failures.
    EXPECT_FALSE(exec("SELECT 1; SELECT 2"));
    EXPECT_TRUE(exec("SELECT 1"));
}

TEST_F(SqliteTest, CreationTexts)
{
    // The cast is valid only because SetUp() opens with the default driver, which is HXSQLITE.
    HXSQLITE* d = static_cast<HXSQLITE*>(conn->driver());
    // After name and type, field() takes the length, then the flags for primary key, null allowed
    // and unique. So saldo, with its last flag false, becomes NOT NULL, and nif, with 12, false,
    // true, true, becomes VARCHAR(12) UNIQUE NULL.
    const XJTableDef clientes = table("clientes", {field("codigo", "string", 10, true), field("nombre", "string", 40),
                                                   field("saldo", "double", 0, false, false),
                                                   field("alta", "date"), field("activo", "bool"),
                                                   field("nif", "string", 12, false, true, true)});
    EXPECT_EQ(d->sqlCreateTable(&clientes),
              QStringLiteral("CREATE TABLE clientes (codigo VARCHAR(10) PRIMARY KEY,nombre VARCHAR(40) NULL,"
                             "saldo FLOAT NOT NULL,alta VARCHAR(20) NULL,activo BOOLEAN NULL,"
                             "nif VARCHAR(12) UNIQUE NULL);CREATE INDEX clientes_pkey ON clientes (codigo)"));
    // Walks through the remaining types. A serial key must come out as INTEGER PRIMARY KEY, the
    // form for which SQLite assigns the numbers itself.
    const XJTableDef serial = table("s", {field("id", "serial", 0, true), field("n", "uint"), field("p", "pixmap"),
                                          field("b", "bytearray"), field("h", "time"), field("l", "stringlist"),
                                          field("u", "unlock"), field("i", "int")});
    EXPECT_EQ(d->sqlCreateTable(&serial),
              QStringLiteral("CREATE TABLE s (id INTEGER PRIMARY KEY,n INTEGER NULL,p TEXT NULL,b CLOB NULL,"
                             "h VARCHAR(20) NULL,l TEXT NULL,u BOOLEAN NULL,i INTEGER NULL);"
                             "CREATE INDEX s_pkey ON s (id)"));
    // A serial that is not the key loses its numbering and is an ordinary INTEGER column that may
    // be null.
    const XJTableDef serialBeside = table("s2", {field("k", "string", 5, true), field("id", "serial")});
    EXPECT_EQ(d->sqlCreateTable(&serialBeside),
              QStringLiteral("CREATE TABLE s2 (k VARCHAR(5) PRIMARY KEY,id INTEGER NULL);CREATE INDEX s2_pkey ON s2 (k)"));

    // These refusals are printed to standard output and not sent to the log. The capture has to
    // span all three calls and be fetched before the text can be compared.
    testing::internal::CaptureStdout();
    const XJTableDef twoUnlocks = table("u", {field("id", "serial", 0, true), field("a", "unlock"), field("b", "unlock")});
    EXPECT_TRUE(d->sqlCreateTable(&twoUnlocks).isNull());
    const XJTableDef twoKeys = table("k", {field("a", "int", 0, true), field("b", "int", 0, true)});
    EXPECT_TRUE(d->sqlCreateTable(&twoKeys).isNull());
    EXPECT_TRUE(d->sqlCreateTable(nullptr).isNull());
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(printed.contains("HXManager : No se ha podido crear la tabla u\n"
                                 "HXManager : Hay mas de un campo tipo unlock. Solo puede haber uno.\n"));
    EXPECT_TRUE(printed.contains("HXManager : Tabla-> k . Se ha intentado poner una segunda clave primaria para el "
                                 "campo b , pero el campo a ya es clave primaria."));
}

TEST_F(SqliteTest, CreateTableRunsInItsOwnTransactionAtLevelZero)
{
    const XJTableDef t = table("t", {field("id", "serial", 0, true), field("nombre", "string", 20)});
    StatementLog sent(conn->driver());
    // The text from sqlCreateTable() joins table and index with a semicolon, while execute_query()
    // takes one statement at a time. Here the two parts must be sent separately, between a BEGIN
    // and an END of their own.
    ASSERT_TRUE(conn->createTable(&t));
    EXPECT_EQ(sent.take(), QStringList({"BEGIN TRANSACTION", "CREATE TABLE t (id INTEGER PRIMARY KEY,nombre VARCHAR(20) NULL)",
                                        "CREATE INDEX t_pkey ON t (id)", "END TRANSACTION"}));
    EXPECT_EQ(conn->transactionLevel(), 0);
    // A second time fails on the table statement: rolled back, level 0, nothing open.
    EXPECT_FALSE(conn->createTable(&t));
    EXPECT_EQ(sent.take().last(), QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_FALSE(conn->driver()->inTransaction());
    EXPECT_EQ(logs.count("createTable: Error happened executing sql: CREATE TABLE t (id INTEGER PRIMARY KEY"), 1);

    FakeCursor c;
    conn->doTransaction(&c);
    conn->doTransaction(&c);
    // Throws away the statements of the two begins, so the next comparison starts with those of
    // createTable().
    sent.take();
    const XJTableDef u = table("u", {field("id", "int", 0, true)});
    ASSERT_TRUE(conn->createTable(&u));
    // At level 2 the table gets a savepoint named sv_2 in place of a transaction, and the level
    // returns to 2. The caller's two levels remain its own to commit.
    EXPECT_EQ(sent.take(), QStringList({"SAVEPOINT sv_2", "CREATE TABLE u (id INTEGER PRIMARY KEY)",
                                        "CREATE INDEX u_pkey ON u (id)", "RELEASE SAVEPOINT sv_2"}));
    EXPECT_EQ(conn->transactionLevel(), 2);
    conn->doCommit(&c);
    conn->doCommit(&c);
}

TEST_F(SqliteTest, SerialTablesAndListing)
{
    ASSERT_TRUE(exec("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)"));
    ASSERT_TRUE(exec("CREATE VIEW v AS SELECT * FROM t"));
    // With no rows there is no highest id to count from, so the result is an invalid value and not
    // 1.
    EXPECT_FALSE(conn->nextSerialVal("t", "id").isValid());
    EXPECT_FALSE(conn->existsTable("t"));  // an empty table reads as absent
    ASSERT_TRUE(exec("INSERT INTO t VALUES (41, 1)"));
    // The next value is the highest id present plus one: 41 gives 42.
    EXPECT_EQ(conn->nextSerialVal("t", "id"), QVariant(42LL));
    EXPECT_TRUE(conn->existsTable("t"));
    EXPECT_FALSE(conn->existsTable("nope"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(conn->nextSerialVal("nope", "id").isValid());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(logs.has(Level::Warning, "not exec sequence"));
    // Without an argument the list holds tables and the system table but leaves out the view v,
    // which appears only under "Views".
    EXPECT_EQ(conn->tables(), QStringList({"t", "sqlite_master"}));
    EXPECT_EQ(conn->tables("Tables"), QStringList({"t"}));
    EXPECT_EQ(conn->tables("Views"), QStringList({"v"}));
    EXPECT_EQ(conn->tables("SystemTables"), QStringList({"sqlite_master"}));
}

TEST_F(SqliteTest, RowValueMapping)
{
    const XJTableDef t = table("m", {field("id", "serial", 0, true), field("b", "bool"), field("d", "double"),
                                     field("f", "date"), field("h", "time"), field("s", "string", 10),
                                     field("x", "bytearray")});
    ASSERT_TRUE(conn->createTable(&t));
    // The id is left out so that SQLite numbers the rows 1 and 2. The values pass through
    // formatValue(), which turns the date 25-12-2018 into 2018-12-25 and doubles the quote in a'b.
    // The byte array is built with an explicit length because its first byte is zero and would
    // otherwise end the text.
    ASSERT_TRUE(exec("INSERT INTO m (b, d, f, h, s, x) VALUES (" + conn->formatValue("bool", "true") + ", " +
                     conn->formatValue("double", "2.5") + ", " + conn->formatValue("date", "25-12-2018") + ", " +
                     conn->formatValue("time", "10:30:00") + ", " + conn->formatValue("string", "a'b") + ", " +
                     conn->formatValue("bytearray", QByteArray("\x00\x01", 2)) + ")"));
    ASSERT_TRUE(exec("INSERT INTO m (b) VALUES (" + conn->formatValue("bool", "f") + ")"));
    // The count(*) OVER () column is computed and has no declared type to map from, yet it must
    // arrive as an integer like id.
    const XJRows rows = select("SELECT id, b, d, f, h, s, x, count(*) OVER () FROM m ORDER BY id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], XJRow({1LL, true, 2.5, "2018-12-25", "10:30:00", "a'b", QByteArray("\x00\x01", 2), 2LL}));
    // Columns left out of the insert are NULL and come back as invalid QVariants, not as empty
    // texts or zeros.
    EXPECT_EQ(rows[1], XJRow({2LL, false, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 2LL}));
    // Comparing QVariants may convert between types, so true could pass as equal to 1. The types
    // are therefore checked separately.
    EXPECT_EQ(rows[0][1].type(), QVariant::Bool);
    EXPECT_EQ(rows[0][0].type(), QVariant::LongLong);
    EXPECT_EQ(rows[0][6].type(), QVariant::ByteArray);
}

TEST_F(SqliteTest, QuotedTextsRoundTrip)
{
    ASSERT_TRUE(exec("CREATE TABLE q (s VARCHAR)"));
    // Only the single quote is special in an SQLite text literal. The samples make sure that it is
    // doubled and that backslashes, already doubled quotes, statement separators and non-ASCII
    // letters come back unchanged.
    const QStringList texts{"O'Brien", "''", "it''s", "back\\slash\\'", "; DROP TABLE q; --", "ñandú €"};
    for (const QString& s : texts)
        ASSERT_TRUE(exec("INSERT INTO q VALUES (" + conn->formatValue("string", s) + ")")) << s.toStdString();
    QStringList back;
    for (const XJRow& r : select("SELECT s FROM q"))
        back << r.value(0).toString();
    EXPECT_EQ(back, texts);
    EXPECT_EQ(conn->normalizeValue("it's"), QStringLiteral("it''s"));
}

TEST_F(SqliteTest, BoundParameters)
{
    ASSERT_TRUE(exec("CREATE TABLE p (a VARCHAR, b INTEGER, c FLOAT, d CLOB)"));
    auto st = conn->cursor();
    // Bound values bypass formatValue(), so the quote in x'y needs no doubling. The integer 3
    // reads back as a 64-bit value, and the blob keeps its leading zero byte.
    ASSERT_TRUE(st->execute("INSERT INTO p VALUES (?, ?, ?, ?)", {"x'y", 3, 1.5, QByteArray("\x00z", 2)}));
    EXPECT_EQ(st->rowCount(), 1);
    ASSERT_TRUE(st->execute("SELECT * FROM p WHERE a = ?", {"x'y"}));
    EXPECT_EQ(st->columnNames(), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(st->fetchAll(), XJRows({{"x'y", 3LL, 1.5, QByteArray("\x00z", 2)}}));
}

// Rows handed out by fetchOne, fetchMany and fetchAll leave the statement: it keeps
// no second hold on them (a read result is not held twice in memory).
TEST_F(SqliteTest, HandedOutRowsLeaveTheStatement)
{
    auto st = conn->cursor();
    ASSERT_TRUE(st->execute("SELECT 1, 'a' UNION ALL SELECT 2, 'b' UNION ALL SELECT 3, 'c' UNION ALL SELECT 4, 'd'"));
    bool ok = false;
    XJRow one = st->fetchOne(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(one, XJRow({1LL, "a"}));
    // A Qt container is detached when nobody else shares its data. If the statement had kept a
    // copy of the row, the two would share it and this check would fail.
    EXPECT_TRUE(one.isDetached());
    XJRows two = st->fetchMany(1);
    ASSERT_EQ(two, XJRows({{2LL, "b"}}));
    EXPECT_TRUE(two[0].isDetached());
    XJRows rest = st->fetchAll();
    ASSERT_EQ(rest, XJRows({{3LL, "c"}, {4LL, "d"}}));
    EXPECT_TRUE(rest[0].isDetached());
    EXPECT_TRUE(rest[1].isDetached());
    // The three kinds of fetch continue from one another: row 1, then row 2, then 3 and 4. After
    // that fetchAll() gives nothing, and fetchOne() gives an empty row with ok set to false.
    EXPECT_FALSE(st->hasRows());
    EXPECT_TRUE(st->fetchAll().isEmpty());
    EXPECT_FALSE(st->fetchOne(&ok).size());
    EXPECT_FALSE(ok);
}

TEST_F(SqliteTest, TwoFetchCursorsEachGetTheirOwnRows)
{
    ASSERT_TRUE(exec("CREATE TABLE a (n INTEGER)"));
    ASSERT_TRUE(exec("CREATE TABLE b (n INTEGER)"));
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO a VALUES (%1)").arg(i));
    // Starts at 10 so that the condition n > 10 has a row to exclude, leaving 11 to 14.
    for (int i = 10; i <= 14; ++i)
        exec(QStringLiteral("INSERT INTO b VALUES (%1)").arg(i));
    XJSqlDriver* d = conn->driver();
    auto ca = conn->cursor();
    auto cb = conn->cursor();
    StatementLog sent(d);
    // refreshQuery() sends its SELECT at once, as the log shows. The name passed here ties the
    // later calls to this result, so a and b can be read alternately.
    d->refreshQuery("cur_a_00000001", "n", "a", "1 = 1 ORDER BY n", ca.get(), conn->db());
    d->refreshQuery("cur_b_00000001", "n", "b", "n > 10 ORDER BY n", cb.get(), conn->db());
    EXPECT_EQ(sent.take(), QStringList({"SELECT n FROM a WHERE 1 = 1 ORDER BY n", "SELECT n FROM b WHERE n > 10 ORDER BY n"}));
    d->refreshFetch(2, "cur_a_00000001", "a", ca.get(), "n", "1 = 1");
    d->refreshFetch(1000, "cur_b_00000001", "b", cb.get(), "n", "n > 10");
    // Only 2 rows of a were fetched ahead, yet all 3 are returned: fetchAll() joins the rows
    // already read with those still pending. For b the request for 1000 exceeds the 4 rows there
    // are, which does no harm.
    EXPECT_EQ(d->fetchAll(ca.get(), "a", "1 = 1", "n", "cur_a_00000001"), XJRows({{1LL}, {2LL}, {3LL}}));
    EXPECT_EQ(d->fetchAll(cb.get(), "b", "n > 10", "n", "cur_b_00000001"), XJRows({{11LL}, {12LL}, {13LL}, {14LL}}));
    // Returned once, then nothing new.
    EXPECT_TRUE(d->fetchAll(ca.get(), "a", "1 = 1", "n", "cur_a_00000001").isEmpty());
    EXPECT_TRUE(d->fetchAll(ca.get(), "a", "1 = 1", "n", "cur_unknown").isEmpty());
}

TEST_F(SqliteTest, FetchFailureGivesNoRows)
{
    XJSqlDriver* d = conn->driver();
    auto c = conn->cursor();
    d->refreshQuery("cur_x_00000001", "n", "missing", "1 = 1", c.get(), conn->db());
    // The capture starts after refreshQuery(), so the expected message has to come from the fetch,
    // where the engine's own reason is printed as well.
    testing::internal::CaptureStdout();
    d->refreshFetch(10, "cur_x_00000001", "missing", c.get(), "n", "1 = 1");
    EXPECT_TRUE(d->fetchAll(c.get(), "missing", "1 = 1", "n", "cur_x_00000001").isEmpty());
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_TRUE(printed.contains("SQL3Driver:: refreshFetch\nno such table: missing"));
}

TEST(SqliteConnect, UnopenableFileGivesNoHandle)
{
    LogCapture logs;
    // SQLite can create a missing file but not a missing directory, so this open is bound to fail.
    // The object must still be usable: each call below answers false or null without a handle.
    XJConnection c("/nonexistent-dir/x/db.sqlite3", QString(), QString(), QString(), QString(), "SQLite3");
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.db(), nullptr);
    EXPECT_TRUE(c.lastError().startsWith("No se pudo abrir la base de datos /nonexistent-dir/x/db.sqlite3"));
    EXPECT_FALSE(c.execute_query("SELECT 1"));
    EXPECT_FALSE(c.existsTable("t"));
    EXPECT_TRUE(c.queryUpdate("t", "a = 1", "1 = 1").isNull());
}

TEST_F(SqliteTest, ManagersComeFromTheFactoriesAndDieWithTheConnection)
{
    int made = 0;
    // The factory is static and applies to every connection. It also holds a reference to the
    // local made, so it must be removed before this test returns.
    XJConnection::setManagerFactory([&made](XJConnection* c) -> QObject* {
        ++made;
        auto* o = new QObject;
        o->setObjectName(c->DBName());
        return o;
    });
    QPointer<QObject> m = conn->manager();
    ASSERT_TRUE(m);
    // The manager is made on first use and kept: the second call returns the same object and made
    // stays at 1.
    EXPECT_EQ(conn->manager(), m.data());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(m->objectName(), QStringLiteral("corvane"));
    EXPECT_EQ(conn->managerModules(), nullptr);
    // The QPointer turns null when its object is deleted, which shows that the connection owns the
    // manager.
    conn.reset();
    EXPECT_TRUE(m.isNull());
    XJConnection::setManagerFactory(nullptr);
}

TEST_F(SqliteTest, PendingFetchSurvivesCommitAndRollback)
{
    ASSERT_TRUE(exec("CREATE TABLE a (n INTEGER)"));
    for (int i = 1; i <= 5; ++i)
        exec(QStringLiteral("INSERT INTO a VALUES (%1)").arg(i));
    XJSqlDriver* d = conn->driver();
    auto c = conn->cursor();
    d->refreshQuery("cur_a_00000001", "n", "a", "1 = 1 ORDER BY n", c.get(), conn->db());
    // Reads 2 of the 5 rows, so the statement is still in the middle of its result while the
    // transactions below run.
    d->refreshFetch(2, "cur_a_00000001", "a", c.get(), "n", "1 = 1");
    FakeCursor cur;
    ASSERT_TRUE(conn->doTransaction(&cur));
    ASSERT_TRUE(exec("INSERT INTO a VALUES (6)"));
    ASSERT_TRUE(conn->doRollback(&cur));
    ASSERT_TRUE(conn->doTransaction(&cur));
    // Changes no value but is a real write, so the commit has something to store while the read is
    // pending.
    ASSERT_TRUE(exec("UPDATE a SET n = n WHERE n = 1"));
    ASSERT_TRUE(conn->doCommit(&cur));
    EXPECT_FALSE(d->inTransaction());
    // All 5 rows must arrive, 2 read before the transactions and 3 after. The row 6 was rolled
    // back and must not appear.
    EXPECT_EQ(d->fetchAll(c.get(), "a", "1 = 1", "n", "cur_a_00000001").size(), 5);
}

TEST_F(SqliteTest, UnfinishedOperationsLogTheirMarker)
{
    conn->finish();
    // Answers true although it only logs its marker, so callers cannot take the result as proof
    // that a check was made.
    EXPECT_TRUE(conn->md5TuplesStateTable("cur_t_00000001"));
    EXPECT_EQ(logs.count("30 Not yet impl.: finish("), 1);
    EXPECT_EQ(logs.count("30 Not yet impl.: md5TuplesStateTable("), 1);
    EXPECT_FALSE(conn->mismatchedTable("t", "t"));  // no definition without a manager
    EXPECT_EQ(logs.count("operación no soportada"), 0);
}

TEST_F(SqliteTest, DebugModeLogsEachLevel)
{
    // Written to the settings and not to the connection, yet it takes effect on conn, which was
    // opened before.
    HXSettings().writeEntry("application/isDebuggerMode", true);
    FakeCursor c;
    conn->doTransaction(&c);
    conn->doTransaction(&c);
    conn->doCommit(&c);
    conn->doCommit(&c);
    // Switches the setting back for the tests that follow. The extra transaction after it must log
    // nothing, which is why the counts below stay at 1.
    HXSettings().writeEntry("application/isDebuggerMode", false);
    conn->doTransaction(&c);
    conn->doCommit(&c);
    // The number in each message is the lower of the two levels involved: beginning (0 to 1) and
    // ending (1 to 0) both show 0, while creating and releasing the savepoint show 1.
    EXPECT_EQ(logs.count("20 Iniciando Transacción... 0"), 1);
    EXPECT_EQ(logs.count("20 Creando punto de salvaguarda 1"), 1);
    EXPECT_EQ(logs.count("20 Liberando punto de salvaguarda 1..."), 1);
    EXPECT_EQ(logs.count("20 Terminando transacción... 0"), 1);
}
