/*
 * Turns a report template and a data document, both XML, into a PDF document. parse() reads them,
 * takes the page setup from the template and walks the data rows; changes of level between rows
 * decide which headers, details and footers are drawn, and the height they need decides where
 * pages break. tops_ holds the vertical position reached on each page, which every section starts
 * from and advances. Texts drawn as tokens receive their values at the end. get_file_name() writes
 * the document, so it needs a successful parse() first.
 */
#include "reports/kut2fpdf.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/logging.h"
#include "reports/parsertools.h"
#include "reports/reportservices.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.kut2fpdf")); }

// True for a boolean true and for anything that converts to the number 1, such as "1". The text
// "true" is no number and gives false.
bool flagOn(const QVariant& v) {
    if (v.userType() == QMetaType::Bool) return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 1;
}

}  // namespace

kut2fpdf::kut2fpdf() {
    // Compared as text, because a stored boolean true converts to "true" and so matches just like
    // the string.
    designMode_ = services().setting(QStringLiteral("rucomportamiento/kugar_debug_mode"), false).toString() ==
                  QLatin1String("true");
}

QString kut2fpdf::tempDir() const { return services().tempDir(); }

// Continues the document in previous, or starts a new one when it is null. Both texts are read
// into locals first, so a failed read returns null and leaves the members of the last run as they
// were.
std::shared_ptr<HXPdfDocument> kut2fpdf::parse(const QString& name, const QString& templateText,
                                               const QString& dataText, std::shared_ptr<HXPdfDocument> previous,
                                               const QVariantList& flags) {
    std::optional<XmlElement> tpl, data;
    if (!kut::readReportDocuments(log(), "KUT2FPDF", name, templateText, dataText, &tpl, &data)) return nullptr;
    tpl_ = std::move(tpl);
    data_ = std::move(data);
    rows_.clear();
    sums_.clear();
    // rows_ points into data_, so it is filled only after the move above and must be rebuilt
    // whenever data_ is replaced.
    for (const XmlElement& c : data_->children)
        if (c.tag == QLatin1String("Row")) rows_.push_back(&c);

    name_ = name;
    const kut::PageSetup page = kut::pageSetup(*tpl_);
    topMargin_ = page.top;
    bottomMargin_ = page.bottom;
    leftMargin_ = page.left;
    rightMargin_ = page.right;
    format_ = page.format;
    orientation_ = page.portrait ? QStringLiteral("P") : QStringLiteral("L");

    // tops_ is keyed by page number and stays valid only within one document, so it is cleared for
    // a new one and kept when continuing.
    if (!previous) {
        doc_ = std::make_shared<HXPdfDocument>(orientation_, format_.first, format_.second);
        availableFonts_ = HXPdfDocument::coreFonts();
        pageCounter_ = -1;
        tops_.clear();
    } else {
        doc_ = std::move(previous);
    }

    // The second flag asks for appending, the third for a page break. The third counts only in a
    // list of exactly three; otherwise the break is the default.
    const bool append = flags.size() > 1 && flagOn(flags.at(1));
    const bool pageBreak = flags.size() == 3 ? flagOn(flags.at(2)) : true;
    if (append) {
        // -1 lies below level 0, so the first appended row opens its group with a header again.
        prevLevel_ = -1;
        lastRowFlag_ = false;
    }
    // A negative counter makes processRows() add a page at the first row. Otherwise the report
    // goes on below the previous one, which needs a page to exist already.
    if (pageBreak || doc_->pageNo() == 0) pageCounter_ = -1;

    currentRow_ = nullptr;
    lastRow_ = -1;
    maxLevel_ = -1;
    processRows();
    // Must follow the rows, since the values are complete only then.
    substituteHeaderValues();

    doc_->setTitle(name_);
    doc_->setAuthor(QStringLiteral("Corvane - kut2fpdf plugin"));
    return doc_;
}

