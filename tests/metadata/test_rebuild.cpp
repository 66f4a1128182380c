// Structure comparison, table rebuild and clean-up through the manager on a real
// database: SQLite temporary files, or (built with CORVANE_METADATA_PG) the test
// PostgreSQL.
#include "core/logging.h"
#include "mdfixtures.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"
#include "sql/xjmaintenance.h"
#include "sql/xjuserprompt.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::MemoryFiles;

namespace {

// Checks table rebuild, structure comparison, backup naming and clean-up by running them on a real
// database and reading the tables back. Tests write definitions as short field specs, which
// fieldXml and mtdText turn into XML and define places in the in-memory module files, where the
// manager looks them up. A rebuild instead takes its old and new definitions directly as text. The
// fixture installs the manager factory, the module files provider and a log sink before it opens
// the connection. ProgressPrompt stands in for the user interface, recording progress and, on
// request, cancelling midway.
[[maybe_unused]] QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }


// One field of a fixture definition: "name:type[:length][ pk][ notnull][ unique][ default=v]".
QString fieldXml(const QString& spec) {
    // The first word splits at colons into name, type and optional length, and the rest are flags
    // in any order. So "x:int notnull default=5" gives name x, type int, null false and default 5.
    // A default cannot hold a space, because the spec is split at spaces first, and a type must be
    // given, since head[1] is read unchecked.
    const QStringList words = spec.split(QLatin1Char(' '));
    const QStringList head = words.first().split(QLatin1Char(':'));
    QString x = "<field><name>" + head[0] + "</name><alias>" + head[0] + "</alias><type>" + head[1] + "</type>";
    if (head.size() > 2)
        x += "<length>" + head[2] + "</length>";
    x += QStringLiteral("<pk>%1</pk>").arg(words.contains("pk") ? "true" : "false");
    // A primary key is written as not nullable even without the notnull flag: "codigo:string:10
    // pk" gives pk true and null false.
    x += QStringLiteral("<null>%1</null>").arg(words.contains("notnull") || words.contains("pk") ? "false" : "true");
    if (words.contains("unique"))
        x += "<unique>true</unique>";
    // The prefix "default=" is eight characters long, so mid(8) leaves only the value: "default=5"
    // gives "5".
    for (const QString& w : words)
        if (w.startsWith("default="))
            x += "<default>" + w.mid(8) + "</default>";
    return x + "</field>";
}

// The table name also serves as alias. Names go into the XML unescaped, so they must not contain
// characters such as < or &.
QString mtdText(const QString& table, const QStringList& fields) {
    QString x = "<!DOCTYPE TMD>\n<TMD><name>" + table + "</name><alias>" + table + "</alias>";
    for (const QString& f : fields)
        x += fieldXml(f);
    return x + "</TMD>";
}

// Records the progress indicators the tools show.
class ProgressPrompt : public XJUserPrompt {
public:
    // Installs itself as the prompt the tools use, so it has to be constructed before the
    // operation under test. The destructor sets the instance to null and does not bring back an
    // earlier prompt, so two of these must not overlap.
    ProgressPrompt() { XJUserPrompt::setInstance(this); }
    ~ProgressPrompt() override { XJUserPrompt::setInstance(nullptr); }
    bool isLocalDesktop() const override { return false; }
    // Both kinds of question are answered no, so a tool that asks for confirmation gets a refusal
    // instead of waiting for a user.
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool askOkNo(const QString&, const QString&) override { return false; }
    void information(const QString&, const QString&) override {}
    void hideSplash() override {}
    void progressStart(const QString& title, const QString& text, int steps) override {
        shown << QStringLiteral("%1|%2|%3").arg(title, text).arg(steps);
    }
    // Goes through progressStart, so that both kinds of indicator are recorded in the same
    // "title|text|steps" form; only the cancel caption is kept apart.
    void progressStartCancelable(const QString& title, const QString& text, int steps,
                                 const QString& cancel) override {
        cancelText = cancel;
        progressStart(title, text, steps);
    }
    void progressSet(int step) override { last = step; }
    // Writes down the last step reported, so "end 2" tells that the indicator had reached step 2
    // when it closed. Starting a new indicator does not reset last.
    void progressEnd() override { shown << QStringLiteral("end %1").arg(last); }
    void progressSetLabel(const QString& text) override { labels << text; }
    // "Cancelar" is pressed once the indicator reaches cancelAt.
    bool progressCanceled() override { return cancelAt > 0 && last >= cancelAt; }
    QStringList shown, labels;
    QString cancelText;
    // -1 means that no step has been reported yet.
    int last = -1;
    // 0 turns cancelling off, whatever step is reached.
    int cancelAt = 0;
};

