// The manager on a real database: SQLite temp files, or (built with
// CORVANE_METADATA_PG) the test PostgreSQL named by CORVANE_TEST_PGHOST/PGPORT/PGUSER.
#include "mdfixtures.h"
#include "core/logging.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"
#include "sql/xjtransactioncursor.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::CountingRules;
using corvane::test::FixtureFiles;

namespace {

// Drives the manager through a real connection, with fixture definitions and call-counting access
// rules as input, to fix its caching, table creation, existence probes and the SQL text of its
// conditions. Every test of the fixture class gets a fresh database: SetUp installs the providers
// before it opens the connection and fetches the manager from it, and TearDown drops the
// connection before it clears them. Warnings arrive by two paths, Qt's message handler and the log
// sink, each with a list of its own. The same tests build for SQLite or PostgreSQL, and pg() picks
// the expected text where the engines differ.
QStringList qtWarnings;
// Qt takes a plain function pointer as its handler, so nothing can be captured and the list has to
// live at file level. While installed it replaces the previous handler, so messages of other types
// are dropped silently.
void collectQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg)
        qtWarnings.append(msg);
}

// Outlives the fixture objects, so SetUp clears it; otherwise a test would see the warnings of the
// one before.
QStringList logWarnings;

// The SQLite build has no caller for this, hence the attribute that keeps the compiler quiet.
[[maybe_unused]] QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// GoogleTest builds a new object for each test, so the request counts in files and the call counts
// in rules start from zero every time.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setStderrLogging(false);
        sink_ = addLogSink([](const LogRecord& r) {
            if (r.level >= Level::Warning)
                logWarnings.append(r.message);
        });
        logWarnings.clear();
        qtWarnings.clear();
        // The handler that was active before is kept, because TearDown has to give it back.
        previousHandler_ = qInstallMessageHandler(collectQtWarnings);
        // The factory, both providers and the tables folder are static settings of HXManager. They
        // are in place before a connection exists that could ask for them, and the cast of
        // conn->manager() further down fails the test if another manager type turns up.
        HXManager::registerFactory();
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &files; });
        HXManager::setAccessRulesProvider([this]() -> HXAccessRules* { return &rules; });
        HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
#ifdef CORVANE_METADATA_PG
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with conn and admin_ both empty.
        if (env("CORVANE_TEST_PGHOST").isEmpty())
            GTEST_SKIP() << "CORVANE_TEST_PGHOST is not set: no test PostgreSQL";
        // Static, so it goes on counting across the fixture objects of one process: process 4711
        // uses meta_4711_0, then meta_4711_1. The process id separates test programs running side
        // by side.
        static QAtomicInt counter;
        dbName_ = QStringLiteral("meta_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
        // PostgreSQL sessions always belong to an existing database and cannot drop their own, so
        // creating and dropping go through a second connection to the maintenance database
        // postgres.
        admin_ = std::make_unique<XJConnection>("postgres", env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                                env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)",
                                                QString());
        ASSERT_TRUE(admin_->isOpen());
        ASSERT_TRUE(admin_->execute_query("CREATE DATABASE " + dbName_));
        conn = std::make_unique<XJConnection>(dbName_, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                              env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
#else
        ASSERT_TRUE(dir_.isValid());
        conn = std::make_unique<XJConnection>(dir_.filePath("meta.sqlite3"), QString(), QString(), QString(),
                                              QString(), "SQLite3");
#endif
        ASSERT_TRUE(conn->isOpen());
        mgr = qobject_cast<HXManager*>(conn->manager());
        ASSERT_NE(mgr, nullptr);
    }

    void TearDown() override {
        // The connection has to go first. PostgreSQL refuses to drop a database that still has a
        // session, and in the SQLite build dir_ is declared after conn, so it would be destroyed,
        // folder and all, while conn was still alive.
        conn.reset();
#ifdef CORVANE_METADATA_PG
        // Empty when SetUp skipped before it could connect.
        if (admin_)
            admin_->execute_query("DROP DATABASE IF EXISTS " + dbName_);
        admin_.reset();
#endif
        // Both lambdas hold this fixture's address, so they must not stay registered once the
        // object is gone.
        HXManager::setModuleFilesProvider(nullptr);
        HXManager::setAccessRulesProvider(nullptr);
        qInstallMessageHandler(previousHandler_);
        removeLogSink(sink_);
        setStderrLogging(true);
    }

    // Fixed when the program is built, not by asking the connection.
    static bool pg() {
#ifdef CORVANE_METADATA_PG
        return true;
#else
        return false;
#endif
    }

    FixtureFiles files;
    CountingRules rules;
    std::unique_ptr<XJConnection> conn;
    // Borrowed from conn and never deleted here; use it only while conn is set.
    HXManager* mgr = nullptr;

