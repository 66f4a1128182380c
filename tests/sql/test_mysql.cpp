// The MySQL drivers: fixed answers and literals, then both drivers against the test
// MariaDB server.
#include "sqltestsupport.h"

#include "sql/drivers/hxmysql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <atomic>
#include <thread>

using namespace corvane;
using namespace corvane::test;

namespace {

// These aliases also serve as the parameters of MysqlTest, so each test there runs once per
// driver.
const char* const kMyISAM = "MySQL_MyISAM (EN OBRAS)";
const char* const kInnoDB = "MySQL_INNODB (EN OBRAS)";

// The counter table behind serial fields. It is static because callers pass its address on. Only
// tabla is marked as key here, but the table created from it is keyed by tabla and campo together.
const XJTableDef& hxseqsDef()
{
    static const XJTableDef def{"hxseqs",
                                {field("tabla", "string", 255, true, false), field("campo", "string", 255, false, false),
                                 field("seq", "uint", 0, false, false)}};
    return def;
}

}  // namespace

TEST(MysqlDrivers, OfferedWhenTheClientLibraryLoads)
{
    HXMYSQL_MYISAM my;
    HXMYSQL_INNODB inno;
    XJSqlDrivers r;
    // What is offered depends on the client library of the machine. Without it both checks demand
    // that the aliases are unknown, and the rest is skipped because it needs the library.
    if (!my.safe_load()) {
        EXPECT_FALSE(r.aliasList().contains(kMyISAM));
        EXPECT_TRUE(r.aliasToName(kInnoDB).isNull());
        GTEST_SKIP() << "libmariadb cannot be loaded here (scripts/setup installs it): the drivers are not offered";
    }
    EXPECT_TRUE(r.aliasList().contains(kMyISAM));
    EXPECT_TRUE(r.aliasList().contains(kInnoDB));
    EXPECT_EQ(r.aliasToName(kInnoDB), QStringLiteral("hxmysql_innodb"));
    EXPECT_EQ(r.port(kMyISAM), QStringLiteral("3306"));
    EXPECT_EQ(r.isDesktopFile(kMyISAM), QVariant(false));
    // Loading takes the name in upper case, although aliasToName gives it in lower case.
    ASSERT_TRUE(r.loadDriver("HXMYSQL_INNODB"));
    EXPECT_EQ(r.driverName(), QStringLiteral("HXMYSQL_INNODB"));

    struct Flags {
        XJSqlDriver* d;
        const char *name, *alias;
        bool noInnoDB;
    };
    for (const Flags& f : {Flags{&my, "HXMYSQL_MyISAM", kMyISAM, true}, Flags{&inno, "HXMYSQL_INNODB", kInnoDB, false}}) {
        EXPECT_EQ(f.d->driverName(), QString::fromLatin1(f.name));
        EXPECT_EQ(f.d->alias(), QString::fromUtf8(f.alias));
        EXPECT_EQ(f.d->version(), QStringLiteral("0.4"));
        EXPECT_EQ(f.d->defaultPort(), 3306);
        EXPECT_TRUE(f.d->useThreads());
        EXPECT_FALSE(f.d->useTimer());
        EXPECT_FALSE(f.d->mobile());
        EXPECT_FALSE(f.d->selfContained());
        EXPECT_FALSE(f.d->desktopFile());
        EXPECT_TRUE(f.d->cascadeSupport());
        EXPECT_TRUE(f.d->canDetectLocks());
        // The cast is used for both drivers, so it relies on HXMYSQL_INNODB deriving from
        // HXMYSQL_MYISAM. This flag is what tells the two apart besides name and alias.
        EXPECT_EQ(static_cast<HXMYSQL_MYISAM*>(f.d)->noInnoDB(), f.noInnoDB);
    }
}

