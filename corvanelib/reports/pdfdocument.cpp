/*
 * Collects drawing calls into per-page lists of operations, measures text while they are
 * collected, and replays the lists through libharu to produce the file. Drawing methods copy the
 * current colour, line width and font settings into each operation, so a later setter doesn't
 * alter what is already recorded. Measuring uses a long-lived libharu document held in metrics_,
 * while write() builds its own, and both resolve font keys through the same lookup so that widths
 * and output agree. Recorded y values grow downwards from the top of the page and are flipped only
 * during the replay. A TrueType key has to be registered before setFont() accepts it.
 */
#include "reports/pdfdocument.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextCodec>
#include <hpdf.h>

namespace corvane {

namespace {

struct CoreFont {
    const char* key;
    const char* name;
};
const CoreFont kCoreFonts[] = {
    {"courier", "Courier"},           {"courierB", "Courier-Bold"},
    {"courierI", "Courier-Oblique"},  {"courierBI", "Courier-BoldOblique"},
    {"helvetica", "Helvetica"},       {"helveticaB", "Helvetica-Bold"},
    {"helveticaI", "Helvetica-Oblique"}, {"helveticaBI", "Helvetica-BoldOblique"},
    {"times", "Times-Roman"},         {"timesB", "Times-Bold"},
    {"timesI", "Times-Italic"},       {"timesBI", "Times-BoldItalic"},
    {"symbol", "Symbol"},             {"zapfdingbats", "ZapfDingbats"},
};

// A null result is the test for "not a core font" in this code: it decides the loading path in
// Haru::font(), the byte encoding in encodeFor() and whether hasFont() must look in ttf_.
const char* coreName(const QString& key) {
    for (const CoreFont& f : kCoreFonts)
        if (key == QLatin1String(f.key)) return f.name;
    return nullptr;
}

struct HpdfError {
    HPDF_STATUS code = 0;
    HPDF_STATUS detail = 0;
};

// Keeps only the first error, since later ones are often consequences of it. The caller has to
// reset the HpdfError to have another one recorded.
void onError(HPDF_STATUS code, HPDF_STATUS detail, void* user) {
    auto* e = static_cast<HpdfError*>(user);
    if (!e->code) {
        e->code = code;
        e->detail = detail;
    }
}

// A libharu document with the fonts of one HXPdfDocument loaded on demand.
struct Haru {
    HpdfError err;
    HPDF_Doc doc = nullptr;
    // Handles belong to doc and die with it, so they must not be used with another Haru. A null
    // entry marks a key that could not be loaded.
    QHash<QString, HPDF_Font> fonts;
    bool utf = false;

