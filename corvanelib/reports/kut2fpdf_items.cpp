// The items of a section: text values, fonts, wrapping, boxes, lines, images
// and barcodes.
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <cmath>

#include "core/logging.h"
#include "core/utils.h"
#include "cursor/hxsqlquery.h"
#include "reports/hxcodbar.h"
#include "reports/kut2fpdf.h"
#include "reports/parsertools.h"
#include "reports/reportservices.h"
#include "sql/xjconnection.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.kut2fpdf")); }

PdfColor color(const QString& text) {
    const kut::Rgb c = kut::parseColor(text);
    return {c.r, c.g, c.b};
}

// The SHA-1 digest gives a name of fixed length made of hex digits, so a value with slashes or any
// other characters still yields a usable file name. Equal values give equal names, which is what
// lets the image and barcode caches find earlier files.
QString hashName(const QString& prefix, const QString& value) {
    return prefix + QString::fromLatin1(QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".png");
}

// Whether the path lies inside the folder (both made absolute and clean).
bool inside(const QString& path, const QString& folder) {
    // QDir treats an empty path as the current directory, so without this test an unset folder
    // would admit whatever lies below the working directory.
    if (folder.isEmpty()) return false;
    // The trailing slash makes the prefix end at a folder boundary: with folder /tmp/a, the path
    // /tmp/a/x.png matches but /tmp/ab/x.png does not.
    const QString f = QDir::cleanPath(QDir(folder).absolutePath()) + '/';
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(f);
}

// A name with no separator and no ".." stays directly in the folder it is joined to, so callers
// can append it to the temp folder without calling inside().
bool plainName(const QString& key) {
    return !key.isEmpty() && !key.contains('/') && !key.contains('\\') && !key.contains(QLatin1String(".."));
}

}  // namespace

// Returns nullopt when there is nothing to draw, which processText takes as a reason to skip the
// item; an empty string is a value and goes on to formatting. The tag decides first, then the
// calculation type, which can override the text found so far.
std::optional<QString> kut2fpdf::itemValue(const XmlElement& item, Row row) {
    const QString tag = item.tag;
    const QString field = kut::markName(item.get(QStringLiteral("Field")));
    std::optional<QString> text;
    if (item.hasAttribute(QStringLiteral("Text"))) text = item.get(QStringLiteral("Text"));
    if (tag == QLatin1String("Field")) {
        // A Field shows row data only, so its own Text attribute is dropped. A missing attribute,
        // or no row at all, gives nullopt rather than an empty string.
        text.reset();
        if (row && row->hasAttribute(field)) text = row->get(field);
        return text;
    }
    if (tag == QLatin1String("Special")) {
        QString name = text.value_or(QString());
        // A Special without Text but with Type 1 is read as the page number; any other Type leaves
        // the name empty.
        if (name.isEmpty() && item.get(QStringLiteral("Type")) == QLatin1String("1")) name = QStringLiteral("PageNo");
        // Page numbers count from 1 on the first page of a run.
        text = kut::getSpecial(name, pageCounter_ + 1);
    }
    // The attribute alone is enough: a Label or Special that carries CalculationType is also
    // treated as calculated. Field items have returned already and never get here.
    const bool calculated = tag == QLatin1String("CalculatedField") || item.hasAttribute(QStringLiteral("CalculationType"));
    if (!calculated) return text;
    const QString type = item.get(QStringLiteral("CalculationType"));
    if (type == QLatin1String("6")) {
        return kut::callItemFunction(log(), "KUT2FPDF", item.get(QStringLiteral("FunctionName")), row, field);
    }
    if (type == QLatin1String("1")) return pystr(runningSum(field));
    if (type.isEmpty() || type == QLatin1String("5")) {
        // Without a current row the first data row supplies the value. With no rows either, source
        // is null and the item is skipped.
        const Row source = row ? row : (rows_.empty() ? nullptr : rows_.front());
        if (source && source->hasAttribute(field)) return source->get(field);
        return std::nullopt;
    }
    // Calculation types not handled above fall back to the Text attribute, or to nullopt if there
    // is none.
    return text;
}

