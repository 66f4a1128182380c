// The free query on a real database: a SQLite temp file, or (built with
// CORVANE_CURSOR_PG) the test PostgreSQL of CORVANE_TEST_PGHOST/PGPORT/PGUSER.
#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <QFile>

#include "core/decorators.h"
#include "core/logging.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"
#include "metadata/hxaction.h"
#include "metadata/hxmanager.h"
#include "sql/xjconnection.h"

#include <sqlite3.h>

using namespace corvane;

namespace {

// The field order matters to the tests: "clientes.*" and nombreCampos give the fields in this
// order. saldo has two decimals, which decides how roundFieldValue rounds.
const char* const kClientes = R"(<!DOCTYPE TMD><TMD><name>clientes</name><alias>Clientes</alias>
<field><name>codcliente</name><alias>C</alias><null>false</null><pk>true</pk><type>string</type><length>6</length></field>
<field><name>nombre</name><alias>N</alias><pk>false</pk><type>string</type><length>40</length></field>
<field><name>saldo</name><alias>S</alias><pk>false</pk><type>double</type><partI>8</partI><partD>2</partD></field>
<field><name>hora</name><alias>H</alias><pk>false</pk><type>time</type></field>
</TMD>)";

// codcliente holds the key of a customer, but no relation is declared, so the tests write their
// joins out in full.
const char* const kPedidos = R"(<!DOCTYPE TMD><TMD><name>pedidos</name><alias>Pedidos</alias>
<field><name>idpedido</name><alias>I</alias><null>false</null><pk>true</pk><type>serial</type></field>
<field><name>codcliente</name><alias>C</alias><pk>false</pk><type>string</type><length>6</length></field>
<field><name>fecha</name><alias>F</alias><pk>false</pk><type>date</type></field>
<field><name>total</name><alias>T</alias><pk>false</pk><type>double</type><partI>8</partI><partD>2</partD></field>
</TMD>)";

// Serves the two definitions from memory. Any other name has no content, which is what makes
// noexiste a missing table for the manager.
class Files : public HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (name == QLatin1String("clientes.mtd")) return QString::fromUtf8(kClientes);
        if (name == QLatin1String("pedidos.mtd")) return QString::fromUtf8(kPedidos);
        return std::nullopt;
    }
};

// Used by the PostgreSQL build alone, so the attribute keeps the SQLite build free of an
// unused-function warning.
[[maybe_unused]] QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// Gives each test a new database with the same six rows. SetUp installs the process-wide hooks
// first, then opens the connection, has the manager create both tables and fills them; TearDown
// goes the other way. Log messages from Warning up are collected in warnings, where tests check
// the reason for a refusal.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setStderrLogging(false);
        sink_ = addLogSink([this](const LogRecord& r) {
            if (r.level >= Level::Warning) warnings << r.message;
        });
        // Must come before the connection is made, because the manager taken from it below has to
        // be an HXManager.
        HXManager::registerFactory();
        // createTable is given just a table name, so the provider has to be in place before it to
        // supply the definition.
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &files_; });
#ifdef CORVANE_CURSOR_PG
        // The skip leaves only this SetUp. Derived fixtures have to ask IsSkipped() before they go
        // on, since no connection exists then.
        if (env("CORVANE_TEST_PGHOST").isEmpty()) GTEST_SKIP() << "CORVANE_TEST_PGHOST is not set: no test PostgreSQL";
        static QAtomicInt counter;
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart: process 4711 makes query_4711_0, then query_4711_1.
        dbName_ = QStringLiteral("query_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
        // A second connection, to the postgres database, because a database can be neither created
        // nor dropped from within itself.
        admin_ = std::make_unique<XJConnection>("postgres", env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                                env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
        ASSERT_TRUE(admin_->isOpen());
        ASSERT_TRUE(admin_->execute_query("CREATE DATABASE " + dbName_));
        conn_ = std::make_unique<XJConnection>(dbName_, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"),
                                               env("CORVANE_TEST_PGUSER"), QString(), "PostgreSQL (PG8000)");
#else
        ASSERT_TRUE(dir_.isValid());
        conn_ = std::make_unique<XJConnection>(dir_.filePath("q.sqlite3"), QString(), QString(), QString(), QString(),
                                               "SQLite3");
#endif
        ASSERT_TRUE(conn_->isOpen());
        auto* mgr = qobject_cast<HXManager*>(conn_->manager());
        ASSERT_NE(mgr, nullptr);
        ASSERT_TRUE(mgr->createTable(QStringLiteral("clientes")));
        ASSERT_TRUE(mgr->createTable(QStringLiteral("pedidos")));
        // The values are chosen for the tests. The second name holds both a semicolon and a quote,
        // the third customer has a null hora and no orders, and customer 000001 has two orders
        // that add up to 150.
        const char* rows[] = {
            "INSERT INTO clientes (codcliente, nombre, saldo, hora) VALUES ('000001', 'Ana', 10.5, '09:30:00')",
            "INSERT INTO clientes (codcliente, nombre, saldo, hora) VALUES ('000002', 'Luis; O''Hara', 0, '18:05:10')",
            "INSERT INTO clientes (codcliente, nombre, saldo, hora) VALUES ('000003', 'Eva', 7, NULL)",
            "INSERT INTO pedidos (idpedido, codcliente, fecha, total) VALUES (1, '000001', '2024-01-05', 100)",
            "INSERT INTO pedidos (idpedido, codcliente, fecha, total) VALUES (2, '000001', '2024-02-05', 50)",
            "INSERT INTO pedidos (idpedido, codcliente, fecha, total) VALUES (3, '000002', '2024-01-20', 25)",
        };
        for (const char* r : rows) ASSERT_TRUE(conn_->execute_query(QString::fromUtf8(r))) << r;
    }

    void TearDown() override {
        // Closed first: PostgreSQL refuses to drop a database while a session is connected to it.
        conn_.reset();
#ifdef CORVANE_CURSOR_PG
        // There is no admin connection when the test was skipped, yet TearDown still runs.
        if (admin_) admin_->execute_query("DROP DATABASE IF EXISTS " + dbName_);
        admin_.reset();
#endif
        // The hooks and the log sink outlive the fixture, and two of them capture this, so they
        // are removed before the object goes.
        HXManager::setModuleFilesProvider(nullptr);
        HXSqlQuery::setParameterAsker(nullptr);
        removeLogSink(sink_);
        setStderrLogging(true);
    }

    XJConnection* db() { return conn_.get(); }

    // Filled through the log sink. Tests that count messages clear it just before the statement
    // they look at.
    QStringList warnings;
    Files files_;
    std::unique_ptr<XJConnection> conn_;
#ifdef CORVANE_CURSOR_PG
    std::unique_ptr<XJConnection> admin_;
    QString dbName_;
#else
    // Deletes the directory when the fixture is destroyed, by which time TearDown has closed the
    // database inside it.
    QTemporaryDir dir_;
#endif
    int sink_ = 0;
};

