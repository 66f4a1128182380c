// The spreadsheet writer: the package, its content and the style rules.
#include "net/kzods.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace corvane;

namespace {

// Builds spreadsheets through the writer classes, saves them, then unpacks the result with libzip
// and checks its entries and XML. The small helpers here wrap plain C++ values in the tagged
// KZOdsValue that opIn() takes. Cells go into a row, the row is closed, then the sheet, and the
// generator writes the file last. readPackage() loads the file back so that the checks work on
// what is really on disk.
KZOdsValue text(const QString& t) {
    KZOdsValue v;
    v.type = KZOdsValue::Text;
    v.text = t;
    return v;
}
KZOdsValue number(double d) {
    KZOdsValue v;
    v.type = KZOdsValue::Float;
    v.number = d;
    return v;
}
// The element is copied into shared storage, so the value stays valid after the caller's temporary
// is gone.
KZOdsValue element(const KZOdsElement& e) {
    KZOdsValue v;
    v.type = KZOdsValue::Element;
    v.element = std::make_shared<KZOdsElement>(e);
    return v;
}
KZOdsValue list(std::vector<KZOdsValue> items) {
    KZOdsValue v;
    v.type = KZOdsValue::List;
    v.items = std::move(items);
    return v;
}

// names and methods run in parallel, in archive order, while files is keyed by entry name.
struct Package {
    QStringList names;
    QList<int> methods;
    QMap<QString, QByteArray> files;
};

// A file that can't be opened gives an empty Package, so callers check names before they rely on
// the rest.
Package readPackage(const QString& path) {
    Package p;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return p;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        p.names << QString::fromUtf8(st.name);
        p.methods << st.comp_method;
        // st.size is the unpacked size and zip_fread() unpacks while reading, so the buffer fits
        // the whole entry.
        QByteArray data(int(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        p.files[p.names.last()] = data;
    }
    zip_close(z);
    return p;
}

TEST(KZOds, ColourText) {
    // 15198183 is 0xE7E7E7. The text is plain hex without leading zeros, which is why 255 gives
    // two digits and 0 gives one.
    EXPECT_EQ(KZOdsColor(15198183), QStringLiteral("e7e7e7"));
    EXPECT_EQ(KZOdsColor(255), QStringLiteral("ff"));
    EXPECT_EQ(KZOdsColor(0), QStringLiteral("0"));
}

TEST(KZOds, StyleElementsAreNewOnEveryRead) {
    const KZOdsElement a = KZOdsStyle::Text_bold(), b = KZOdsStyle::Text_bold();
    EXPECT_EQ(a.name(), QStringLiteral("Bold"));
    EXPECT_EQ(b.name(), QStringLiteral("Bold"));
    // Alignment belongs to the paragraph properties of a style and borders to the cell properties,
    // so one cell style can need both elements.
    EXPECT_EQ(KZOdsStyle::Align_center().tagName(), QStringLiteral("style:paragraph-properties"));
    EXPECT_EQ(KZOdsStyle::Border_left().tagName(), QStringLiteral("style:table-cell-properties"));
}

TEST(KZOds, PackageAndContent) {
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    // The picture has to exist as a real file, because the image cell further down refers to it by
    // path.
    ASSERT_TRUE(img.save(png));

    // Each object is given a pointer to its parent. Declared in this order, the children are
    // destroyed before the parents they point to.
    KZOdsGenerator gen;
    KZOdsSpreadSheet spread(&gen);
    KZOdsSheet sheet(&spread, QStringLiteral("Clientes"));
    {
        KZOdsRow head(&sheet);
        head.addBgColor(KZOdsColor(15198183));
        for (const char* title : {"Nombre", "Importe"}) {
            // Styles are given ahead of the value they apply to, either as a list or one by one,
            // and the loop gives them again for each title.
            head.opIn(list({element(KZOdsStyle::Align_center()), element(KZOdsStyle::Text_bold())}));
            head.opIn(element(KZOdsStyle::Border_bottom()));
            head.opIn(element(KZOdsStyle::Border_left()));
            head.opIn(element(KZOdsStyle::Border_right()));
            head.opIn(text(QString::fromLatin1(title)));
        }
        head.close();
    }
    {
        KZOdsRow row(&sheet);
        row.addBgColor(KZOdsColor(255));
        row.setFixedPrecision(2);
        row.opIn(number(3.14159));
        // In binary this sum is not exactly 0.3, so the shortest text that reads back to the same
        // number needs 17 digits.
        row.opIn(number(0.1 + 0.2));
        row.opIn(number(100.0));
        // An int cell must come out as 7 with no decimal part, unlike the 100.0 above, which keeps
        // its .0.
        KZOdsValue i;
        i.type = KZOdsValue::Int;
        i.integer = 7;
        row.opIn(i);
        row.opIn(element(KZOdsStyle::Text_italic()));
        row.opIn(text(QStringLiteral("Sí")));
        row.coveredCell();
        // The lambda is called on the spot and its value is moved out. The shared pointer it
        // returns lives until the end of the statement, so the reference is valid during opIn().
        row.opIn(std::move(*[&] {
            auto v = std::make_shared<KZOdsValue>();
            v->type = KZOdsValue::Image;
            v->image = std::make_shared<KZOdsImage>(QStringLiteral("pic"), 1036, 1036, 0, 0, png);
            return v;
        }()));
        row.close();
    }
    {
        KZOdsRow plain(&sheet);
        plain.opIn(text(QStringLiteral("sin color")));
        plain.close();
    }
    EXPECT_EQ(sheet.rowsCount(), 3);
    sheet.close();
    // This sheet has a styled cell at the same position as the first one, which would clash if
    // style names did not tell the sheets apart.
    KZOdsSheet second(&spread, QStringLiteral("Otra"));
    {
        KZOdsRow r(&second);
        r.opIn(element(KZOdsStyle::Text_bold()));
        r.opIn(text(QStringLiteral("x")));
        r.close();
    }
    second.close();

    QString error;
    ASSERT_TRUE(gen.generateOds(dir.filePath(QStringLiteral("a")), &error)) << error.toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.ods"))));
    const QByteArray first = QFile(dir.filePath(QStringLiteral("a.ods"))).open(QIODevice::ReadOnly) ? QByteArray() : QByteArray();
    // The name already ends in .ods, so it must be used as it is. Since this second run writes the
    // same file again, the checks below also show that generating twice does not repeat styles.
    ASSERT_TRUE(gen.generateOds(dir.filePath(QStringLiteral("a.ods")), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.ods.ods"))));

    const Package p = readPackage(dir.filePath(QStringLiteral("a.ods")));
    ASSERT_FALSE(p.names.isEmpty());
    // OpenDocument wants the mimetype entry first and uncompressed, so that the file type can be
    // read at a fixed place near the start.
    EXPECT_EQ(p.names.first(), QStringLiteral("mimetype"));
    EXPECT_EQ(p.methods.first(), ZIP_CM_STORE);
    EXPECT_EQ(p.files["mimetype"], QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    for (const char* f : {"content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"})
        EXPECT_TRUE(p.names.contains(QLatin1String(f))) << f;

    const QString content = QString::fromUtf8(p.files["content.xml"]);
    QXmlStreamReader xml(content);
    QStringList styleNames;
    // The reader goes through the whole document, so malformed XML anywhere shows up in
    // hasError(). name() leaves out the prefix, so style:style elements match "style".
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("style"))
            styleNames << xml.attributes().value(QLatin1String("style:name")).toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // A set drops duplicates, so equal sizes mean that no style name is defined twice.
    EXPECT_EQ(QSet<QString>(styleNames.begin(), styleNames.end()).size(), styleNames.size()) << styleNames.join(' ').toStdString();
    // Bold is used by both titles and by the second sheet, yet it may be defined just once.
    EXPECT_EQ(styleNames.count(QStringLiteral("Bold")), 1);
    EXPECT_EQ(styleNames.count(QStringLiteral("Italic")), 1);
    EXPECT_TRUE(styleNames.contains(QStringLiteral("stylecell_0_0")));
    // The first number is the column and the second the row: this is the second title in the
    // header row, while stylecell_0_1 below is the first cell of the blue row.
    EXPECT_TRUE(styleNames.contains(QStringLiteral("stylecell_1_0")));
    // Names from the second sheet carry a prefix; the first sheet has none.
    EXPECT_TRUE(styleNames.contains(QStringLiteral("s1_stylecell_0_0")));

    // Cuts the text from the name attribute up to the closing tag. The quote before the name
    // matters: without it, stylecell_0_0 could also match inside s1_stylecell_0_0.
    auto style = [&](const QString& name) {
        const int at = content.indexOf(QStringLiteral("style:name=\"%1\"").arg(name));
        return content.mid(at, content.indexOf(QLatin1String("</style:style>"), at) - at);
    };
    EXPECT_TRUE(style(QStringLiteral("stylecell_0_0")).contains(QLatin1String("fo:background-color=\"#e7e7e7\"")));
    // Background and the three borders must be merged into one properties element instead of one
    // element per style.
    EXPECT_EQ(style(QStringLiteral("stylecell_0_0")).count(QLatin1String("<style:table-cell-properties")), 1);
    EXPECT_TRUE(style(QStringLiteral("stylecell_0_0")).contains(QLatin1String("fo:border-left=\"1pt solid #000000\"")));
    EXPECT_TRUE(style(QStringLiteral("stylecell_0_0")).contains(QLatin1String("fo:text-align=\"center\"")));
    // Colour 255 is the text ff, but in the style it has to be padded to six digits.
    EXPECT_TRUE(style(QStringLiteral("stylecell_0_1")).contains(QLatin1String("#0000ff")));
    // The third row was given no colour, so the blue of the row before must not carry over.
    EXPECT_FALSE(style(QStringLiteral("stylecell_0_2")).contains(QLatin1String("background")));

    // Values: precision for one value only, the interpreter's float text, ints kept.
    EXPECT_TRUE(content.contains(QLatin1String("<text:p>3.14</text:p>")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p>0.30000000000000004</text:p>")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p>100.0</text:p>")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p>7</text:p>")));
    EXPECT_TRUE(content.contains(QStringLiteral("<text:span text:style-name=\"Italic\">Sí</text:span>")));
    EXPECT_TRUE(content.contains(QLatin1String("<text:p> </text:p>")));

    // The picture lives in the package.
    const QRegularExpression href(QStringLiteral("xlink:href=\"(Pictures/[0-9a-f]+\\.png)\""));
    const auto m = href.match(content);
    ASSERT_TRUE(m.hasMatch());
    // The path named in the content has to be a real entry of the package and also be listed in
    // the manifest.
    EXPECT_TRUE(p.names.contains(m.captured(1)));
    EXPECT_TRUE(QString::fromUtf8(p.files["META-INF/manifest.xml"]).contains(m.captured(1)));
    (void)first;
}

TEST(KZOds, UnwritablePathFails) {
    KZOdsGenerator gen;
    KZOdsSpreadSheet spread(&gen);
    QString error;
    // The folder does not exist, so the call has to return false and fill in the error text.
    EXPECT_FALSE(gen.generateOds(QStringLiteral("/nonexistent-folder/x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