// Sums the field over the rows of the level being drawn. The whole series is computed on first use
// and kept under "level|field", so later calls are a look-up. The series is indexed like rows_, so
// it is valid only for the rows it was built from and must be dropped if they change.
double kut2fpdf::runningSum(const QString& field) {
    const int level = drawingLevel_;
    const QString key = QString::number(level) + '|' + field;
    auto it = sums_.find(key);
    if (it == sums_.end()) {
        std::vector<double> acc(rows_.size());
        double sum = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i]->get(QStringLiteral("level")).toInt() == level) sum += kut::sumValue(rows_[i]->get(field));
            // Rows of other levels also get an entry, repeating the sum so far, to keep the index
            // equal to the row index. At level 1, rows with levels 0, 1, 1, 0 and level 1 values 5
            // and 7 give 0, 5, 12, 12.
            acc[i] = sum;
        }
        it = sums_.insert(key, std::move(acc));
    }
    // With no rows the series is empty, and back() on it would be undefined.
    if (it->empty()) return 0;
    // If the last processed row belongs to this level, the sum stops at that row; in the example
    // above, row 1 gives 5. Otherwise the total over all rows of the level is returned, here 12.
    if (lastRow_ >= 0 && rows_[lastRow_]->get(QStringLiteral("level")).toInt() == level) return (*it)[lastRow_];
    return it->back();
}

QString kut2fpdf::formatted(const XmlElement& item, const QString& text) const { return kut::formatted(item, text); }

// Takes an item from value to formatted text, then sends it to the image, barcode, header or plain
// text path. extra is only ever raised, so after a section's items it holds the largest additional
// height that one of them needed for wrapped lines.
void kut2fpdf::processText(const XmlElement& item, const QString& kind, Row row, double& extra) {
    std::optional<QString> value = itemValue(item, row);
    if (!value) return;
    QString text = formatted(item, *value);
    if (text.isNull() && item.get(QStringLiteral("DataType")) == QLatin1String("2")) return;
    // Only the digits are compared, so separators and signs don't matter: "0,00" becomes "000" and
    // is left out, "10" is drawn. Text without digits is also drawn.
    if (item.get(QStringLiteral("BlankZero")) == QLatin1String("1")) {
        QString digits;
        for (QChar c : text)
            if (c.isDigit()) digits += c;
        if (!digits.isEmpty() && digits.toDouble() == 0) return;
    }
    const double x = item.get(QStringLiteral("X")).toDouble();
    const double w = item.get(QStringLiteral("Width")).toDouble();
    const double h = item.get(QStringLiteral("Height")).toDouble();
    // The section top is added before the conversion. y is final from here on, while x and w stay
    // in template units because drawText and drawImage convert them; converting y again there
    // would shift the item.
    const double y = kut::ratio_correction(item.get(QStringLiteral("Y")).toDouble() + top());
    const QString dataType = item.get(QStringLiteral("DataType"));
    const QString tempData = services().tempDataDir();
    // The empty test matters: every text starts with an empty string, so an unset folder would
    // turn all texts into images.
    if (dataType == QLatin1String("5") || (!tempData.isEmpty() && text.startsWith(tempData))) {
        drawImage(x, y, w, h, text);
        return;
    }
    if (dataType == QLatin1String("6")) {
        drawBarcode(x, y, w, h, text);
        return;
    }
    // A header is drawn before the rows of its group, so a value known only at the footer can't be
    // printed there yet. The header draws the placeholder "0" marked with a key, and the footer
    // stores its text in headerValues_ under the same key. For group 3, level 1 and field "total"
    // the key is "3_header_1_total".
    if (item.get(QStringLiteral("DrawAtHeader")) == QLatin1String("true")) {
        if (!row || !row->hasAttribute(QStringLiteral("level"))) return;
        // A footer's value goes to the header of its own group: both use the group's number.
        const QString key = QStringLiteral("%1_header_%2_%3")
                                .arg(groupNumbers_.value(drawingLevel_))
                                .arg(drawingLevel_)
                                .arg(kut::markName(item.get(QStringLiteral("Field"))));
        if (kind == QLatin1String("DetailHeader")) {
            // The placeholder value goes in only if the key is new, so drawing the header again
            // for the same group doesn't wipe a value already stored.
            if (!headerValues_.contains(key)) headerValues_.insert(key, QStringLiteral("0"));
            extra = std::max(extra, drawText(x, y, w, h, item, QStringLiteral("0"), key));
        } else if (kind == QLatin1String("DetailFooter")) {
            headerValues_.insert(key, text);
        }
        // In sections other than these two, a DrawAtHeader item draws nothing.
        return;
    }
    extra = std::max(extra, drawText(x, y, w, h, item, text));
}