TEST_F(QueryTest, SelectFromWhereOrderFetchesRows) {
    HXSqlQuery q(db());
    q.setTablesList("clientes");
    q.setSelect("clientes.codcliente, clientes.nombre, clientes.saldo");
    // The blanks after the commas are gone from the field list, and so also from the statement
    // text below.
    EXPECT_EQ(q.fieldList(), (QStringList{"clientes.codcliente", "clientes.nombre", "clientes.saldo"}));
    q.setFrom("clientes");
    q.setWhere("saldo >= 0");
    q.setOrderBy("codcliente DESC");
    EXPECT_EQ(q.sql(), "SELECT clientes.codcliente,clientes.nombre,clientes.saldo FROM clientes WHERE saldo >= 0 "
                       "ORDER BY codcliente DESC");
    EXPECT_FALSE(q.next());  // nothing before exec_
    ASSERT_TRUE(q.exec_());
    QStringList seen;
    while (q.next()) seen << q.value("clientes.codcliente").toString() + ":" + q.value(1).toString();
    // The key is read by field name and the customer's name by position, so both ways must point
    // into the same row.
    EXPECT_EQ(seen, (QStringList{"000003:Eva", "000002:Luis; O'Hara", "000001:Ana"}));
    EXPECT_FALSE(q.value("missing").isValid());
}

TEST_F(QueryTest, StarAndComputedColumns) {
    HXSqlQuery q(db());
    // The star is expanded from the definition of a table in this list, at the place where it
    // stands in the select: the order key stays first and the four customer fields follow.
    q.setTablesList("clientes,pedidos");
    q.setSelect("pedidos.idpedido, clientes.*");
    EXPECT_EQ(q.fieldList(), (QStringList{"pedidos.idpedido", "clientes.codcliente", "clientes.nombre",
                                          "clientes.saldo", "clientes.hora"}));

    HXSqlQuery s(db());
    s.setTablesList("pedidos");
    s.setSelect("codcliente, sum(total) as suma, count(*)");
    EXPECT_EQ(s.fieldList(), (QStringList{"codcliente", "sum(total) as suma", "count(*)"}));
    s.setFrom("pedidos");
    s.setOrderBy("codcliente");
    // The GROUP BY is put into the finished text, which is then run as given. The field list set
    // before still serves to find values by name.
    ASSERT_TRUE(s.exec_(s.sql() .replace(" ORDER BY", " GROUP BY codcliente ORDER BY")));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value("codcliente").toString(), "000001");
    // The alias finds the column although the field list holds the whole "sum(total) as suma". The
    // orders of 000001 add up to 100 + 50.
    EXPECT_DOUBLE_EQ(s.value("suma").toDouble(), 150.0);
    EXPECT_EQ(s.value(2).toLongLong(), 2);
}