// Gives each test an empty database of its own: a SQLite file in a temporary directory, or a
// PostgreSQL database created in SetUp and dropped in TearDown.
class RebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        setStderrLogging(false);
        // The sink captures this, so TearDown must remove it by its number before the fixture is
        // destroyed. It keeps messages of Warning level and above for the tests to search.
        sink_ = addLogSink([this](const LogRecord& r) {
            if (r.level >= Level::Warning)
                warnings.append(r.message);
        });
        HXManager::registerFactory();
        // The provider hands out the address of the fixture's own files member, whichever
        // connection asks. TearDown clears it so that no later call reaches a destroyed fixture.
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &files; });
        HXManager::setAccessRulesProvider(nullptr);
        HXManager::setSystemTablesDir(QStringLiteral(CORVANE_SYSTEM_TABLES));
#ifdef CORVANE_METADATA_PG
        // Skipping returns from SetUp with conn and admin_ still null, but TearDown runs all the
        // same and has to cope with that.
        if (env("CORVANE_TEST_PGHOST").isEmpty())
            GTEST_SKIP() << "CORVANE_TEST_PGHOST is not set: no test PostgreSQL";
        static QAtomicInt counter;
        // The process number keeps simultaneous runs apart and the static counter keeps tests of
        // one run apart: process 812 would create rebuild_812_0, then rebuild_812_1.
        dbName_ = QStringLiteral("rebuild_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
        // PostgreSQL needs a session on an existing database to create or drop another one, so
        // this connection stays open until TearDown.
        admin_ = std::make_unique<XJConnection>("postgres", env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                                env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
        ASSERT_TRUE(admin_->isOpen());
        ASSERT_TRUE(admin_->execute_query("CREATE DATABASE " + dbName_));
        conn = std::make_unique<XJConnection>(dbName_, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                              env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
#else
        ASSERT_TRUE(dir_.isValid());
        conn = std::make_unique<XJConnection>(dir_.filePath("rebuild.sqlite3"), QString(), QString(), QString(),
                                              QString(), "SQLite3");
#endif
        ASSERT_TRUE(conn->isOpen());
        mgr = qobject_cast<HXManager*>(conn->manager());
        ASSERT_NE(mgr, nullptr);
    }

    void TearDown() override {
        // The test connection goes first because PostgreSQL refuses to drop a database that still
        // has sessions. It also goes before the module files provider is cleared. mgr was obtained
        // from this connection and is not used after this point.
        conn.reset();
        if (admin_)
            admin_->execute_query("DROP DATABASE IF EXISTS " + dbName_);
        admin_.reset();
        HXManager::setModuleFilesProvider(nullptr);
        removeLogSink(sink_);
        setStderrLogging(true);
    }

    // The engine is fixed at build time, but tests ask through an ordinary bool, so the branches
    // for both engines are compiled in either build.
    static bool pg() {
#ifdef CORVANE_METADATA_PG
        return true;
#else
        return false;
#endif
    }
    bool exec(const QString& sql) { return conn->execute_query(sql); }
    // Uses EXPECT_TRUE because the fatal ASSERT macros only work in functions returning void. A
    // failed query is therefore reported with its SQL, and the caller still receives whatever rows
    // the cursor yields.
    XJRows select(const QString& sql) {
        auto st = conn->cursor();
        EXPECT_TRUE(st->execute(sql)) << st->lastError().toStdString() << " " << sql.toStdString();
        return st->fetchAll();
    }
    // Looks for the marker anywhere in the name, which is broader than maintenance::isBackupName:
    // "alteredtable_notes" would be listed here although it is not a backup name.
    QStringList backups() {
        QStringList out;
        for (const QString& t : conn->tables("Tables"))
            if (t.contains("alteredtable"))
                out << t;
        return out;
    }
    // The definition of the table served by the module files and created from it.
    void define(const QString& table, const QStringList& fields, bool create = true) {
        // The manager finds a definition under the table name plus ".mtd". With create false only
        // the definition is served, for tests that build the stored table themselves with a
        // different structure.
        files.texts.insert(table + ".mtd", mtdText(table, fields));
        if (create) {
            // A failure here ends define but not the calling test, which goes on with the failure
            // recorded.
            ASSERT_NE(mgr->createTable(table), nullptr);
        }
    }

    MemoryFiles files;
    std::unique_ptr<XJConnection> conn;
    HXManager* mgr = nullptr;
    QStringList warnings;

private:
    QTemporaryDir dir_;
    QString dbName_;
    std::unique_ptr<XJConnection> admin_;
    int sink_ = 0;
};

}  // namespace

