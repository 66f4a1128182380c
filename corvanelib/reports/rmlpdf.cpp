/*
 * Draws an RML text into an HXPdfDocument. renderRml() parses the text, checks the root and page
 * size, and then passes the root's children in order to one Painter, which registers fonts and
 * turns each page drawing into document calls. Because of that order, a font must be registered
 * before the page drawing that selects it. RML positions count upwards from the bottom of the
 * page, so the Painter flips them to the document's top-left origin. Unknown elements are logged
 * and skipped, whereas an unreadable text, a wrong root or a bad page size ends the rendering with
 * false.
 */
#include "reports/rmlpdf.h"

#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "core/logging.h"
#include "core/xmltree.h"
#include "reports/pdfdocument.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.rml")); }

// The standard faces by the document's font keys.
QString standardKey(const QString& face) {
    // A face outside this table yields an empty key, which registerFont() and draw() read as "not
    // a standard face".
    static const QHash<QString, QString> keys = {
        {QStringLiteral("Courier"), QStringLiteral("courier")},
        {QStringLiteral("Courier-Bold"), QStringLiteral("courierB")},
        {QStringLiteral("Courier-Oblique"), QStringLiteral("courierI")},
        {QStringLiteral("Courier-BoldOblique"), QStringLiteral("courierBI")},
        {QStringLiteral("Helvetica"), QStringLiteral("helvetica")},
        {QStringLiteral("Helvetica-Bold"), QStringLiteral("helveticaB")},
        {QStringLiteral("Helvetica-Oblique"), QStringLiteral("helveticaI")},
        {QStringLiteral("Helvetica-BoldOblique"), QStringLiteral("helveticaBI")},
        {QStringLiteral("Times-Roman"), QStringLiteral("times")},
        {QStringLiteral("Times-Bold"), QStringLiteral("timesB")},
        {QStringLiteral("Times-Italic"), QStringLiteral("timesI")},
        {QStringLiteral("Times-BoldItalic"), QStringLiteral("timesBI")},
        {QStringLiteral("Symbol"), QStringLiteral("symbol")},
        {QStringLiteral("ZapfDingbats"), QStringLiteral("zapfdingbats")},
    };
    return keys.value(face);
}

// Takes whatever QColor can parse, such as "red" or "#ff0000"; anything else becomes black.
PdfColor color(const QString& text) {
    const QColor c(text.trimmed());
    if (!c.isValid()) return {};
    return {c.red(), c.green(), c.blue()};
}

// A missing or non-numeric attribute counts as 0.
double number(const XmlElement& e, const char* name) { return e.get(QString::fromLatin1(name)).toDouble(); }

class Painter {
public:
    Painter(HXPdfDocument& doc, double w, double h) : doc_(doc), w_(w), h_(h) {}

    void registerFont(const XmlElement& e) {
        const QString face = e.get(QStringLiteral("faceName"));
        const QString file = e.get(QStringLiteral("fileName"));
        // Standard faces keep their core font even when the document names a file for them.
        if (face.isEmpty() || !standardKey(face).isEmpty()) return;
        // The prefix keeps file fonts apart from the core keys: a face called "courier" becomes
        // "rml:courier" and cannot be taken for the built-in one.
        const QString key = QStringLiteral("rml:") + face;
        // The document may already hold the key from an earlier rendering, since faces_ lives only
        // as long as this Painter. The font is then reused without loading it again, but the file
        // must still exist.
        if (QFileInfo(file).isFile() && file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) &&
            (doc_.hasFont(key) || doc_.addTrueTypeFont(key, file))) {
            faces_.insert(face, key);
            return;
        }
        log().warning(QStringLiteral("RML: No se puede cargar el tipo de letra %s (%s)"), face, file);
    }

    void page(const XmlElement& drawing) {
        doc_.addPage(QStringLiteral("P"));
        // The size comes from the pagesize attribute, so it overrides the format addPage() took
        // from the document.
        doc_.pages().back().width = w_;
        doc_.pages().back().height = h_;
        // Font, line width and colour live in the document and would carry over from the previous
        // page, so each page starts again from Helvetica 10, width 1 and black.
        doc_.setFont(QStringLiteral("helvetica"), false, 10);
        doc_.setLineWidth(1);
        doc_.setDrawColor({});
        for (const XmlElement& op : drawing.children) draw(op);
    }