    // libharu keeps the address of err for its callback, so a Haru must stay where it was
    // constructed and must not be copied or moved.
    Haru() { doc = HPDF_New(onError, &err); }
    ~Haru() {
        if (doc) HPDF_Free(doc);
    }
    HPDF_Font font(const QString& key, const QHash<QString, QString>& ttf) {
        // A cached null is returned too, so a font that failed is not loaded again for every text
        // that uses it.
        auto it = fonts.constFind(key);
        if (it != fonts.constEnd()) return *it;
        HPDF_Font f = nullptr;
        if (const char* core = coreName(key)) {
            // The two symbolic fonts have their own character sets, so they are requested with
            // their built-in encoding instead of WinAnsi.
            const bool symbolic = key == QLatin1String("symbol") || key == QLatin1String("zapfdingbats");
            f = HPDF_GetFont(doc, core, symbolic ? nullptr : "WinAnsiEncoding");
        } else if (ttf.contains(key)) {
            // The "UTF-8" encoding requested below exists in a document only after this call, and
            // enabling it once per document is enough.
            if (!utf) {
                HPDF_UseUTFEncodings(doc);
                utf = true;
            }
            const char* name = HPDF_LoadTTFontFromFile(doc, QFile::encodeName(ttf.value(key)).constData(), HPDF_TRUE);
            if (name) f = HPDF_GetFont(doc, name, "UTF-8");
        }
        // Drops the recorded error, because write() treats a remaining code as failure of the
        // whole file, while a missing font only costs the texts that use it.
        if (!f) err = HpdfError();
        fonts.insert(key, f);
        return f;
    }
};

// The bytes must match the encoding Haru::font() chose for the same key, or both widths and glyphs
// would be wrong. The euro sign, for example, is the single byte 0x80 for "helvetica" but three
// bytes for a TrueType key.
QByteArray encodeFor(const QString& key, const QString& text) {
    if (!coreName(key)) return text.toUtf8();
    static QTextCodec* codec = QTextCodec::codecForName("Windows-1252");
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

}  // namespace

struct HXPdfDocument::Metrics {
    Haru haru;
};

HXPdfDocument::HXPdfDocument(const QString& orientation, double first, double second)
    : first_(first), second_(second), orientation_(orientation), metrics_(new Metrics) {}

// Defined here because the unique_ptr needs the complete Metrics type to delete it, and the header
// only declares it.
HXPdfDocument::~HXPdfDocument() = default;

QStringList HXPdfDocument::coreFonts() {
    QStringList out;
    for (const CoreFont& f : kCoreFonts) out << QString::fromLatin1(f.key);
    return out;
}

// Only "L" swaps the sides: a format of (595, 842) gives a page 842 wide and 595 high, and any
// other text gives 595 by 842. The argument applies to this page alone; orientation_ keeps the
// constructor's value.
void HXPdfDocument::addPage(const QString& orientation) {
    PdfPage p;
    const bool landscape = orientation == QLatin1String("L");
    p.width = landscape ? second_ : first_;
    p.height = landscape ? first_ : second_;
    pages_.push_back(std::move(p));
}

// Drawing before any addPage() call starts a first page in the constructor's orientation, so the
// drawing methods need no check of their own.
PdfPage& HXPdfDocument::page() {
    if (pages_.empty()) addPage(orientation_);
    return pages_.back();
}

// Without pages this answers with the width that page() would give the first one, so a layout can
// be computed before anything is drawn. pageHeight() works the same way.
double HXPdfDocument::pageWidth() const {
    if (!pages_.empty()) return pages_.back().width;
    return orientation_ == QLatin1String("L") ? second_ : first_;
}

double HXPdfDocument::pageHeight() const {
    if (!pages_.empty()) return pages_.back().height;
    return orientation_ == QLatin1String("L") ? first_ : second_;
}

void HXPdfDocument::setMargins(double, double, double) {
    // Every position the renderer gives is absolute; margins only matter to it.
}

void HXPdfDocument::dashedLine(double x1, double y1, double x2, double y2, double dash, double gap) {
    PdfOp op;
    op.kind = PdfOp::Line;
    op.x = x1, op.y = y1, op.x2 = x2, op.y2 = y2;
    op.color = draw_;
    op.lineWidth = lineWidth_;
    op.dashOn = dash, op.dashOff = gap;
    page().ops.push_back(op);
}

void HXPdfDocument::line(double x1, double y1, double x2, double y2) { dashedLine(x1, y1, x2, y2, 0, 0); }

void HXPdfDocument::rect(double x, double y, double w, double h, const QString& style) {
    PdfOp op;
    op.kind = PdfOp::Rect;
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.style = style;
    op.color = draw_;
    op.fill = fill_;
    op.lineWidth = lineWidth_;
    page().ops.push_back(op);
}

bool HXPdfDocument::hasFont(const QString& key) const { return coreName(key) || ttf_.contains(key); }

// An unknown key changes nothing: the previous font, underline and size all stay in force.
bool HXPdfDocument::setFont(const QString& key, bool underline, double size) {
    if (!hasFont(key)) return false;
    font_ = key;
    underline_ = underline;
    size_ = size;
    return true;
}

bool HXPdfDocument::addTrueTypeFont(const QString& key, const QString& path) {
    // The path goes in first because Haru::font() finds the file through ttf_. On failure both the
    // path and the cached null are removed, so hasFont() answers false and a later attempt under
    // the same key really loads again.
    ttf_.insert(key, path);
    if (metrics_->haru.font(key, ttf_)) return true;
    ttf_.remove(key);
    metrics_->haru.fonts.remove(key);
    return false;
}

// Although const, this may load a font into the measuring document on first use. It returns 0
// without a current font, for empty text, or when the font cannot be loaded.
double HXPdfDocument::stringWidth(const QString& text) const {
    if (font_.isEmpty() || text.isEmpty()) return 0;
    HPDF_Font f = metrics_->haru.font(font_, ttf_);
    if (!f) return 0;
    const QByteArray bytes = encodeFor(font_, text);
    const HPDF_TextWidth tw =
        HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()), HPDF_UINT(bytes.size()));
    // libharu gives widths in thousandths of the font size: a total of 5000 at size 12 is 60
    // points, and 30 with scaling at 50 per cent.
    return double(tw.width) * size_ / 1000.0 * scaling_ / 100.0;
}

