// The demo module's report, as a script would run it: the demo's table
// definitions and query on a SQLite file, its template, a PDF read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "cursor/hxsqlquery.h"
#include "metadata/hxmanager.h"
#include "reports/hxreportviewer.h"
#include "sql/xjconnection.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

// Runs the demo's customers-by-province report end to end on a temporary SQLite file. Table
// definitions, the query and the template are read from the CORVANE_DEMO folder by demoFile, which
// answers an empty string for a file it cannot open. DemoFiles passes the table definitions to the
// manager through a provider set before the connection opens. The rendered PDF is then turned back
// into text and compared with the rows inserted here.
QString demoFile(const QString& relative) {
    QFile f(QStringLiteral(CORVANE_DEMO "/") + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class DemoFiles : public HXModuleFiles {
public:
    // An unreadable definition and an empty one both come out as "no such content", since demoFile
    // does not tell them apart.
    std::optional<QString> contentCached(const QString& name) override {
        const QString text = demoFile("tables/" + name);
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
};

TEST(ReportDemo, ClientesPorProvincia) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    test::ReportEnv env;
    DemoFiles files;
    HXManager::registerFactory();
    HXManager::setModuleFilesProvider([&](XJConnection*) -> HXModuleFiles* { return &files; });
    {
        // The inner scope ends the connection, the query and the viewer before the provider is
        // taken away below.
        XJConnection conn(env.tmp.filePath("demo.sqlite3"), QString(), QString(), QString(), QString(), "SQLite3");
        ASSERT_TRUE(conn.isOpen());
        auto* mgr = qobject_cast<HXManager*>(conn.manager());
        for (const char* t : {"provincias", "clientes"}) ASSERT_TRUE(mgr->createTable(t)) << t;
        const char* rows[] = {
            "INSERT INTO provincias (codprovincia, nombre) VALUES ('M', 'Madrid'), ('V', 'Valencia')",
            "INSERT INTO clientes (codcliente, nombre, codprovincia, saldo) VALUES "
            "('C00001', 'Ferretería Núñez', 'M', 1250.5), ('C00002', 'Hermanos Pérez e Hijos, distribuciones "
            "de material eléctrico', 'M', -20), ('C00003', 'Café \"La Plaza\" = 2', 'V', 99.99)",
        };
        for (const char* r : rows) ASSERT_TRUE(conn.execute_query(QString::fromUtf8(r))) << r;
        env.files["clientes_provincia.kut"] = demoFile("reports/clientes_provincia.kut");
        std::unique_ptr<HXSqlQuery> q(HXSqlQuery::fromDefinition(&conn, demoFile("queries/clientes_provincia.qry")));
        ASSERT_TRUE(q);

        HXReportViewer viewer;
        ASSERT_TRUE(viewer.setReportTemplate("clientes_provincia"));
        ASSERT_TRUE(viewer.setReportData(q.get()));
        ASSERT_TRUE(viewer.renderReport());
        viewer.exec_();
        ASSERT_EQ(env.opened.size(), 1);
        // Collapsing blanks lets a table row be matched with single spaces. Line breaks are left
        // alone, so text from two rows cannot join into a false match.
        const QString text = test::tool("pdftotext", {"-layout", env.opened[0], "-"})
                                 .replace(QRegularExpression("[ \\t]+"), " ");
        EXPECT_TRUE(text.contains("Clientes por provincia")) << text.toStdString();
        EXPECT_TRUE(text.contains("Madrid"));
        EXPECT_TRUE(text.contains("C00001 Ferretería Núñez 1.250,50")) << text.toStdString();
        EXPECT_TRUE(text.contains("Café \"La Plaza\" = 2 99,99")) << text.toStdString();
        // The long name wraps inside its box.
        EXPECT_TRUE(text.contains("Hermanos Pérez e Hijos,")) << text.toStdString();
        // The total runs across provinces: 1250.50 - 20 = 1230.50 after Madrid, then + 99.99 =
        // 1330.49 after Valencia.
        EXPECT_TRUE(text.contains("Saldo acumulado 1.230,50"));
        EXPECT_TRUE(text.contains("Saldo acumulado 1.330,49"));
        EXPECT_TRUE(text.contains("Pág. 1"));
        // QFile::copy does not overwrite, so an existing file at that path keeps its old content.
        if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORT")) QFile::copy(env.opened[0], qEnvironmentVariable("CORVANE_KEEP_REPORT"));
    }
    HXManager::setModuleFilesProvider(nullptr);
}

}  // namespace