// Compares each row's level with the one before: a higher level draws a header first, a lower one
// closes groups with footers. Rows at levels 0, 1, 1 give header 0, detail 0, header 1, two
// details 1, and at the end footers 1 and 0.
void kut2fpdf::processRows() {
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row row = rows_[i];
        currentRow_ = row;
        int level = row->get(QStringLiteral("level")).toInt();
        // Deeper rows are drawn as the deepest permitted level, with one warning however many
        // there are.
        if (level >= kMaxLevels) {
            if (!levelWarned_) log().warning(QStringLiteral("KUT2FPDF: Más de %s niveles de grupo; se usa el nivel %s"),
                                             kMaxLevels, kMaxLevels - 1);
            levelWarned_ = true;
            level = kMaxLevels - 1;
        }
        maxLevel_ = std::max(maxLevel_, level);
        if (pageCounter_ < 0) newPage(level);
        // Set before the row is drawn, because processDetail() consults it when deciding on page
        // breaks.
        if (i == int(rows_.size()) - 1) lastRowFlag_ = true;
        if (level < prevLevel_) {
            // The footers belong to the groups just left, so they get the previous row. Going from
            // level 2 to 0 draws footers 2 and 1.
            const Row last = lastRow_ >= 0 ? rows_[lastRow_] : row;
            // Footers exist from level 0 up, as at the end of the data.
            for (int l = prevLevel_; l > std::max(level, -1); --l) processDetail(QStringLiteral("DetailFooter"), last, l);
        }
        rowCounters_[level] = rowCounters_.contains(level) ? rowCounters_[level] + 1 : 0;
        if (level > prevLevel_) processDetail(QStringLiteral("DetailHeader"), row, level);
        processDetail(QStringLiteral("Detail"), row, level);
        lastRow_ = i;
        prevLevel_ = level;
    }
    // Data without rows draws nothing and adds no page.
    if (lastRow_ < 0) return;
    const Row last = rows_[lastRow_];
    for (int l = maxLevel_; l >= 0; --l) processDetail(QStringLiteral("DetailFooter"), last, l);
}

std::vector<const XmlElement*> kut2fpdf::sections(const QString& kind) const {
    std::vector<const XmlElement*> out;
    for (const XmlElement& c : tpl_->children)
        if (c.tag == kind) out.push_back(&c);
    return out;
}

int kut2fpdf::sumHeights(const QString& kind, int level) const {
    int sum = 0;
    // An empty Level converts to 0, so the hasAttribute() test keeps sections without a level out
    // of the sum for level 0.
    for (const XmlElement* s : sections(kind))
        if (s->get(QStringLiteral("Level")).toInt() == level && s->hasAttribute(QStringLiteral("Level")))
            sum += kut::getHeight(s);
    return sum;
}

// Only the texts "None" and "False" in the row's attribute suppress a section; an absent attribute
// or any other value lets it be drawn.
bool kut2fpdf::drawIfSkips(const XmlElement& section, Row row) const {
    const QString attr = section.get(QStringLiteral("DrawIf"));
    if (attr.isEmpty() || !row) return false;
    const QString name = kut::markName(attr);
    if (!row->hasAttribute(name)) return false;
    const QString v = row->get(name);
    return v == QLatin1String("None") || v == QLatin1String("False");
}

// Returns a reference, so callers move the position by assigning to it. A page not seen before
// starts at the top margin.
double& kut2fpdf::top() {
    const int page = doc_->pageNo();
    if (!tops_.contains(page)) tops_.insert(page, topMargin_);
    return tops_[page];
}

// Draws the first section of the kind that has this level and passes its DrawIf test; if none
// does, nothing is drawn and no page is broken.
void kut2fpdf::processDetail(const QString& kind, Row row, int level) {
    drawingLevel_ = level;
    const XmlElement* chosen = nullptr;
    for (const XmlElement* s : sections(kind)) {
        if (!s->hasAttribute(QStringLiteral("Level")) || s->get(QStringLiteral("Level")).toInt() != level) continue;
        if (drawIfSkips(*s, row)) continue;
        chosen = s;
        break;
    }
    if (!chosen) return;
    if (kind != QLatin1String("DetailFooter")) {
        const int height = kut::getHeight(chosen);
        double need = height + top();
        if (kind == QLatin1String("DetailHeader")) need += sumHeights(QStringLiteral("Detail"), level);
        need += sumHeights(QStringLiteral("DetailFooter"), level) + bottomMargin_;
        // Take page height 800, position 700, section 40, footer 30 and bottom margin 50: need is
        // 820. An earlier row stays on the page, as 740 still fits; the last row moves to a new
        // page together with the footer that closes it.
        if (need > doc_->pageHeight() && (height + top() > doc_->pageHeight() || lastRowFlag_)) {
            drawChosen(QStringLiteral("AddOnFooter"), level);
            newPage(level);
        }
    }
    if (kind == QLatin1String("DetailHeader")) ++groupNumbers_[level];
    processSection(*chosen, kind, row);
    // Not after the last row, where no further row would fill the new page.
    if (chosen->get(QStringLiteral("NewPage")) == QLatin1String("true") && !lastRowFlag_) newPage(level, true);
}