TEST_F(QueryTest, NavigationAndSize) {
    HXSqlQuery q(db());
    q.setSelect("codcliente");
    q.setFrom("clientes");
    q.setOrderBy("codcliente");
    ASSERT_TRUE(q.exec_());
    // Right after exec_ neither call can move: last() works further down, once size() has been
    // called, and there is no row before the start.
    EXPECT_FALSE(q.last());  // last before size
    EXPECT_FALSE(q.prev());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "000001");
    // Counting must not lose the place: the query stands on the first row before and after the
    // call.
    EXPECT_EQ(q.size(), 3);
    ASSERT_TRUE(q.next());  // continues from the row before size
    EXPECT_EQ(q.value(0).toString(), "000002");
    ASSERT_TRUE(q.last());
    EXPECT_EQ(q.value(0).toString(), "000003");
    ASSERT_TRUE(q.prev());
    EXPECT_EQ(q.value(0).toString(), "000002");
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(0).toString(), "000001");
    ASSERT_TRUE(q.next());
    ASSERT_TRUE(q.next());
    // first() and two next() reach the third and last row, so one more step has to fail.
    EXPECT_FALSE(q.next());

    HXSqlQuery empty(db());
    empty.setSelect("codcliente");
    empty.setFrom("clientes");
    empty.setWhere("1 = 0");
    // A query without rows still counts as executed; first() and size() tell that nothing was
    // found.
    ASSERT_TRUE(empty.exec_());
    EXPECT_FALSE(empty.first());
    EXPECT_EQ(empty.size(), 0);
}

TEST_F(QueryTest, ValueFormsAndNulls) {
    HXSqlQuery q(db());
    q.setTablesList("clientes,pedidos");
    q.setSelect("pedidos.fecha,clientes.hora,clientes.nombre,pedidos.total");
    q.setFrom("pedidos INNER JOIN clientes ON pedidos.codcliente = clientes.codcliente");
    q.setOrderBy("pedidos.idpedido");
    ASSERT_TRUE(q.exec_());
    ASSERT_TRUE(q.next());
    // Dates and times arrive as text in ISO form, not as date or time values, on both databases.
    EXPECT_EQ(q.value("pedidos.fecha"), QVariant("2024-01-05"));
    EXPECT_EQ(q.value("clientes.hora"), QVariant("09:30:00"));
    EXPECT_DOUBLE_EQ(q.value("pedidos.total").toDouble(), 100.0);
    EXPECT_FALSE(q.isNull("clientes.nombre"));

    HXSqlQuery n(db());
    n.setSelect("hora");
    n.setFrom("clientes");
    n.setWhere("codcliente = '000003'");
    ASSERT_TRUE(n.exec_());
    ASSERT_TRUE(n.next());
    // A null is seen in two ways, isNull() and an invalid value, so it can be told from an empty
    // text.
    EXPECT_TRUE(n.isNull("hora"));
    EXPECT_FALSE(n.value("hora").isValid());
}

TEST_F(QueryTest, StatementTextRules) {
    HXSqlQuery q(db());
    // Without a select there is no statement: the text is null, and exec_ refuses to run it.
    EXPECT_TRUE(q.sql().isNull());  // no select
    EXPECT_FALSE(q.exec_());

    // a ";" inside a text value is data; only a trailing one goes
    HXSqlQuery d(db());
    ASSERT_TRUE(d.exec_("SELECT nombre FROM clientes WHERE nombre = 'Luis; O''Hara';"));
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toString(), "Luis; O'Hara");

    // never two statements
    warnings.clear();
    // The whole text is refused, with one warning. The count of 3 afterwards proves that the
    // DELETE did not run.
    EXPECT_FALSE(d.exec_("SELECT 1 FROM clientes; DELETE FROM clientes"));
    EXPECT_EQ(warnings.size(), 1);
    HXSqlQuery c(db());
    ASSERT_TRUE(c.exec_("SELECT count(*) FROM clientes"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toLongLong(), 3);

    // groups order the result when no order is given
    HXSqlQuery g(db());
    g.setSelect("codcliente,fecha");
    g.setFrom("pedidos");
    // Level 1 is added before level 0 on purpose: the order of the result follows the levels, not
    // the calls.
    g.addGroup(HXGroupByQuery(1, "fecha"));
    g.addGroup(HXGroupByQuery(0, "codcliente"));
    EXPECT_EQ(g.sql(), "SELECT codcliente,fecha FROM pedidos ORDER BY codcliente, fecha");
    // An explicit order replaces the one from the groups and is not added to it.
    g.setOrderBy("fecha DESC");
    EXPECT_EQ(g.sql(), "SELECT codcliente,fecha FROM pedidos ORDER BY fecha DESC");
}

TEST_F(QueryTest, EmptySeparatorKeepsTheSelectWhole) {
    HXSqlQuery q(db());
    // With nothing to split at, the commas stay inside a single field and the text is left as
    // written.
    q.setSelect("codcliente,nombre", "");
    EXPECT_EQ(q.fieldList(), QStringList{"codcliente,nombre"});
    EXPECT_EQ(q.select(), "codcliente,nombre");
}

