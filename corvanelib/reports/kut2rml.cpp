/*
 * Lays a report out as RML, the XML page description language, and has that rendered into a PDF
 * document. parse() walks the data rows, opening and closing groups as the level changes; sections
 * pass through drawSections(), which breaks pages, to drawSection(), whose items append elements
 * to the last entry of pages_. The shared cursor height_ runs down from the top of the page,
 * whereas RML measures y from the bottom, so positions go through fromBottom(). Fonts are
 * collected in ttf_ during the walk, which is why the document head is assembled after it.
 * get_file_name() has something to write only once parse() has produced a document.
 */
#include "reports/kut2rml.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include "core/logging.h"
#include "reports/parsertools.h"
#include "reports/reportservices.h"
#include "reports/rmlpdf.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.kut2rml")); }

// A number as RML writes it: at most two decimals, no trailing zeros.
QString num(double v) {
    // Zeros are stripped only while a point remains, so 12.50 becomes "12.5" and 100.00 becomes
    // "100", not "1".
    QString s = QString::number(v, 'f', 2);
    while (s.contains('.') && (s.endsWith('0') || s.endsWith('.'))) s.chop(1);
    // Tiny negative values round to "-0.00", which the stripping reduces to "-0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// "r,g,b", three hex digits or three two-digit hex groups; black otherwise.
QString rmlColor(const QString& text) {
    const QString t = text.trimmed();
    int rgb[3] = {0, 0, 0};
    bool ok = false;
    if (t.contains(',')) {
        const kut::Rgb c = kut::parseColor(t, &ok);
        rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
    } else if (t.size() == 3 || t.size() == 6) {
        // One digit per channel for three characters, two for six. A single digit is doubled, so
        // "f80" gives ff, 88, 00 and the result "#ff8800".
        const int step = t.size() / 3;
        ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            QString part = t.mid(i * step, step);
            if (step == 1) part += part;
            rgb[i] = part.toInt(&ok, 16);
        }
    }
    // One bad group discards the whole colour: "12xx34" would otherwise keep its first channel.
    if (!ok) rgb[0] = rgb[1] = rgb[2] = 0;
    return QStringLiteral("#%1%2%3")
        .arg(rgb[0], 2, 16, QChar('0'))
        .arg(rgb[1], 2, 16, QChar('0'))
        .arg(rgb[2], 2, 16, QChar('0'));
}

// Attributes are appended in the order given, and that is the order in which writeElement() writes
// them.
XmlElement element(const QString& tag, std::initializer_list<QPair<QString, QString>> attrs, const QString& text = {}) {
    XmlElement e;
    e.tag = tag;
    for (const auto& a : attrs) e.attrib.append(a);
    e.text = text;
    return e;
}

// Writes the element's own text before its children and calls itself for each child. The stream
// writer escapes special characters, so report texts can be passed as they are.
void writeElement(QXmlStreamWriter& w, const XmlElement& e) {
    w.writeStartElement(e.tag);
    for (const auto& a : e.attrib) w.writeAttribute(a.first, a.second);
    if (!e.text.isEmpty()) w.writeCharacters(e.text);
    for (const XmlElement& c : e.children) writeElement(w, c);
    w.writeEndElement();
}

bool inside(const QString& path, const QString& folder) {
    // An empty folder name would resolve to the working directory.
    if (folder.isEmpty()) return false;
    // Ending the folder in a slash prevents a match with a sibling whose name merely begins the
    // same way.
    const QString f = QDir::cleanPath(QDir(folder).absolutePath()) + '/';
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(f);
}

}  // namespace