// A section without Level matches any level. The last match wins, while processDetail() takes the
// first.
const XmlElement* kut2fpdf::chosenSection(const QString& kind, const std::optional<int>& level) const {
    const XmlElement* chosen = nullptr;
    for (const XmlElement* s : sections(kind)) {
        const bool hasLevel = s->hasAttribute(QStringLiteral("Level"));
        if (!hasLevel || (level && s->get(QStringLiteral("Level")).toInt() == *level)) chosen = s;
    }
    return chosen;
}

void kut2fpdf::drawChosen(const QString& kind, const std::optional<int>& level) {
    const XmlElement* s = chosenSection(kind, level);
    if (!s) return;
    const bool always = kind == QLatin1String("AddOnHeader") || kind == QLatin1String("AddOnFooter");
    // Add-on sections are drawn on every call, others on page 1 of the document or with
    // PrintFrequency 1.
    if (always || s->get(QStringLiteral("PrintFrequency")) == QLatin1String("1") || doc_->pageNo() == 1)
        processSection(*s, kind, currentRow_);
}

void kut2fpdf::newPage(int level, bool fromNewPage) {
    doc_->addPage(orientation_);
    tops_[doc_->pageNo()] = topMargin_;
    doc_->setMargins(leftMargin_, topMargin_, rightMargin_);
    if (designMode_) drawMargins();
    // Goes from -1 to 0 on a report's first page, even when the document already has pages from an
    // earlier report.
    ++pageCounter_;

    const XmlElement* header = nullptr;
    for (const XmlElement* s : sections(QStringLiteral("PageHeader"))) {
        if (pageCounter_ == 0 || s->get(QStringLiteral("PrintFrequency")) == QLatin1String("1")) {
            header = s;
            break;
        }
    }
    if (header) {
        // Stays unset for a header without Level, so drawChosen() then considers only sections
        // without one.
        std::optional<int> hl;
        if (header->hasAttribute(QStringLiteral("Level"))) hl = header->get(QStringLiteral("Level")).toInt();
        drawChosen(QStringLiteral("PageHeader"), hl);
    }
    // A continuation page repeats the add-on headers from level 0 down to the current one. A first
    // page and a page asked for by NewPage start without them.
    if (pageCounter_ != 0 && !fromNewPage)
        for (int l = 0; l <= level; ++l) drawChosen(QStringLiteral("AddOnHeader"), l);
}

// Puts the former line width back but leaves the draw colour black, whatever it was before.
void kut2fpdf::drawMargins() {
    const double lw = doc_->lineWidth();
    doc_->setLineWidth(1);
    doc_->setDrawColor({220, 220, 220});
    const double W = doc_->pageWidth(), H = doc_->pageHeight();
    doc_->dashedLine(leftMargin_, 0, leftMargin_, H, 2, 2);
    doc_->dashedLine(W - rightMargin_, 0, W - rightMargin_, H, 2, 2);
    doc_->dashedLine(0, topMargin_, W, topMargin_, 2, 2);
    doc_->dashedLine(0, H - bottomMargin_, W, H - bottomMargin_, 2, 2);
    doc_->setLineWidth(lw);
    doc_->setDrawColor({0, 0, 0});
}