TEST_F(QueryTest, CommentsDoNotHideOrFakeASecondStatement) {
    HXSqlQuery q(db());
    // Taken as the start of a text, the quote in "it's" would make the semicolon look like data.
    // In the first statement the comment ends at the line break, in the second at its closing
    // mark, so the DELETE stands outside and both must be refused. The last comment of the second
    // even supplies a closing quote.
    const char* hidden[] = {
        "SELECT 1 FROM clientes -- it's\n; DELETE FROM clientes",
        "SELECT 1 FROM clientes /* it's */; DELETE FROM clientes /* ' */",
    };
    for (const char* sql : hidden) EXPECT_FALSE(q.exec_(sql)) << sql;
    // The rows are counted by a separate query, as q has just refused both statements.
    HXSqlQuery c(db());
    ASSERT_TRUE(c.exec_("SELECT count(*) FROM clientes"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toLongLong(), 3);

    // a quote inside a comment opens no text literal
    ASSERT_TRUE(q.exec_("SELECT nombre FROM clientes -- don't\nWHERE nombre = 'Luis; O''Hara'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Luis; O'Hara");
    // Here the semicolon is inside the comment, so this is one statement and must run.
    ASSERT_TRUE(q.exec_("SELECT nombre /* it's; */ FROM clientes WHERE codcliente = '000001'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Ana");
}

// One statement per text, enforced by the engine: no quoting form smuggles a second one.
TEST_F(QueryTest, TheEngineRefusesASecondStatement) {
    // The table is there to be dropped: if a second statement ever ran, the counts below would
    // fail.
    ASSERT_TRUE(db()->execute_query("CREATE TABLE victim (n INTEGER)"));
    struct Case { const char* sql; bool refused; };
    // In the E form the text ends differently by reading. With backslash escapes it closes just
    // before the semicolon, which leaves a second statement. With doubled quotes alone it runs on
    // to the last quote and hides the DROP. The plain third case has no quoting at all.
    const Case smuggled[] = {
#ifdef CORVANE_CURSOR_PG
        {"SELECT 'a'||$$'$$; DROP TABLE victim; --'", true},  // a dollar-quoted text hides the ";"
#else
        {"SELECT 'a'||$$'$$; DROP TABLE victim; --'", false},  // one statement with a parameter on SQLite
#endif
        {"SELECT E'\\''; DROP TABLE victim; --'", true},
        {"SELECT 1; DROP TABLE victim", true},
    };
    for (const Case& c : smuggled) {
        warnings.clear();
        HXSqlQuery q(db());
        // Accepted or refused, the case must leave the table in place, so the check that follows
        // is made for both outcomes.
        EXPECT_EQ(q.exec_(c.sql), !c.refused) << c.sql;
        if (c.refused) {
            ASSERT_EQ(warnings.size(), 1) << c.sql;
            EXPECT_TRUE(warnings.first().startsWith("Error en consulta ")) << warnings.first().toStdString();
        }
        EXPECT_TRUE(db()->cursor()->execute("SELECT count(*) FROM victim")) << c.sql;
    }
    auto st = db()->cursor();
    ASSERT_TRUE(st->execute("SELECT count(*) FROM victim"));
    // One row holding zero: the table exists and is still empty, as created.
    EXPECT_EQ(st->fetchAll(), XJRows({{0LL}}));
}

TEST_F(QueryTest, AFailedExecutionLeavesNoRowsOfTheOneBefore) {
    HXSqlQuery q(db());
    ASSERT_TRUE(q.exec_("SELECT nombre FROM clientes ORDER BY codcliente"));
    ASSERT_TRUE(q.next());
    // The column does not exist. The query stood on a row of the earlier result, and that row must
    // be gone too: no move works, no value is valid and the size is 0.
    EXPECT_FALSE(q.exec_("SELECT nada FROM clientes"));
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.first());
    EXPECT_FALSE(q.value(0).isValid());
    EXPECT_EQ(q.size(), 0);
    // A refused query (missing table) says why.
    warnings.clear();
    // This refusal is about the tables list, so the one warning has to name the missing table.
    q.setTablesList("clientes,noexiste");
    EXPECT_FALSE(q.exec_());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("noexiste")) << warnings.first().toStdString();
}

// A query definition's select keeps the blanks that carry meaning and loses the others.
TEST_F(QueryTest, DefinitionSelectKeepsMeaningfulBlanks) {
    // The text mixes line breaks, a tab and double blanks. Blanks between words stay, as in "month
    // from", those beside brackets, operators and quotes go, and those inside a quoted text are
    // kept one by one: 'a  b' still has two.
    const char* text = "<!DOCTYPE QRY><QRY><select>extract(month from pedidos.fecha),\n"
                       "  sum( pedidos.total ),\tCASE WHEN pedidos.total > 30 THEN 'a  b' ELSE '   ' END,\n"
                       "  CAST(pedidos.idpedido AS TEXT)</select><from>pedidos</from><tables>pedidos</tables></QRY>";
    std::unique_ptr<HXSqlQuery> q(HXSqlQuery::fromDefinition(db(), QString::fromUtf8(text)));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->fieldList(), (QStringList{"extract(month from pedidos.fecha)", "sum(pedidos.total)",
                                           "CASE WHEN pedidos.total>30 THEN'a  b'ELSE'   'END",
                                           "CAST(pedidos.idpedido AS TEXT)"}));
    // What the engine runs: the CASE and the cast (extract is not SQLite's).
    q->setSelect(q->fieldList().mid(2));
    // The order makes the rows predictable. The totals are 100, 50 and 25, so the first two are
    // above 30 and give 'a  b', and the third gives the three blanks.
    q->setOrderBy("pedidos.idpedido");
    ASSERT_TRUE(q->exec_()) << warnings.join("\n").toStdString();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0), QVariant("a  b"));
    // The cast makes the key a text, so the value is "1" and not the number.
    EXPECT_EQ(q->value(1), QVariant("1"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0), QVariant("a  b"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0), QVariant("   "));
}

