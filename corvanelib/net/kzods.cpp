/*
 * Builds an OpenDocument spreadsheet as XML text and saves it as a zip package. A value given to a
 * row becomes cell XML; closing the row appends it to its sheet, and closing the sheet appends its
 * table to the document. Rows must therefore be closed before their sheet, and sheets before
 * saving, or their content is not in the file. Styles and pictures take a shorter path and enter
 * the document as soon as a cell needs them. Making a spreadsheet puts its document in one slot
 * shared by all generators, and saving writes whatever document is there.
 */
#include "net/kzods.h"

#include "core/decorators.h"
#include "core/logging.h"

#include <zip.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>

namespace corvane {

namespace {

const Logger& odsLog() { return Logger::get(QStringLiteral("KZOds")); }

// Quotes are escaped along with angle brackets and ampersands, so the result fits both element
// text and a double-quoted attribute value.
QString esc(const QString& text) { return text.toHtmlEscaped(); }

// Values are escaped here, so callers pass them raw; attribute names are written as given. Each
// pair brings its own leading space, so the result can follow a tag name directly.
QString attrs(const QList<QPair<QString, QString>>& list) {
    QString out;
    for (const auto& a : list) out += QStringLiteral(" %1=\"%2\"").arg(a.first, esc(a.second));
    return out;
}

// A colour as the file writes it: six hex digits after "#".
QString fileColor(const QString& color) {
    // Short values are padded on the left: "ff" becomes "#0000ff". Text that does not parse as
    // hexadecimal is kept as it is after the "#".
    bool ok = false;
    const qulonglong v = color.toULongLong(&ok, 16);
    return ok ? QStringLiteral("#%1").arg(v, 6, 16, QLatin1Char('0')) : QLatin1Char('#') + color;
}

// Shared by the root elements of content.xml, styles.xml and meta.xml. The leading space matters,
// because the text is placed right after the root's tag name.
const char* const kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " office:version=\"1.2\"";

}  // namespace

namespace ods {

// The document model under the writer objects.
class Document {
public:
    // The first definition of a name wins and later ones are dropped. This lets opIn offer the
    // same named text style on each use while it is written once. Cell and text styles share this
    // one set of names.
    void addStyle(const QString& name, const QString& xml) {
        if (styleNames_.contains(name)) return;
        styleNames_ << name;
        styles_ += xml;
    }
    void addTable(const QString& xml) { tables_ += xml; }
    // Numbers start at 0, and styleName relies on that to leave the first sheet's style names
    // without a prefix.
    int nextSheetIndex() { return sheets_++; }
    // The picture's path inside the package (once per distinct content).
    QString addPicture(const QByteArray& data, const QString& suffix) {
        // The name is the SHA-1 of the bytes plus the lower-case suffix, so the same picture used
        // in many cells is stored once. The same bytes under another suffix make a second entry. A
        // file without a suffix is named as png.
        const QString name = QStringLiteral("Pictures/%1.%2")
                                 .arg(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()),
                                      suffix.isEmpty() ? QStringLiteral("png") : suffix.toLower());
        for (const auto& p : pictures_)
            if (p.first == name) return name;
        pictures_.append({name, data});
        return name;
    }
    bool save(const QString& path, QString* error) const;

private:
    // All three values go into a single arg call on purpose. The tables hold cell text from the
    // caller, and with chained calls a "%1" typed in a cell would be taken as a placeholder and
    // replaced.
    QByteArray content() const {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content%1>"
                              "<office:automatic-styles>%2</office:automatic-styles>"
                              "<office:body><office:spreadsheet>%3</office:spreadsheet></office:body>"
                              "</office:document-content>\n")
            .arg(QString::fromLatin1(kNamespaces), styles_, tables_)
            .toUtf8();
    }
    QByteArray manifest() const {
        QString entries;
        // Each picture needs an entry here under the same path that save gives it in the package.
        // The suffix serves as the image subtype, except that "jpg" must become "jpeg", the
        // registered name.
        for (const auto& p : pictures_)
            entries += QStringLiteral("<manifest:file-entry manifest:full-path=\"%1\" manifest:media-type=\"image/%2\"/>")
                           .arg(p.first, QFileInfo(p.first).suffix() == QLatin1String("jpg") ? QStringLiteral("jpeg")
                                                                                               : QFileInfo(p.first).suffix());
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                              "manifest:version=\"1.2\">"
                              "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                              "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                              "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                              "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                              "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
                              "%1</manifest:manifest>\n")
            .arg(entries)
            .toUtf8();
    }

    QStringList styleNames_;
    QString styles_, tables_;
    int sheets_ = 0;
    QList<QPair<QString, QByteArray>> pictures_;
};