// Looks the face up by family plus style, such as "arialBI". An unknown face is searched for and
// registered in the document once; if that fails, helvetica in the same style takes its place. The
// result is the document's current font, so this must run before text is measured.
void kut2fpdf::chooseFont(const XmlElement& item) {
    const QString templateFamily = item.get(QStringLiteral("FontFamily"));
    QString family = templateFamily.isEmpty() ? QStringLiteral("helvetica") : templateFamily.toLower();
    QString style;
    if (item.get(QStringLiteral("FontWeight"), QStringLiteral("50")).toInt() >= 65) style += 'B';
    if (item.get(QStringLiteral("FontItalic")) == QLatin1String("1")) style += 'I';
    const bool underline = item.get(QStringLiteral("FontUnderlined")) == QLatin1String("1");
    const QString key = family + style;
    bool replaced = false;
    if (!availableFonts_.contains(key)) {
        // A face that failed before is not searched for again, and its warning is logged only
        // once. A file that is found but can't be added to the document counts as missing too.
        std::optional<QString> path = missingFonts_.contains(key) ? std::nullopt : kut::find_font(key);
        if (path && doc_->addTrueTypeFont(key, *path)) {
            log().warning(QStringLiteral("KUT2FPDF::Añadiendo el tipo de letra %s (%s)"), key, *path);
            availableFonts_ << key;
        } else {
            if (!missingFonts_.contains(key)) {
                log().warning(QStringLiteral("KUT2FPDF:: No se encuentra el tipo de letra %s. Sustituido por helvetica%s."),
                              key, style);
                missingFonts_ << key;
            }
            family = QStringLiteral("helvetica");
            replaced = true;
        }
    }
    doc_->setFont(family + style, underline, item.get(QStringLiteral("FontSize"), QStringLiteral("10")).toDouble());
    // Helvetica standing in for a narrow face is squeezed to 85 percent. The scaling is set for
    // every item, otherwise a squeezed one would affect the texts after it.
    doc_->setTextScaling(replaced && templateFamily.contains(QLatin1String("narrow"), Qt::CaseInsensitive) ? 85 : 100);
}