TEST(MysqlFormatValue, LiteralsPerType)
{
    struct Case {
        const char* type;
        QVariant value;
        bool upper;
        QString expected;  // null: no literal
    };
    const QVariant None;
    // A value that does not fit its type gets a null string, not a literal: "quizá" is no bool and
    // "1; DROP TABLE x" is no int. An absent value is Null for numbers, dates and bools but '' for
    // texts. Quotes are doubled while a backslash stays single, so 'ends\' is a complete literal
    // only in a session that reads backslash as a plain character; QuotedTextsRoundTrip checks
    // that against the server.
    const std::vector<Case> cases{
        {"bool", true, false, "true"},
        {"bool", "Sí", false, "true"},
        {"unlock", "false", false, "false"},
        {"bool", "quizá", false, QString()},
        {"bool", None, false, "Null"},
        {"uint", 7, false, "7"},
        {"int", "-3", false, "-3"},
        {"double", "2.5", false, "2.5"},
        {"serial", None, false, "Null"},
        {"int", "", false, "Null"},
        {"int", "1; DROP TABLE x", false, QString()},
        {"date", "25-12-2018", false, "'2018-12-25'"},
        {"date", "", false, "Null"},
        {"time", "10:30:00", false, "'10:30:00'"},
        {"time", None, false, "Null"},
        {"string", "O'Brien", false, "'O''Brien'"},
        {"string", "ends\\", false, "'ends\\'"},
        {"string", "ana", true, "'ANA'"},
        {"string", "QT_TRANSLATE_NOOP(\"MetaData\",\"Hola\")", false, "'Hola'"},
        {"string", None, false, "''"},
        {"string", "", false, "''"},
        {"stringlist", "a'b", false, "'a''b'"},
        {"pixmap", None, false, "''"},
        {"bytearray", QByteArray("\x00'", 2), false, "X'0027'"},
        {"string", QByteArray("a'b"), false, "'a''b'"},  // bytes for a text field: their text
    };
    HXMYSQL_INNODB d;
    for (const Case& c : cases) {
        const QString got = d.formatValue(QString::fromLatin1(c.type), c.value, c.upper);
        EXPECT_EQ(got, c.expected) << c.type << " " << pyrepr(c.value).toStdString();
        // Qt holds a null and an empty QString to be equal, so the comparison above cannot tell
        // "no literal" from an empty one.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.type << " " << pyrepr(c.value).toStdString();
    }
    // Bools are compared with =1 or =0 instead of LIKE. Texts match by their beginning and dates
    // by their end. In LIKE, two percent signs match the same as one.
    EXPECT_EQ(d.formatValueLike("bool", "Sí", false), QStringLiteral("=1"));
    EXPECT_EQ(d.formatValueLike("bool", "No", false), QStringLiteral("=0"));
    EXPECT_EQ(d.formatValueLike("string", "an'a", true), QStringLiteral("LIKE 'AN''A%%'"));
    EXPECT_EQ(d.formatValueLike("date", "25-12-2018", false), QStringLiteral("LIKE '%%2018-12-25'"));
    EXPECT_EQ(d.normalizeValue("it's"), QStringLiteral("it''s"));
    // Null stays null and does not become an empty text.
    EXPECT_TRUE(d.normalizeValue(QString()).isNull());
    EXPECT_EQ(d.queryUpdate("t", "a = 1", "k = 2"), QStringLiteral("UPDATE t SET a = 1 WHERE k = 2"));
}

