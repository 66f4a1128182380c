// A grouped two-page report written to PDF through the viewer and read back
// with the poppler tools.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "reports/hxreportviewer.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

QString listado() {
    const QString text = "FontSize=\"10\" ForegroundColor=\"0,0,0\" BackgroundColor=\"255,255,255\"";
    return test::kutDoc(
        "<PageHeader Height=\"30\" PrintFrequency=\"1\">"
        "<Label Text=\"Listado de movimientos\" X=\"0\" Y=\"0\" Width=\"300\" Height=\"20\" FontSize=\"14\" "
        "FontWeight=\"75\" ForegroundColor=\"0,0,128\" BackgroundColor=\"230,230,250\"/>"
        "<Special Type=\"1\" Text=\"\" X=\"500\" Y=\"0\" Width=\"60\" Height=\"20\" HAlignment=\"2\" " + text + "/>"
        "<Line X1=\"0\" Y1=\"24\" X2=\"600\" Y2=\"24\" Width=\"1\" Style=\"1\" Color=\"0,0,128\"/></PageHeader>"
        "<Detail Level=\"0\" Height=\"24\"><Field Field=\"m.grupo\" X=\"0\" Y=\"2\" Width=\"300\" Height=\"18\" "
        "FontSize=\"12\" FontWeight=\"75\" ForegroundColor=\"0,0,0\" BackgroundColor=\"240,240,240\"/></Detail>"
        "<Detail Level=\"1\" Height=\"18\">"
        "<Field Field=\"m.concepto\" X=\"10\" Y=\"0\" Width=\"60\" Height=\"16\" " + text + "/>"
        "<Field Field=\"m.importe\" X=\"75\" Y=\"0\" Width=\"70\" Height=\"16\" DataType=\"2\" Precision=\"2\" "
        "HAlignment=\"2\" " + text + "/>"
        "<Label Text=\"€\" X=\"148\" Y=\"0\" Width=\"20\" Height=\"16\" " + text + "/></Detail>"
        "<DetailFooter Level=\"1\" Height=\"22\"><CalculatedField Field=\"m.importe\" CalculationType=\"1\" "
        "DataType=\"2\" Precision=\"2\" X=\"75\" Y=\"2\" Width=\"70\" Height=\"16\" HAlignment=\"2\" BorderStyle=\"1\" "
        "BorderColor=\"0,0,0\" BorderWidth=\"1\" " + text + "/></DetailFooter>");
}

QDomElement data(QDomDocument& doc) {
    doc.setContent(QStringLiteral("<queryData/>"));
    QDomElement root = doc.documentElement();
    auto row = [&](int level, const QString& grupo, const QString& concepto, const QString& importe) {
        QDomElement r = doc.createElement("Row");
        r.setAttribute("level", level);
        r.setAttribute("m.grupo", grupo);
        r.setAttribute("m.concepto", concepto);
        r.setAttribute("m.importe", importe);
        root.appendChild(r);
    };
    for (int g = 0; g < 3; ++g) {
        const QString grupo = QStringLiteral("Grupo %1").arg(g + 1);
        row(0, grupo, "Año", "12.5");
        for (int i = 0; i < 14; ++i) row(1, grupo, i == 0 ? "Año" : QStringLiteral("Mes %1").arg(i), i == 0 ? "12.5" : "1000.25");
    }
    return root;
}

TEST(ReportPdf, TwoPagesReadBackWithPoppler) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    test::ReportEnv env;
    env.files["listado.kut"] = listado();
    HXReportViewer viewer;
    ASSERT_TRUE(viewer.setReportTemplate("listado"));
    QDomDocument doc;
    ASSERT_TRUE(viewer.setReportData(data(doc)));
    ASSERT_TRUE(viewer.renderReport());
    EXPECT_EQ(viewer.pageCount(), 1);
    EXPECT_EQ(viewer.pageDimensions(), QVariant(QVariantList{595.0, 842.0}));
    const QString path = viewer.exec_();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(env.opened, QStringList{path});

    const QString info = test::tool("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+listado\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Corvane - kut2fpdf plugin\\n"))) << info.toStdString();
    // The text of a page line by line, runs of blanks as one.
    auto page = [&](const QString& n) {
        return test::tool("pdftotext", {"-layout", "-f", n, "-l", n, path, "-"})
            .replace(QRegularExpression("[ \\t]+"), " ")
            .replace(QRegularExpression(" ?\\n ?"), "\n");
    };
    const QString page1 = page("1"), page2 = page("2");
    EXPECT_TRUE(page1.contains("Año 12,50 €")) << page1.toStdString();
    EXPECT_TRUE(page1.contains("1.000,25"));
    EXPECT_TRUE(page1.contains(QRegularExpression("^Listado de movimientos 1\\n"))) << page1.toStdString();
    EXPECT_TRUE(page2.contains(QRegularExpression("^Listado de movimientos 2\\n"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains("39.047,25\n"));
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_REPORT")) QFile::copy(path, qEnvironmentVariable("CORVANE_KEEP_REPORT"));
}

TEST(ReportPdf, ViewerFlagsAndFailures) {
    test::ReportEnv env;
    HXReportViewer viewer;
    const struct {
        QVariant third, display;
        QVariantList flags;
    } cases[] = {
        {QVariant(), QVariant(), {1, 1}},
        {false, QVariant(), {0, 1}},
        {false, true, {1, 1}},
        {QVariantList{1, 0, 0}, QVariant(), {1, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(viewer.renderFlags(c.third, c.display), c.flags);
    // Nothing loaded: the render answers false and exec_ writes nothing.
    EXPECT_FALSE(viewer.setReportTemplate("nada"));
    EXPECT_FALSE(viewer.renderReport());
    EXPECT_EQ(viewer.exec_(), QString());
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_EQ(viewer.pageDimensions(), QVariant(-1));
    EXPECT_FALSE(viewer.setReportData(static_cast<QObject*>(&viewer)));
}

}  // namespace
