// The report engine on a real SQLite file: the data document built from a
// query, templates from the module files, renderer choice and rendering.
#include <gtest/gtest.h>

#include <QDomDocument>

#include "cursor/hxsqlquery.h"
#include "metadata/hxmanager.h"
#include "reports/hxreportengine.h"
#include "reports/pdfdocument.h"
#include "sql/xjconnection.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

// Checks HXReportEngine against one SQLite table whose rows fall into three cases, told apart by
// the caso column. The fixture sets the module files provider, opens a database in the test's
// temporary folder, creates the table from the definition below and fills it. A test then selects
// a case with query(), hands it to setReportData and either reads the resulting XML through rows()
// or loads a template from env_.files and renders. Data and template must both be in place before
// renderReport can succeed.
const char* const kLineas = R"(<!DOCTYPE TMD><TMD><name>lineas</name><alias>Lineas</alias>
<field><name>id</name><alias>I</alias><null>false</null><pk>true</pk><type>uint</type></field>
<field><name>caso</name><alias>C</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>g1</name><alias>G1</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>g2</name><alias>G2</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>concepto</name><alias>Co</alias><pk>false</pk><type>string</type><length>60</length></field>
<field><name>importe</name><alias>Im</alias><pk>false</pk><type>double</type><partI>8</partI><partD>2</partD></field>
<field><name>activo</name><alias>A</alias><pk>false</pk><type>bool</type></field>
<field><name>fecha</name><alias>F</alias><pk>false</pk><type>date</type></field>
</TMD>)";

class Files : public HXModuleFiles {
public:
    // The table's own definition is the one file served; any other name is reported as absent.
    std::optional<QString> contentCached(const QString& name) override {
        if (name == QLatin1String("lineas.mtd")) return QString::fromUtf8(kLineas);
        return std::nullopt;
    }
};

class ReportEngineTest : public ::testing::Test {
protected:
    // The provider has to be in place before createTable, which needs the definition of lineas. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        HXManager::registerFactory();
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &files_; });
        conn_ = std::make_unique<XJConnection>(env_.tmp.filePath("r.sqlite3"), QString(), QString(), QString(),
                                               QString(), "SQLite3");
        ASSERT_TRUE(conn_->isOpen());
        auto* mgr = qobject_cast<HXManager*>(conn_->manager());
        ASSERT_TRUE(mgr && mgr->createTable("lineas"));
        // Ids rise within each case, and query() sorts by id, so the expected lists follow this
        // order. The doubled quotes are SQL escapes: row 2 stores c='d'. Row 3 leaves four columns
        // NULL to show how missing values are written.
        const char* rows[] = {
            "(1, 'plano', 'a', 'p', 'uno', 100, 1, '2024-03-09')",
            "(2, 'plano', 'a', 'p', 'a=\"b\" c=''d'' <e>', 12.5, 0, NULL)",
            "(3, 'plano', 'b', 'p', NULL, NULL, NULL, NULL)",
            "(4, 'dos', 'x', 'p', 'r1', 1, 1, NULL)",
            "(5, 'dos', 'x', 'q', 'r2', 2, 1, NULL)",
            "(6, 'nulo', NULL, 'p', 'n1', 1, 1, NULL)",
            "(7, 'nulo', NULL, 'p', 'n2', 1, 1, NULL)",
        };
        for (const char* r : rows)
            ASSERT_TRUE(conn_->execute_query(
                QStringLiteral("INSERT INTO lineas (id, caso, g1, g2, concepto, importe, activo, fecha) VALUES ") +
                QString::fromUtf8(r)));
    }
    // The connection is closed here, while env_ and the temporary folder holding its database file
    // still exist.
    void TearDown() override {
        HXManager::setModuleFilesProvider(nullptr);
        conn_.reset();
    }

    // A group's position in the list becomes its level number, so {"lineas.g1", "lineas.g2"} makes
    // g1 level 0 and g2 level 1. The case name is pasted into the SQL unescaped and must be a
    // plain word. The query uses conn_ and has to be gone before TearDown closes it.
    std::unique_ptr<HXSqlQuery> query(const QString& caso, const QStringList& groups) {
        auto q = std::make_unique<HXSqlQuery>(conn_.get());
        q->setSelect("lineas.id,lineas.g1,lineas.g2,lineas.concepto,lineas.importe,lineas.activo,lineas.fecha");
        q->setFrom("lineas");
        q->setTablesList("lineas");
        q->setWhere("lineas.caso = '" + caso + "'");
        q->setOrderBy("lineas.id");
        for (int i = 0; i < groups.size(); ++i) q->addGroup(HXGroupByQuery(i, groups[i]));
        return q;
    }
    // Rows come in document order. A missing attribute gives an empty string, which keeps it
    // distinct from a null value, written as "None".
    static QStringList rows(const HXReportEngine& e, const QString& attribute) {
        QStringList out;
        const QDomNodeList list = e.reportData().documentElement().elementsByTagName("Row");
        for (int i = 0; i < list.size(); ++i) out << list.at(i).toElement().attribute(attribute);
        return out;
    }

    // Members are destroyed in reverse order, so the environment declared first outlives the files
    // and the connection that depend on it.
    test::ReportEnv env_;
    Files files_;
    std::unique_ptr<XJConnection> conn_;
};