// The returned reference points into the page's vector, so it holds only until the next operation
// is added to that page. Set token and box fields on it at once.
PdfOp& HXPdfDocument::text(double x, double y, const QString& t) {
    PdfOp op;
    op.kind = PdfOp::Text;
    op.x = x, op.y = y;
    op.text = t;
    op.font = font_;
    op.size = size_;
    op.scaling = scaling_;
    op.underline = underline_;
    op.color = text_;
    PdfPage& p = page();
    p.ops.push_back(op);
    return p.ops.back();
}

void HXPdfDocument::image(const QString& pngPath, double x, double y, double w, double h) {
    PdfOp op;
    op.kind = PdfOp::Image;
    op.text = pngPath;
    op.x = x, op.y = y, op.w = w, op.h = h;
    page().ops.push_back(op);
}

bool HXPdfDocument::write(const QString& path, QString* error) const {
    // A fresh document per call leaves the recorded pages untouched. Fonts are loaded again
    // because the handles in metrics_ belong to a different libharu document.
    Haru haru;
    auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!haru.doc) return failed(QStringLiteral("libharu: no se pudo crear el documento"));
    HPDF_SetCompressionMode(haru.doc, HPDF_COMP_ALL);
    HPDF_SetInfoAttr(haru.doc, HPDF_INFO_TITLE, title_.toLatin1().constData());
    HPDF_SetInfoAttr(haru.doc, HPDF_INFO_AUTHOR, author_.toLatin1().constData());
    HPDF_SetInfoAttr(haru.doc, HPDF_INFO_CREATOR, "Corvane");
    // Keyed by path, so a logo repeated on every page is loaded and embedded once. Failed loads
    // are kept as null, which is why the lookup below uses contains() and not the value.
    QHash<QString, HPDF_Image> images;
    // A report without rows is still a valid file: one blank page of its format.
    std::vector<PdfPage> blank;
    if (pages_.empty()) {
        blank.push_back(PdfPage{pageWidth(), pageHeight(), {}});
    }
    for (const PdfPage& p : pages_.empty() ? blank : pages_) {
        HPDF_Page page = HPDF_AddPage(haru.doc);
        HPDF_Page_SetWidth(page, HPDF_REAL(p.width));
        HPDF_Page_SetHeight(page, HPDF_REAL(p.height));
        // PDF measures y upwards from the bottom edge, so each recorded y is subtracted from the
        // page height: on a page 842 high, a baseline at 42 is drawn at 800.
        const double H = p.height;
        for (const PdfOp& op : p.ops) {
            switch (op.kind) {
            case PdfOp::Text: {
                HPDF_Font f = haru.font(op.font, ttf_);
                // Leaves the switch before any text state is opened, so a text without a usable
                // font is omitted together with its underline.
                if (!f || op.text.isEmpty()) break;
                const QByteArray bytes = encodeFor(op.font, op.text);
                HPDF_Page_SetRGBFill(page, op.color.r / 255.f, op.color.g / 255.f, op.color.b / 255.f);
                HPDF_Page_BeginText(page);
                HPDF_Page_SetFontAndSize(page, f, HPDF_REAL(op.size));
                HPDF_Page_SetHorizontalScalling(page, HPDF_REAL(op.scaling));
                HPDF_Page_TextOut(page, HPDF_REAL(op.x), HPDF_REAL(H - op.y), bytes.constData());
                HPDF_Page_EndText(page);
                if (op.underline) {
                    const HPDF_TextWidth tw = HPDF_Font_TextWidth(
                        f, reinterpret_cast<const HPDF_BYTE*>(bytes.constData()), HPDF_UINT(bytes.size()));
                    const double w = double(tw.width) * op.size / 1000.0 * op.scaling / 100.0;
                    // The underline is a filled bar in the text colour set above. At size 10 its
                    // lower edge lies 1.5 points below the baseline and it is 0.5 points thick.
                    // The width repeats the formula of stringWidth(), using the operation's own
                    // size and scaling.
                    HPDF_Page_Rectangle(page, HPDF_REAL(op.x), HPDF_REAL(H - op.y - op.size * 0.15), HPDF_REAL(w),
                                        HPDF_REAL(op.size * 0.05));
                    HPDF_Page_Fill(page);
                }
                break;
            }
            case PdfOp::Line: {
                HPDF_Page_SetLineWidth(page, HPDF_REAL(op.lineWidth));
                HPDF_Page_SetRGBStroke(page, op.color.r / 255.f, op.color.g / 255.f, op.color.b / 255.f);
                if (op.dashOn > 0) {
                    // Lengths are cut to whole numbers and are at least 1, and a missing gap takes
                    // the dash length: dash 3 with gap 0 gives 3 on, 3 off, and dash 0.5 gives 1
                    // on.
                    const HPDF_UINT16 pattern[2] = {HPDF_UINT16(std::max(1.0, op.dashOn)), HPDF_UINT16(std::max(1.0, op.dashOff > 0 ? op.dashOff : op.dashOn))};
                    HPDF_Page_SetDash(page, pattern, 2, 0);
                }
                HPDF_Page_MoveTo(page, HPDF_REAL(op.x), HPDF_REAL(H - op.y));
                HPDF_Page_LineTo(page, HPDF_REAL(op.x2), HPDF_REAL(H - op.y2));
                HPDF_Page_Stroke(page);
                // The dash pattern stays in the page's graphics state, so without this the
                // following solid lines and rectangle outlines would be dashed as well.
                if (op.dashOn > 0) HPDF_Page_SetDash(page, nullptr, 0, 0);
                break;
            }
            case PdfOp::Rect: {
                HPDF_Page_SetLineWidth(page, HPDF_REAL(op.lineWidth));
                HPDF_Page_SetRGBStroke(page, op.color.r / 255.f, op.color.g / 255.f, op.color.b / 255.f);
                HPDF_Page_SetRGBFill(page, op.fill.r / 255.f, op.fill.g / 255.f, op.fill.b / 255.f);
                // libharu wants the lower left corner, while the operation holds the top left:
                // with H 842, y 100 and h 50 the rectangle starts at 692.
                HPDF_Page_Rectangle(page, HPDF_REAL(op.x), HPDF_REAL(H - op.y - op.h), HPDF_REAL(op.w), HPDF_REAL(op.h));
                if (op.style == QLatin1String("F")) HPDF_Page_Fill(page);
                else if (op.style == QLatin1String("FD") || op.style == QLatin1String("DF")) HPDF_Page_FillStroke(page);
                else HPDF_Page_Stroke(page);
                break;
            }
            case PdfOp::Image: {
                HPDF_Image img = nullptr;
                if (images.contains(op.text)) {
                    img = images.value(op.text);
                } else {
                    img = HPDF_LoadPngImageFromFile(haru.doc, QFile::encodeName(op.text).constData());
                    // As with fonts, an image that cannot be loaded is left out of the page and
                    // its error is not allowed to fail the file.
                    if (!img) haru.err = HpdfError();
                    images.insert(op.text, img);
                }
                if (img) HPDF_Page_DrawImage(page, img, HPDF_REAL(op.x), HPDF_REAL(H - op.y - op.h), HPDF_REAL(op.w),
                                             HPDF_REAL(op.h));
                break;
            }
            }
        }
    }
    // Catches the first error of the replay that was not cleared above, before any output is
    // generated.
    if (haru.err.code) return failed(QStringLiteral("libharu: error 0x%1").arg(uint(haru.err.code), 4, 16, QChar('0')));
    if (HPDF_SaveToStream(haru.doc) != HPDF_OK) return failed(QStringLiteral("libharu: no se pudo generar el PDF"));
    QByteArray data(int(HPDF_GetStreamSize(haru.doc)), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(data.size());
    HPDF_ResetStream(haru.doc);
    // The call replaces size with the number of bytes read. A status other than OK is accepted as
    // long as the full size arrived.
    if (HPDF_ReadFromStream(haru.doc, reinterpret_cast<HPDF_BYTE*>(data.data()), &size) != HPDF_OK &&
        size != HPDF_UINT32(data.size()))
        return failed(QStringLiteral("libharu: no se pudo leer el PDF generado"));
    data.resize(int(size));
    QSaveFile out(path);
    // The target path is replaced only by commit(); leaving earlier discards the temporary file
    // and keeps an existing file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return failed(out.errorString());
    return true;
}

}  // namespace corvane