TEST_F(QueryTest, UnbuiltOperationsLogTheirMarkerOnce) {
    // A marker is logged once, so one already logged by an earlier test would be missing here
    // without the reset.
    resetMarkerThrottle();
    QStringList lines;
    int id = addLogSink([&](const LogRecord& r) {
        if (r.level >= Level::Warning) lines << r.name + "|" + r.message;
    });
    HXSqlQuery q(db());
    // Four calls in two rounds leave two lines, one for each operation and none for the
    // repetition.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(q.at().isValid());
        EXPECT_FALSE(q.seek(3).isValid());
    }
    removeLogSink(id);
    ASSERT_EQ(lines.size(), 2) << lines.join("\n").toStdString();
    EXPECT_TRUE(lines[0].startsWith("corvanelib.decorators|Not yet impl.: at(")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(") -> None")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("corvanelib.decorators|Not yet impl.: seek(")) << lines[1].toStdString();
    // The marker lists the arguments of the call, with the 3 given to seek as the last.
    EXPECT_TRUE(lines[1].endsWith(", 3) -> None")) << lines[1].toStdString();
}

TEST_F(QueryTest, ParametersAreQuotedOncePerPass) {
    HXSqlQuery q(db());
    q.setSelect("nombre");
    q.setFrom("clientes");
    q.setWhere("nombre = [n] OR codcliente = [c]");
    // The value itself contains "[c]". Parameters are replaced in a single pass, so this stays
    // text and is not filled with the value of c; the quote in it is doubled.
    q.setValueParam("n", "O'Hara [c]");
    q.setValueParam("c", "000001");
    EXPECT_EQ(q.sql(), "SELECT nombre FROM clientes WHERE nombre = 'O''Hara [c]' OR codcliente = '000001'");
    ASSERT_TRUE(q.exec_());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Ana");

    QStringList asked;
    // Called for a parameter that has no value yet, with the dialog title and the label. It refers
    // to the local list, and TearDown removes it.
    HXSqlQuery::setParameterAsker([&](const QString& title, const QString& label) -> std::optional<QString> {
        asked << title + "|" + label;
        return QString("000003");
    });
    HXSqlQuery p(db());
    p.setSelect("nombre");
    p.setFrom("clientes");
    p.setWhere("codcliente = [cod]");
    // Only the name is given, no value, so building the text has to ask. The name also serves as
    // the label.
    p.addParameter("cod");
    EXPECT_EQ(p.sql(), "SELECT nombre FROM clientes WHERE codcliente = '000003'");
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("Entrada de parámetros de la consulta|cod")});
}

// A missing table is found in two ways. Named in the tables list, it makes the list invalid and
// exec_ refuses. Without a list the statement goes to the engine, whose error is logged with the
// text of the query.
TEST_F(QueryTest, MissingTablesRefuse) {
    HXSqlQuery q(db());
    q.setTablesList("clientes,noexiste");
    q.setSelect("codcliente");
    q.setFrom("clientes");
    EXPECT_TRUE(q.invalidTablesList());
    EXPECT_FALSE(q.exec_());

    warnings.clear();
    HXSqlQuery m(db());
    m.setSelect("x");
    m.setFrom("noexiste");
    EXPECT_FALSE(m.exec_());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Error en consulta SELECT x FROM noexiste")) << warnings[0].toStdString();
    EXPECT_FALSE(m.next());
}