// The 14 standard PDF fonts, which need no font file. The spelling matters, since chooseFont()
// builds names such as "Times-Bold" and compares them exactly.
QStringList kut2rml::standardFonts() {
    return {QStringLiteral("Courier"),   QStringLiteral("Courier-Bold"),     QStringLiteral("Courier-Oblique"),
            QStringLiteral("Courier-BoldOblique"), QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold"),
            QStringLiteral("Helvetica-Oblique"), QStringLiteral("Helvetica-BoldOblique"), QStringLiteral("Times-Roman"),
            QStringLiteral("Times-Bold"), QStringLiteral("Times-Italic"), QStringLiteral("Times-BoldItalic"),
            QStringLiteral("Symbol"),    QStringLiteral("ZapfDingbats")};
}

// Runs the whole conversion and returns the document, or nullptr if the input can't be read or the
// RML can't be rendered. Page and font state is reset for each run.
std::shared_ptr<HXPdfDocument> kut2rml::parse(const QString& name, const QString& templateText,
                                              const QString& dataText, std::shared_ptr<HXPdfDocument> previous,
                                              const QVariantList&) {
    std::optional<XmlElement> tpl, data;
    // The members are replaced only after both texts have been read, so a failure here leaves the
    // previous report's state in place.
    if (!kut::readReportDocuments(log(), "KUT2RML", name, templateText, dataText, &tpl, &data)) return nullptr;
    tpl_ = std::move(tpl);
    data_ = std::move(data);
    name_ = name;
    const kut::PageSetup page = kut::pageSetup(*tpl_);
    topMargin_ = page.top;
    bottomMargin_ = page.bottom;
    leftMargin_ = page.left;
    rightMargin_ = page.right;
    format_ = page.format;
    // Landscape swaps the two sides: a 595 by 842 format becomes a page 842 wide and 595 high.
    pageWidth_ = page.portrait ? format_.first : format_.second;
    pageHeight_ = page.portrait ? format_.second : format_.first;
    fonts_ = standardFonts();
    ttf_.clear();
    pages_.clear();
    pageNumber_ = 0;

    // The pointers refer to children of data_, which therefore must not be changed during the
    // walk.
    std::vector<Row> rows;
    for (const XmlElement& c : data_->children)
        if (c.tag == QLatin1String("Row")) rows.push_back(&c);
    // The first page is opened before the walk because page() needs one to draw on. It exists even
    // without rows, in which case its header gets a null row.
    newPage(rows.empty() ? nullptr : rows.front());
    int prevLevel = -1;
    Row last = nullptr;
    for (Row row : rows) {
        const int level = row->get(QStringLiteral("level")).toInt();
        // Levels 0, 1, 1, 0 draw header 0, detail 0, header 1, detail 1, detail 1, footer 1,
        // detail 0 and finally footer 0. A footer receives the last row of the group it closes,
        // not the row that caused the change.
        if (level < prevLevel) drawSections(QStringLiteral("DetailFooter"), prevLevel, last);
        if (level > prevLevel) drawSections(QStringLiteral("DetailHeader"), level, row);
        drawSections(QStringLiteral("Detail"), level, row);
        prevLevel = level;
        last = row;
    }
    // Every open level closes, the outermost (0) included.
    for (int l = prevLevel; l >= 0; --l) drawSections(QStringLiteral("DetailFooter"), l, last);
    // Page breaks draw the footer of the page they leave, so only the last page still lacks one.
    drawPageFooter(last);

    XmlElement document = element(QStringLiteral("document"),
                                  {{QStringLiteral("filename"), name + QStringLiteral(".pdf")},
                                   {QStringLiteral("invariant"), QStringLiteral("1")},
                                   {QStringLiteral("pagesize"),
                                    QStringLiteral("(%1,%2)").arg(num(pageWidth_), num(pageHeight_))},
                                   {QStringLiteral("leftMargin"), num(leftMargin_)},
                                   {QStringLiteral("showBoundary"), QStringLiteral("1")}});
    // ttf_ is complete only now that all items have been drawn. The registrations go ahead of the
    // pages, since the pages refer to these fonts by name.
    XmlElement init = element(QStringLiteral("docinit"), {});
    for (const auto& f : ttf_)
        init.children.push_back(element(QStringLiteral("registerTTFont"),
                                        {{QStringLiteral("faceName"), f.first}, {QStringLiteral("fileName"), f.second}}));
    document.children.push_back(std::move(init));
    // The pages are moved rather than copied, so the emptied elements are cleared right after.
    for (XmlElement& p : pages_) document.children.push_back(std::move(p));
    pages_.clear();

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    // The document type has to stand between the XML declaration and the root element.
    w.writeDTD(QStringLiteral("<!DOCTYPE document SYSTEM \"rml_1_0.dtd\">"));
    writeElement(w, document);
    w.writeEndDocument();
    // A writer on a byte array produces UTF-8, hence the matching decoding.
    rml_ = QString::fromUtf8(bytes);

    // A document passed in is continued, so several reports can end up in one PDF. For a new one,
    // "P" is given in every case because pageWidth_ and pageHeight_ already reflect the
    // orientation.
    doc_ = previous ? std::move(previous) : std::make_shared<HXPdfDocument>(QStringLiteral("P"), pageWidth_, pageHeight_);
    QString error;
    if (!renderRml(rml_, *doc_, &error)) {
        log().error(QStringLiteral("KUT2RML: No se ha podido convertir el RML de %s: %s"), name, error);
        return nullptr;
    }
    doc_->setTitle(name_);
    doc_->setAuthor(QStringLiteral("Corvane - kut2rml plugin"));
    return doc_;
}