TEST(BackupName, FirstFiveCharactersAndDayHourSecondsMilliseconds) {
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 41, 5, 123));
    // "clientes" is cut to "clien", then come the marker, day 07, hour 09, seconds 05 and
    // milliseconds 123. The minutes, 41 here, are not part of the name.
    EXPECT_EQ(maintenance::backupName("clientes", when), QStringLiteral("clienalteredtable070905123"));
    EXPECT_TRUE(maintenance::isBackupName("clienalteredtable070905123"));
    // A table name shorter than five characters gives a shorter prefix, so "ts" before the marker
    // is accepted too.
    EXPECT_TRUE(maintenance::isBackupName("tsalteredtable311259999"));
    // Ordinary tables may end in digits that look like a date, and the clean-up must not take them
    // for backups; nor is the marker without its nine digits enough.
    EXPECT_FALSE(maintenance::isBackupName("fact202401"));
    EXPECT_FALSE(maintenance::isBackupName("pedidos20240101"));
    EXPECT_FALSE(maintenance::isBackupName("alteredtable_notes"));
}

TEST_F(RebuildTest, StructureComparisonPerField) {
    const QString dateType = pg() ? "DATE" : "VARCHAR(20)";
    struct Case {
        const char* stored;  // column clauses of the stored table
        QStringList defined;
        bool mismatched;
    };
    // A different length, a missing column, a NOT NULL the definition lacks and a boolean stored
    // for a double all count as differences. An extra stored column does not. A date kept in
    // VARCHAR(20) differs on PostgreSQL only, because that is how the SQLite case stores dates.
    const std::vector<Case> cases{
        {"codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(40)", {"codigo:string:10 pk", "nombre:string:50"}, true},
        {"codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(50)", {"codigo:string:10 pk", "nombre:string:50"}, false},
        {"codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(50), extra INTEGER",
         {"codigo:string:10 pk", "nombre:string:50"}, false},
        {"codigo VARCHAR(10) PRIMARY KEY", {"codigo:string:10 pk", "nombre:string:50"}, true},
        {"codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(50) NOT NULL", {"codigo:string:10 pk", "nombre:string:50"},
         true},
        {"codigo VARCHAR(10) PRIMARY KEY, b BOOLEAN", {"codigo:string:10 pk", "b:double"}, true},
        {"codigo VARCHAR(10) PRIMARY KEY, f VARCHAR(20)", {"codigo:string:10 pk", "f:date"}, pg()},
        {"codigo VARCHAR(10) PRIMARY KEY, f ", {"codigo:string:10 pk", "f:date"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString t = QStringLiteral("cmp%1").arg(++n);
        QString stored = QString::fromLatin1(c.stored);
        // Only the last case ends in "f ", and it receives the engine's own date column type here,
        // so it is expected to match on both engines.
        if (stored.endsWith("f "))
            stored += dateType;
        // Tables are numbered in case order, so cmp1 is the case with length 40 against 50 and
        // cmp2 the matching one. The reads at the end of the test rely on this.
        ASSERT_TRUE(exec("CREATE TABLE " + t + " (" + stored + ")"));
        define(t, c.defined, false);
        EXPECT_EQ(conn->mismatchedTable(t, t), c.mismatched) << c.stored;
    }
    // With neither a definition nor a stored table the answer is false, so false alone does not
    // prove that a table matches.
    EXPECT_FALSE(conn->mismatchedTable("nodefinition", "nodefinition"));
    if (pg()) {
        // Defaults are read with pg_get_expr (the server has no adsrc since version 12).
        ASSERT_TRUE(exec("CREATE TABLE defs (a VARCHAR(5) DEFAULT 'it''s' NOT NULL, n INT4 DEFAULT 3)"));
        const QList<XJFieldInfo> info = conn->driver()->recordInfo2("defs");
        ASSERT_EQ(info.size(), 2);
        // The SQL literal 'it''s' must come back without its quotes and with the doubled one
        // undone, while the numeric default comes back as the text "3".
        EXPECT_EQ(info[0].defaultValue, QVariant("it's"));
        EXPECT_EQ(info[0].length, 5);
        EXPECT_TRUE(info[0].notNull);
        EXPECT_EQ(info[0].type, QStringLiteral("string"));
        EXPECT_EQ(info[1].defaultValue, QVariant("3"));
        EXPECT_EQ(info[1].type, QStringLiteral("uint"));
    }
    // An ordinary read compares quietly, and warns only about a real difference.
    warnings.clear();
    mgr->cleanupMetaData();
    mgr->metadata("cmp2");
    mgr->metadata("cmp1");
    EXPECT_EQ(warnings.filter("operación no soportada").size(), 0);
    // cmp2 matches and cmp1 does not, so exactly one warning about differing structures is
    // expected.
    EXPECT_EQ(warnings.filter("no coinciden").size(), 1) << warnings.join("\n").toStdString();
}

TEST_F(RebuildTest, RebuildKeepsRowsAndFillsNewNotNullFields) {
    // The last check of this test reads the old definition from hxfiles, so the table must exist
    // before the rebuild.
    ASSERT_NE(mgr->createSystemTable("hxfiles"), nullptr);
    const QStringList oldFields{"codigo:string:10 pk", "nombre:string:12", "x:int notnull", "nota:string:20",
                                "activo:bool"};
    define("clientes", oldFields);
    const QString yes = conn->formatValue("bool", true), no = conn->formatValue("bool", false);
    ASSERT_TRUE(exec("INSERT INTO clientes (codigo, nombre, x, nota, activo) VALUES ('a', 'doce letras!', 0, 'n''a', " +
                     yes + ")"));
    ASSERT_TRUE(exec("INSERT INTO clientes (codigo, nombre, x, nota, activo) VALUES ('b', NULL, 7, NULL, " + no + ")"));
    const QString oldText = files.texts.value("clientes.mtd");
    // Shortens nombre from 12 to 10, gives the existing x a default, and adds three NOT NULL
    // fields the stored rows have no value for: n without default, m with default 5 and texto as a
    // string.
    const QString newText =
        mtdText("clientes", {"codigo:string:10 pk", "nombre:string:10", "x:int notnull default=5", "n:int notnull",
                         "m:int notnull default=5", "texto:string:8 notnull", "nota:string:20", "activo:bool"});
    const QString key(40, QLatin1Char('f'));
    ProgressPrompt prompt;
    ASSERT_TRUE(conn->alterTable(oldText, newText, key));
    EXPECT_EQ(prompt.shown, QStringList({"Tabla modificada|Reestructurando registros para clientes...|2", "end 2"}));
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_FALSE(conn->driver()->inTransaction());

    const XJRows rows = select("SELECT codigo, nombre, x, n, m, texto, nota, activo FROM clientes ORDER BY codigo");
    ASSERT_EQ(rows.size(), 2);
    // x keeps its stored 0, as its new default 5 does not replace an existing value. The new
    // fields take their default, or else zero or empty text: n is 0, m is 5, texto is "".
    // PostgreSQL cuts the twelve-character nombre to ten; SQLite keeps it whole.
    EXPECT_EQ(rows[0], XJRow({"a", pg() ? "doce letra" : "doce letras!", 0LL, 0LL, 5LL, "", "n'a", true}));
    // NULL stays NULL in nombre and nota, which still allow it; only NOT NULL fields are filled.
    EXPECT_EQ(rows[1], XJRow({"b", QVariant(), 7LL, 0LL, 5LL, "", QVariant(), false}));

    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), pg() ? 1 : 1) << kept.join(",").toStdString();
    EXPECT_TRUE(QRegularExpression("^clienalteredtable\\d{9}$").match(kept[0]).hasMatch()) << kept[0].toStdString();
    // The backup still holds both original rows, and its old definition is stored in hxfiles under
    // the backup's name plus ".mtd", with the key passed to alterTable as sha.
    EXPECT_EQ(select("SELECT count(*) FROM " + kept[0]), XJRows({{2LL}}));
    EXPECT_EQ(select("SELECT sha, contenido FROM hxfiles WHERE nombre = '" + kept[0] + ".mtd'"),
              XJRows({{key, oldText}}));
}