// Reads a file below the directory in CORVANE_TEST_DATA. A file that cannot be opened gives a null
// string, so a wrong directory shows up as failed expectations on the content.
QString fixture(const QString& name) {
    QFile f(qEnvironmentVariable("CORVANE_TEST_DATA") + "/fixtures/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(QueryTest, QueryDefinitionFillsEveryPart) {
    std::unique_ptr<HXSqlQuery> q(HXSqlQuery::fromDefinition(db(), fixture("ventas.qry")));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->fieldList(), (QStringList{"clientes.codcliente", "clientes.nombre", "pedidos.total"}));
    EXPECT_EQ(q->from_(), "pedidos INNER JOIN clientes ON pedidos.codcliente = clientes.codcliente");
    EXPECT_EQ(q->where(), "pedidos.total > 30");  // the last where wins
    EXPECT_EQ(q->tablesList(), (QStringList{"clientes", "pedidos"}));
    // the first group has level 1 at position 0: skipped; the second stands at its level
    EXPECT_EQ(q->groupDict(), (QMap<int, QString>{{1, "pedidos.total"}}));
    ASSERT_TRUE(q->exec_());
    // Of the totals 100, 50 and 25, two are above 30.
    EXPECT_EQ(q->size(), 2);

    // A definition without tables gives no query, and neither does a text whose elements are not
    // closed.
    EXPECT_EQ(HXSqlQuery::fromDefinition(db(), "<QRY><select>a.b</select><from>a</from></QRY>"), nullptr);
    EXPECT_EQ(HXSqlQuery::fromDefinition(db(), "<QRY><select>"), nullptr);
    // These groups stand at their own levels, 0 and 1, so both are kept and order the result.
    std::unique_ptr<HXSqlQuery> g(HXSqlQuery::fromDefinition(db(),
        "<QRY><select>pedidos.codcliente,pedidos.fecha</select><from>pedidos</from><tables>pedidos</tables>"
        "<group><level>0</level><field>pedidos.codcliente</field></group>"
        "<group><level>1</level><field>pedidos.fecha</field></group></QRY>"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->sql(), "SELECT pedidos.codcliente,pedidos.fecha FROM pedidos ORDER BY pedidos.codcliente, pedidos.fecha");
}

// Needs no database: the reader gets the action name, the modules to search and a function that
// returns the content of a file.
TEST(ActionDefinition, ReadsTheMatchingElement) {
    setStderrLogging(false);
    QStringList warnings;
    int sink = addLogSink([&](const LogRecord& r) {
        if (r.level >= Level::Warning) warnings << r.message;
    });
    QStringList asked;
    // Notes each file asked for, which shows the order of the search, and has content for
    // ventas.xml alone.
    auto content = [&](const QString& file) -> std::optional<QString> {
        asked << file;
        if (file == "ventas.xml") return fixture("ventas.xml");
        return std::nullopt;
    };
    // The modules are tried in the order given. otro.xml has no content, so the search goes on to
    // ventas.xml, where the action is found.
    HXActionPtr a = readActionDefinition("clientes", {"otro", "ventas"}, content);
    EXPECT_EQ(asked, (QStringList{"otro.xml", "ventas.xml"}));
    EXPECT_EQ(a->name(), "clientes");
    EXPECT_EQ(a->table(), "clientes");
    EXPECT_EQ(a->form(), "master_clientes.ui");
    EXPECT_EQ(a->formRecord(), "clientes.ui");
    EXPECT_EQ(a->scriptForm(), "master_clientes.qs");
    EXPECT_EQ(a->scriptFormRecord(), "clientes.qs");
    EXPECT_EQ(a->caption(), "Clientes");
    EXPECT_TRUE(a->description().isNull());  // a caption came first
    EXPECT_EQ(warnings, QStringList{QString::fromUtf8("Debe indicar la etiqueta <name> en acción 'clientes'")});

    // No caption comes first in this action, so its description is kept; a part that the element
    // does not give stays null.
    HXActionPtr p = readActionDefinition("pedidos", {"ventas"}, content);
    EXPECT_EQ(p->description(), "Pedidos de venta");
    EXPECT_TRUE(p->form().isNull());

    HXActionPtr m = readActionDefinition("ventas", {"ventas"}, content);  // the module's own action
    EXPECT_EQ(m->name(), "ventas");
    EXPECT_TRUE(m->table().isNull());

    warnings.clear();
    // An action that is not found is still an object, holding just its name. The warning is the
    // one sign that nothing was read.
    HXActionPtr none = readActionDefinition("nada", {"otro"}, content);
    EXPECT_EQ(none->name(), "nada");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "HXManager : Error al cargar la accion nada");
    removeLogSink(sink);
}

}  // namespace

namespace {

// Adds what the utility object needs: the settings table and a provider that finds the connection
// by name. readElsewhere tells committed work from work that is merely visible to the session that
// did it.
class UtilSqlTest : public QueryTest {
protected:
    // The first value of a statement read by another session of the database (every
    // connection of this process to one SQLite file shares one engine connection).
    QVariant readElsewhere(const QString& sql) {
#ifdef CORVANE_CURSOR_PG
        XJConnection other(dbName_, env("CORVANE_TEST_PGHOST"), env("CORVANE_TEST_PGPORT"), env("CORVANE_TEST_PGUSER"),
                           QString(), "PostgreSQL (PG8000)");
        auto st = other.cursor();
        // The word "error" cannot be mistaken for a number or a null, so a failed read does not
        // look like an empty result.
        if (!st || !st->execute(sql)) return QStringLiteral("error");
        const XJRows rows = st->fetchAll();
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
#else
        // Opened through the SQLite library itself and not as another XJConnection, which would
        // see the uncommitted changes of the shared one.
        sqlite3* h = nullptr;
        QVariant v = QStringLiteral("error");
        sqlite3_open_v2(dir_.filePath("q.sqlite3").toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        // Takes the first column of the first row, as a double or else as an integer. That covers
        // the balances and counts read here; a text column would be turned into a number.
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_type(st, 0) == SQLITE_FLOAT ? QVariant(sqlite3_column_double(st, 0))
                                                           : QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, 0)));
        // The statement has to go first, because sqlite3_close refuses a connection that still has
        // one. Both calls accept null, so this also holds after a failed open.
        sqlite3_finalize(st);
        sqlite3_close(h);
        return v;
#endif
    }

    void SetUp() override {
        QueryTest::SetUp();
        // A skip in the base SetUp returns from that function only. Going on would use a
        // connection that was never made.
        if (IsSkipped()) return;
        ASSERT_TRUE(db()->execute_query("CREATE TABLE hxsettings (hxkey VARCHAR(30) PRIMARY KEY, valor TEXT)"));
        XJConnection* c = db();
        // Answers to the name "default" and to no other, so a test can ask for a connection that
        // does not exist.
        HXSqlQuery::setConnectionProvider([c](const QString& name) { return name == "default" ? c : nullptr; });
    }
    void TearDown() override {
        // The provider holds a plain pointer to the connection, so it is removed before the base
        // class closes it.
        HXSqlQuery::setConnectionProvider(nullptr);
        QueryTest::TearDown();
    }
};