// Draws the box and then the lines of text, and returns how far the last line lies below the
// first, 0 for a single line. Three lines at font size 10 give 2 * (10 + 2) = 24. The token is
// stored on each text operation so that a header placeholder can be recognised later.
double kut2fpdf::drawText(double x, double y, double w, double h, const XmlElement& item, const QString& value,
                          const QString& token) {
    if (value.isEmpty() || value == QLatin1String("None")) return 0;
    const QString text = kut::restore_text(value);
    const double left = kut::ratio_correction(x) + leftMargin_;
    // The box is cut at the right margin, and wrapping and alignment use the reduced width.
    const double width = std::min(kut::ratio_correction(w), doc_->pageWidth() - rightMargin_ - left);
    // fontSize() and the stringWidth() calls below depend on the font chosen here.
    chooseFont(item);
    doc_->setTextColor(color(item.get(QStringLiteral("ForegroundColor"))));
    const double fs = doc_->fontSize();

    QStringList lines;
    const bool wrap = item.tag != QLatin1String("Label") && item.get(QStringLiteral("ChangeHeight")) == QLatin1String("1");
    for (const QString& line : text.split('\n')) {
        // A line may exceed the box by 2 units before it is wrapped. Once it is being wrapped, the
        // limit is the exact width.
        if (!wrap || doc_->stringWidth(line) <= width + 2) {
            lines << line;
            continue;
        }
        QString current;
        for (const QString& word : line.split(' ')) {
            if (word.isEmpty() && current.isEmpty()) continue;
            // The line is flushed only if it already holds something, so a word wider than the box
            // gets a line of its own instead of causing an empty one.
            if (!current.isEmpty() && doc_->stringWidth(current + word) > width) {
                lines << current;
                current.clear();
            }
            current += word + ' ';
        }
        lines << current;
    }

    // The line width belongs to the document, so it is put back after the box; otherwise the
    // border width of this item would carry over to later drawing.
    const double savedWidth = doc_->lineWidth();
    if (designMode_) {
        doc_->setLineWidth(0.2);
        doc_->setDrawColor({0, 0, 0});
        doc_->rect(left, y, width, h, QStringLiteral("D"));
    } else {
        bool hasBg = false;
        const kut::Rgb bg = kut::parseColor(item.get(QStringLiteral("BackgroundColor")), &hasBg);
        const bool border = item.get(QStringLiteral("BorderStyle")) == QLatin1String("1");
        if (hasBg || border) {
            doc_->setFillColor({bg.r, bg.g, bg.b});
            doc_->setDrawColor(color(item.get(QStringLiteral("BorderColor"))));
            doc_->setLineWidth(item.get(QStringLiteral("BorderWidth"), QStringLiteral("0")).toDouble());
            doc_->rect(left, y, width, h, hasBg && border ? QStringLiteral("FD") : hasBg ? QStringLiteral("F") : QStringLiteral("D"));
        }
    }
    doc_->setLineWidth(savedWidth);
    if (designMode_) {
        // The red design labels change colour, font and scaling, all of which the real text below
        // still needs.
        const PdfColor saved = doc_->textColor();
        const QString font = doc_->font();
        const double scale = doc_->textScaling();
        doc_->setTextColor({255, 0, 0});
        doc_->setFont(QStringLiteral("helvetica"), false, 4);
        doc_->setTextScaling(100);
        doc_->text(left, y + 4, QStringLiteral("X:%1 Y:%2 W:%3 H:%4 orig_x:%5, orig_W:%6")
                                    .arg(left, 0, 'f', 2).arg(y, 0, 'f', 2).arg(width, 0, 'f', 2).arg(h, 0, 'f', 2)
                                    .arg(x, 0, 'f', 2).arg(w, 0, 'f', 2));
        doc_->setTextColor(saved);
        doc_->setFont(font, false, fs);
        doc_->setTextScaling(scale);
    }

    const int hAlign = item.get(QStringLiteral("HAlignment")).toInt();
    const QString vAlign = item.get(QStringLiteral("VAlignment"));
    double extra = 0;
    for (int k = 1; k <= lines.size(); ++k) {
        const QString& line = lines[k - 1];
        const double tw = doc_->stringWidth(line);
        // Side alignment keeps 2 units of padding. With left 50, width 100 and a text 30 wide, px
        // is 52 for left, 85 for centre and 118 for right.
        double px = left + 2;
        if (hAlign == 1) px = left + width / 2 - tw / 2;
        else if (hAlign == 2) px = left + width - tw - 2;
        // y is the top of the box and py the first line's position. With y 100, height 40 and size
        // 8, py is 108 for top, 122 for middle and 132 for bottom. Further lines continue
        // downwards from there, whatever the alignment.
        double py = y + fs;
        if (vAlign == QLatin1String("1")) py = y + h / 2 + fs / 4;
        else if (vAlign == QLatin1String("2")) py = y + h - fs;
        const double more = (k - 1) * (fs + 2);
        // The box and alignment are kept with the text because a placeholder's final value can
        // have another width than "0" and then needs a new x. Alignments other than 1 and 2 are
        // stored as 0.
        PdfOp& op = doc_->text(px, py + more, line);
        op.token = token;
        op.boxLeft = left;
        op.boxWidth = width;
        op.hAlign = hAlign == 1 || hAlign == 2 ? hAlign : 0;
        extra = std::max(extra, more);
        if (designMode_) {
            const PdfColor saved = doc_->textColor();
            const QString font = doc_->font();
            const double scale = doc_->textScaling();
            doc_->setTextColor({0, 128, 0});
            doc_->setFont(QStringLiteral("helvetica"), false, 4);
            doc_->setTextScaling(100);
            doc_->text(left, py + more + 4, QStringLiteral("Hal:%1, Val:%2, T:%3 st:%4").arg(hAlign).arg(vAlign, line).arg(scale));
            if (item.tag == QLatin1String("CalculatedField")) {
                doc_->setTextColor({0, 0, 255});
                doc_->text(left, py + more + 8, QStringLiteral("CalculatedField:%1, Field:%2")
                                                    .arg(item.get(QStringLiteral("FunctionName")), item.get(QStringLiteral("Field"))));
            }
            doc_->setTextColor(saved);
            doc_->setFont(font, false, fs);
            doc_->setTextScaling(scale);
        }
    }
    return extra;
}

