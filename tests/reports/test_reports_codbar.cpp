// Barcodes drawn by libzint and read back with a barcode reader (zbarimg).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

#include "reports/hxcodbar.h"
#include "reports/kut2fpdf.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

// What the reader decodes from the picture (on a white page, as printed).
QString decode(const QPixmap& pix, const QString& dir) {
    // The 20 pixels of white on each side give the reader the quiet zone it needs around the bars.
    // A new QImage has undefined contents, so it is filled before painting.
    QImage page(pix.width() + 40, pix.height() + 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawPixmap(20, 20, pix);
    // The painter has to finish with the image before it is saved.
    p.end();
    const QString file = dir + "/codbar.png";
    page.save(file);
    // zbarimg prints the symbology, a colon and the value, as in CODE-128:ABC. The line break is
    // trimmed, and an unreadable picture gives an empty string.
    return test::tool("zbarimg", {"--quiet", file}).trimmed();
}

class CodBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the reader the test is skipped and not failed, and its body does not run.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty()) GTEST_SKIP() << "zbar-tools is not installed";
    }
    test::ReportEnv env;
};

TEST_F(CodBarTest, DefaultObjectDrawsCode39WithItsText) {
    HXCodBar bar;
    EXPECT_EQ(bar.value(), "1234567890");
    EXPECT_EQ(bar.type_(), HXCodBar::BARCODE_39);
    EXPECT_TRUE(bar.text());
    EXPECT_EQ(bar.caption(), "Static");
    // A new object is not valid yet: the flag turns true only when pixmap() has drawn the code, as
    // checked below.
    EXPECT_FALSE(bar.validBarcode());
    const QPixmap pix = bar.pixmap();
    ASSERT_FALSE(pix.isNull());
    EXPECT_TRUE(bar.validBarcode());
    EXPECT_EQ(bar.data().value("x").toInt(), pix.width());
    EXPECT_EQ(decode(pix, env.tmp.path()), "CODE-39:1234567890");
}

TEST_F(CodBarTest, SymbologiesAReaderDecodes) {
    const struct {
        QString name;
        QString value;
        QString read;
    } cases[] = {
        {"EAN-13", "4006381333931", "EAN-13:4006381333931"},
        {"Code128", "Corvane-42", "CODE-128:Corvane-42"},
        // The reader reports UPC-A as the EAN-13 it is part of.
        {"UPC-A", "036000291452", "EAN-13:0036000291452"},
    };
    for (const auto& c : cases) {
        HXCodBar bar(c.value, HXCodBar::nameToType(c.name));
        const QPixmap pix = bar.pixmap();
        ASSERT_FALSE(pix.isNull()) << c.name.toStdString();
        EXPECT_EQ(decode(pix, env.tmp.path()), c.read) << c.name.toStdString();
    }
}

TEST_F(CodBarTest, ScaleDoublesBothSidesAndTheKeptSettingsChangeNothing) {
    HXCodBar one("ABC123", HXCodBar::BARCODE_128);
    HXCodBar two("ABC123", HXCodBar::BARCODE_128, 10, 2.0);
    // The arguments after the scale are given unusual values here, yet the picture must equal the
    // one drawn with the defaults.
    HXCodBar kept("ABC123", HXCodBar::BARCODE_128, 10, 1.0, 3.0, 90, false, "black", "white", 300);
    const QPixmap a = one.pixmap(), b = two.pixmap(), c = kept.pixmap();
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(b.width(), 2 * a.width());
    EXPECT_EQ(b.height(), 2 * a.height());
    EXPECT_EQ(c.toImage(), a.toImage());
    // Two objects keep their own values and pictures.
    HXCodBar other("XYZ", HXCodBar::BARCODE_128);
    EXPECT_NE(other.pixmap().toImage(), a.toImage());
    EXPECT_EQ(one.value(), "ABC123");
}

TEST_F(CodBarTest, NamesAndRefusedValues) {
    // Names are matched without regard to case: EAN-13 is accepted above and ean-13 here.
    EXPECT_EQ(HXCodBar::nameToType("ean-13"), HXCodBar::BARCODE_EAN_13);
    EXPECT_EQ(HXCodBar::typeToName(HXCodBar::BARCODE_39), "Code39");
    // Unknown input is never an error: a number without a name gives ANY, and an unknown name
    // gives BARCODE_ANY together with a warning that lists the supported ones.
    EXPECT_EQ(HXCodBar::typeToName(99), "ANY");
    EXPECT_EQ(HXCodBar::nameToType("foo"), HXCodBar::BARCODE_ANY);
    EXPECT_TRUE(env.log.has(Level::Warning, "Formato no soportado (foo)\nSoportados: any, ean, ean-8, ean-13"));
    // ANY falls back to Code 128.
    HXCodBar any("fallback", HXCodBar::BARCODE_ANY);
    EXPECT_EQ(decode(any.pixmap(), env.tmp.path()), "CODE-128:fallback");
    EXPECT_TRUE(env.log.has(Level::Warning, "Usando Code128 por defecto"));
    // A bad check digit.
    HXCodBar bad("4006381333932", HXCodBar::BARCODE_EAN_13);
    // For 400638133393 the digits in odd places add up to 20 and those in even places to 23, so 20
    // + 3 * 23 = 89 and the check digit must be 1. With a 2 no picture is made.
    EXPECT_TRUE(bad.pixmap().isNull());
    EXPECT_FALSE(bad.validBarcode());
    // A copied record.
    HXCodBar copy(QVariant(bad.data()));
    // The refused value is still kept, so the record of a failed barcode can be copied with its
    // value and type.
    EXPECT_EQ(copy.value(), "4006381333932");
    EXPECT_EQ(copy.type_(), HXCodBar::BARCODE_EAN_13);
    bad.cleanUp();
    EXPECT_TRUE(bad.pixmapError().isNull());
}

TEST_F(CodBarTest, ReportItemOfDataTypeSixDrawsTheBarcode) {
    // Data type 6 makes the field a barcode instead of text. Of the two rows, the one whose value
    // is the text None must draw nothing, which leaves a single image.
    const QString tpl = test::kutDoc(
        "<Detail Level=\"0\" Height=\"60\"><Field Field=\"t.c\" DataType=\"6\" X=\"0\" Y=\"0\" Width=\"200\" "
        "Height=\"50\"/></Detail>");
    kut2fpdf r;
    auto doc = r.parse("t", tpl, test::dataDoc({{0, {{"t.c", "A-1/2"}}}, {0, {{"t.c", "None"}}}}), nullptr, {});
    ASSERT_TRUE(doc);
    QStringList images;
    for (const PdfOp& op : doc->pages()[0].ops)
        if (op.kind == PdfOp::Image) images << op.text;
    ASSERT_EQ(images.size(), 1);
    // Named by a hash of the value, inside the temporary folder.
    EXPECT_TRUE(images[0].startsWith(env.tmp.path() + "/kut_bc_"));
    // The value contains a slash, which would split a path if it were used as the file name.
    // Decoding the image shows that the value itself is encoded unchanged.
    EXPECT_EQ(decode(QPixmap(images[0]), env.tmp.path()), "CODE-128:A-1/2");
}

}  // namespace