// This test program has no widget application: no dialog can be made.
TEST(UtilProgressWithoutDisplay, NothingIsShownAndNothingBreaks) {
    HXUtil u;
    // Creating the dialog gives null, and the calls that follow must cope with having none to act
    // on.
    EXPECT_EQ(u.createProgressDialog("A", 3), nullptr);
    u.setProgress(1);
    u.setLabelText("x");
    u.setTotalSteps(5);
    u.destroyProgressDialog();
    EXPECT_EQ(HXUtil::progressDialogCount(), 0);
}

// The shortcut answers false whenever it has no value to give: for no matching row, a missing
// table or an unknown connection alike.
TEST_F(UtilSqlTest, SelectShortcuts) {
    HXUtil u;
    EXPECT_EQ(u.sqlSelect("clientes", "nombre", "codcliente = '000001'"), QVariant("Ana"));
    EXPECT_EQ(u.sqlSelect("pedidos", "fecha", "idpedido = 3"), QVariant("2024-01-20"));
    EXPECT_EQ(u.sqlSelect("clientes", "nombre", ""), QVariant(false));  // never reaches the database
    EXPECT_EQ(u.sqlSelect("clientes", "nombre", "codcliente = 'x'"), QVariant(false));
    EXPECT_EQ(u.sqlSelect("noexiste", "nombre", "1 = 1"), QVariant(false));
    // The last argument names the connection. The provider knows no "otra", so the select cannot
    // run.
    EXPECT_EQ(u.sqlSelect("clientes", "nombre", "1 = 1", {}, 0, "otra"), QVariant(false));
    EXPECT_EQ(u.quickSqlSelect("clientes", "count(*)").toLongLong(), 3);
}

TEST_F(UtilSqlTest, SelectWithJoinsAndAliasesAndWithoutConnection) {
    HXUtil u;
    // The table argument may be a whole join with aliases, not just a name. Customer 000001 has
    // orders 1 and 2, so the count is 2.
    EXPECT_EQ(u.sqlSelect("clientes c JOIN pedidos p ON p.codcliente = c.codcliente", "count(*)", "c.codcliente = '000001'")
                  .toLongLong(),
              2);
    EXPECT_EQ(u.sqlSelect("clientes c", "c.nombre", "c.codcliente = '000003'"), QVariant("Eva"));
    // Two tables with no condition between them give each pair of rows: 3 customers by 3 orders
    // makes 9.
    EXPECT_EQ(u.sqlSelect("clientes, pedidos", "count(*)", "1 = 1").toLongLong(), 9);
    warnings.clear();
    EXPECT_EQ(u.sqlSelect("clientes, noexiste", "count(*)", "1 = 1"), QVariant(false));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("noexiste"));
    // A query made without a connection runs on the project's.
    HXSqlQuery q(static_cast<XJConnection*>(nullptr));
    ASSERT_TRUE(q.exec_("SELECT count(*) FROM clientes"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 3);
    // The same object is used again, now from its parts, so the tables list is checked on the
    // project's connection as well.
    q.setTablesList("clientes");
    q.setSelect("clientes.nombre");
    q.setFrom("clientes");
    q.setWhere("clientes.codcliente = '000001'");
    ASSERT_TRUE(q.exec_());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("clientes.nombre"), QVariant("Ana"));
}

TEST_F(UtilSqlTest, SharedSettingStoredAsNullIsUpdated) {
    HXUtil u;
    // The row exists but its value is null, so reading it looks the same as having no row. Writing
    // has to go by the row, since a second insert would break the primary key.
    ASSERT_TRUE(db()->execute_query("INSERT INTO hxsettings (hxkey, valor) VALUES ('PosInfo', NULL)"));
    ASSERT_TRUE(u.writeDBSettingEntry("PosInfo", "x"));
    EXPECT_EQ(u.readDBSettingEntry("PosInfo"), QVariant("x"));
    // The empty text is NULL on PostgreSQL: writing after it still works.
    ASSERT_TRUE(u.writeDBSettingEntry("verticalName", ""));
    ASSERT_TRUE(u.writeDBSettingEntry("verticalName", "y"));
    EXPECT_EQ(u.readDBSettingEntry("verticalName"), QVariant("y"));
}

TEST_F(UtilSqlTest, SharedSettingsInsertThenUpdate) {
    HXUtil u;
    // A key that was never written reads as an invalid value.
    EXPECT_FALSE(u.readDBSettingEntry("verticalName").isValid());
    ASSERT_TRUE(u.writeDBSettingEntry("verticalName", "it's"));
    EXPECT_EQ(u.readDBSettingEntry("verticalName"), QVariant("it's"));
    // The flag is stored as the text "true" in the row already there, which the count of 1 at the
    // end confirms.
    ASSERT_TRUE(u.writeDBSettingEntry("verticalName", true));
    EXPECT_EQ(u.readDBSettingEntry("verticalName"), QVariant("true"));
    HXSqlQuery q(db());
    ASSERT_TRUE(q.exec_("SELECT count(*) FROM hxsettings"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), 1);
}