// Both x ends are cut to whole units after the margin is added and stop at the right margin. Both
// y ends are relative to the section top, as for text.
void kut2fpdf::drawLine(const XmlElement& line) {
    const double limit = doc_->pageWidth() - rightMargin_;
    auto hx = [&](const char* a) {
        return std::min(std::trunc(kut::ratio_correction(line.get(QString::fromLatin1(a)).toDouble()) + leftMargin_), limit);
    };
    auto vy = [&](const char* a) { return kut::ratio_correction(line.get(QString::fromLatin1(a)).toDouble() + top()); };
    const QString style = line.get(QStringLiteral("Style"));
    // The same number serves as dash and gap length: 20 for style 2, 10 for style 3, and 1 for the
    // rest.
    const double dash = style == QLatin1String("2") ? 20 : style == QLatin1String("3") ? 10 : 1;
    const double saved = doc_->lineWidth();
    doc_->setLineWidth(line.get(QStringLiteral("Width")).toDouble());
    doc_->setDrawColor(color(line.get(QStringLiteral("Color"))));
    doc_->dashedLine(hx("X1"), vy("Y1"), hx("X2"), vy("Y2"), dash, dash);
    doc_->setLineWidth(saved);
}

// Reads an XPM text from the database and saves it as PNG at the given path. With separate tables,
// the part between the first two @ signs selects one: "RK@items@7" reads from hxlarge_items.
std::optional<QString> kut2fpdf::largeValueImage(const QString& key, const QString& cached) const {
    QString table = QStringLiteral("hxlarge");
    if (!services().singleHXLarge()) {
        const QString part = key.section('@', 1, 1);
        // The part becomes a bare table name in the SQL, where it can't be quoted as a value, so
        // only lower-case letters, digits and underscores are accepted.
        static const QRegularExpression valid(QStringLiteral("^[a-z0-9_]+$"));
        if (!valid.match(part).hasMatch()) {
            log().warning(QStringLiteral("KUT2FPDF: referencia no válida %s"), key);
            return std::nullopt;
        }
        table += '_' + part;
    }
    XJConnection* db = services().connection();
    if (!db) return std::nullopt;
    HXSqlQuery q(db);
    q.setSelect(QStringLiteral("contenido"));
    q.setFrom(table);
    q.setWhere(QStringLiteral("refkey = ") + db->formatValue(QStringLiteral("string"), key));
    if (!q.exec_() || !q.next()) return std::nullopt;
    const QString xpm = q.value(0, false).toString();
    QImage image;
    // The tests run from left to right, so a PNG is written only after the text has been decoded
    // as an image.
    if (xpm.isEmpty() || !image.loadFromData(xpm.toUtf8(), "XPM") || !image.save(cached, "PNG")) {
        log().warning(QStringLiteral("%s:refkey2cache No se ha podido guardar la imagen %s"),
                      QStringLiteral("parsertools"), cached);
        return std::nullopt;
    }
    return cached;
}