// Returns matching sections in template order. The pointers lead into tpl_ and last until the next
// parse() replaces it.
std::vector<const XmlElement*> kut2rml::sections(const QString& kind) const {
    std::vector<const XmlElement*> out;
    for (const XmlElement& c : tpl_->children)
        if (c.tag == kind) out.push_back(&c);
    return out;
}

// Requires at least one page, which newPage() provides. The reference must not be kept across
// newPage(), because adding a page can move the stored ones.
XmlElement& kut2rml::page() { return pages_.back(); }

// The counter goes up first because the header test and the page number items read it. The cursor
// then returns to the top margin, and each header drawn moves it down. Headers without
// PrintFrequency 1 appear on the first page only.
void kut2rml::newPage(Row row) {
    ++pageNumber_;
    pages_.push_back(element(QStringLiteral("pageDrawing"), {}));
    height_ = topMargin_;
    for (const XmlElement* s : sections(QStringLiteral("PageHeader")))
        if (s->get(QStringLiteral("PrintFrequency")) == QLatin1String("1") || pageNumber_ == 1) drawSection(*s, row);
}

// AddOnFooter sections are used only if the template has no PageFooter. They are drawn at the
// current cursor, so the footer follows directly after the content instead of being fixed to the
// page's lower edge.
void kut2rml::drawPageFooter(Row row) {
    std::vector<const XmlElement*> footers = sections(QStringLiteral("PageFooter"));
    if (footers.empty()) footers = sections(QStringLiteral("AddOnFooter"));
    for (const XmlElement* s : footers)
        if (s->get(QStringLiteral("PrintFrequency")) == QLatin1String("1") || pageNumber_ == 1) drawSection(*s, row);
}

// The total height of the level's footers, which drawSections() keeps free so that they still fit
// below the section being drawn.
int kut2rml::footerHeights(int level) const {
    int sum = 0;
    for (const XmlElement* s : sections(QStringLiteral("DetailFooter")))
        if (s->get(QStringLiteral("Level")).toInt() == level) sum += kut::getHeight(s);
    return sum;
}