TEST_F(ReportEngineTest, GroupLevelsOfTheDataDocument) {
    // Ungrouped rows are all level 0. With groups, a change of value adds a row for that level,
    // and the data rows sit one level below the last group. For "plano" by g1 the values a, a, b
    // give 0 1 1 0 1. For "dos", x stays while g2 goes from p to q, so level 1 opens twice under a
    // single level 0.
    const struct {
        QString caso;
        QStringList groups;
        QString levels;
    } cases[] = {
        {"plano", {}, "0 0 0"},
        {"plano", {"lineas.g1"}, "0 1 1 0 1"},
        {"dos", {"lineas.g1", "lineas.g2"}, "0 1 2 1 2"},
        // A null first group value equals "no value": no leading level-0 row.
        {"nulo", {"lineas.g1"}, "1 1"},
    };
    for (const auto& c : cases) {
        HXReportEngine e;
        auto q = query(c.caso, c.groups);
        EXPECT_TRUE(e.setReportData(q.get()));
        EXPECT_EQ(rows(e, "level").join(' '), c.levels) << c.caso.toStdString();
        // The engine hands back the very query object it was given.
        EXPECT_EQ(e.rptQueryData(), q.get());
    }
}

TEST_F(ReportEngineTest, ValueTextsOfTheDataDocument) {
    HXReportEngine e;
    auto q = query("plano", {});
    ASSERT_TRUE(e.setReportData(q.get()));
    // Doubles keep a decimal even when whole, so 100 becomes "100.0", and a NULL becomes the word
    // "None" in every column checked here.
    EXPECT_EQ(rows(e, "lineas.importe"), QStringList({"100.0", "12.5", "None"}));
    EXPECT_EQ(rows(e, "lineas.activo"), QStringList({"True", "False", "None"}));
    EXPECT_EQ(rows(e, "lineas.fecha"), QStringList({"2024-03-09", "None", "None"}));
    EXPECT_EQ(rows(e, "lineas.concepto"), QStringList({"uno", "a=\"b\" c='d' <e>", "None"}));
    EXPECT_EQ(e.reportData().doctype().name(), "QUERY_DATA");
    EXPECT_EQ(e.reportData().documentElement().tagName(), "queryData");
}

TEST_F(ReportEngineTest, AFailingQueryAnswersFalseWithAnEmptyDocument) {
    HXReportEngine e;
    HXSqlQuery q(conn_.get());
    // No table of this name is created, so the query fails when it runs.
    q.setSelect("nada.x");
    q.setFrom("nada");
    EXPECT_FALSE(e.setReportData(&q));
    EXPECT_EQ(rows(e, "level"), QStringList());
    // A null object gives an optional with no value, which differs from the false of a query that
    // failed. The cast names the QObject overload, as setReportData also takes an XML node.
    EXPECT_FALSE(e.setReportData(static_cast<QObject*>(nullptr)).has_value());
}

