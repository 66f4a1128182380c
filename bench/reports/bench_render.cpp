// Report rendering throughput: a 1,000-row query with three group levels on a
// SQLite file, through the engine (data document), the renderer (display list)
// and the PDF writer.
//   bench_reports_render [rows]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

#include "core/logging.h"
#include "cursor/hxsqlquery.h"
#include "metadata/hxmanager.h"
#include "reports/hxreportengine.h"
#include "reports/kutrenderer.h"
#include "reports/pdfdocument.h"
#include "reports/reportservices.h"
#include "sql/xjconnection.h"

using namespace corvane;

namespace {

const char* const kVentas = R"(<!DOCTYPE TMD><TMD><name>ventas</name><alias>V</alias>
<field><name>id</name><alias>I</alias><null>false</null><pk>true</pk><type>uint</type></field>
<field><name>zona</name><alias>Z</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>tienda</name><alias>T</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>mes</name><alias>M</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>concepto</name><alias>C</alias><pk>false</pk><type>string</type><length>60</length></field>
<field><name>importe</name><alias>Im</alias><pk>false</pk><type>double</type><partI>8</partI><partD>2</partD></field>
</TMD>)";

// Stands in for the module store: it knows a single file, ventas.mtd, and answers nullopt for
// other names.
class Files : public HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (name == QLatin1String("ventas.mtd")) return QString::fromUtf8(kVentas);
        return std::nullopt;
    }
};

// Builds one field of a Detail band. The extra text lands inside the tag just before its end, so
// it must be whole attributes, such as DataType="2" Precision="2"; left empty, it adds nothing.
QString item(const QString& field, int x, int w, const QString& extra = QString()) {
    return QStringLiteral("<Field Field=\"%1\" X=\"%2\" Y=\"0\" Width=\"%3\" Height=\"14\" FontSize=\"9\" "
                          "ForegroundColor=\"0,0,0\" BackgroundColor=\"255,255,255\" %4/>")
        .arg(field).arg(x).arg(w).arg(extra);
}

// The placeholders %1 to %5 take the field elements filled in by the moduleFile callback in main.
// Levels 0 to 2 hold one group field each, while level 3 takes two, the concept and the amount of
// a row.
const QString kTemplate = QStringLiteral(
    "<KugarTemplate PageSize=\"0\" PageOrientation=\"0\" TopMargin=\"30\" BottomMargin=\"30\" LeftMargin=\"30\" RightMargin=\"30\">"
    "<PageHeader Height=\"24\" PrintFrequency=\"1\"><Label Text=\"Ventas\" X=\"0\" Y=\"0\" Width=\"300\" Height=\"20\" "
    "FontSize=\"14\" FontWeight=\"75\" ForegroundColor=\"0,0,0\" BackgroundColor=\"255,255,255\"/>"
    "<Special Type=\"1\" Text=\"\" X=\"500\" Y=\"0\" Width=\"50\" Height=\"20\" FontSize=\"9\" HAlignment=\"2\"/></PageHeader>"
    "<Detail Level=\"0\" Height=\"18\">%1</Detail><Detail Level=\"1\" Height=\"16\">%2</Detail>"
    "<Detail Level=\"2\" Height=\"16\">%3</Detail><Detail Level=\"3\" Height=\"14\">%4%5</Detail>"
    "<DetailFooter Level=\"3\" Height=\"16\"><CalculatedField Field=\"ventas.importe\" CalculationType=\"1\" "
    "DataType=\"2\" Precision=\"2\" X=\"300\" Y=\"0\" Width=\"90\" Height=\"14\" FontSize=\"9\" HAlignment=\"2\"/></DetailFooter>"
    "</KugarTemplate>");

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setStderrLogging(false);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir tmp;
    Files files;
    ReportServices& s = reportServices();
    // The callbacks hold tmp and files by reference, so both are declared ahead of the engine and
    // the connection and live until main ends.
    s.tempDir = [&] { return tmp.path(); };
    // The requested name is ignored: whatever file is asked for, the filled template comes back.
    // The five strings go into a single arg call, so text already inserted is not searched again
    // for placeholders.
    s.moduleFile = [](const QString&, XJConnection*) -> std::optional<QString> {
        return kTemplate.arg(item("ventas.zona", 0, 200, "FontWeight=\"75\""), item("ventas.tienda", 10, 200),
                             item("ventas.mes", 20, 200), item("ventas.concepto", 30, 250),
                             item("ventas.importe", 300, 90, "DataType=\"2\" Precision=\"2\" HAlignment=\"2\""));
    };
    // Factory and files provider are in place before the connection exists, because createTable
    // below works on the connection's manager as an HXManager and needs the definition of ventas.
    HXManager::registerFactory();
    HXManager::setModuleFilesProvider([&](XJConnection*) -> HXModuleFiles* { return &files; });
    XJConnection conn(tmp.filePath("b.sqlite3"), QString(), QString(), QString(), QString(), "SQLite3");
    qobject_cast<HXManager*>(conn.manager())->createTable("ventas");
    // One transaction around the inserts keeps SQLite from committing, and syncing the file, once
    // per row.
    conn.execute_query("BEGIN");
    // Integer division makes nested groups, since 250 is a multiple of 50 and 50 of 10. Row 260
    // gets Z1, T5, M26 and 325 as its amount; 1,000 rows give 4 zones, 20 shops and 100 months of
    // 10 rows each.
    for (int i = 0; i < rows; ++i)
        conn.execute_query(QStringLiteral("INSERT INTO ventas VALUES (%1, 'Z%2', 'T%3', 'M%4', 'Concepto %1', %5)")
                               .arg(i).arg(i / 250).arg(i / 50).arg(i / 10).arg(i * 1.25));
    conn.execute_query("COMMIT");

    HXSqlQuery q(&conn);
    q.setSelect("ventas.zona,ventas.tienda,ventas.mes,ventas.concepto,ventas.importe");
    q.setFrom("ventas");
    q.setTablesList("ventas");
    // The groups grow with the id, so this order also keeps the rows of each group together.
    q.setOrderBy("ventas.id");
    q.addGroup(HXGroupByQuery(0, "ventas.zona"));
    q.addGroup(HXGroupByQuery(1, "ventas.tienda"));
    q.addGroup(HXGroupByQuery(2, "ventas.mes"));

    HXReportEngine engine;
    engine.setHXReportTemplate("ventas");
    // Table filling, query set-up and choice of template stay outside the measured time; the clock
    // is restarted for each stage.
    QElapsedTimer t;
    t.start();
    engine.setReportData(&q);
    const double data = t.nsecsElapsed() / 1e9;
    t.restart();
    engine.renderReport();
    const double render = t.nsecsElapsed() / 1e9;
    // Counted between two readings of the clock, so it belongs to neither stage.
    const int pages = int(engine.report()->pages().size());
    t.restart();
    // The PDF stage is timed through this call, and an empty path is reported as not written.
    const QString path = engine.parser()->get_file_name();
    const double write = t.nsecsElapsed() / 1e9;
    std::printf("%d rows, 3 group levels, %d pages (%s)\n", rows, pages, qPrintable(path.isEmpty() ? "not written" : "written"));
    std::printf("data document: %8.3f s\n", data);
    std::printf("render:        %8.3f s  %8.0f pages/s\n", render, pages / render);
    std::printf("PDF write:     %8.3f s  %8.0f pages/s\n", write, pages / write);
    std::printf("all:           %8.3f s  %8.0f pages/s\n", data + render + write, pages / (data + render + write));
    return 0;
}
