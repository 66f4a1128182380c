// The RML renderer: a template and data give the RML document (document type,
// document attributes, registered fonts, strings, rectangles and lines) and,
// through the RML interpreter, the PDF; the engine reaches it by its setting.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "reports/hxreportengine.h"
#include "reports/hxreportviewer.h"
#include "reports/kut2rml.h"
#include "reports/rmlpdf.h"
#include "reports/xjkugarplugins.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

const char* const kClientes = R"x(<!DOCTYPE KugarTemplate SYSTEM "kugartemplate.dtd">
<KugarTemplate PageSize="0" PageOrientation="0" TopMargin="20" BottomMargin="20" LeftMargin="30" RightMargin="30">
<PageHeader Height="30" PrintFrequency="1">
 <Label Text="Listado de clientes" X="0" Y="0" Width="300" Height="20" FontSize="14" FontWeight="75"
        ForegroundColor="200,0,0" BackgroundColor="255,255,255" BorderStyle="1"/>
 <Line X1="0" Y1="25" X2="700" Y2="25" Width="2"/>
</PageHeader>
<Detail Level="0" Height="20">
 <Field Field="clientes.nombre" X="0" Y="0" Width="200" Height="16" FontSize="11" FontFamily="symbol" FontWeight="75"
        ForegroundColor="0,0,0" BackgroundColor="255,255,255"/>
 <Field Field="clientes.saldo" X="220" Y="0" Width="80" Height="16" FontSize="10" DataType="2" Precision="2"
        ForegroundColor="0,0,0" BackgroundColor="255,255,255"/>
 <Box X="0" Y="0"/>
</Detail>
<DetailFooter Level="0" Height="20">
 <Special Text="[PageNo]" X="0" Y="0" Width="50" Height="16" FontSize="12" FontFamily="Symbol" FontWeight="75"
          FontItalic="1" ForegroundColor="0,0,0" BackgroundColor="255,255,255"/>
</DetailFooter>
</KugarTemplate>
)x";

// What kut2rml writes for the template above, the font file aside.
const char* const kGolden = R"x(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE document SYSTEM "rml_1_0.dtd">
<document filename="clientes.pdf" invariant="1" pagesize="(595,842)" leftMargin="30" showBoundary="1">
 <docinit>
  <registerTTFont faceName="Symbol-Bold" fileName="@FONT@"/>
 </docinit>
 <pageDrawing>
  <stroke color="#c80000"/>
  <rect x="30" y="823.06" width="278.1" height="-20" fill="no" stroke="yes"/>
  <setFont name="Helvetica-Bold" size="14"/>
  <drawString x="30" y="809.06">Listado de clientes</drawString>
  <lineMode width="2"/>
  <lines>30 799.38 565 799.38</lines>
  <setFont name="Symbol-Bold" size="11"/>
  <drawString x="30" y="783.65">Ana &amp; Cía</drawString>
  <setFont name="Helvetica" size="10"/>
  <drawString x="233.94" y="784.65">1.234,50</drawString>
  <setFont name="Symbol-Bold" size="11"/>
  <drawString x="30" y="764.71">Luis (2)</drawString>
  <setFont name="Helvetica" size="10"/>
  <drawString x="233.94" y="765.71">-3,00</drawString>
  <setFont name="Symbol" size="12"/>
  <drawString x="30" y="744.77">1</drawString>
 </pageDrawing>
</document>
)x";

QString data() {
    return test::dataDoc({{0, {{"clientes.nombre", "Ana & Cía"}, {"clientes.saldo", "1234.5"}}},
                          {0, {{"clientes.nombre", "Luis (2)"}, {"clientes.saldo", "-3"}}}});
}

class RmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(env_.tmp.path()).mkpath("data/fonts"));
        font_ = env_.tmp.filePath("data/fonts/Symbol-Bold.ttf");
        ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", font_));
        qputenv("XDG_DATA_DIRS", env_.tmp.filePath("data").toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_DATA_DIRS"); }

    test::ReportEnv env_;
    QString font_;
};