void kut2rml::drawSections(const QString& kind, int level, Row row) {
    for (const XmlElement* s : sections(kind)) {
        if (s->get(QStringLiteral("Level")).toInt() != level) continue;
        // Only the presence of the named attribute counts, not its value: a row holding "0" there
        // still gets its detail. Headers and footers ignore DrawIf.
        const QString drawIf = s->get(QStringLiteral("DrawIf"));
        if (kind == QLatin1String("Detail") && !drawIf.isEmpty() && !(row && row->hasAttribute(kut::markName(drawIf))))
            continue;
        const int h = kut::getHeight(s);
        // With page height 842, bottom margin 30, level footers of 40 and a section of 20, the
        // break comes once the cursor is past 752. The test is made once per section, so one
        // taller than a page is drawn on the new page regardless.
        if (h + height_ + footerHeights(level) + bottomMargin_ > pageHeight_) {
            // The footer must come first, as newPage() changes the page that drawing goes to.
            drawPageFooter(row);
            newPage(row);
        }
        drawSection(*s, row);
    }
}

// Draws the items relative to height_ and then moves the cursor past the section. Items with an
// unknown tag are logged and skipped.
void kut2rml::drawSection(const XmlElement& section, Row row) {
    const bool atBottom = section.tag == QLatin1String("DetailFooter") &&
                          section.get(QStringLiteral("PlaceAtBottom")) == QLatin1String("true");
    const double saved = height_;
    // A footer placed at the bottom borrows the cursor: it is set so that the section ends at the
    // page's lower edge and is put back afterwards, so what follows continues where the normal
    // flow had stopped.
    if (atBottom) height_ = pageHeight_ - kut::getHeight(&section);
    for (const XmlElement& item : section.children) {
        if (item.tag == QLatin1String("Line")) drawLine(item);
        else if (item.tag == QLatin1String("Label") || item.tag == QLatin1String("Field") ||
                 item.tag == QLatin1String("Special") || item.tag == QLatin1String("CalculatedField"))
            drawText(item, row);
        else log().warning(QStringLiteral("porcessXML: Unknown tag %s."), item.tag);
    }
    height_ = atBottom ? saved : height_ + kut::getHeight(&section);
}

// nullopt means the item has no value and is skipped. The text "None" from a calculated item
// becomes an empty string, while a Field passes it on and drawText() filters it.
std::optional<QString> kut2rml::itemValue(const XmlElement& item, Row row) const {
    const QString field = kut::markName(item.get(QStringLiteral("Field")));
    const auto rowValue = [&]() -> std::optional<QString> {
        if (!row || !row->hasAttribute(field)) return std::nullopt;
        return row->get(field);
    };
    if (item.tag == QLatin1String("Label")) return item.get(QStringLiteral("Text"));
    if (item.tag == QLatin1String("Field")) return rowValue();
    if (item.tag == QLatin1String("Special")) {
        const QString text = item.get(QStringLiteral("Text"));
        // The first and last characters are cut off, so a Text of "[Date]" asks for "Date".
        return kut::getSpecial(text.mid(1, text.size() - 2), pageNumber_);
    }
    const QString function = item.get(QStringLiteral("FunctionName"));
    if (item.get(QStringLiteral("CalculationType")) == QLatin1String("6") && !function.isEmpty()) {
        const std::optional<QString> text = kut::callItemFunction(log(), "KUT2RML", function, row, field);
        if (text && *text == QLatin1String("None")) return QString();
        return text;
    }
    // Every other calculated item, including type 6 without a function name, shows the row's own
    // value.
    std::optional<QString> v = rowValue();
    if (v && *v == QLatin1String("None")) return QString();
    return v;
}

// Scales x and adds the margin; positions beyond the right margin are pulled back to it.
double kut2rml::left(double x) const { return std::min(leftMargin_ + x * kHRatio, pageWidth_ - rightMargin_); }
// Limits the width to the room left of the right margin. On a page 595 wide with a margin of 30,
// an item starting at 500 gets at most 65. The lower bound of 0 rules out negative widths.
double kut2rml::width(double x, double w) const {
    return std::max(0.0, std::min(w * kHRatio, pageWidth_ - rightMargin_ - left(x)));
}
// The cursor is added before the conversion, so y is relative to the section. A larger y gives a
// smaller result, because RML counts upwards.
double kut2rml::fromBottom(double y) const { return pageHeight_ - kut::ratio_correction(y + height_); }