bool Document::save(const QString& path, QString* error) const {
    // Written to a temporary file beside the target and renamed into place.
    QTemporaryFile tmp(path + QStringLiteral(".XXXXXX"));
    if (!tmp.open()) {
        if (error) *error = tmp.errorString();
        return false;
    }
    // Opening was needed to create the file and fix its unique name. It is closed so that libzip
    // can write to it by that name, and the object still deletes it on the error returns below.
    tmp.close();
    int zerr = 0;
    // The temporary file already exists and is empty, so ZIP_TRUNCATE makes libzip start a new
    // archive instead of reading it as one.
    zip_t* z = zip_open(QFile::encodeName(tmp.fileName()).constData(), ZIP_TRUNCATE | ZIP_CREATE, &zerr);
    if (!z) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    const QByteArray mimetype = "application/vnd.oasis.opendocument.spreadsheet";
    const QByteArray styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles%1>"
                                             "<office:styles/></office:document-styles>\n")
                                  .arg(QString::fromLatin1(kNamespaces))
                                  .toUtf8();
    const QByteArray meta = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta%1>"
                                           "<office:meta><meta:generator>Corvane</meta:generator></office:meta>"
                                           "</office:document-meta>\n")
                                .arg(QString::fromLatin1(kNamespaces))
                                .toUtf8();
    // The order of this list is the order in the package, and "mimetype" has to stay first. The
    // list must not change once the loop below has started, since libzip keeps pointers into its
    // buffers.
    QList<QPair<QString, QByteArray>> files = {{QStringLiteral("mimetype"), mimetype},
                                               {QStringLiteral("content.xml"), content()},
                                               {QStringLiteral("styles.xml"), styles},
                                               {QStringLiteral("meta.xml"), meta}};
    files += pictures_;
    files.append({QStringLiteral("META-INF/manifest.xml"), manifest()});
    bool ok = true;
    for (const auto& f : files) {
        // libzip reads the buffers at zip_close: they live in `files` until then.
        zip_source_t* src = zip_source_buffer(z, f.second.constData(), zip_uint64_t(f.second.size()), 0);
        const zip_int64_t idx = src ? zip_file_add(z, f.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // A successful zip_file_add hands the source over to the archive. After a failed one
            // it still belongs to this function and has to be freed here.
            if (src) zip_source_free(src);
            ok = false;
            break;
        }
        // OpenDocument wants "mimetype" uncompressed, so that the file type can be read from the
        // first bytes of the package. Entries not matched here keep libzip's default compression.
        if (f.first == QLatin1String("mimetype") || f.first.startsWith(QLatin1String("Pictures/")))
            zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    if (!ok) {
        zip_discard(z);
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    if (zip_close(z) != 0) {
        // A failed zip_close leaves the archive handle open, so the message is read first and the
        // handle is then released with zip_discard.
        if (error) *error = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return false;
    }
    // QFile::rename does not replace an existing file, so an old target is removed first. The
    // result is ignored because the target may not exist yet.
    QFile::remove(path);
    if (!QFile::rename(tmp.fileName(), path)) {
        if (error) *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    // The file now lives under its final name, so the destructor has no temporary file left to
    // delete.
    tmp.setAutoRemove(false);
    return true;
}

}  // namespace ods

QString KZOdsElement::tagName() const {
    switch (kind_) {
    case ParagraphProperties: return QStringLiteral("style:paragraph-properties");
    case TableCellProperties: return QStringLiteral("style:table-cell-properties");
    case TextStyle: return QStringLiteral("style:style");
    }
    // Reached only if the kind holds a value outside the enumeration.
    return QString();
}

KZOdsElement KZOdsStyle::Align_center() {
    return {KZOdsElement::ParagraphProperties, {}, {{QStringLiteral("fo:text-align"), QStringLiteral("center")}}};
}
KZOdsElement KZOdsStyle::Align_right() {
    return {KZOdsElement::ParagraphProperties, {}, {{QStringLiteral("fo:text-align"), QStringLiteral("right")}}};
}
KZOdsElement KZOdsStyle::Align_left() {
    return {KZOdsElement::ParagraphProperties, {}, {{QStringLiteral("fo:text-align"), QStringLiteral("left")}}};
}
KZOdsElement KZOdsStyle::Text_bold() {
    return {KZOdsElement::TextStyle, QStringLiteral("Bold"), {{QStringLiteral("fo:font-weight"), QStringLiteral("bold")}}};
}
KZOdsElement KZOdsStyle::Text_italic() {
    return {KZOdsElement::TextStyle, QStringLiteral("Italic"), {{QStringLiteral("fo:font-style"), QStringLiteral("italic")}}};
}
// The side becomes part of the attribute name, such as "fo:border-top". Borders for different
// sides can therefore be combined on one cell, while the same side given twice counts once.
static KZOdsElement border(const char* side) {
    return {KZOdsElement::TableCellProperties, {}, {{QStringLiteral("fo:border-") + QLatin1String(side), QStringLiteral("1pt solid #000000")}}};
}
KZOdsElement KZOdsStyle::Border_bottom() { return border("bottom"); }
KZOdsElement KZOdsStyle::Border_top() { return border("top"); }
KZOdsElement KZOdsStyle::Border_right() { return border("right"); }
KZOdsElement KZOdsStyle::Border_left() { return border("left"); }

// No padding is added here: 255 gives "ff". When the text is used as a row colour, fileColor fills
// it up to "#0000ff".
QString KZOdsColor(long long value) { return QString::number(value, 16); }

// One slot for the whole process, empty until the first spreadsheet is made. It is returned by
// reference so that setDocument can replace its content.
static std::shared_ptr<ods::Document>& sharedDocument() {
    static std::shared_ptr<ods::Document> doc;
    return doc;
}

KZOdsGenerator::KZOdsGenerator() = default;
void KZOdsGenerator::setDocument(std::shared_ptr<ods::Document> doc) { sharedDocument() = std::move(doc); }
std::shared_ptr<ods::Document> KZOdsGenerator::document() { return sharedDocument(); }

bool KZOdsGenerator::generateOds(const QString& fileName, QString* error) {
    QString name = fileName;
    // Both "report" and "report.ods" end up as "report.ods". The comparison is case-sensitive, so
    // "report.ODS" becomes "report.ODS.ods".
    if (name.endsWith(QLatin1String(".ods"))) name.chop(4);
    name += QStringLiteral(".ods");
    if (!sharedDocument()) {
        if (error) *error = QStringLiteral("no spreadsheet to save");
        return false;
    }
    return sharedDocument()->save(name, error);
}

KZOdsSpreadSheet::KZOdsSpreadSheet(KZOdsGenerator* generator)
    : generator_(generator), doc_(std::make_shared<ods::Document>()) {
    // From here on any generator saves this document; the generator passed in is merely
    // remembered. An earlier document leaves the slot but lives on while its spreadsheet or sheets
    // hold it.
    KZOdsGenerator::setDocument(doc_);
}

// The index is taken when the sheet is made, not when it is closed, because the style names of its
// cells depend on it. It is read through doc_, which must stay declared before index_. The sheet
// shares ownership of the document and does not keep the spreadsheet pointer.
KZOdsSheet::KZOdsSheet(KZOdsSpreadSheet* spreadSheet, const QString& name)
    : doc_(spreadSheet->spread_sheet()), name_(name), index_(doc_->nextSheetIndex()) {}

// Cell 2 of row 3 gives "stylecell_2_3" in the first sheet and "s1_stylecell_2_3" in the second.
// The row number is the count of rows already closed, so a row has to be closed before the next
// one is filled; otherwise both would produce the same names and addStyle would keep just the
// first style.
QString KZOdsSheet::styleName(int cell) const {
    const QString base = QStringLiteral("stylecell_%1_%2").arg(cell).arg(num_rows_);
    return index_ == 0 ? base : QStringLiteral("s%1_%2").arg(index_).arg(base);
}

void KZOdsSheet::appendRow(const QString& xml) {
    rows_ += xml;
    ++num_rows_;
}

// Tables appear in the file in the order their sheets are closed. Each call adds a table with the
// rows gathered so far, so call it once, after the last row.
void KZOdsSheet::close() {
    doc_->addTable(QStringLiteral("<table:table table:name=\"%1\">%2</table:table>").arg(esc(name_), rows_));
}

// The row keeps a plain pointer, so the sheet must outlive it.
KZOdsRow::KZOdsRow(KZOdsSheet* sheet) : sheet_(sheet) {}

// Turns the pending properties into a new style for the next cell and returns its name. It must
// run before that cell is added, because the number of cells so far is the column in the name. A
// style is written even when no property is pending.
QString KZOdsRow::cellStyle() {
    const QString name = sheet_->styleName(int(cells_list_.size()));
    QList<QPair<QString, QString>> cell, paragraph;
    // The row colour goes in first, so a background set by a cell property replaces it. It is not
    // cleared, and so applies to each styled cell made after it was set.
    if (!row_color_.isEmpty()) cell.append({QStringLiteral("fo:background-color"), fileColor(row_color_)});
    for (const KZOdsElement& p : property_cell_) {
        auto& into = p.kind() == KZOdsElement::TableCellProperties ? cell : paragraph;
        for (const auto& a : p.attributes()) {
            bool replaced = false;
            // An attribute may appear just once in an XML element, so a repeated one overwrites
            // the earlier value: left alignment followed by right leaves a single "fo:text-align"
            // with "right".
            for (auto& have : into)
                if (have.first == a.first) {
                    have.second = a.second;
                    replaced = true;
                }
            if (!replaced) into.append(a);
        }
    }
    // Properties count for one cell; the next starts with none.
    property_cell_.clear();
    QString xml = QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\">").arg(name);
    if (!cell.isEmpty()) xml += QStringLiteral("<style:table-cell-properties%1/>").arg(attrs(cell));
    if (!paragraph.isEmpty()) xml += QStringLiteral("<style:paragraph-properties%1/>").arg(attrs(paragraph));
    xml += QStringLiteral("</style:style>");
    sheet_->document().addStyle(name, xml);
    return name;
}