// Turns an image key into the path of a PNG, creating the file when an RK@ key or an XPM has not
// been converted before. The last form is returned without checking that the file exists;
// drawImage does that.
std::optional<QString> kut2fpdf::parseKey(const QString& key) const {
    const QDir tmp(tempDir());
    if (key.startsWith(QLatin1String("RK@"))) {
        const QString cached = tmp.filePath(hashName(QStringLiteral("kut_"), key));
        // The name depends on the key alone, so a file already there is used without asking the
        // database.
        if (QFileInfo::exists(cached)) return cached;
        return largeValueImage(key, cached);
    }
    if (key.endsWith(QLatin1String(".xpm"), Qt::CaseInsensitive)) {
        // A bare name is looked up in the temp folder. A path is taken as given, but must lie in
        // the temp or the temp data folder.
        const QString source = plainName(key) ? tmp.filePath(key) : key;
        if (!inside(source, tmp.path()) && !inside(source, services().tempDataDir())) return std::nullopt;
        // Hashing the full path keeps files of the same name in different folders apart.
        const QString cached = tmp.filePath(hashName(QStringLiteral("kut_"), QFileInfo(source).absoluteFilePath()));
        if (QFileInfo::exists(cached)) return cached;
        QImage image(source, "XPM");
        if (image.isNull() || !image.save(cached, "PNG")) {
            log().warning(QStringLiteral("%s:refkey2cache No se ha podido guardar la imagen %s"),
                          QStringLiteral("parsertools"), cached);
            return std::nullopt;
        }
        return cached;
    }
    if (!plainName(key)) return std::nullopt;
    return tmp.filePath(key + QStringLiteral(".png"));
}

// Expects y already converted and x and w in template units. A name ending in .png is used
// directly if it is bare or lies in one of the two folders; other names go through parseKey.
void kut2fpdf::drawImage(double x, double y, double w, double h, const QString& name) {
    std::optional<QString> file;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        if (plainName(name)) file = QDir(tempDir()).filePath(name);
        else if (inside(name, tempDir()) || inside(name, services().tempDataDir())) file = name;
    } else {
        file = parseKey(name);
    }
    // Refused names, failed conversions and absent files all end here, leaving the image's place
    // empty.
    if (!file || !QFileInfo(*file).isFile()) return;
    const double left = kut::ratio_correction(x) + leftMargin_;
    const double width = std::min(kut::ratio_correction(w), doc_->pageWidth() - rightMargin_ - left);
    doc_->image(*file, left, y, width, h);
}

// Each distinct value is rendered once and reused from the temp folder. The cached path ends in
// .png and lies in that folder, so drawImage accepts it as it is.
void kut2fpdf::drawBarcode(double x, double y, double w, double h, const QString& value) {
    if (value == QLatin1String("None") || value.isEmpty()) return;
    const QString cached = QDir(tempDir()).filePath(hashName(QStringLiteral("kut_bc_"), value));
    if (!QFileInfo::exists(cached)) {
        HXCodBar bar(value);
        // QPixmap requires a running QGuiApplication, unlike the QImage used for the other
        // pictures.
        const QPixmap pix = bar.pixmap();
        if (pix.isNull() || !pix.save(cached, "PNG")) return;
    }
    drawImage(x, y, w, h, cached);
}

}  // namespace corvane
