// The renderer's walk over rows and groups, checked on the display list.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include "reports/kut2fpdf.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;
using corvane::test::dataDoc;
using corvane::test::kutDoc;
using corvane::test::section;
using corvane::test::texts;

namespace {

QString groupedTemplate() {
    return kutDoc(section("DetailHeader", "0", "H0") + section("Detail", "0", "D0") + section("DetailFooter", "0", "F0") +
                  section("DetailHeader", "1", "H1") + section("Detail", "1", "D1") + section("DetailFooter", "1", "F1") +
                  section("DetailHeader", "2", "H2") + section("Detail", "2", "D2") + section("DetailFooter", "2", "F2"));
}

QStringList walk(std::initializer_list<int> levels) {
    QString data = QStringLiteral("<!DOCTYPE QUERY_DATA>\n<queryData>\n");
    for (int l : levels) data += QStringLiteral(" <Row level=\"%1\"/>\n").arg(l);
    data += QStringLiteral("</queryData>\n");
    kut2fpdf r;
    auto doc = r.parse("t", groupedTemplate(), data, nullptr, {});
    return doc ? texts(*doc) : QStringList{"no document"};
}

TEST(ReportWalk, SectionsFollowTheLevels) {
    test::ReportEnv env;
    const struct {
        std::initializer_list<int> levels;
        QString drawn;
    } cases[] = {
        // One level: its header before the first row only, its footer after the last only.
        {{0, 0, 0}, "H0 D0 D0 D0 F0"},
        // Level 1's footer before the second level-0 row; a second header of level 1 only.
        {{0, 1, 1, 0, 1}, "H0 D0 H1 D1 D1 F1 D0 H1 D1 F1 F0"},
        // Dropping from 2 to 0: footer 2, then footer 1, innermost first.
        {{0, 1, 2, 0}, "H0 D0 H1 D1 H2 D2 F2 F1 D0 F2 F1 F0"},
    };
    for (const auto& c : cases) EXPECT_EQ(walk(c.levels).join(' '), c.drawn);
}

TEST(ReportWalk, DrawIfSkipsOnNoneAndFalseOnly) {
    test::ReportEnv env;
    const QString tpl = kutDoc(section("Detail", "0", "D", 20, "DrawIf=\"t.flag\""));
    const QString data = dataDoc({{0, {{"t.flag", "True"}}},
                                  {0, {{"t.flag", "False"}}},
                                  {0, {{"t.flag", "None"}}},
                                  {0, {{"t.other", "x"}}}});
    kut2fpdf r;
    auto doc = r.parse("t", tpl, data, nullptr, {});
    ASSERT_TRUE(doc);
    EXPECT_EQ(texts(*doc), QStringList({"D", "D"}));
}

TEST(ReportWalk, SecondRunWithTwoFlagsStartsANewPageOfTheSameDocument) {
    test::ReportEnv env;
    const QString tpl = kutDoc(section("Detail", "0", "D") +
                               "<PageHeader Height=\"20\" PrintFrequency=\"1\"><Special Type=\"1\" Text=\"\" X=\"0\" "
                               "Y=\"0\" Width=\"50\" Height=\"16\" FontSize=\"10\" ForegroundColor=\"0,0,0\"/></PageHeader>");
    const QString data = dataDoc({{0, {}}, {0, {}}});
    kut2fpdf r;
    auto doc = r.parse("t", tpl, data, nullptr, {1, 1});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages().size(), 1u);
    auto again = r.parse("t", tpl, data, doc, {1, 1});
    ASSERT_EQ(again, doc);
    ASSERT_EQ(doc->pages().size(), 2u);
    // Page numbers restart with the run, and print 1 on its first page.
    EXPECT_EQ(texts(*doc, 1), QStringList({"1", "D", "D"}));
    EXPECT_EQ(texts(*doc, 2), QStringList({"1", "D", "D"}));
    EXPECT_EQ(r.number_pages(), 0);
    // Three flags without page break continue on the current page.
    r.parse("t", tpl, data, doc, {1, 0, 0});
    EXPECT_EQ(doc->pages().size(), 2u);
    EXPECT_EQ(texts(*doc, 2).size(), 5);
}