void KZOdsRow::addTextCell(const QString& text) {
    const QString style = cellStyle();
    const QString para = style_cell_text_.isEmpty()
                             ? QStringLiteral("<text:p>%1</text:p>").arg(esc(text))
                             : QStringLiteral("<text:p><text:span text:style-name=\"%1\">%2</text:span></text:p>")
                                   .arg(esc(style_cell_text_), esc(text));
    // Numbers and booleans arrive here as text too, so the cell type is always "string".
    cells_list_ << QStringLiteral("<table:table-cell table:style-name=\"%1\" office:value-type=\"string\">%2</table:table-cell>")
                       .arg(style, para);
    // Precision and text style last for a single text cell. An image cell does not pass through
    // here and leaves both pending for the next text cell.
    fix_precision_ = -1;
    style_cell_text_.clear();
}

// Text, numbers, booleans and images each add a cell, while style elements add none and wait for
// the next one. Callers therefore give the styles before the value they belong to.
void KZOdsRow::opIn(const KZOdsValue& v) {
    switch (v.type) {
    case KZOdsValue::Float:
        // Zero is a real precision, meaning no decimals; a negative value means none was set. The
        // number is rounded by formatting it and reading it back: with precision 2, 3.14159
        // becomes 3.14, and 2.5 passes through "2.50" and is 2.5 again, without the padding zero.
        if (fix_precision_ >= 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*f", std::min(fix_precision_, 30), v.number);
            addTextCell(pyrepr(QVariant(std::strtod(buf, nullptr))));
        } else {
            addTextCell(pyrepr(QVariant(v.number)));
        }
        break;
    case KZOdsValue::Text: addTextCell(v.text); break;
    case KZOdsValue::Int: addTextCell(QString::number(v.integer)); break;
    case KZOdsValue::Bool: addTextCell(v.integer ? QStringLiteral("True") : QStringLiteral("False")); break;
    case KZOdsValue::Element:
        if (v.element->kind() == KZOdsElement::TextStyle) {
            QString props = attrs(v.element->attributes());
            sheet_->document().addStyle(
                v.element->name(),
                QStringLiteral("<style:style style:name=\"%1\" style:family=\"text\"><style:text-properties%2/></style:style>")
                    .arg(esc(v.element->name()), props));
            // One text style can be pending at a time, so the last one given before the text is
            // used.
            style_cell_text_ = v.element->name();
        } else {
            property_cell_.append(*v.element);
        }
        break;
    case KZOdsValue::Image: {
        QFile f(v.image->file_);
        const QString style = cellStyle();
        QString frame;
        if (f.open(QIODevice::ReadOnly)) {
            const QString inPackage = sheet_->document().addPicture(f.readAll(), QFileInfo(f).suffix());
            // Sizes come in thousandths of a centimetre: 2500 is written as "2.5cm".
            auto cm = [](double thousandths) { return QStringLiteral("%1cm").arg(thousandths / 1000.0); };
            frame = QStringLiteral("<draw:frame draw:name=\"%1\" svg:width=\"%2\" svg:height=\"%3\" svg:x=\"%4\" svg:y=\"%5\">"
                                   "<draw:image xlink:href=\"%6\" xlink:type=\"simple\" xlink:show=\"embed\" "
                                   "xlink:actuate=\"onLoad\"/></draw:frame>")
                        .arg(esc(v.image->name_), cm(v.image->width_), cm(v.image->height_), cm(v.image->x_),
                             cm(v.image->y_), inPackage);
        } else {
            // An unreadable picture is logged and does not stop the row. The cell is still added
            // below without a frame, so the cells after it keep their columns.
            odsLog().warning(QStringLiteral("KZOds: no se puede leer la imagen %1").arg(v.image->file_));
        }
        cells_list_ << QStringLiteral("<table:table-cell table:style-name=\"%1\">%2</table:table-cell>").arg(style, frame);
        break;
    }
    case KZOdsValue::List:
        // Items are handled in order and may be lists themselves. A list of bold, centre and
        // "Total" gives one cell with bold, centred text.
        for (const KZOdsValue& item : v.items) opIn(item);
        break;
    case KZOdsValue::Nothing: break;
    }
}

// Takes up a column, so the style names of later cells move on by one. It has no style of its own
// and leaves pending properties and text style for the next cell.
void KZOdsRow::coveredCell() { cells_list_ << QStringLiteral("<table:table-cell><text:p> </text:p></table:table-cell>"); }

// Appending the row also raises the sheet's row count, which gives the next row its own style
// names. The cells are not cleared, so a second call would add the same row again.
void KZOdsRow::close() {
    sheet_->appendRow(QStringLiteral("<table:table-row>%1</table:table-row>").arg(cells_list_.join(QString())));
}

}  // namespace corvane