bool kut2rml::registered(const QString& face) const { return fonts_.contains(face); }

// Returns a face name that the RML can use: a known one, a newly found font file, or the plain
// family if the styled face can't be found.
QString kut2rml::chooseFont(const XmlElement& item) {
    QString family = QStringLiteral("Helvetica");
    const QString wanted = item.get(QStringLiteral("FontFamily"));
    // Case is ignored in the comparison but the listed spelling is kept, since later look-ups are
    // exact. A family not in the list becomes Helvetica.
    for (const QString& f : fonts_)
        if (!wanted.isEmpty() && f.compare(wanted, Qt::CaseInsensitive) == 0) family = f;
    // Weight alone is not enough: text of size 10 or smaller is never set in bold.
    const bool bold = item.get(QStringLiteral("FontWeight"), QStringLiteral("50")).toInt() > 60 &&
                      item.get(QStringLiteral("FontSize"), QStringLiteral("10")).toDouble() > 10;
    const bool italic = item.get(QStringLiteral("FontItalic")) == QLatin1String("1");
    if (!bold && !italic) return family;
    QString base = family;
    // The regular Times face carries a suffix that its styled ones lack: the bold face is
    // "Times-Bold", not "Times-Roman-Bold".
    if (base == QLatin1String("Times-Roman")) base = QStringLiteral("Times");
    const QString styled = base + QStringLiteral("-") + (bold ? QStringLiteral("Bold") : QString());
    QStringList faces;
    // Families differ in their word for slanted faces, as in "Helvetica-Oblique" and
    // "Times-Italic", so both are tried.
    if (italic) faces << styled + QStringLiteral("Oblique") << styled + QStringLiteral("Italic");
    else faces << styled;
    for (const QString& f : faces)
        if (registered(f)) return f;
    // Only the first candidate is searched for as a font file; for italics that is the Oblique
    // name.
    const QString face = faces.first();
    if (missing_.contains(face)) return family;
    std::optional<QString> file = kut::find_font(face);
    if (!file) {
        log().warning(QStringLiteral("porcessXML: No se encuentra el tipo de letra %s. Sustituido por %s."), face, family);
        missing_ << face;
        return family;
    }
    log().warning(QStringLiteral("porcessXML: Registering %s font"), face);
    // Both lists are needed: fonts_ lets later items find the face at once, and ttf_ makes parse()
    // write its registration.
    fonts_ << face;
    ttf_.append(qMakePair(face, *file));
    return face;
}

// Images are recognised before the test for empty text. Text is not wrapped here; it breaks only
// at the line breaks it contains.
void kut2rml::drawText(const XmlElement& item, Row row) {
    std::optional<QString> value = itemValue(item, row);
    if (!value) return;
    const QString text = kut::formatted(item, *value);
    const QString tempData = services().tempDataDir();
    if (item.get(QStringLiteral("DataType")) == QLatin1String("5") || (!tempData.isEmpty() && text.startsWith(tempData))) {
        drawImage(item, text);
        return;
    }
    if (text.isEmpty() || text == QLatin1String("None")) return;
    const double x = item.get(QStringLiteral("X")).toDouble();
    const double y = item.get(QStringLiteral("Y")).toDouble();
    const double h = item.get(QStringLiteral("Height")).toDouble();
    const double size = item.get(QStringLiteral("FontSize"), QStringLiteral("10")).toDouble();
    const double top = fromBottom(y);
    if (item.get(QStringLiteral("BorderStyle")) == QLatin1String("1")) {
        page().children.push_back(
            element(QStringLiteral("stroke"), {{QStringLiteral("color"), rmlColor(item.get(QStringLiteral("ForegroundColor")))}}));
        // y is the top edge of the box, so the negative height makes the rectangle extend
        // downwards.
        page().children.push_back(element(QStringLiteral("rect"), {{QStringLiteral("x"), num(left(x))},
                                                                   {QStringLiteral("y"), num(top)},
                                                                   {QStringLiteral("width"), num(width(x, item.get(QStringLiteral("Width")).toDouble()))},
                                                                   {QStringLiteral("height"), num(-h)},
                                                                   {QStringLiteral("fill"), QStringLiteral("no")},
                                                                   {QStringLiteral("stroke"), QStringLiteral("yes")}}));
    }
    page().children.push_back(element(QStringLiteral("setFont"),
                                      {{QStringLiteral("name"), chooseFont(item)}, {QStringLiteral("size"), num(size)}}));
    // Each line becomes a string of its own, the first one font size below the top edge and the
    // rest at size + 2 intervals. With top 700 and size 10 they stand at 690, 678 and so on.
    const QStringList lines = kut::restore_text(text).split('\n');
    for (int k = 0; k < lines.size(); ++k)
        page().children.push_back(element(QStringLiteral("drawString"),
                                          {{QStringLiteral("x"), num(left(x))},
                                           {QStringLiteral("y"), num(top - size - k * (size + 2))}},
                                          lines[k]));
}