TEST_F(RebuildTest, FailedCopyLeavesTheOldTableWithItsRows) {
    define("grupos", {"codigo:string:10 pk", "grupo:string:10"});
    ASSERT_TRUE(exec("INSERT INTO grupos VALUES ('a', 'g1')"));
    ASSERT_TRUE(exec("INSERT INTO grupos VALUES ('b', 'g1')"));
    const QString oldText = files.texts.value("grupos.mtd");
    // Two rows share a value the new definition wants unique: the second insert fails.
    const QString newText = mtdText("grupos", {"codigo:string:10 pk", "grupo:string:10 unique"});
    EXPECT_FALSE(conn->alterTable(oldText, newText, QString()));
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_FALSE(conn->driver()->inTransaction());
    EXPECT_EQ(select("SELECT codigo, grupo FROM grupos ORDER BY codigo"), XJRows({{"a", "g1"}, {"b", "g1"}}));
    EXPECT_TRUE(backups().isEmpty());
    // alterTable received the new definition only as text, so the module files still serve the old
    // one, and the table left behind must match it.
    EXPECT_FALSE(conn->mismatchedTable("grupos", "grupos"));

    // Inside a caller's transaction the failure takes back only the rebuild.
    ASSERT_TRUE(exec("CREATE TABLE otra (n INTEGER)"));
    maintenance::Level outer(conn.get());
    ASSERT_TRUE(outer.begun());
    ASSERT_TRUE(exec("INSERT INTO otra VALUES (1)"));
    EXPECT_FALSE(conn->alterTable(oldText, newText, QString()));
    // Level 1 means that the failed rebuild closed its own level and left the caller's open.
    // PostgreSQL rejects further work in a transaction after an error until it is rolled back to a
    // savepoint, so without that the row in otra would be lost at commit.
    EXPECT_EQ(conn->transactionLevel(), 1);
    ASSERT_TRUE(outer.commit());
    EXPECT_EQ(select("SELECT n FROM otra"), XJRows({{1LL}}));
    EXPECT_EQ(select("SELECT count(*) FROM grupos"), XJRows({{2LL}}));
}