TEST_F(RmlTest, WritesTheRmlDocument) {
    kut2rml r;
    std::shared_ptr<HXPdfDocument> doc = r.parse("clientes", kClientes, data(), nullptr, {});
    ASSERT_TRUE(doc);
    const QString golden = QString::fromUtf8(kGolden).replace("@FONT@", font_);
    // The single level's footer (the page number) closes the run too.
    EXPECT_EQ(r.rml().toStdString(), golden.toStdString());
    EXPECT_TRUE(env_.log.has(Level::Warning, "porcessXML: Unknown tag Box."));
    EXPECT_TRUE(env_.log.has(Level::Warning, "porcessXML: Registering Symbol-Bold font"));
    EXPECT_EQ(r.number_pages(), 0);
    EXPECT_EQ(r.pageFormat(), qMakePair(595.0, 842.0));
}

TEST_F(RmlTest, ThePdfHoldsTheTemplatesTexts) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    kut2rml r;
    ASSERT_TRUE(r.parse("clientes", kClientes, data(), nullptr, {}));
    const QString path = r.get_file_name();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QDir(env_.tmp.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression("^\\d{14}(_\\d+)?\\.pdf$"))) << path.toStdString();
    const QString text = test::tool("pdftotext", {"-layout", path, "-"});
    for (const char* t : {"Listado de clientes", "Ana & Cía", "1.234,50", "Luis (2)", "-3,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    // Two files in one second do not overwrite each other.
    const QString again = r.get_file_name();
    EXPECT_NE(again, path);
    EXPECT_TRUE(QFileInfo(again).isFile());
}

TEST_F(RmlTest, TheEngineChoosesItBySetting) {
    EXPECT_TRUE(XJKugarPlugins::instance().listAvalibles().contains("kut2rml"));
    env_.settings["rucomportamiento/kugarParser"] = "kut2rml";
    env_.files["clientes.kut"] = kClientes;
    HXReportEngine engine;
    ASSERT_TRUE(dynamic_cast<kut2rml*>(engine.parser()));
    QDomDocument rows;
    ASSERT_TRUE(rows.setContent(data()));
    ASSERT_TRUE(engine.setHXReportTemplate("clientes"));
    ASSERT_TRUE(engine.setReportData(rows.documentElement()));
    ASSERT_TRUE(engine.renderReport());
    ASSERT_TRUE(engine.renderReport());
    // Each run adds its page to the same document.
    ASSERT_TRUE(engine.report());
    EXPECT_EQ(engine.report()->pages().size(), 2u);
    EXPECT_EQ(engine.number_pages(), 0);
    const QStringList drawn = test::texts(*engine.report(), 2);
    EXPECT_TRUE(drawn.contains("Listado de clientes"));
    EXPECT_TRUE(drawn.contains(QString::fromUtf8("Ana & Cía")));
}

TEST_F(RmlTest, PagesBreakAndLevelsOpenAndClose) {
    const QString tpl = test::kutDoc(test::section("PageHeader", "", "Cabecera", 30, "PrintFrequency=\"1\"") +
                                     test::section("DetailHeader", "0", "H0") + test::section("DetailHeader", "1", "H1") +
                                     test::section("Detail", "0", "D0", 300) + test::section("Detail", "1", "D1", 300) +
                                     test::section("DetailFooter", "0", "F0") + test::section("DetailFooter", "1", "F1"));
    kut2rml r;
    std::shared_ptr<HXPdfDocument> doc =
        r.parse("niveles", tpl, test::dataDoc({{0, {}}, {1, {}}, {1, {}}, {0, {}}, {1, {}}}), nullptr, {});
    ASSERT_TRUE(doc);
    QStringList all;
    for (int p = 1; p <= int(doc->pages().size()); ++p) all << QString::number(p) + ":" + test::texts(*doc, p).join(",");
    // A section that does not fit with the footers of its level below it starts a
    // page; a lower level closes the previous one; the run closes every level.
    EXPECT_EQ(all.join(" | "), "1:Cabecera,H0,D0,H1,D1 | 2:Cabecera,D1,F1,D0,H1 | 3:Cabecera,D1,F1,F0");
    EXPECT_EQ(r.number_pages(), 2);
    EXPECT_EQ(r.rml().count("<pageDrawing>"), 3);
}

TEST_F(RmlTest, BadInputIsRefused) {
    kut2rml r;
    EXPECT_FALSE(r.parse("roto", "<KugarTemplate><Detail></KugarTemplate>", data(), nullptr, {}));
    EXPECT_TRUE(env_.log.has(Level::Error, "KUT2RML: Problema al procesar roto.kut"));
    EXPECT_FALSE(r.parse("clientes", kClientes, "<queryData><Row></queryData>", nullptr, {}));
    EXPECT_TRUE(env_.log.has(Level::Error, "KUT2RML: Problema al procesar xml_data"));
    EXPECT_TRUE(r.get_file_name().isEmpty());

    HXPdfDocument doc("P", 595, 842);
    QString error;
    EXPECT_FALSE(renderRml("<document pagesize=\"A4\"/>", doc, &error));
    EXPECT_FALSE(renderRml("<document pagesize=\"(10,10)\"><pageDrawing>", doc, &error));
    EXPECT_FALSE(renderRml("<story/>", doc, &error));
    EXPECT_TRUE(doc.pages().empty());
    // Unknown drawing elements and faces are skipped with a warning.
    EXPECT_TRUE(renderRml("<document pagesize=\"(100,200)\"><pageDrawing><circle/><setFont name=\"Nada\" size=\"9\"/>"
                          "<drawString x=\"10\" y=\"190\">hola</drawString></pageDrawing></document>", doc, &error));
    ASSERT_EQ(doc.pages().size(), 1u);
    EXPECT_EQ(doc.pages()[0].height, 200);
    const PdfOp* hola = test::findText(doc, "hola");
    ASSERT_TRUE(hola);
    EXPECT_EQ(hola->font, "helvetica");
    EXPECT_EQ(hola->y, 10);
    EXPECT_TRUE(env_.log.has(Level::Warning, "RML: Elemento desconocido circle"));
}

// The demo's template through the viewer, with the renderer chosen in the settings.
TEST_F(RmlTest, TheDemoReportThroughTheViewer) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    QFile kut(QStringLiteral(CORVANE_DEMO "/reports/clientes_provincia.kut"));
    ASSERT_TRUE(kut.open(QIODevice::ReadOnly));
    env_.files["clientes_provincia.kut"] = QString::fromUtf8(kut.readAll());
    env_.settings["rucomportamiento/kugarParser"] = "kut2rml";
    const auto row = [](int level, const char* cod, const char* nombre, const char* saldo, const char* provincia) {
        return test::DataRow{level, {{"clientes.codcliente", cod}, {"clientes.nombre", QString::fromUtf8(nombre)},
                                     {"clientes.saldo", saldo}, {"provincias.nombre", provincia}}};
    };
    QDomDocument rows;
    ASSERT_TRUE(rows.setContent(test::dataDoc({row(0, "C00001", "Ferretería Núñez", "1250.5", "Madrid"),
                                               row(1, "C00001", "Ferretería Núñez", "1250.5", "Madrid"),
                                               row(0, "C00003", "Café La Plaza", "99.99", "Valencia"),
                                               row(1, "C00003", "Café La Plaza", "99.99", "Valencia")})));
    HXReportViewer viewer;
    ASSERT_TRUE(viewer.setReportTemplate("clientes_provincia"));
    ASSERT_TRUE(viewer.setReportData(rows.documentElement()));
    ASSERT_TRUE(viewer.renderReport());
    EXPECT_FALSE(viewer.exec_().isEmpty());
    ASSERT_EQ(env_.opened.size(), 1);
    const QString text = test::tool("pdftotext", {"-layout", env_.opened[0], "-"});
    for (const char* t : {"Clientes por provincia", "Madrid", "Valencia", "Ferretería Núñez", "1.250,50", "Café La Plaza",
                          "Saldo acumulado"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
}

}  // namespace