private:
    QTemporaryDir dir_;
    QString dbName_;
    std::unique_ptr<XJConnection> admin_;
    QtMessageHandler previousHandler_ = nullptr;
    int sink_ = 0;
};

// A record cursor as far as the connection's nesting needs one.
class FakeCursor : public XJTransactionCursor {
public:
    // Hands out the list itself, not a copy, so the connection can record its open levels in the
    // cursor.
    QList<int>& transactionsOpened() override { return levels; }
    int modeAccess() const override { return mode; }
    void setModeAccess(int m) override { mode = m; }
    // This answer and the next are a flat no: the fake never holds an edited buffer and never asks
    // for confirmation.
    bool askForCancelChanges() const override { return false; }
    bool isModifiedBuffer() const override { return false; }
    void select() override {}
    void emitAutoCommit() override {}
    QList<int> levels;
    int mode = Browse;
};

// The order counts: ProjectSystemTablesInOrder compares the sequence of CREATE TABLE statements
// with this very list.
const QStringList kProjectSystemTables{"hxareas", "hxmodules", "hxfiles", "hxgroups", "hxlarge",
                                       "hxserial", "hxusers",  "hxvar",   "hxmetadata"};

}  // namespace

TEST_F(ManagerTest, InitCreatesItsThreeTablesAfterTheDelay) {
    EXPECT_EQ(mgr->initCount(), 0);
    for (const char* t : {"hxmetadata", "hxseqs", "hxsettings"})
        EXPECT_FALSE(mgr->existsTable(t)) << t;
    // The wait keeps processing events, for ten seconds at most, so the delayed first run can take
    // place; a plain sleep would hold up the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mgr->initCount() == 1; }, 10000));
    for (const char* t : {"hxmetadata", "hxseqs", "hxsettings"})
        EXPECT_TRUE(mgr->existsTable(t)) << t;
    // hxupdates has a shipped definition too, but the initial run leaves it out.
    EXPECT_FALSE(mgr->existsTable("hxupdates"));
    // Called directly, the run is complete on return, so the count can be checked without waiting.
    mgr->init();
    EXPECT_EQ(mgr->initCount(), 2) << "a second run finds the tables present";
}

TEST_F(ManagerTest, ProjectSystemTablesInOrder) {
    QStringList created;
    // The prefix with its blank is 13 characters long, so "CREATE TABLE hxareas (..." is cut to
    // "hxareas (..." and the part before the first blank is the table name.
    conn->driver()->setStatementObserver([&](const QString& sql) {
        if (sql.startsWith("CREATE TABLE "))
            created.append(sql.mid(13).section(' ', 0, 0));
    });
    for (const QString& t : kProjectSystemTables) {
        const auto md = mgr->createSystemTable(t);
        ASSERT_NE(md, nullptr) << t.toStdString();
        EXPECT_EQ(md->name(), t);
        EXPECT_TRUE(mgr->existsTable(t)) << t.toStdString();
    }
    // The observer writes into a local list, so it is removed as soon as the creations are done.
    conn->driver()->setStatementObserver(nullptr);
    EXPECT_EQ(created, kProjectSystemTables);
    for (const QString& t : kProjectSystemTables)
        EXPECT_EQ(mgr->createSystemTable(t), nullptr) << "an existing table answers false: " << t.toStdString();
    EXPECT_EQ(mgr->createSystemTable("nosuchtable"), nullptr);
    // A name with path parts is answered like an unknown one, with null.
    EXPECT_EQ(mgr->createSystemTable("../tables/hxareas"), nullptr);
    // listTables() is checked only after this call has loaded the names from the database.
    mgr->loadTables();
    for (const QString& t : kProjectSystemTables)
        EXPECT_TRUE(mgr->listTables().contains(t)) << t.toStdString();
}