// The width is set by an element of its own ahead of the line it applies to. The coordinates go
// into the text of the lines element as x1 y1 x2 y2, with both x values held within the right
// margin.
void kut2rml::drawLine(const XmlElement& item) {
    const auto v = [&](const char* a) { return item.get(QString::fromLatin1(a)).toDouble(); };
    page().children.push_back(element(QStringLiteral("lineMode"), {{QStringLiteral("width"), num(v("Width"))}}));
    page().children.push_back(element(
        QStringLiteral("lines"), {},
        QStringLiteral("%1 %2 %3 %4").arg(num(left(v("X1"))), num(fromBottom(v("Y1"))), num(left(v("X2"))), num(fromBottom(v("Y2"))))));
}

// Accepts a path inside the temp or temp data folder, or a bare name, which is looked up in the
// temp folder with .png added if needed. Anything else leaves file empty and nothing is drawn.
void kut2rml::drawImage(const XmlElement& item, const QString& value) {
    const QString tmp = services().tempDir();
    QString file;
    if (inside(value, tmp) || inside(value, services().tempDataDir())) file = value;
    else if (!value.isEmpty() && !value.contains('/') && !value.contains('\\') && !value.contains(QLatin1String("..")))
        file = QDir(tmp).filePath(value.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? value : value + QStringLiteral(".png"));
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    const double x = item.get(QStringLiteral("X")).toDouble();
    const double h = item.get(QStringLiteral("Height")).toDouble();
    // RML places an image by its lower left corner, so the height is subtracted from the top
    // position.
    page().children.push_back(element(QStringLiteral("image"),
                                      {{QStringLiteral("file"), QFileInfo(file).absoluteFilePath()},
                                       {QStringLiteral("width"), num(width(x, item.get(QStringLiteral("Width")).toDouble()))},
                                       {QStringLiteral("height"), num(h)},
                                       {QStringLiteral("x"), num(left(x))},
                                       {QStringLiteral("y"), num(fromBottom(item.get(QStringLiteral("Y")).toDouble()) - h)}}));
}

// Writes the document to the temp folder on every call and returns the new path, or an empty
// string if there is no document or writing fails.
QString kut2rml::get_file_name() {
    if (!doc_) return QString();
    const QDir dir(services().tempDir());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // The time stamp is only exact to the second, so a name already taken gets _1, _2 and so on
    // until a free one is found.
    QString path = dir.filePath(stamp + QStringLiteral(".pdf"));
    for (int n = 1; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1_%2.pdf").arg(stamp).arg(n));
    QString error;
    if (!doc_->write(path, &error)) {
        log().error(QStringLiteral("KUT2RML: No se ha podido escribir %s: %s"), path, error);
        return QString();
    }
    return path;
}

}  // namespace corvane