TEST(MysqlCreateText, TypeWordsEngineAndCounterKey)
{
    HXMYSQL_MYISAM my;
    HXMYSQL_INNODB inno;
    // One field per type. A string without a length becomes VARCHAR(255), int is INT2 while uint
    // and serial are INT4, and the serial has no AUTO_INCREMENT because its numbers come from
    // hxseqs.
    const XJTableDef def{"t", {field("id", "serial", 0, true), field("nombre", "string", 30, false, false),
                               field("s", "string"), field("n", "int"), field("u", "uint"), field("d", "double"),
                               field("f", "date"), field("h", "time"), field("b", "bool"), field("x", "bytearray"),
                               field("l", "stringlist")}};
    const QString cols = "CREATE TABLE t (id INT4 PRIMARY KEY,nombre VARCHAR(30) NOT NULL,s VARCHAR(255) NULL,"
                         "n INT2 NULL,u INT4 NULL,d FLOAT8 NULL,f DATE NULL,h TIME NULL,b BOOLEAN NULL,"
                         "x LONGBLOB NULL,l LONGTEXT NULL)";
    // The two drivers must differ in nothing but the engine.
    EXPECT_EQ(inno.sqlCreateTable(&def), cols + " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
    EXPECT_EQ(my.sqlCreateTable(&def), cols + " ENGINE=MyISAM DEFAULT CHARSET=utf8mb4");
    // The key takes the first 120 characters of each column. At up to 4 bytes a character in
    // utf8mb4 that is 2 * 120 * 4 = 960 bytes, within MyISAM's limit of 1000; whole columns would
    // need 2040.
    EXPECT_EQ(inno.sqlCreateTable(&hxseqsDef()),
              QStringLiteral("CREATE TABLE hxseqs (tabla VARCHAR(255) NOT NULL,campo VARCHAR(255) NOT NULL,"
                             "seq INT4 NOT NULL,PRIMARY KEY (tabla(120),campo(120))) ENGINE=InnoDB DEFAULT "
                             "CHARSET=utf8mb4"));
}

// The database is made once and shared by all tests of the suite, under both drivers, so each test
// must take its table names from table().
class MysqlTest : public ConnectionSuite {
protected:
    void SetUp() override
    {
        // The macro returns from the function it stands in, so it has to be used directly here.
        // When SetUp skips, the test body does not run, and conn is still null in TearDown.
        CORVANE_REQUIRE_MYSQL(server);
        if (suiteDb().isEmpty()) {
            // Connects with no database name, since the suite's database does not exist yet.
            XJConnection admin(QString(), server.socket, QString(), server.user, QString(), kInnoDB);
            ASSERT_TRUE(admin.isOpen()) << admin.lastError().toStdString();
            suiteDb() = uniqueName("corvane_sql");
            ASSERT_TRUE(admin.execute_query("CREATE DATABASE " + suiteDb()));
            XJConnection c(suiteDb(), server.socket, QString(), server.user, QString(), kInnoDB);
            // The counter table is made over an InnoDB connection, so it is an InnoDB table in the
            // MyISAM tests as well.
            ASSERT_TRUE(c.createTable(&hxseqsDef()));
        }
        conn.reset(open(GetParam()));
        ASSERT_TRUE(conn->isOpen()) << conn->lastError().toStdString();
    }

    // Compares the text, not the pointer.
    bool innodb() const { return QString::fromUtf8(GetParam()) == kInnoDB; }
    // The caller owns the connection and has to check isOpen(). The server is reached by its Unix
    // socket, so the path is given and the port stays empty.
    XJConnection* open(const char* alias)
    {
        return new XJConnection(suiteDb(), server.socket, QString(), server.user, QString(), QString::fromUtf8(alias));
    }
    MysqlServer server;
};

TEST_P(MysqlTest, NestedTransactionStatements)
{
    // Level 1 sends START TRANSACTION and SAVEPOINT sv_0, so the next level uses sv_1. Savepoints
    // go by level, not by cursor: when b opened level 2, a commit on a still releases sv_1. Both
    // drivers must send the same statements; only the effect on the rows depends on the engine.
    runNesting(*conn, savepointNesting("START TRANSACTION", "COMMIT", "ROLLBACK"));
    EXPECT_FALSE(conn->driver()->inTransaction());
}

TEST_P(MysqlTest, InnerRollbackAndCommitPerEngine)
{
    const QString t = table("nest");
    const XJTableDef def{t, {field("n", "uint", 0, true)}};
    ASSERT_TRUE(conn->createTable(&def));
    FakeCursor c;
    // Row 1 is inserted at level 1 and row 2 at level 2. The rollback returns to the savepoint
    // between them, and the commit then keeps what is left.
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO " + t + " VALUES (1)");
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO " + t + " VALUES (2)");
    ASSERT_TRUE(conn->doRollback(&c));
    ASSERT_TRUE(conn->doCommit(&c));
    // MyISAM keeps every row: the engine has no transactions.
    EXPECT_EQ(select("SELECT n FROM " + t + " ORDER BY n"), innodb() ? XJRows({{1LL}}) : XJRows({{1LL}, {2LL}}));

    // This time the rollback is at the outermost level. It succeeds on MyISAM too, where the
    // server gives only a warning for rows it cannot take back.
    ASSERT_TRUE(conn->doTransaction(&c));
    exec("INSERT INTO " + t + " VALUES (3)");
    ASSERT_TRUE(conn->doRollback(&c));
    EXPECT_EQ(select("SELECT count(*) FROM " + t + " WHERE n = 3"), XJRows({{innodb() ? 0LL : 1LL}}));
}

TEST_P(MysqlTest, StepFailuresAreReported)
{
    XJSqlDriver* d = conn->driver();
    ASSERT_TRUE(d->transaction());
    // Savepoint 5 was never set, so the server refuses the statement. The error kept by the driver
    // and the logged line are worded differently, and both are compared.
    EXPECT_FALSE(d->releaseSavePoint(5));
    EXPECT_EQ(d->lastError(), QStringLiteral("No se pudo release a punto de salvaguarda (RELEASE SAVEPOINT sv_5)"));
    EXPECT_EQ(logs.count("MySQLDriver:: No se pudo release a punto de salvaguarda RELEASE SAVEPOINT sv_5\n "), 1);
    EXPECT_FALSE(d->rollbackSavePoint(4));
    EXPECT_EQ(d->lastError(), QStringLiteral("No se pudo rollback a punto de salvaguarda (ROLLBACK TO SAVEPOINTt sv_4)"));
    EXPECT_EQ(logs.count(d->driverName() + ":: No se pudo rollback a punto de salvaguarda ROLLBACK TO SAVEPOINT sv_4\n "),
              1);
    // The failed savepoint statements have not ended the transaction, so it still has to be closed
    // before going on.
    EXPECT_TRUE(d->rollbackTransaction());
    EXPECT_FALSE(d->execute_query("SELEC 1"));
    EXPECT_EQ(d->lastError(), QStringLiteral("No se puedo ejecutar la siguiente query SELEC 1"));

    // From here each call must fail with a warning because the connection is closed. The log is
    // cleared first so that only new lines can match.
    d->closeConnection();
    logs.clear();
    EXPECT_FALSE(d->savePoint(1));
    EXPECT_TRUE(logs.has(Level::Warning, d->driverName() + "::savePoint: Database not open"));
    EXPECT_FALSE(d->execute_query("SELECT 1"));
    EXPECT_TRUE(logs.has(Level::Warning, "MySQLDriver::execute_query. DB is closed"));
    // An invalid QVariant stands for "no number". The warning names beginTransaction for both
    // drivers, although the MyISAM one sends no START TRANSACTION when it draws a number.
    EXPECT_FALSE(d->nextSerialVal("t", "id").isValid());
    EXPECT_TRUE(logs.has(Level::Warning, d->driverName() + "::beginTransaction: Database not open"));
}

TEST_P(MysqlTest, CreatedTableRowMappingAndCatalogue)
{
    const QString t = table("map");
    const XJTableDef def{t, {field("id", "serial", 0, true), field("nombre", "string", 30), field("n", "int"),
                             field("u", "uint", 0, false, false), field("d", "double"), field("f", "date"),
                             field("h", "time"), field("b", "bool"), field("x", "bytearray"),
                             field("l", "stringlist")}};
    ASSERT_TRUE(conn->createTable(&def));
    EXPECT_TRUE(conn->existsTable(t));
    EXPECT_FALSE(conn->existsTable("no_such_table"));
    EXPECT_TRUE(conn->tables("Tables").contains(t));
    // Without an argument the list includes ordinary tables; "Views" must leave them out.
    EXPECT_TRUE(conn->tables().contains("hxseqs"));
    EXPECT_FALSE(conn->tables("Views").contains(t));
    EXPECT_EQ(conn->DBName(), suiteDb());
    // Asks the server which engine the table really has, instead of trusting the CREATE text.
    const XJRows engine = select("SELECT engine FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                                 "table_name = '" + t + "'");
    EXPECT_EQ(engine, XJRows({{innodb() ? "InnoDB" : "MyISAM"}}));

    // The values go through formatValue so that literals and reading are tested together. The byte
    // array holds a zero byte, a quote and a backslash, which would not survive as plain text.
    ASSERT_TRUE(exec("INSERT INTO " + t + " VALUES (1, " + conn->formatValue("string", "a'b\\c") + ", " +
                     conn->formatValue("int", "-3") + ", " + conn->formatValue("uint", 7) + ", " +
                     conn->formatValue("double", "2.5") + ", " + conn->formatValue("date", "25-12-2018") + ", " +
                     conn->formatValue("time", "10:30:00") + ", " + conn->formatValue("bool", "Sí") + ", " +
                     conn->formatValue("bytearray", QByteArray("\x00'\\", 3)) + ", NULL)"));
    const XJRows rows = select("SELECT nombre, n, u, d, f, h, b, x, l FROM " + t);
    ASSERT_EQ(rows.size(), 1);
    // Dates and times come back as ISO text, whole numbers as 64-bit integers and SQL NULL as an
    // invalid QVariant.
    EXPECT_EQ(rows[0], XJRow({"a'b\\c", -3LL, 7LL, 2.5, "2018-12-25", "10:30:00", true, QByteArray("\x00'\\", 3),
                              QVariant()}));
    // QVariant converts when it compares different types, so true would also equal 1. The types
    // are therefore checked on their own.
    EXPECT_EQ(rows[0][6].type(), QVariant::Bool);
    EXPECT_EQ(rows[0][1].type(), QVariant::LongLong);
    EXPECT_EQ(rows[0][7].type(), QVariant::ByteArray);
    // A table compared with itself must show no difference, which also exercises reading its
    // structure back from the server.
    EXPECT_FALSE(conn->mismatchedTable(t, t));
    EXPECT_EQ(logs.count("operación no soportada"), 0);
}

TEST_P(MysqlTest, QuotedTextsRoundTrip)
{
    const QString t = table("quotes");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (k INT, s TEXT) DEFAULT CHARSET=utf8mb4"));
    // The index of each text becomes its key k. The last one has a character of four UTF-8 bytes,
    // which needs utf8mb4.
    const QStringList texts{"O'Brien", "''", "ends with\\", "back\\slash\\'", "\\'; DROP TABLE " + t + "; --",
                            "ñandú € 😀"};
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO %1 VALUES (%2, %3)").arg(t).arg(i).arg(conn->formatValue("string", texts[i]))));
    // Values reach conditions through normalizeValue as well.
    ASSERT_TRUE(exec("UPDATE " + t + " SET s = '" + conn->normalizeValue("x'\\") + "' WHERE k = 0"));
    QStringList back;
    for (const XJRow& r : select("SELECT s FROM " + t + " ORDER BY k"))
        back << r.value(0).toString();
    // Row 0 was overwritten by the UPDATE, so its expected text changes too.
    QStringList expected = texts;
    expected[0] = "x'\\";
    EXPECT_EQ(back, expected);
    auto st = conn->cursor();
    // Only the first question mark is a placeholder; the quoted one must stay text, or a value
    // would be missing. The server reads '?' as 0 when comparing it with the integer k, so the row
    // with k = 2 passes and the count is 1.
    ASSERT_TRUE(st->execute("SELECT count(*) FROM " + t + " WHERE s = ? AND k <> '?'", {"ends with\\"}));
    EXPECT_EQ(st->fetchAll(), XJRows({{1LL}}));
}

TEST_P(MysqlTest, SerialValuesFromTheCounterTable)
{
    const QString t = table("ser");
    const XJTableDef def{t, {field("id", "serial", 0, true), field("otro", "serial")}};
    ASSERT_TRUE(conn->createTable(&def));
    StatementLog sent(conn->driver());
    // The table is empty and has no counter row, so one is inserted with seq 1 and then raised to
    // 2, the number returned. LAST_INSERT_ID(seq+1) stores the new value for this connection, so
    // the SELECT after it is not affected by other clients.
    EXPECT_EQ(conn->nextSerialVal(t, "id"), QVariant(2LL));
    const QStringList first = sent.take();
    const QString row = " WHERE tabla = '" + t + "' AND campo ='id'";
    QStringList expected{"SELECT MAX(`id`) FROM `" + t + "`", "SELECT seq FROM hxseqs" + row,
                         "INSERT INTO hxseqs (tabla, campo, seq) VALUES ('" + t + "', 'id', 1)",
                         "UPDATE hxseqs SET seq = LAST_INSERT_ID(seq+1)" + row, "SELECT LAST_INSERT_ID()"};
    // With no transaction open, the InnoDB driver puts one of its own around the steps.
    // inTransaction() at the end checks that it is not left open.
    if (innodb()) {
        expected.prepend("START TRANSACTION");
        expected.append("COMMIT");
    }
    EXPECT_EQ(first, expected);
    EXPECT_EQ(conn->nextSerialVal(t, "id"), QVariant(3LL));
    // The counter is keyed by table and field: a second serial of the table works.
    EXPECT_EQ(conn->nextSerialVal(t, "otro"), QVariant(2LL));
    ASSERT_TRUE(exec("INSERT INTO " + t + " VALUES (40, 1)"));
    // The counter stood at 3, but the table's highest id is now 40. The result is that id plus 2,
    // just as an empty table gave 2.
    EXPECT_EQ(conn->nextSerialVal(t, "id"), QVariant(42LL));
    EXPECT_FALSE(conn->driver()->inTransaction());
}

TEST_P(MysqlTest, RowInsertEditDeleteCommit)
{
    const QString t = table("rows");
    const XJTableDef def{t, {field("id", "serial", 0, true), field("nombre", "string", 40, false, false)}};
    ASSERT_TRUE(conn->createTable(&def));
    FakeCursor c;
    ASSERT_TRUE(conn->doTransaction(&c));
    // Draws the number inside the open transaction, so the counter's own steps must not end it:
    // the rows that follow depend on the doCommit below.
    const QVariant id = conn->nextSerialVal(t, "id");
    ASSERT_TRUE(exec("INSERT INTO " + t + " (id, nombre) VALUES (" + conn->formatValue("serial", id) + ", " +
                     conn->formatValue("string", "Ana\\") + ")"));
    ASSERT_TRUE(exec(conn->queryUpdate(t, "nombre = " + conn->formatValue("string", "Eva's"),
                                       "id = " + conn->formatValue("serial", id))));
    ASSERT_TRUE(conn->doCommit(&c));
    // A second connection cannot see uncommitted InnoDB rows, so finding "Eva's" there proves that
    // the commit reached the server.
    std::unique_ptr<XJConnection> other(open(GetParam()));
    auto st = other->cursor();
    ASSERT_TRUE(st->execute("SELECT nombre FROM " + t));
    EXPECT_EQ(st->fetchAll(), XJRows({{"Eva's"}}));
    ASSERT_TRUE(conn->doTransaction(&c));
    ASSERT_TRUE(exec("DELETE FROM " + t + " WHERE id = " + conn->formatValue("serial", id)));
    ASSERT_TRUE(conn->doCommit(&c));
    // The same cursor must now see the deletion. It would not if the second connection were still
    // inside a transaction with an older view of the rows.
    ASSERT_TRUE(st->execute("SELECT count(*) FROM " + t));
    EXPECT_EQ(st->fetchAll(), XJRows({{0LL}}));
}

TEST_P(MysqlTest, FetchReadsAheadAndThenTheRest)
{
    const QString t = table("fetch");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (n INT PRIMARY KEY)"));
    // seq_1_to_2500 is a virtual table of MariaDB's sequence engine that yields the numbers 1 to
    // 2500, so no loop of inserts is needed.
    ASSERT_TRUE(exec("INSERT INTO " + t + " SELECT seq FROM seq_1_to_2500"));
    XJSqlDriver* d = conn->driver();
    auto model = conn->cursor();
    StatementLog sent(d);
    d->refreshQuery("cur_f_00000001", "n", t, "1 = 1 ORDER BY n", model.get(), conn->db());
    EXPECT_EQ(sent.take(), QStringList({"SELECT n FROM " + t + " WHERE 1 = 1 ORDER BY n "}));
    // Reads 1000 rows ahead. fetchAll must then return those followed by the other 1500, in order
    // and with none lost or repeated; a second fetchAll finds nothing left.
    d->refreshFetch(1000, "cur_f_00000001", t, model.get(), "n", "1 = 1");
    const XJRows rows = d->fetchAll(model.get(), t, "1 = 1", "n", "cur_f_00000001");
    ASSERT_EQ(rows.size(), 2500);
    EXPECT_EQ(rows.first(), XJRow({1LL}));
    EXPECT_EQ(rows.last(), XJRow({2500LL}));
    EXPECT_TRUE(d->fetchAll(model.get(), t, "1 = 1", "n", "cur_f_00000001").isEmpty());

    // A failing query is logged once and leaves its cursor empty, so fetchAll gives no rows rather
    // than those of the earlier query.
    d->refreshQuery("cur_f_00000002", "n", "no_such_table", "1 = 1", model.get(), conn->db());
    EXPECT_EQ(logs.count("CursorTableModel.Refresh\n "), 1);
    EXPECT_TRUE(d->fetchAll(model.get(), t, "1 = 1", "n", "cur_f_00000002").isEmpty());
}

TEST_P(MysqlTest, ThreadFetchWhileTheMainThreadQueries)
{
    const QString t = table("big");
    ASSERT_TRUE(exec("CREATE TABLE " + t + " (id INT PRIMARY KEY, txt VARCHAR(20))"));
    ASSERT_TRUE(exec("INSERT INTO " + t + " SELECT seq, CONCAT('fila ', seq) FROM seq_1_to_5000"));
    XJSqlDriver* d = conn->driver();
    ASSERT_TRUE(d->useThreads());
    XJRows all;
    int mainQueries = 0;
    // Several refreshes: each runs its query on the fetch thread while the main thread queries.
    for (int round = 0; round < 3; ++round) {
        // Each round has its own cursor object and a new name, such as cur_big_00000001 for round
        // 1, so no rows remain from the round before.
        auto model = conn->cursor();
        const QString cur = QStringLiteral("cur_big_%1").arg(round, 8, 10, QLatin1Char('0'));
        std::atomic<bool> done{false};
        // The thread uses the locals by reference, so it must be joined before they go out of
        // scope. Setting done is its last step, after 2000 rows have been read ahead.
        std::thread fetch([&] {
            d->refreshQuery(cur, "id, txt", t, "1 = 1 ORDER BY id", model.get(), conn->db());
            d->refreshFetch(2000, cur, t, model.get(), "id, txt", "1 = 1");
            done = true;
        });
        auto other = conn->cursor();
        // The body runs before done is tested, so each round makes at least one main query even if
        // the thread finishes first. That is why three rounds guarantee the count of 3 checked
        // below.
        do {
            ASSERT_TRUE(other->execute("SELECT count(*) FROM " + t)) << other->lastError().toStdString();
            EXPECT_EQ(other->fetchAll(), XJRows({{5000LL}}));
            ++mainQueries;
        } while (!done);
        fetch.join();
        // Called after join(), so the model is no longer used by the thread. The result holds the
        // 2000 rows read ahead and the remaining 3000.
        all = d->fetchAll(model.get(), t, "1 = 1", "id, txt", cur);
        ASSERT_EQ(all.size(), 5000);
    }
    // Checks the rows of the last round one by one: index 0 must be 1 and "fila 1". A mix-up with
    // the answers to the main queries would show here.
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], XJRow({i + 1LL, QStringLiteral("fila %1").arg(i + 1)}));
    EXPECT_GE(mainQueries, 3);
    // "Out of sync" is the client library's error for commands that overlap on one connection. The
    // next check rules out a failed refresh, whose log line contains "Refresh".
    EXPECT_EQ(logs.count("out of sync"), 0);
    EXPECT_EQ(logs.count("Refresh"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDrivers, MysqlTest, ::testing::Values(kMyISAM, kInnoDB),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // Test names may hold only letters, digits and underscores, which the
                             // aliases do not satisfy. Comparing pointers works here because the
                             // parameters are copies of these same two pointers.
                             return std::string(i.param == kInnoDB ? "InnoDB" : "MyISAM");
                         });

TEST(MysqlConnect, FailureIsAWarningAndNoHandle)
{
    MysqlServer server;
    // A running server is needed so that the connection fails for the unknown database and not for
    // an unreachable socket.
    CORVANE_REQUIRE_MYSQL(server);
    LogCapture logs;
    HXMYSQL_INNODB d;
    // Failure is reported by a null handle, one log line naming the database and the text in
    // lastError().
    EXPECT_EQ(d.connect("no_such_database_here", server.socket, QString(), server.user, QString()), nullptr);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(logs.count("no_such_database_here"), 1);
    EXPECT_TRUE(d.lastError().startsWith("Error de conexión\n"));
}