private:
    void draw(const XmlElement& e) {
        if (e.tag == QLatin1String("setFont")) {
            const QString face = e.get(QStringLiteral("name"));
            // Registered faces come first, then the standard ones. A face found in neither is
            // drawn in Helvetica at the requested size.
            QString key = faces_.value(face, standardKey(face));
            if (key.isEmpty()) {
                log().warning(QStringLiteral("RML: Tipo de letra desconocido %s. Sustituido por Helvetica."), face);
                key = QStringLiteral("helvetica");
            }
            doc_.setFont(key, false, number(e, "size"));
        } else if (e.tag == QLatin1String("drawString")) {
            // The baseline is flipped: on a page 842 high, y 800 becomes 42 from the top.
            doc_.text(number(e, "x"), h_ - number(e, "y"), e.text);
        } else if (e.tag == QLatin1String("lineMode")) {
            doc_.setLineWidth(number(e, "width"));
        } else if (e.tag == QLatin1String("lines")) {
            const QStringList v = e.text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
            // Every four numbers make one line, and an incomplete group at the end is ignored: ten
            // numbers draw two lines.
            for (int i = 0; i + 3 < v.size(); i += 4)
                doc_.line(v[i].toDouble(), h_ - v[i + 1].toDouble(), v[i + 2].toDouble(), h_ - v[i + 3].toDouble());
        } else if (e.tag == QLatin1String("stroke")) {
            doc_.setDrawColor(color(e.get(QStringLiteral("color"))));
        } else if (e.tag == QLatin1String("rect")) {
            const double x = number(e, "x"), y = number(e, "y"), w = number(e, "width"), h = number(e, "height");
            const bool fill = e.get(QStringLiteral("fill")) == QLatin1String("yes");
            // The defaults differ: a rectangle is outlined unless stroke is "no", but filled only
            // when fill is "yes".
            const bool stroke = e.get(QStringLiteral("stroke"), QStringLiteral("yes")) != QLatin1String("no");
            if (!fill && !stroke) return;
            // Negative sizes are allowed and normalised: x 100 with width -20 gives left 80 and
            // width 20. The higher edge becomes the top, so y 700 with height 50 on a page 842
            // high starts at 92.
            doc_.rect(std::min(x, x + w), h_ - std::max(y, y + h), std::abs(w), std::abs(h),
                      fill && stroke ? QStringLiteral("FD") : fill ? QStringLiteral("F") : QStringLiteral("D"));
        } else if (e.tag == QLatin1String("image")) {
            const QString file = e.get(QStringLiteral("file"));
            if (!QFileInfo(file).isFile()) {
                log().warning(QStringLiteral("RML: No se encuentra la imagen %s"), file);
                return;
            }
            const double h = number(e, "height");
            // RML gives the bottom edge of the image and the document wants the top one, so the
            // height is subtracted too: y 100 and height 50 on a page 842 high give 692.
            doc_.image(file, number(e, "x"), h_ - number(e, "y") - h, number(e, "width"), h);
        } else {
            log().warning(QStringLiteral("RML: Elemento desconocido %s"), e.tag);
        }
    }

    HXPdfDocument& doc_;
    double w_, h_;
    QHash<QString, QString> faces_;
};

}  // namespace

// Expects the form "(595, 842)" and answers (-1, -1) for anything else. The pattern also lets
// through text such as "1.2.3", which converts to 0 and is rejected by the check for positive
// sides.
QPair<double, double> rmlPageSize(const QString& attribute) {
    static const QRegularExpression form(QStringLiteral("^\\s*\\(\\s*([0-9.]+)\\s*,\\s*([0-9.]+)\\s*\\)\\s*$"));
    const QRegularExpressionMatch m = form.match(attribute);
    if (!m.hasMatch()) return {-1, -1};
    const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    if (w <= 0 || h <= 0) return {-1, -1};
    return {w, h};
}

// All failures return before the Painter is created, so the document is unchanged whenever the
// result is false.
bool renderRml(const QString& rml, HXPdfDocument& doc, QString* error) {
    const XmlParseResult parsed = parseXml(rml);
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!parsed.root) return fail(parsed.error);
    const XmlElement& root = *parsed.root;
    if (root.tag != QLatin1String("document")) return fail(QStringLiteral("el elemento raíz no es document"));
    const QPair<double, double> size = rmlPageSize(root.get(QStringLiteral("pagesize")));
    // Testing one side is enough, because rmlPageSize() returns either two positive sides or -1
    // for both.
    if (size.first < 0) return fail(QStringLiteral("pagesize no válido: %1").arg(root.get(QStringLiteral("pagesize"))));
    Painter painter(doc, size.first, size.second);
    for (const XmlElement& c : root.children) {
        if (c.tag == QLatin1String("docinit")) {
            for (const XmlElement& f : c.children)
                if (f.tag == QLatin1String("registerTTFont")) painter.registerFont(f);
        } else if (c.tag == QLatin1String("pageDrawing")) {
            painter.page(c);
        } else {
            log().warning(QStringLiteral("RML: Elemento desconocido %s"), c.tag);
        }
    }
    return true;
}

}  // namespace corvane