TEST_F(ReportEngineTest, TemplatesAndRenderer) {
    HXReportEngine e;
    EXPECT_FALSE(e.setHXReportTemplate("t"));
    EXPECT_TRUE(env_.log.has(Level::Error, "HXReportEngine::No se ha podido cargar t.kut"));
    auto q = query("plano", {});
    ASSERT_TRUE(e.setReportData(q.get()));
    // Data alone is not enough: the failed load above left no template to render.
    EXPECT_FALSE(e.renderReport());

    env_.files["t.kut"] = test::kutDoc(
        "<Detail Level=\"0\" Height=\"20\"><Field Field=\"lineas.concepto\" X=\"0\" Y=\"0\" Width=\"300\" Height=\"16\" "
        "FontSize=\"10\"/></Detail>");
    ASSERT_TRUE(e.setHXReportTemplate("t"));
    EXPECT_EQ(e.rptNameTemplate(), "t");
    ASSERT_TRUE(e.renderReport());
    // Of the three "plano" rows, the third has a NULL concepto and draws nothing, so a run leaves
    // two texts.
    ASSERT_TRUE(e.renderReport(0, 0, {1, 1}));
    auto doc = e.report();
    ASSERT_TRUE(doc);
    // Values reach the page exactly; the second run follows on a page of the same document.
    EXPECT_EQ(test::texts(*doc, 1), QStringList({"uno", "a=\"b\" c='d' <e>"}));
    EXPECT_EQ(doc->pages().size(), 2u);
    // This is not the size of pages(): it stays 0 here although the document has two pages.
    EXPECT_EQ(e.number_pages(), 0);
    EXPECT_EQ(doc->title(), "t");
    EXPECT_EQ(e.relDpi(), 78.0);

    // Loading accepts a template whose root element is wrong; the refusal comes at rendering.
    env_.files["x.kut"] = "<Otra/>";
    ASSERT_TRUE(e.setHXReportTemplate("x"));
    EXPECT_FALSE(e.renderReport());
}

TEST_F(ReportEngineTest, AnUnknownRendererRendersNothing) {
    // The engine looks up its renderer while it is constructed, so the setting must be written
    // first.
    env_.settings["rucomportamiento/kugarParser"] = "kut2nada";
    HXReportEngine e;
    EXPECT_TRUE(env_.log.has(Level::Warning, "No se encuentra el plugin kut2nada"));
    env_.files["t.kut"] = test::kutDoc(test::section("Detail", "0", "D"));
    auto q = query("plano", {});
    ASSERT_TRUE(e.setReportData(q.get()));
    ASSERT_TRUE(e.setHXReportTemplate("t"));
    // Data and template were both accepted, so the missing renderer is what makes this fail.
    EXPECT_FALSE(e.renderReport());
    EXPECT_EQ(e.number_pages(), 0);
}

TEST_F(ReportEngineTest, PreparedDataNode) {
    QDomDocument given;
    ASSERT_TRUE(given.setContent(QStringLiteral("<queryData><Row level=\"0\" t.a=\"x\"/><Row level=\"0\" t.a=\"y\"/></queryData>")));
    HXReportEngine e;
    auto q = query("plano", {});
    // A query is set first so that the check below can show the prepared node replacing it and
    // clearing the query pointer.
    e.setReportData(q.get());
    EXPECT_TRUE(e.setReportData(given.documentElement()));
    EXPECT_EQ(e.rptQueryData(), nullptr);
    EXPECT_EQ(rows(e, "t.a"), QStringList({"x", "y"}));
    env_.files["t.kut"] = test::kutDoc("<Detail Level=\"0\" Height=\"20\"><Field Field=\"t.a\" X=\"0\" Y=\"0\" "
                                       "Width=\"90\" Height=\"16\" FontSize=\"10\"/></Detail>");
    ASSERT_TRUE(e.setHXReportTemplate("t"));
    ASSERT_TRUE(e.renderReport());
    EXPECT_EQ(test::texts(*e.report()), QStringList({"x", "y"}));
}

TEST_F(ReportEngineTest, MoreThanTenGroupLevelsStopAtTen) {
    HXReportEngine e;
    auto q = query("dos", {});
    // Twelve groups on the same column ask for levels past the limit. Rows then go down to level
    // 10 and no further, with a warning, and the call still succeeds.
    for (int i = 0; i < 12; ++i) q->addGroup(HXGroupByQuery(i, "lineas.g1"));
    ASSERT_TRUE(e.setReportData(q.get()));
    EXPECT_TRUE(env_.log.has(Level::Warning, "niveles de grupo"));
    const QStringList levels = rows(e, "level");
    EXPECT_EQ(levels.first(), "0");
    EXPECT_TRUE(levels.contains("10"));
    EXPECT_FALSE(levels.contains("11"));
}

}  // namespace