TEST_F(UtilSqlTest, ExecSqlCommitsOnlyItsOwnWork) {
    HXUtil u;
    EXPECT_TRUE(u.execSql("UPDATE clientes SET saldo = 1 WHERE codcliente = '000001'"));
    EXPECT_FALSE(u.execSql("UPDATE noexiste SET x = 1"));
    // At level 0 the statement is committed: another session reads it.
    EXPECT_EQ(readElsewhere("SELECT saldo FROM clientes WHERE codcliente = '000001'"), QVariant(1.0));
    // inside an open transaction the statement is rolled back with it
    ASSERT_TRUE(db()->transaction());
    // execSql reports success but leaves the open transaction alone. The other session therefore
    // still counts 3 rows, and the rollback brings the deleted customer back.
    EXPECT_TRUE(u.execSql("DELETE FROM clientes WHERE codcliente = '000003'"));
    EXPECT_EQ(readElsewhere("SELECT count(*) FROM clientes"), QVariant(3LL));
    ASSERT_TRUE(db()->rollbackTransaction());
    EXPECT_EQ(u.sqlSelect("clientes", "count(*)", "1 = 1").toLongLong(), 3);
    EXPECT_EQ(readElsewhere("SELECT count(*) FROM clientes"), QVariant(3LL));
}

TEST_F(UtilSqlTest, DefinitionAnswers) {
    HXUtil u;
    // The first entry is the number of fields, followed by their names in the order of the
    // definition.
    EXPECT_EQ(u.nombreCampos("clientes"), (QVariantList{4, "codcliente", "nombre", "saldo", "hora"}));
    // saldo has two decimals, so 2.345 becomes 2.35. A field the table does not have gives 0, and
    // its type is invalid.
    EXPECT_EQ(u.roundFieldValue(2.345, "clientes", "saldo"), QVariant(2.35));
    EXPECT_EQ(u.roundFieldValue(2.345, "clientes", "nada"), QVariant(0));
    EXPECT_FALSE(u.fieldType("nada", "clientes").isValid());
}

}  // namespace

namespace {

// Runs the manager on definitions that come from files. The base SetUp creates the tables first,
// then the provider is exchanged for one that also knows ventas.qry and ventas.xml.
class ManagerDefinitionsTest : public QueryTest {
protected:
    class DefinitionFiles : public Files {
    public:
        // Counts a request before answering it, so names without content are counted too. Table
        // definitions still come from the base class.
        std::optional<QString> contentCached(const QString& name) override {
            ++asked[name];
            if (name == "ventas.qry" || name == "ventas.xml") return fixture(name);
            return Files::contentCached(name);
        }
        // An action is looked for in the files of these modules; sys has no content here, so
        // clientes is found in ventas.xml.
        QStringList listAllIdModules() override { return {"sys", "ventas"}; }
        QHash<QString, int> asked;
    };
    void SetUp() override {
        QueryTest::SetUp();
        if (IsSkipped()) return;
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &defs_; });
        // Lets the manager build queries by name. TearDown takes the factory away again so that
        // later tests start without it.
        HXSqlQuery::registerManagerQueries();
        XJConnection* c = db();
        // Gives the connection for any name, which the query made from just "ventas" relies on.
        HXSqlQuery::setConnectionProvider([c](const QString&) { return c; });
    }
    void TearDown() override {
        HXSqlQuery::setConnectionProvider(nullptr);
        HXManager::setQueryFactory(nullptr);
        QueryTest::TearDown();
    }
    HXManager* mgr() { return qobject_cast<HXManager*>(db()->manager()); }
    DefinitionFiles defs_;
};

TEST_F(ManagerDefinitionsTest, QueryByName) {
    // The query comes back as a plain QObject owned by the caller, hence the smart pointer and the
    // cast.
    std::unique_ptr<QObject> q(mgr()->query("ventas"));
    auto* query = qobject_cast<HXSqlQuery*>(q.get());
    ASSERT_TRUE(query);
    EXPECT_EQ(query->db(), db());
    EXPECT_EQ(query->where(), "pedidos.total > 30");
    EXPECT_EQ(mgr()->query("nada"), nullptr);

    HXSqlQuery byName("ventas");  // a named query takes every part of its definition
    EXPECT_EQ(byName.name(), "ventas");
    EXPECT_EQ(byName.fieldList(), (QStringList{"clientes.codcliente", "clientes.nombre", "pedidos.total"}));
    ASSERT_TRUE(byName.exec_());
    EXPECT_EQ(byName.size(), 2);
}

TEST_F(ManagerDefinitionsTest, ActionsAreCached) {
    HXActionPtr a = mgr()->action("clientes");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->table(), "clientes");
    // The number of reads so far is kept and compared, so the test does not depend on how many the
    // first call needed.
    int reads = defs_.asked.value("ventas.xml");
    EXPECT_EQ(mgr()->action("clientes"), a);  // the same object, no file read again
    EXPECT_EQ(defs_.asked.value("ventas.xml"), reads);
    EXPECT_EQ(mgr()->action(""), nullptr);
    // finish drops the cached actions. The old one is still held in a, so the action built next
    // has to be a different object.
    mgr()->finish();
    EXPECT_NE(mgr()->action("clientes"), a);
}

}  // namespace