TEST_F(ManagerTest, SystemTableRowsRoundTrip) {
    ASSERT_NE(mgr->createSystemTable("hxvar"), nullptr);
    // Neither insert gives an id, so the column has to number the rows by itself.
    ASSERT_TRUE(conn->execute_query("INSERT INTO hxvar (idvar,idsesion,valor) VALUES ('a','s1','x')"));
    ASSERT_TRUE(conn->execute_query("INSERT INTO hxvar (idvar,idsesion,valor) VALUES ('b','s1','y')"));
    auto st = conn->cursor();
    ASSERT_TRUE(st->execute("SELECT id, idvar FROM hxvar ORDER BY id"));
    const XJRows rows = st->fetchAll();
    ASSERT_EQ(rows.size(), 2);
    // Only the step between the rows is compared, so the test does not depend on the first number
    // an engine hands out.
    EXPECT_EQ(rows[1][0].toLongLong(), rows[0][0].toLongLong() + 1) << "the serial key numbers the rows";
}

TEST_F(ManagerTest, ReadByNameCachesCreatesAndAppliesRulesOnEveryRead) {
    EXPECT_FALSE(mgr->existsTable("clientes"));
    const auto first = mgr->metadata("clientes");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(mgr->existsTable("clientes")) << "reading an ordinary definition creates its table";
    const auto second = mgr->metadata("clientes");
    EXPECT_EQ(second, first);
    // Two reads leave two rule calls but a single file request: the cache saves the parsing, while
    // the rules run again on the cached object.
    EXPECT_EQ(rules.calls.value("clientes"), 2);
    EXPECT_EQ(files.requests.value("clientes.mtd"), 1);
    // Passing true as the second argument does not get round the rules either; the count goes to
    // 3.
    mgr->metadata("clientes", true);
    EXPECT_EQ(rules.calls.value("clientes"), 3);

    const auto sys = mgr->metadata("hxareas");
    ASSERT_NE(sys, nullptr);
    EXPECT_FALSE(mgr->existsTable("hxareas")) << "system tables are never created by a read";
    // The definition is cached although no table stands behind it.
    EXPECT_EQ(mgr->metadata("hxareas"), sys);
}

TEST_F(ManagerTest, FailuresAreReportedOnceAndNotCached) {
    // Each of the three reads asks for the file again, yet the message appears once. Remembering
    // the failed name silences the repeats but does not stop the lookup, so a definition that
    // turns up later can still be found.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mgr->metadata("nada"), nullptr);
    EXPECT_EQ(qtWarnings, QStringList("HXManager : Error al cargar los metadatos para la tabla nada"));
    EXPECT_EQ(mgr->metadataCachedFails(), QStringList("nada"));
    EXPECT_EQ(files.requests.value("nada.mtd"), 3);

    // Here the file exists and the reader turns it down, which is a different path from a missing
    // file, with the same outcome: null, nothing cached, no table.
    EXPECT_EQ(mgr->metadata("badpart"), nullptr);
    EXPECT_EQ(mgr->metadata("badpart"), nullptr);
    EXPECT_EQ(files.requests.value("badpart.mtd"), 2) << "a rejected definition is not cached";
    EXPECT_FALSE(mgr->existsTable("badpart"));
    EXPECT_EQ(mgr->metadata(""), nullptr);

    // The order of these three reads matters. With the cache still empty, the padded name asks for
    // "proveedores .mtd" and fails; once the plain name has been read, the padded one is trimmed
    // to the same key and hits the cache.
    EXPECT_EQ(mgr->metadata("proveedores "), nullptr) << "the file is looked up under the untrimmed name";
    const auto p = mgr->metadata("proveedores");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mgr->metadata("proveedores "), p) << "the cache key is the trimmed name";
}

TEST_F(ManagerTest, QueryBackedTablesAreNeverCreated) {
    const auto q = mgr->createTable(QStringLiteral("qclientes"));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isQuery());
    EXPECT_FALSE(mgr->existsTable("qclientes"));
    EXPECT_TRUE(mgr->existsTable("clientes")) << "its base tables were read and created";
    // Pointer equality: the query-backed table holds the very field object of the cached base
    // table, not a copy of it.
    EXPECT_EQ(q->field("nombre"), mgr->metadata("clientes")->field("nombre"));
}