TEST_F(RebuildTest, CancelLeavesTheTableAsItWas) {
    define("grupos", {"codigo:string:10 pk", "grupo:string:10"});
    for (const char* c : {"a", "b", "c"})
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO grupos VALUES ('%1', 'g')").arg(c)));
    const QString oldText = files.texts.value("grupos.mtd");
    const QString newText = mtdText("grupos", {"codigo:string:10 pk", "grupo:string:20", "n:int notnull"});
    ProgressPrompt prompt;
    // With three rows to copy, stopping at step 2 falls in the middle of the work, so there is
    // something to undo.
    prompt.cancelAt = 2;
    EXPECT_FALSE(conn->alterTable(oldText, newText, QString()));
    EXPECT_EQ(prompt.cancelText, QStringLiteral("Cancelar"));
    EXPECT_EQ(prompt.last, 2);
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_FALSE(conn->driver()->inTransaction());
    EXPECT_EQ(select("SELECT codigo, grupo FROM grupos ORDER BY codigo"), XJRows({{"a", "g"}, {"b", "g"}, {"c", "g"}}));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(conn->mismatchedTable("grupos", "grupos"));
    // Not cancelled, the same rebuild goes through.
    prompt.cancelAt = 0;
    EXPECT_TRUE(conn->alterTable(oldText, newText, QString()));
    // All three rows must have been copied, each with the new NOT NULL field n filled with 0.
    EXPECT_EQ(select("SELECT count(*) FROM grupos WHERE n = 0"), XJRows({{3LL}}));
}