TEST(ReportWalk, RoomTestBreaksPagesAndCountsThem) {
    test::ReportEnv env;
    // A4 is 842 high; rows of 100 from a top of 20 leave room for 8 of them.
    const QString tpl = kutDoc(section("Detail", "0", "D", 100) + section("AddOnFooter", "", "AF") +
                               section("AddOnHeader", "0", "AH"));
    QString data = QStringLiteral("<!DOCTYPE QUERY_DATA><queryData>");
    for (int i = 0; i < 12; ++i) data += QStringLiteral("<Row level=\"0\"/>");
    data += QStringLiteral("</queryData>");
    kut2fpdf r;
    auto doc = r.parse("t", tpl, data, nullptr, {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages().size(), 2u);
    EXPECT_EQ(r.number_pages(), 1);
    const QStringList first = texts(*doc, 1), second = texts(*doc, 2);
    EXPECT_EQ(first.count("D"), 8);
    EXPECT_EQ(first.last(), "AF");
    EXPECT_EQ(second.first(), "AH");
    EXPECT_EQ(second.count("D"), 4);
}

TEST(ReportWalk, NewPageAndPlaceAtBottom) {
    test::ReportEnv env;
    const QString tpl = kutDoc(section("Detail", "0", "D", 20, "NewPage=\"true\"") +
                               section("AddOnHeader", "0", "AH") +
                               section("DetailFooter", "0", "F", 30, "PlaceAtBottom=\"true\""));
    kut2fpdf r;
    auto doc = r.parse("t", tpl, dataDoc({{0, {}}, {0, {}}}), nullptr, {});
    ASSERT_TRUE(doc);
    // NewPage breaks after the first row only (not after the last), without add-on headers.
    ASSERT_EQ(doc->pages().size(), 2u);
    EXPECT_EQ(texts(*doc, 2), QStringList({"D", "F"}));
    const PdfOp* footer = test::findText(*doc, "F");
    ASSERT_TRUE(footer);
    // Top = page height less the section height; the label's baseline is font size below.
    EXPECT_NEAR(footer->y, (842 - 30) * 0.947 + 10, 1e-6);
}

TEST(ReportWalk, UnreadableTextsGiveNoDocument) {
    test::ReportEnv env;
    kut2fpdf r;
    EXPECT_FALSE(r.parse("mal", "<KugarTemplate><Detail>", dataDoc({}), nullptr, {}));
    EXPECT_TRUE(env.log.has(Level::Error, "KUT2FPDF: Problema al procesar mal.kut"));
    EXPECT_FALSE(r.parse("t", kutDoc(""), "<queryData><Row></queryData>", nullptr, {}));
    EXPECT_TRUE(env.log.has(Level::Error, "KUT2FPDF: Problema al procesar xml_data"));
}

TEST(ReportWalk, FileNamesKeepEarlierFilesOfTheSameSecond) {
    test::ReportEnv env;
    kut2fpdf r;
    ASSERT_TRUE(r.parse("listado", kutDoc(section("Detail", "0", "D")), dataDoc({{0, {}}}), nullptr, {}));
    const QString a = r.get_file_name();
    const QString b = r.get_file_name();
    const QRegularExpression pattern(QStringLiteral("^listado_\\d{14}(_\\d+)?\\.pdf$"));
    EXPECT_TRUE(pattern.match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
    EXPECT_TRUE(pattern.match(QFileInfo(b).fileName()).hasMatch()) << b.toStdString();
    EXPECT_EQ(QFileInfo(a).path(), env.tmp.path());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}

TEST(ReportWalk, WritingFailuresAndEmptyReports) {
    test::ReportEnv env;
    kut2fpdf r;
    EXPECT_EQ(r.get_file_name(), QString());  // nothing rendered yet
    // No rows: one blank page, still a valid file.
    auto doc = r.parse("vacio", kutDoc(section("Detail", "0", "D")), dataDoc({}), nullptr, {});
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->pages().empty());
    const QString path = r.get_file_name();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(test::tool("pdfinfo", {path}).contains(QRegularExpression("Pages:\\s+1\\n")));
    // A folder that cannot be written: no file, an error, an empty answer.
    reportServices().tempDir = [] { return QStringLiteral("/proc/no-such-folder"); };
    EXPECT_EQ(r.get_file_name(), QString());
    EXPECT_TRUE(env.log.has(Level::Error, "KUT2FPDF: No se ha podido escribir /proc/no-such-folder/vacio_"));
}

TEST(ReportWalk, MoreThanTenLevelsStopAtTheTenthWithAWarning) {
    test::ReportEnv env;
    const QString tpl = kutDoc(section("Detail", "9", "D9"));
    kut2fpdf r;
    auto doc = r.parse("t", tpl, dataDoc({{12, {}}}), nullptr, {});
    ASSERT_TRUE(doc);
    EXPECT_EQ(texts(*doc), QStringList({"D9"}));
    EXPECT_TRUE(env.log.has(Level::Warning, "niveles de grupo"));
}

}  // namespace