void kut2fpdf::processSection(const XmlElement& section, const QString& kind, Row row) {
    if (!row) row = currentRow_;
    double& t = top();
    const bool atBottom =
        kind == QLatin1String("DetailFooter") && section.get(QStringLiteral("PlaceAtBottom")) == QLatin1String("true");
    const double saved = t;
    // Moves the position for this section only: 60 high on a page of 800 starts at 740. The saved
    // position returns at the end, so the flow of the page is not advanced.
    if (atBottom) t = doc_->pageHeight() - kut::getHeight(&section);
    t += pendingExtra_;
    // The extra height left by the previous section has pushed this one down and must count only
    // once.
    pendingExtra_ = 0;

    double extra = 0;
    // Items are drawn by tag in this order and lines come last, so overlaps follow the kind of
    // item and not its place in the template.
    for (const char* tag : {"Label", "Field", "Special", "CalculatedField"}) {
        std::vector<const XmlElement*> items;
        kut::collect(section, QString::fromLatin1(tag), items);
        for (const XmlElement* item : items) processText(*item, kind, row, extra);
    }
    // A group header also shows those calculated fields of its footers, at the same level, that
    // are marked DrawAtHeader.
    if (kind == QLatin1String("DetailHeader")) {
        const QString level = section.get(QStringLiteral("Level"));
        for (const XmlElement* footer : sections(QStringLiteral("DetailFooter"))) {
            if (footer->get(QStringLiteral("Level")) != level) continue;
            std::vector<const XmlElement*> items;
            kut::collect(*footer, QStringLiteral("CalculatedField"), items);
            for (const XmlElement* item : items)
                if (item->get(QStringLiteral("DrawAtHeader")) == QLatin1String("true"))
                    processText(*item, kind, row, extra);
        }
    }
    std::vector<const XmlElement*> lines;
    kut::collect(section, QStringLiteral("Line"), lines);
    for (const XmlElement* line : lines) drawLine(*line);

    pendingExtra_ = extra;
    // top() goes by the current page, so it is asked again after the items have been drawn.
    double& after = top();
    if (atBottom) after = saved;
    else after += kut::getHeight(&section);
}

// Replaces tokens in the finished text operations of all pages by their final values, then sets
// the document's font state back to what it was.
void kut2fpdf::substituteHeaderValues() {
    if (headerValues_.isEmpty()) return;
    const QString font = doc_->font();
    const double size = doc_->fontSize();
    const double scaling = doc_->textScaling();
    const bool underline = doc_->underline();
    for (PdfPage& page : doc_->pages()) {
        for (PdfOp& op : page.ops) {
            if (op.kind != PdfOp::Text || op.token.isEmpty() || !headerValues_.contains(op.token)) continue;
            op.text = kut::restore_text(headerValues_.value(op.token));
            // stringWidth() measures with the document's current font and scaling, so those of the
            // operation have to be set first.
            doc_->setFont(op.font, op.underline, op.size);
            doc_->setTextScaling(op.scaling);
            const double w = doc_->stringWidth(op.text);
            // The new text has another width, so its start is worked out again. In a box at 100,
            // 50 wide, a text of 20 starts at 115 when centred and at 128 when right aligned; left
            // aligned text keeps its x.
            if (op.hAlign == 1) op.x = op.boxLeft + op.boxWidth / 2 - w / 2;
            else if (op.hAlign == 2) op.x = op.boxLeft + op.boxWidth - w - 2;
        }
    }
    // An empty name means that no font had been set, so there is none to return to.
    if (!font.isEmpty()) doc_->setFont(font, underline, size);
    doc_->setTextScaling(scaling);
}

// Writes the document to a new file in the temporary directory and returns its path, or an empty
// string without a document or when writing fails.
QString kut2fpdf::get_file_name() {
    if (!doc_) return QString();
    QString base = name_;
    // Separators and ".." are replaced so that the report name stays a single file name inside
    // tempDir().
    base.replace('/', '_').replace('\\', '_');
    if (base.contains(QLatin1String(".."))) base.replace(QLatin1String(".."), QLatin1String("_"));
    const QDir dir(tempDir());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString path = dir.filePath(QStringLiteral("%1_%2.pdf").arg(base, stamp));
    // The stamp is exact only to the second, so a second report of that name within it gets "_1",
    // the next "_2".
    for (int n = 1; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1_%2_%3.pdf").arg(base, stamp).arg(n));
    QString error;
    if (!doc_->write(path, &error)) {
        log().error(QStringLiteral("KUT2FPDF: No se ha podido escribir %s: %s"), path, error);
        return QString();
    }
    return path;
}

}  // namespace corvane