TEST_F(RebuildTest, FailedCreationInsideATransactionKeepsTheCallersWork) {
    ASSERT_TRUE(exec("CREATE TABLE otra (n INTEGER)"));
    const XJTableDef def{"otra", {XJFieldDef{"n", "int", 0, true, false, false}}};
    maintenance::Level outer(conn.get());
    ASSERT_TRUE(outer.begun());
    ASSERT_TRUE(exec("INSERT INTO otra VALUES (1)"));
    EXPECT_FALSE(conn->createTable(&def));  // the table exists
    EXPECT_EQ(conn->transactionLevel(), 1);
    // This insert shows that the failure was contained: PostgreSQL would refuse it if the failed
    // CREATE TABLE had left the transaction aborted.
    ASSERT_TRUE(exec("INSERT INTO otra VALUES (2)"));
    ASSERT_TRUE(outer.commit());
    EXPECT_EQ(select("SELECT n FROM otra ORDER BY n"), XJRows({{1LL}, {2LL}}));
}

TEST_F(RebuildTest, RefusalsAreAnsweredWithoutChanges) {
    define("clientes", {"codigo:string:10 pk", "nombre:string:20"});
    const QString text = files.texts.value("clientes.mtd");
    // The four refusals are text that is not well-formed XML, a new definition naming another
    // table, a new serial field taking over the primary key from codigo, and a table that does not
    // exist in the database.
    EXPECT_FALSE(conn->alterTable(text, "<TMD><broken>", QString()));
    EXPECT_FALSE(conn->alterTable(text, mtdText("otros", {"codigo:string:10 pk"}), QString()));
    EXPECT_FALSE(conn->alterTable(text, mtdText("clientes", {"id:serial pk", "codigo:string:10"}), QString()));
    EXPECT_FALSE(conn->alterTable(mtdText("nadie", {"a:int pk"}), mtdText("nadie", {"a:int pk", "b:int"}), QString()));
    EXPECT_EQ(conn->transactionLevel(), 0);
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(RebuildTest, CleanUpRemovesOnlyBackups) {
    ASSERT_NE(mgr->createSystemTable("hxfiles"), nullptr);
    // Its name ends in digits but lacks the marker, so this table, its row and its hxfiles record
    // must all survive.
    define("fact202401", {"codigo:string:10 pk"});
    ASSERT_TRUE(exec("INSERT INTO fact202401 VALUES ('f1')"));
    // The two backups are made by hand with valid names. Only the first gets an hxfiles record, so
    // the second covers a backup that has no stored definition.
    ASSERT_TRUE(exec("CREATE TABLE clienalteredtable070905123 (codigo VARCHAR(10))"));
    ASSERT_TRUE(exec("CREATE TABLE factualteredtable010101001 (codigo VARCHAR(10))"));
    const QString yes = conn->formatValue("bool", true);
    ASSERT_TRUE(exec("INSERT INTO hxfiles (nombre, bloqueo, idmodulo, sha, contenido) VALUES "
                     "('clienalteredtable070905123.mtd', " + yes + ", 'sys', 'x', 'y')"));
    ASSERT_TRUE(exec("INSERT INTO hxfiles (nombre, bloqueo, idmodulo, sha, contenido) VALUES "
                     "('fact202401.mtd', " + yes + ", 'm', 'x', 'y')"));
    // A table whose stored structure lags its definition, with its rows.
    ASSERT_TRUE(exec("CREATE TABLE viejos (codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(40))"));
    ASSERT_TRUE(exec("INSERT INTO viejos VALUES ('v1', 'uno')"));
    define("viejos", {"codigo:string:10 pk", "nombre:string:50"}, false);
    // Makes sure the table really differs beforehand; otherwise the final check on viejos would
    // say nothing about whether the clean-up rebuilt it.
    ASSERT_TRUE(conn->mismatchedTable("viejos", "viejos"));

    ProgressPrompt prompt;
    conn->Mr_Proper();
    EXPECT_EQ(conn->transactionLevel(), 0);
    // Each item is named while it is worked on.
    const QStringList labels = prompt.labels;
    // The two engines show different texts for this step, so the expected label depends on the
    // engine.
    EXPECT_TRUE(labels.contains(QString::fromLatin1(pg() ? "Borrando registro clienalteredtable070905123.mtd"
                                                         : "Borrando regisro clienalteredtable070905123.mtd")))
        << labels.join("|").toStdString();
    EXPECT_TRUE(labels.contains("Borrando tabla clienalteredtable070905123"));
    EXPECT_TRUE(labels.contains("Borrando tabla factualteredtable010101001"));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("Inicializando cachés")));
    // PostgreSQL checks, indexes and analyzes table by table and names each table, whereas SQLite
    // shows one label for the whole database.
    if (pg()) {
        EXPECT_TRUE(labels.contains("Comprobando tabla viejos"));
        EXPECT_TRUE(labels.contains(QString::fromUtf8("Creando índices para viejos")));
        EXPECT_TRUE(labels.contains("Analizando tabla viejos"));
    } else {
        EXPECT_TRUE(labels.contains("Vacunando base de datos"));
    }
    EXPECT_FALSE(labels.contains("Borrando tabla fact202401"));
    const QStringList left = conn->tables("Tables");
    EXPECT_TRUE(left.contains("fact202401"));
    EXPECT_EQ(select("SELECT codigo FROM fact202401"), XJRows({{"f1"}}));
    EXPECT_TRUE(backups().isEmpty()) << backups().join(",").toStdString();
    EXPECT_EQ(select("SELECT nombre FROM hxfiles ORDER BY nombre"), XJRows({{"fact202401.mtd"}}));
    EXPECT_EQ(select("SELECT codigo, nombre FROM viejos"), XJRows({{"v1", "uno"}}));
    // PostgreSQL rebuilds what differs; SQLite leaves it.
    EXPECT_EQ(conn->mismatchedTable("viejos", "viejos"), !pg());
}