TEST_F(ManagerTest, CreateTableForms) {
    // A null definition and an empty name are both answered with null.
    EXPECT_EQ(mgr->createTable(HXTableMetaDataPtr()), nullptr);
    EXPECT_EQ(mgr->createTable(QString()), nullptr);
    const auto p = mgr->createTable(QStringLiteral("proveedores"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mgr->listTables().contains("proveedores"));
    EXPECT_EQ(mgr->createTable(p), p) << "an existing table gives its definition";

    // Built by hand with two fields of type unlock, a combination the manager refuses. The refusal
    // must leave a log warning, no table and no open transaction level.
    auto bad = std::make_shared<HXTableMetaData>("dosunlock", "Dos");
    bad->addFieldMD(std::make_shared<HXFieldMetaData>("id", "Id", false, true, "uint"));
    bad->addFieldMD(std::make_shared<HXFieldMetaData>("b1", "B1", false, false, "unlock"));
    bad->addFieldMD(std::make_shared<HXFieldMetaData>("b2", "B2", false, false, "unlock"));
    EXPECT_EQ(mgr->createTable(bad), nullptr);
    EXPECT_TRUE(logWarnings.contains("HXManager : No se ha podido crear la tabla dosunlock"));
    EXPECT_FALSE(mgr->existsTable("dosunlock"));
    EXPECT_EQ(conn->transactionLevel(), 0);
}

TEST_F(ManagerTest, FinishKeepsTheSystemCache) {
    const auto sys = mgr->metadata("hxareas");
    const auto c = mgr->metadata("clientes");
    ASSERT_NE(sys, nullptr);
    ASSERT_NE(c, nullptr);
    // Loads the table names first, so that the empty list after finish() proves something.
    mgr->loadTables();
    mgr->finish();
    EXPECT_TRUE(mgr->listTables().isEmpty());
    EXPECT_EQ(mgr->metadata("hxareas"), sys);
    const auto again = mgr->metadata("clientes");
    // c still holds the old definition, so its address cannot have been reused and a different
    // pointer really means a new read.
    EXPECT_NE(again, c);
    EXPECT_EQ(c->field("nombre")->name(), "nombre") << "a definition outlives the cache that held it";
    // A copy of the same definition still counts as different here; comparing the object with
    // itself answers true.
    HXTableMetaData copy(again.get());
    EXPECT_FALSE(mgr->checkMetaData(again.get(), &copy));
    EXPECT_TRUE(mgr->checkMetaData(again.get(), again.get()));
}

TEST_F(ManagerTest, ProbeInsideAnOpenTransaction) {
    ASSERT_NE(mgr->createSystemTable("hxseqs"), nullptr);
    ASSERT_TRUE(conn->driver()->transaction());
    // In PostgreSQL a failed statement spoils the whole transaction until it is rolled back.
    // Probing a missing table must therefore not leave such an error behind, or the insert and the
    // commit below would fail.
    EXPECT_FALSE(mgr->existsTable("nada"));
    EXPECT_TRUE(mgr->existsTable("hxseqs")) << "a failed probe leaves the transaction usable";
    EXPECT_TRUE(conn->execute_query("INSERT INTO hxseqs (tabla,campo,seq) VALUES ('t','c',1)"));
    EXPECT_TRUE(conn->driver()->commitTransaction());
    auto st = conn->cursor();
    ASSERT_TRUE(st->execute("SELECT seq FROM hxseqs"));
    EXPECT_EQ(st->fetchAll().size(), 1);
}

TEST_F(ManagerTest, ProbeTakesOnlyTableNames) {
    ASSERT_NE(mgr->createSystemTable("hxseqs"), nullptr);
    // Pasted unchecked into a statement, this text would drop the table; the last check shows that
    // it is still there.
    EXPECT_FALSE(mgr->existsTable("hxseqs; DROP TABLE hxseqs"));
    // This one would make a well-formed query with the rest commented out, and could pass for an
    // existing table.
    EXPECT_FALSE(mgr->existsTable("hxseqs WHERE 1=0 --"));
    EXPECT_TRUE(mgr->existsTable("hxseqs"));
}

TEST_F(ManagerTest, AssignConditions) {
    const auto clientes = mgr->metadata("clientes");
    const auto q = mgr->metadata("qclientes");
    ASSERT_NE(clientes, nullptr);
    ASSERT_NE(q, nullptr);
    // Fields made by hand belong to no table, so their conditions carry the bare name. codcliente
    // comes from clientes and is its key, so the three-argument call writes clientes.codcliente,
    // while the two-argument call leaves the prefix out.
    auto nombre = std::make_shared<HXFieldMetaData>("nombre", "Nombre", true, false, "string", 40);
    auto cantidad = std::make_shared<HXFieldMetaData>("cantidad", "Cantidad", true, false, "uint");
    auto fecha = std::make_shared<HXFieldMetaData>("fecha", "Fecha", true, false, "date");
    auto activo = std::make_shared<HXFieldMetaData>("activo", "Activo", true, false, "bool");
    const auto cod = clientes->field("codcliente");
    // The conditions are built while the array is filled; what only labels a mismatch.
    struct Case { const char* what; QString got; QString sqlite; QString pg; };
    // A percent sign in the value turns the comparison into LIKE, and the upper flag raises both
    // sides, so "Ana%" becomes upper(nombre) LIKE 'ANA%'; numbers ignore the flag. A missing
    // field, name or type gives 1 = 1, which filters nothing. A null bool is where the engines
    // part: SQLite gets 1 = 1, PostgreSQL activo = Null.
    const Case cases[] = {
        {"like upper", mgr->formatAssignValue(nombre, "Ana%", true), "upper(nombre) LIKE 'ANA%'",
         "upper(nombre) LIKE 'ANA%'"},
        {"like", mgr->formatAssignValue(nombre, "Ana%", false), "nombre LIKE 'Ana%'", "nombre LIKE 'Ana%'"},
        {"equal", mgr->formatAssignValue(nombre, "Ana", false), "nombre = 'Ana'", "nombre = 'Ana'"},
        {"quote", mgr->formatAssignValue(nombre, "O'Hara", false), "nombre = 'O''Hara'", "nombre = 'O''Hara'"},
        {"number upper", mgr->formatAssignValue(cantidad, 5, true), "cantidad = 5", "cantidad = 5"},
        {"number", mgr->formatAssignValue("cantidad", "uint", 5), "cantidad = 5", "cantidad = 5"},
        {"date", mgr->formatAssignValue(fecha, "31-12-2024", false), "fecha = '2024-12-31'",
         "fecha = '2024-12-31'"},
        {"bool", mgr->formatAssignValue(activo, true, false), "activo = 1", "activo = true"},
        {"none string", mgr->formatAssignValue(nombre, QVariant(), false), "nombre = Null", "nombre = Null"},
        {"none bool", mgr->formatAssignValue(activo, QVariant(), false), "1 = 1", "activo = Null"},
        {"pk two args", mgr->formatAssignValue(cod, "0001"), "codcliente = '0001'", "codcliente = '0001'"},
        {"pk three args", mgr->formatAssignValue(cod, "0001", false), "clientes.codcliente = '0001'",
         "clientes.codcliente = '0001'"},
        {"named field", mgr->formatAssignValue("c.nombre", nombre, "Ana", true), "upper(c.nombre) = 'ANA'",
         "upper(c.nombre) = 'ANA'"},
        {"query key copy", mgr->formatAssignValue(q->field("codcliente"), "7", false),
         "clientes.codcliente = '7'", "clientes.codcliente = '7'"},
        {"query field", mgr->formatAssignValue(q->field("razon"), "R", false), "proveedores.razon = 'R'",
         "proveedores.razon = 'R'"},
        {"query own field", mgr->formatAssignValue(q->field("extra"), 3, false), "proveedores.extra = 3",
         "proveedores.extra = 3"},
        {"shared field", mgr->formatAssignValue(q->field("nombre"), "A", false), "nombre = 'A'", "nombre = 'A'"},
        {"no field", mgr->formatAssignValue(HXFieldMetaDataPtr(), "x", false), "1 = 1", "1 = 1"},
        {"no name", mgr->formatAssignValue(QString(), "string", "x"), "1 = 1", "1 = 1"},
        {"no type", mgr->formatAssignValue("nombre", QString(), "x"), "1 = 1", "1 = 1"},
    };
    // EXPECT rather than ASSERT, so one run reports every mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(c.got, pg() ? c.pg : c.sqlite) << c.what;
}

TEST_F(ManagerTest, LikeConditions) {
    const auto clientes = mgr->metadata("clientes");
    ASSERT_NE(clientes, nullptr);
    auto nombre = std::make_shared<HXFieldMetaData>("nombre", "Nombre", true, false, "string", 40);
    auto campo = std::make_shared<HXFieldMetaData>("campo", "Campo", true, false, "bool");
    auto cantidad = std::make_shared<HXFieldMetaData>("cantidad", "Cantidad", true, false, "uint");
    struct Case { const char* what; QString got; QString sqlite; QString pg; };
    // The value is a prefix: "an" in upper case becomes 'AN%%', and the doubled percent matches
    // just what a single one does. A bool takes the words Sí and No instead of a pattern, and a
    // null value asks for IS NULL. PostgreSQL text comparisons also get a ::text cast.
    const Case cases[] = {
        {"bool yes", mgr->formatAssignValueLike(campo, "Sí", false), "campo =1", "campo ='t'"},
        {"bool no", mgr->formatAssignValueLike("campo", "bool", "No", false), "campo =0", "campo ='f'"},
        {"string upper", mgr->formatAssignValueLike(nombre, "an", true), "upper(nombre) LIKE 'AN%%'",
         "upper(nombre) ::text LIKE 'AN%%'"},
        // upper() of a number takes its text (PostgreSQL has no upper(int)); a bool is no text
        {"number upper", mgr->formatAssignValueLike(cantidad, 5, true), "upper(CAST(cantidad AS TEXT)) LIKE '5%%'",
         "upper(CAST(cantidad AS TEXT)) ::text LIKE '5%%'"},
        {"bool upper", mgr->formatAssignValueLike(campo, "Sí", true), "campo =1", "campo ='t'"},
        {"quote", mgr->formatAssignValueLike("n", nombre, "O'H", false), "n LIKE 'O''H%%'",
         "n ::text LIKE 'O''H%%'"},
        {"pk", mgr->formatAssignValueLike(clientes->field("codcliente"), "00", false),
         "clientes.codcliente LIKE '00%%'", "clientes.codcliente ::text LIKE '00%%'"},
        {"none", mgr->formatAssignValueLike(nombre, QVariant(), false), "nombre IS NULL", "nombre IS NULL"},
        {"no field", mgr->formatAssignValueLike(HXFieldMetaDataPtr(), "x", false), "1 = 1", "1 = 1"},
        {"no field named", mgr->formatAssignValueLike("n", HXFieldMetaDataPtr(), "x", false), "1 = 1", "1 = 1"},
        {"no type", mgr->formatAssignValueLike("n", QString(), "x", false), "1 = 1", "1 = 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, pg() ? c.pg : c.sqlite) << c.what;
    // The engine takes the upper-cased conditions of a number and a bool and finds the row.
    for (const QString& cond : {mgr->formatAssignValueLike(cantidad, 5, true), mgr->formatAssignValueLike(campo, "Sí", true)}) {
        auto st = conn->cursor();
        // One row with cantidad 5 and campo true, so each condition must count exactly 1.
        // PostgreSQL needs a real boolean to compare with 't', SQLite a 1.
        const QString row = pg() ? "SELECT 5 AS cantidad, true AS campo" : "SELECT 5 AS cantidad, 1 AS campo";
        ASSERT_TRUE(st->execute("SELECT count(*) FROM (" + row + ") t WHERE " + cond)) << st->lastError().toStdString();
        EXPECT_EQ(st->fetchAll(), XJRows({{1LL}})) << cond.toStdString();
    }
    // Without a type or a field, formatValue answers a null value, whereas formatValueLike below
    // answers empty text.
    EXPECT_TRUE(mgr->formatValue(QString(), "x").isNull());
    EXPECT_TRUE(mgr->formatValue(HXFieldMetaDataPtr(), "x").isNull());
    EXPECT_EQ(mgr->formatValueLike(HXFieldMetaDataPtr(), "x"), "");
    EXPECT_EQ(mgr->formatValue(nombre, "a", true), "'A'");
}

TEST_F(ManagerTest, TablesCreatedInsideATransactionAreSeenBySameSession) {
    FakeCursor cursor;
    ASSERT_TRUE(conn->doTransaction(&cursor));
    const auto p = mgr->metadata("proveedores");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mgr->existsTable("proveedores"));
    EXPECT_EQ(mgr->createTable(QStringLiteral("proveedores")), p);
    // Creating the table inside the transaction neither closed the cursor's level nor left another
    // one open.
    EXPECT_EQ(conn->transactionLevel(), 1);
    ASSERT_TRUE(conn->doCommit(&cursor));
    EXPECT_TRUE(mgr->existsTable("proveedores"));
}
