// Items of a section: values, formats, fonts, alignment, wrapping, pictures
// from large values and values a footer shows in its header.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "metadata/hxmanager.h"
#include "reports/kut2fpdf.h"
#include "reports/kutnode.h"
#include "reports/parsertools.h"
#include "sql/xjconnection.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;
using corvane::test::dataDoc;
using corvane::test::findText;
using corvane::test::kutDoc;
using corvane::test::texts;

namespace {

// A Detail of level 0 holding one item.
QString detailWith(const QString& item, int height = 20) {
    // The item goes in last, so a percent sign followed by a digit in its own text is not taken
    // for a placeholder.
    return QStringLiteral("<Detail Level=\"0\" Height=\"%1\">%2</Detail>").arg(height).arg(item);
}
// The box starts at the section's top and is 16 high. Attributes for a single case come in through
// extra, which is filled in last for the same reason as the item above.
QString field(const QString& name, const QString& extra = QString(), int x = 0, int w = 200) {
    return QStringLiteral("<Field Field=\"%1\" X=\"%2\" Y=\"0\" Width=\"%3\" Height=\"16\" FontSize=\"10\" "
                          "ForegroundColor=\"0,0,0\" BackgroundColor=\"255,255,255\" %4/>")
        .arg(name)
        .arg(x)
        .arg(w)
        .arg(extra);
}

std::shared_ptr<HXPdfDocument> render(kut2fpdf& r, const QString& sections, const QString& data) {
    return r.parse("t", kutDoc(sections), data, nullptr, {});
}

// Measures with a scratch document, so expected positions follow the library's own font metrics
// instead of fixed numbers. The page size given here has no bearing on the width.
double helveticaWidth(const QString& text, double size = 10, const QString& key = "helvetica") {
    HXPdfDocument d("P", 595, 842);
    d.setFont(key, false, size);
    return d.stringWidth(text);
}

TEST(ReportItems, HorizontalAlignmentByTheBoxAndTheTextWidth) {
    test::ReportEnv env;
    // Template units are scaled by 0.947 and the left margin of 20 is added unscaled: left is 94.7
    // + 20 = 114.7 and the width 189.4. The box's right edge is then 304.1, and right and left
    // alignment keep 2 off the edges, so left-aligned text starts at 116.7. Centred text uses no
    // such inset.
    const double left = 100 * 0.947 + 20, width = 200 * 0.947, w = helveticaWidth("abc");
    const struct {
        QString align;
        double x;
    } cases[] = {{"2", left + width - w - 2}, {"1", left + width / 2 - w / 2}, {"0", left + 2}};
    for (const auto& c : cases) {
        kut2fpdf r;
        auto doc = render(r, detailWith(field("t.a", "HAlignment=\"" + c.align + "\"", 100)), dataDoc({{0, {{"t.a", "abc"}}}}));
        ASSERT_TRUE(doc);
        const PdfOp* op = findText(*doc, "abc");
        ASSERT_TRUE(op);
        EXPECT_NEAR(op->x, c.x, 1e-6) << c.align.toStdString();
        // The height is 18.94 + 10 = 28.94 in all three cases: alignment moves the text sideways
        // only.
        EXPECT_NEAR(op->y, 20 * 0.947 + 10, 1e-6);
    }
}

TEST(ReportItems, WrappedFieldMovesTheNextSectionDown) {
    test::ReportEnv env;
    const QString longText = "uno dos tres cuatro cinco seis siete ocho nueve diez";
    // The same item is drawn once as a Field and once as a Label. It carries both Field and Text,
    // and the data row holds the same long text, so the tag is the only difference between the
    // runs.
    auto run = [&](const QString& tag) {
        const QString item = QStringLiteral("<%1 Field=\"t.a\" Text=\"%2\" X=\"0\" Y=\"0\" Width=\"60\" Height=\"16\" "
                                            "FontSize=\"10\" ForegroundColor=\"0,0,0\" ChangeHeight=\"1\"/>")
                                 .arg(tag, longText);
        kut2fpdf r;
        auto doc = render(r, detailWith(item) + test::section("DetailFooter", "0", "NEXT"), dataDoc({{0, {{"t.a", longText}}}}));
        return doc;
    };
    auto wrapped = run("Field");
    auto label = run("Label");
    ASSERT_TRUE(wrapped && label);
    // The label keeps one line; the field breaks into several.
    const int lines = texts(*wrapped).size() - 1;
    // One text for the label's single line and one for NEXT.
    EXPECT_EQ(texts(*label).size(), 2);
    EXPECT_GT(lines, 2);
    const double shift = findText(*wrapped, "NEXT")->y - findText(*label, "NEXT")->y;
    // A line beyond the first pushes the following section down by (10 + 2) * 0.947 = 11.364, the
    // font size plus 2, scaled. Five lines would give a shift of 45.456.
    EXPECT_NEAR(shift, (lines - 1) * (10 + 2) * 0.947, 1e-6);
    // Every piece fits its box.
    for (const QString& t : texts(*wrapped).mid(0, lines)) EXPECT_LE(helveticaWidth(t.trimmed()), 60 * 0.947 + 2) << t.toStdString();
}

TEST(ReportItems, FontsByFamilyAndStyle) {
    test::ReportEnv env;
    // Points the font search at a folder without fonts, so the result does not depend on what the
    // machine has installed.
    qputenv("XDG_DATA_DIRS", env.tmp.path().toLocal8Bit());
    // The first two fields ask for the same missing font, to show that the warning is not
    // repeated. Weights 75 and 64 lie on either side of the limit for bold.
    const QString items =
        field("t.a", "FontFamily=\"Arial Narrow\" FontWeight=\"75\"") +
        field("t.b", "FontFamily=\"Arial Narrow\" FontWeight=\"75\"") +
        field("t.c", "FontUnderlined=\"1\" FontItalic=\"1\"") + field("t.d", "FontFamily=\"Times\" FontWeight=\"64\"");
    kut2fpdf r;
    auto doc = render(r, detailWith(items), dataDoc({{0, {{"t.a", "A"}, {"t.b", "B"}, {"t.c", "C"}, {"t.d", "D"}}}}));
    ASSERT_TRUE(doc);
    const PdfOp *a = findText(*doc, "A"), *c = findText(*doc, "C"), *d = findText(*doc, "D");
    EXPECT_EQ(a->font, "helveticaB");
    // The substitute for the narrow family is squeezed to 85 percent; the field without a family
    // keeps 100.
    EXPECT_EQ(a->scaling, 85);
    EXPECT_EQ(c->font, "helveticaI");
    EXPECT_TRUE(c->underline);
    EXPECT_EQ(c->scaling, 100);
    // Weight below 65 draws the regular style.
    EXPECT_EQ(d->font, "times");
    int missing = 0;
    for (const QString& m : env.log.messages()) missing += m.contains("No se encuentra el tipo de letra") ? 1 : 0;
    // Two fields lacked the font, yet one message was logged.
    EXPECT_EQ(missing, 1);
    EXPECT_TRUE(env.log.has(Level::Warning,
                            "KUT2FPDF:: No se encuentra el tipo de letra arial narrowB. Sustituido por helveticaB."));
    qunsetenv("XDG_DATA_DIRS");
}

TEST(ReportItems, TrueTypeFontFromTheDataFoldersIsEmbedded) {
    test::ReportEnv env;
    const QString src = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!QFileInfo::exists(src)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ASSERT_TRUE(QDir(env.tmp.path()).mkpath("data/fonts/truetype/corvane"));
    // The copy gets a new file name, and the font is found by it: the family CorvaneSans is looked
    // up in lower case as corvanesans. The PDF still lists the name stored inside the font,
    // DejaVuSans.
    ASSERT_TRUE(QFile::copy(src, env.tmp.filePath("data/fonts/truetype/corvane/corvanesans.ttf")));
    // The first folder does not exist, so the search has to carry on to the second entry of the
    // colon-separated list.
    qputenv("XDG_DATA_DIRS", (env.tmp.filePath("nothing") + ":" + env.tmp.filePath("data")).toLocal8Bit());
    kut2fpdf r;
    auto doc = render(r, detailWith(field("t.a", "FontFamily=\"CorvaneSans\"")), dataDoc({{0, {{"t.a", "Ωmega ñandú"}}}}));
    // The variable is cleared before the first ASSERT that could leave the test early.
    qunsetenv("XDG_DATA_DIRS");
    ASSERT_TRUE(doc);
    EXPECT_EQ(findText(*doc, "Ωmega ñandú")->font, "corvanesans");
    EXPECT_TRUE(env.log.has(Level::Warning, "KUT2FPDF::Añadiendo el tipo de letra corvanesans ("));
    const QString path = r.get_file_name();
    ASSERT_FALSE(path.isEmpty());
    const QString fonts = test::tool("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(" yes ")) << fonts.toStdString();
    // Getting these letters back as text needs a character map in the PDF as well as the glyphs.
    EXPECT_TRUE(test::tool("pdftotext", {path, "-"}).contains("Ωmega ñandú"));
}

TEST(ReportItems, ValuesFormatsAndSpecials) {
    test::ReportEnv env;
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    // Numbers are written with a dot for thousands and a comma for decimals, so 1234.5 with
    // precision 2 becomes 1.234,50. BlankZero drops "0,00" but must leave a text without digits
    // alone, since such a text is not a zero. A null, stored as "None", draws nothing with or
    // without a DataType.
    const struct {
        QString item;
        QString value;
        QString drawn;  // empty: nothing drawn
    } cases[] = {
        {field("t.a", "DataType=\"2\" Precision=\"2\""), "1234.5", "1.234,50"},
        {field("t.a", "DataType=\"2\""), "None", ""},
        {field("t.a", "DataType=\"3\""), "2024-03-09", "09-03-2024"},
        {field("t.a", "BlankZero=\"1\""), "0,00", ""},
        {field("t.a", "BlankZero=\"1\""), "sin cifras", "sin cifras"},
        {field("t.a"), "None", ""},
        // Values are drawn exactly as the data holds them.
        {field("t.a"), "a=\"b\" c='d' + (x*y)", "a=\"b\" c='d' + (x*y)"},
        {"<Special Text=\"Fecha\" X=\"0\" Y=\"0\" Width=\"90\" Height=\"16\" FontSize=\"10\"/>", "", today},
        {"<Special Text=\"[Date]\" X=\"0\" Y=\"0\" Width=\"90\" Height=\"16\" FontSize=\"10\"/>", "", today},
        {"<Special Text=\"Otro\" X=\"0\" Y=\"0\" Width=\"90\" Height=\"16\" FontSize=\"10\"/>", "", ""},
        {"<Label Text=\"Total (EUR)\" X=\"0\" Y=\"0\" Width=\"90\" Height=\"16\" FontSize=\"10\"/>", "", "Total (EUR)"},
    };
    for (const auto& c : cases) {
        kut2fpdf r;
        auto doc = render(r, detailWith(c.item), dataDoc({{0, {{"t.a", c.value}}}}));
        ASSERT_TRUE(doc);
        // An empty expectation means that no text operation exists at all, not that an empty text
        // was drawn.
        EXPECT_EQ(texts(*doc), c.drawn.isEmpty() ? QStringList() : QStringList{c.drawn}) << c.item.toStdString();
    }
}

TEST(ReportItems, RunningSumCountsNullsAndTextsAsZero) {
    test::ReportEnv env;
    const QString item = "<CalculatedField Field=\"t.imp\" CalculationType=\"1\" X=\"0\" Y=\"0\" Width=\"90\" "
                         "Height=\"16\" FontSize=\"10\" DataType=\"2\" Precision=\"2\"/>";
    const QString tpl = "<DetailFooter Level=\"0\" Height=\"20\">" + item + "</DetailFooter>";
    kut2fpdf r;
    // The rows add up as 2 + 0 + 0 + 3.5 = 5.5. The footer is drawn once after the four rows and
    // shows it as 5,50.
    auto doc = render(r, tpl, dataDoc({{0, {{"t.imp", "2"}}}, {0, {{"t.imp", "None"}}}, {0, {{"t.imp", "abc"}}},
                                       {0, {{"t.imp", "3.5"}}}}));
    ASSERT_TRUE(doc);
    EXPECT_EQ(texts(*doc), QStringList({"5,50"}));
}

TEST(ReportItems, FooterValueAppearsInItsGroupHeader) {
    test::ReportEnv env;
    // The total is known when the footer is reached, after the header has been drawn, so its value
    // has to be put into the header afterwards.
    const QString sum = "<CalculatedField Field=\"t.imp\" CalculationType=\"1\" DrawAtHeader=\"true\" X=\"300\" Y=\"0\" "
                        "Width=\"100\" Height=\"16\" FontSize=\"10\" HAlignment=\"2\"/>";
    // A label that spells a placeholder key is an ordinary text.
    const QString tpl = test::section("Detail", "0", "G") + "<DetailHeader Level=\"1\" Height=\"20\"/>" +
                        test::section("PageHeader", "", "1_header_1_t.imp") +
                        test::section("Detail", "1", "L") + "<DetailFooter Level=\"1\" Height=\"20\">" + sum +
                        "</DetailFooter>";
    kut2fpdf r;
    // The level 0 rows carry amounts too, 5 and 1, which must stay out of the level 1 sum:
    // counting the first would give 17 instead of 12. The sum is not reset between groups, hence
    // 12 + 1 = 13.
    auto doc = render(r, tpl, dataDoc({{0, {{"t.imp", "5"}}}, {1, {{"t.imp", "5"}}}, {1, {{"t.imp", "7"}}},
                                       {0, {{"t.imp", "1"}}}, {1, {{"t.imp", "1"}}}}));
    ASSERT_TRUE(doc);
    // Running sums of level 1: 12 after the first group, 13 after the second.
    EXPECT_EQ(texts(*doc), QStringList({"1_header_1_t.imp", "G", "12.0", "L", "L", "G", "13.0", "L"}));
    // Realigned on the value's own width.
    const PdfOp* op = findText(*doc, "12.0");
    // The box runs from 304.1 to 398.8, so the text must start at 396.8 less its own width.
    // Aligning by the width of a placeholder would put it elsewhere.
    const double left = 300 * 0.947 + 20;
    EXPECT_NEAR(op->x, left + 100 * 0.947 - helveticaWidth("12.0") - 2, 1e-6);
}

TEST(ReportItems, DesignModeDrawsMarginsAndOutlines) {
    test::ReportEnv env;
    // Must be set before the renderer is constructed, because the mode is already on when it is
    // first asked.
    env.settings["rucomportamiento/kugar_debug_mode"] = "true";
    kut2fpdf r;
    EXPECT_TRUE(r.designMode());
    auto doc = render(r, detailWith(field("t.a")), dataDoc({{0, {{"t.a", "x"}}}}));
    ASSERT_TRUE(doc);
    int margins = 0, outlines = 0;
    // Nothing labels the design marks, so they are recognised by how they are drawn: grey dashed
    // lines for the four margins, a thin unfilled rectangle for the item's outline.
    for (const PdfOp& op : doc->pages()[0].ops) {
        if (op.kind == PdfOp::Line && op.color == PdfColor{220, 220, 220} && op.dashOn == 2) ++margins;
        if (op.kind == PdfOp::Rect && op.style == "D" && op.lineWidth == 0.2) ++outlines;
    }
    EXPECT_EQ(margins, 4);
    EXPECT_EQ(outlines, 1);
    const QStringList drawn = texts(*doc);
    ASSERT_EQ(drawn.size(), 3);
    // X, Y and W are scaled (20 * 0.947 = 18.94, 200 * 0.947 = 189.40), while H keeps the 16 of
    // the template. The value itself is drawn between the two notes.
    EXPECT_TRUE(drawn[0].startsWith("X:20.00 Y:18.94 W:189.40 H:16.00 orig_x:0.00, orig_W:200.00")) << drawn[0].toStdString();
    EXPECT_EQ(drawn[1], "x");
    EXPECT_TRUE(drawn[2].startsWith("Hal:0, Val:, T:x st:100"));
}

TEST(ReportItems, ScriptFunctionsOfCalculatedFields) {
    test::ReportEnv env;
    QString seenField, seenLevel, seenSum;
    // The callback stores what it receives and the checks follow after rendering. A missing or
    // foreign first argument makes the cast give null, which shows up as "no node" instead of a
    // crash.
    env.functions["m.iface.texto"] = [&](const QVariantList& args) {
        auto* node = qobject_cast<KutNode*>(args.value(0).value<QObject*>());
        seenField = args.value(1).toString();
        seenLevel = node ? node->attributeValue("level").toString() : "no node";
        seenSum = node ? node->attributeValue("sum__LPAREN__t.imp__RPAREN__").toString() : "no node";
        ScriptCallResult res;
        res.text = "valor " + seenSum;
        return res;
    };
    // A function that answers false leaves its field undrawn.
    env.functions["m.iface.nada"] = [](const QVariantList&) {
        ScriptCallResult res;
        res.isFalse = true;
        return res;
    };
    auto calc = [](const QString& fn) {
        return "<CalculatedField Field=\"sum(t.imp)\" CalculationType=\"6\" FunctionName=\"" + fn +
               "\" X=\"0\" Y=\"0\" Width=\"90\" Height=\"16\" FontSize=\"10\"/>";
    };
    kut2fpdf r;
    // The third function is not registered, so its call fails. That is logged and draws nothing,
    // and the report still completes with the one text of the first field.
    auto doc = render(r, detailWith(calc("m.iface.texto") + calc("m.iface.nada") + calc("m.iface.falla")),
                      "<!DOCTYPE QUERY_DATA><queryData><Row level=\"0\" sum(t.imp)=\"42\"/></queryData>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(texts(*doc), QStringList({"valor 42"}));
    // Parentheses are not allowed in XML names, so sum(t.imp) reaches the script in its marked
    // form, both as the field name and as the node's attribute.
    EXPECT_EQ(seenField, "sum__LPAREN__t.imp__RPAREN__");
    EXPECT_EQ(seenLevel, "0");
    EXPECT_TRUE(env.log.has(Level::Error, "KUT2FPDF:: Error llamando a function m.iface.falla"));
}

TEST(ReportItems, PageFormats) {
    test::ReportEnv env;
    // Sizes are in points. Custom ones are converted from millimetres: 100 * 72 / 25.4 is about
    // 283.46 and 50 gives about 141.73. Orientation 1 swaps width and height, and a size that is
    // not known falls back to 595 by 842 with a warning.
    const struct {
        QString attrs;
        double w, h;
    } cases[] = {
        {"PageSize=\"25\"", 297, 684},
        {"PageSize=\"2\"", 612, 791},
        {"PageSize=\"30\" CustomWidthMM=\"100\" CustomHeightMM=\"50\"", 100 * 72 / 25.4, 50 * 72 / 25.4},
        {"PageSize=\"4\"", 595, 842},
        {"PageSize=\"0\" PageOrientation=\"1\"", 842, 595},
    };
    for (const auto& c : cases) {
        QString tpl = kutDoc(test::section("Detail", "0", "D"));
        // This relies on kutDoc writing exactly this pair of attributes. A case that sets its own
        // orientation replaces both; the others get orientation 0 added.
        tpl.replace("PageSize=\"0\" PageOrientation=\"0\"", c.attrs.contains("Orientation") ? c.attrs : c.attrs + " PageOrientation=\"0\"");
        kut2fpdf r;
        auto doc = r.parse("t", tpl, dataDoc({{0, {}}}), nullptr, {});
        ASSERT_TRUE(doc);
        EXPECT_NEAR(doc->pages()[0].width, c.w, 1e-6) << c.attrs.toStdString();
        EXPECT_NEAR(doc->pages()[0].height, c.h, 1e-6) << c.attrs.toStdString();
    }
    EXPECT_TRUE(env.log.has(Level::Warning, "porcessXML:No se encuentra pagesize para 4. Usando A4"));
}

// A small two-colour picture as XPM text. It holds no single quotes, so it can be pasted into the
// INSERT statements below as it is.
const char* const kXpm =
    "/* XPM */\nstatic char * p[] = {\n\"4 2 2 1\",\n\". c #FF0000\",\n\"# c #0000FF\",\n\"..##\",\n\"##..\"};\n";

TEST(ReportItems, PicturesFromLargeValuesAndTheTemporaryFolder) {
    test::ReportEnv env;
    HXManager::registerFactory();
    XJConnection conn(env.tmp.filePath("db.sqlite3"), QString(), QString(), QString(), QString(), "SQLite3");
    ASSERT_TRUE(conn.isOpen());
    ASSERT_TRUE(conn.execute_query("CREATE TABLE hxlarge (refkey VARCHAR(100) PRIMARY KEY, sha VARCHAR(50), contenido TEXT)"));
    ASSERT_TRUE(conn.execute_query("CREATE TABLE hxlarge_clientes (refkey VARCHAR(100) PRIMARY KEY, sha VARCHAR(50), contenido TEXT)"));
    const QString ref = "RK@clientes@0123456789ABCDEF0123456789ABCDEF01234567";
    ASSERT_TRUE(conn.execute_query("INSERT INTO hxlarge (refkey, contenido) VALUES ('" + ref + "', '" + kXpm + "')"));
    // Both tables hold the same picture under the same key, so the reference can be resolved with
    // singleLarge on or off.
    ASSERT_TRUE(conn.execute_query("INSERT INTO hxlarge_clientes (refkey, contenido) VALUES ('" + ref + "', '" + kXpm + "')"));
    env.connection = &conn;
    QImage png(3, 3, QImage::Format_RGB32);
    png.fill(Qt::green);
    ASSERT_TRUE(png.save(env.tmp.filePath("logo.png")));

    const QString item = "<Field Field=\"t.foto\" DataType=\"5\" X=\"10\" Y=\"0\" Width=\"50\" Height=\"40\"/>";
    // Uses a new renderer for each value and returns the file paths of the images drawn; an empty
    // list means that no picture was placed.
    auto images = [&](const QString& value) {
        kut2fpdf r;
        auto doc = render(r, detailWith(item), dataDoc({{0, {{"t.foto", value}}}}));
        QStringList out;
        for (const PdfOp& op : doc->pages()[0].ops)
            if (op.kind == PdfOp::Image) out << op.text;
        return out;
    };
    // A picture from the database is saved under the SHA-1 of its whole reference, so characters
    // such as @ do not end up in the file name.
    const QString cached = env.tmp.filePath(
        "kut_" + QCryptographicHash::hash(ref.toUtf8(), QCryptographicHash::Sha1).toHex() + ".png");
    EXPECT_EQ(images(ref), QStringList{cached});
    EXPECT_FALSE(QImage(cached).isNull());
    // Without this, the file left by the first lookup could answer the second one, and the other
    // setting would go untested.
    QFile::remove(cached);
    env.singleLarge = false;
    EXPECT_EQ(images(ref), QStringList{cached});
    // References whose table part is not a plain name are refused before any query.
    EXPECT_TRUE(images("RK@x;DROP TABLE hxlarge@1").isEmpty());
    EXPECT_TRUE(env.log.has(Level::Warning, "referencia no válida"));
    env.singleLarge = true;
    // A well-formed reference with no matching row draws no picture.
    EXPECT_TRUE(images("RK@clientes@FFFF").isEmpty());
    // A plain key is looked for in the temporary folder; paths out of it are not.
    EXPECT_EQ(images("logo"), QStringList{env.tmp.filePath("logo.png")});
    // The key works with or without its extension and leads to the same file.
    EXPECT_EQ(images("logo.png"), QStringList{env.tmp.filePath("logo.png")});
    EXPECT_TRUE(images("../logo").isEmpty());
    EXPECT_TRUE(images("/etc/logo.png").isEmpty());
    // The text of a null value is not taken for a key.
    EXPECT_TRUE(images("None").isEmpty());
}

TEST(ReportItems, LinesAndBoxes) {
    test::ReportEnv env;
    const QString tpl = "<Detail Level=\"0\" Height=\"20\"><Line X1=\"0\" Y1=\"5\" X2=\"900\" Y2=\"5\" Width=\"2\" "
                        "Style=\"2\" Color=\"255,0,0\"/>" +
                        field("t.a", "BorderStyle=\"1\" BorderColor=\"0,0,255\" BorderWidth=\"1\"") +
                        // Out of any integer's range: still limited, not wrapped around.
                        "<Line X1=\"0\" Y1=\"9\" X2=\"1e300\" Y2=\"9\"/></Detail>";
    kut2fpdf r;
    auto doc = render(r, tpl, dataDoc({{0, {{"t.a", "x"}}}}));
    ASSERT_TRUE(doc);
    const PdfOp *line = nullptr, *box = nullptr, *far = nullptr;
    for (const PdfOp& op : doc->pages()[0].ops) {
        // Operations come in template order, so the first line found is the one at Y 5 and the
        // next is the one reaching to 1e300.
        if (op.kind == PdfOp::Line) (line ? far : line) = &op;
        if (op.kind == PdfOp::Rect) box = &op;
    }
    ASSERT_TRUE(line && box && far);
    // Unlimited, even X2 = 900 would land at 900 * 0.947 + 20 = 872.3, well past the limit of 575.
    EXPECT_EQ(far->x2, 595 - 20);
    EXPECT_EQ(line->x, 20);
    EXPECT_EQ(line->x2, 595 - 20);  // limited to the page width less the right margin
    // Vertically the margin is scaled together with the position, (5 + 20) * 0.947 = 23.675,
    // whereas horizontally it is added unscaled.
    EXPECT_NEAR(line->y, (5 + 20) * 0.947, 1e-6);
    EXPECT_EQ(line->dashOn, 20);
    EXPECT_EQ(line->color, (PdfColor{255, 0, 0}));
    // A bordered field is filled and outlined in one operation, which is why its style differs
    // from the plain "D" of a design outline.
    EXPECT_EQ(box->style, "FD");
    EXPECT_EQ(box->color, (PdfColor{0, 0, 255}));
    EXPECT_EQ(box->lineWidth, 1);
}

TEST(ReportItems, LenientReaderKeepsValuesAndMarksNames) {
    QString error;
    // A strict XML parser would reject this row: it has operators in attribute names and t.f
    // twice. It also mixes both kinds of quotes and puts an equals sign and a blank inside a
    // value, which must not be read as the start of another attribute.
    auto root = kut::readDocument("<!DOCTYPE QUERY_DATA>\n<queryData><Row level=\"1\" sum(a+b)=\"x=&quot;1&quot; y\" "
                                  "t.f='2' t.f=\"3\" a*b=\"&lt;&amp;&#xa;\"/></queryData>",
                                  &error);
    ASSERT_TRUE(root) << error.toStdString();
    const XmlElement& row = root->children.at(0);
    EXPECT_EQ(row.get("sum__LPAREN__a__PLUS__b__RPAREN__"), "x=\"1\" y");
    // Of two attributes with the same name, the first one counts.
    EXPECT_EQ(row.get("t.f"), "2");
    EXPECT_EQ(row.get("a__ASTERISK__b"), "<&\n");
    // Five attributes are written, but the repeated t.f is held once, which leaves four.
    EXPECT_EQ(row.attrib.size(), 4);
    // Lenient about names, not about structure: a wrongly closed element and a text without any
    // element are both refused.
    EXPECT_FALSE(kut::readDocument("<a><b></a>", &error));
    EXPECT_FALSE(kut::readDocument("texto", &error));
    // The marks can be turned back into the original operators, so a name can be shown as it was
    // written.
    EXPECT_EQ(kut::restore_text("f__LPAREN__x__PLUS__y__ASTERISK__2__RPAREN__"), "f(x+y*2)");
}

}  // namespace