TEST_F(RebuildTest, RebuildToTheSameDefinitionOnPostgreSQL) {
    if (!pg())
        GTEST_SKIP() << "the one-definition rebuild is PostgreSQL's";
    define("precios", {"codigo:string:10 pk", "importe:double", "ref:string:8 unique"});
    ASSERT_TRUE(exec("INSERT INTO precios VALUES ('a', 1.5, 'r1')"));
    XJSqlDriver* d = conn->driver();
    // PostgreSQL names unnamed constraints after the table, as precios_pkey for the primary key
    // and precios_ref_key for a unique ref column.
    EXPECT_TRUE(d->constraintExists("precios_pkey"));
    EXPECT_TRUE(d->constraintExists("precios_ref_key"));
    EXPECT_FALSE(d->constraintExists("precios_nada_key"));
    EXPECT_FALSE(d->hasCheckColumn("precios"));
    // An empty second text asks for a rebuild to the definition given first.
    ASSERT_TRUE(conn->alterTable(files.texts.value("precios.mtd"), QString(), QString()));
    EXPECT_EQ(select("SELECT codigo, importe, ref FROM precios"), XJRows({{"a", 1.5, "r1"}}));
    EXPECT_EQ(backups().size(), 1);  // kept
    // Index names are unique within a PostgreSQL schema, so the kept backup and the new table
    // cannot both hold this constraint name.
    EXPECT_TRUE(d->constraintExists("precios_ref_key"));

    define("marcas", {"codigo:string:10 pk", "v_check_column:bool"});
    EXPECT_TRUE(d->hasCheckColumn("marcas"));
    // A table with a v_check_column field is refused. The backup counted next is still the one
    // from precios, so the refusal added none.
    EXPECT_FALSE(d->alterTable3("marcas"));
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(RebuildTest, CleanUpMovesPicturesOutOfLineOnPostgreSQL) {
    if (!pg())
        GTEST_SKIP() << "pictures move out of line in PostgreSQL's clean-up";
    // hxlarge receives the pictures moved out of fotos, and hxmodules holds the icon that must
    // stay where it is.
    for (const char* t : {"hxfiles", "hxlarge", "hxsettings", "hxareas", "hxmodules"})
        ASSERT_NE(mgr->createSystemTable(t), nullptr) << t;
    define("fotos", {"codigo:string:10 pk", "foto:pixmap", "nota:string:10"});
    const QString xpm = "/* XPM */ static char *p[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};";
    ASSERT_TRUE(exec("INSERT INTO fotos VALUES ('a', " + conn->formatValue("string", xpm) + ", 'n')"));
    ASSERT_TRUE(exec("INSERT INTO fotos VALUES ('b', NULL, 'n')"));
    // This value is already a reference, so the clean-up must leave it as it is and not move it a
    // second time.
    ASSERT_TRUE(exec("INSERT INTO fotos VALUES ('c', 'RK@fotos@ABC', 'n')"));
    // Row x refuses a reference: its update fails, and only that row keeps its picture.
    ASSERT_TRUE(exec("INSERT INTO fotos VALUES ('x', " + conn->formatValue("string", xpm) + ", 'n')"));
    // PostgreSQL checks existing rows when a constraint is added. Row x passes because it still
    // holds XPM text, and the other rows pass because their codigo is not 'x'.
    ASSERT_TRUE(exec("ALTER TABLE fotos ADD CONSTRAINT fotos_x CHECK (codigo <> 'x' OR foto NOT LIKE 'RK@%')"));
    ASSERT_TRUE(exec("INSERT INTO hxareas (idarea, descripcion, bloqueo) VALUES ('a', 'A', true)"));
    ASSERT_TRUE(exec("INSERT INTO hxmodules (idmodulo, idarea, descripcion, version, icono, bloqueo) VALUES "
                     "('m', 'a', 'M', '1.0', " + conn->formatValue("string", xpm) + ", true)"));

    conn->Mr_Proper();
    EXPECT_EQ(conn->transactionLevel(), 0);
    const XJRows rows = select("SELECT codigo, foto FROM fotos ORDER BY codigo");
    ASSERT_EQ(rows.size(), 4);
    // The reference is generated during the clean-up, so it is read back from the row and then
    // used to find the original XPM text in hxlarge.
    const QString ref = rows[0][1].toString();
    EXPECT_TRUE(ref.startsWith("RK@fotos@")) << ref.toStdString();
    EXPECT_EQ(select("SELECT contenido FROM hxlarge WHERE refkey = " + conn->formatValue("string", ref)),
              XJRows({{xpm}}));
    EXPECT_EQ(rows[1], XJRow({"b", QVariant()}));
    EXPECT_EQ(rows[2], XJRow({"c", "RK@fotos@ABC"}));
    EXPECT_EQ(rows[3], XJRow({"x", xpm}));
    // A system table's pictures stay as stored: module icons are read as XPM text.
    EXPECT_EQ(select("SELECT icono FROM hxmodules"), XJRows({{xpm}}));
}
