/*
 * Reads the template and data texts of a report into XmlElement trees and gives the renderers the
 * lookups and conversions they apply to those trees. readReportDocuments parses both texts through
 * a fresh Reader for each; pageSetup then takes margins and format from the root, and collect
 * gathers elements by tag as pointers into the tree, so the trees must outlive what is drawn from
 * them. Field values come out of callItemFunction, getSpecial or valueText, and formatted shapes
 * text by the item's DataType. Missing or unreadable values mostly turn into 0, "None" or a
 * default instead of stopping the run, while a text that cannot be parsed ends it with false.
 */
#include "reports/parsertools.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <cmath>

#include "core/logging.h"
#include "core/utils.h"
#include "reports/kutnode.h"
#include "reports/reportservices.h"

namespace corvane {
namespace kut {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.reports.parsertools")); }

// Lenient decoder: an ampersand that starts no known entity is copied as it stands, so "a & b" and
// "&foo;" come through unchanged.
QString decodeEntities(const QString& s) {
    if (!s.contains('&')) return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const int semi = s.indexOf(';', i);
        // At most nine characters may stand between "&" and ";". The longest code points still
        // fit: in "&#x10FFFF;" the semicolon is at offset 9.
        if (semi < 0 || semi - i > 10) {
            out += s[i];
            continue;
        }
        const QString ent = s.mid(i + 1, semi - i - 1);
        QString rep;
        if (ent == QLatin1String("lt")) rep = QStringLiteral("<");
        else if (ent == QLatin1String("gt")) rep = QStringLiteral(">");
        else if (ent == QLatin1String("amp")) rep = QStringLiteral("&");
        else if (ent == QLatin1String("quot")) rep = QStringLiteral("\"");
        else if (ent == QLatin1String("apos")) rep = QStringLiteral("'");
        else if (ent.startsWith('#')) {
            bool ok = false;
            const uint code = ent.startsWith(QLatin1String("#x")) || ent.startsWith(QLatin1String("#X"))
                                  ? ent.mid(2).toUInt(&ok, 16)
                                  : ent.mid(1).toUInt(&ok, 10);
            // Zero and codes above 0x10FFFF leave rep null, so such a reference stays in the text
            // literally. A code above 0xFFFF adds two QChars.
            if (ok && code > 0 && code <= 0x10FFFF) rep = QString::fromUcs4(&code, 1);
        }
        if (rep.isNull()) {
            out += s[i];
            continue;
        }
        out += rep;
        // Jumping to the semicolon keeps the replacement from being decoded a second time:
        // "&amp;lt;" gives "&lt;", not "<".
        i = semi;
    }
    return out;
}

// Single-pass reader. p_ is the index of the next unread character and is never reset, so one
// Reader serves for one run.
class Reader {
public:
    explicit Reader(const QString& t) : t_(t) {}

    // The stack holds the open elements by value, innermost last. An element is moved into its
    // parent only when it closes, which still leaves siblings in document order. Returns none and
    // fills error at the first problem; no partial tree is handed out.
    std::optional<XmlElement> run(QString* error) {
        std::vector<XmlElement> stack;
        std::optional<XmlElement> root;
        while (p_ < t_.size()) {
            const int lt = t_.indexOf('<', p_);
            const QString text = decodeEntities(t_.mid(p_, (lt < 0 ? t_.size() : lt) - p_));
            if (!stack.empty()) {
                XmlElement& top = stack.back();
                // Text before the first child belongs to the element, later text to the tail of
                // the child before it: in "<a>x<b/>y</a>", "x" is the text of a and "y" the tail
                // of b. Text outside the root is dropped.
                if (top.children.empty()) top.text += text;
                else top.children.back().tail += text;
            }
            if (lt < 0) break;
            p_ = lt;
            // Comments and CDATA must be tested before the general "<!" case below, which would
            // end them at the first ">" inside their content.
            if (t_.midRef(p_, 4) == QLatin1String("<!--")) {
                if (!skipPast(QStringLiteral("-->"))) return fail(error, QStringLiteral("comentario sin cerrar"));
                continue;
            }
            if (t_.midRef(p_, 9) == QLatin1String("<![CDATA[")) {
                const int end = t_.indexOf(QLatin1String("]]>"), p_);
                if (end < 0) return fail(error, QStringLiteral("CDATA sin cerrar"));
                // CDATA content is copied raw, without entity decoding; 9 is the length of the
                // opening marker.
                if (!stack.empty()) stack.back().text += t_.mid(p_ + 9, end - p_ - 9);
                p_ = end + 3;
                continue;
            }
            if (t_.midRef(p_, 2) == QLatin1String("<?") || t_.midRef(p_, 2) == QLatin1String("<!")) {
                if (!skipPast(QStringLiteral(">"))) return fail(error, QStringLiteral("declaración sin cerrar"));
                continue;
            }
            if (t_.midRef(p_, 2) == QLatin1String("</")) {
                const int gt = t_.indexOf('>', p_);
                if (gt < 0) return fail(error, QStringLiteral("etiqueta sin cerrar"));
                const QString name = t_.mid(p_ + 2, gt - p_ - 2).trimmed();
                p_ = gt + 1;
                // Tags must nest exactly and names are compared case-sensitively. A closing tag
                // with nothing open fails here too, and the empty test has to come first because
                // back() needs an element.
                if (stack.empty() || stack.back().tag != name)
                    return fail(error, QStringLiteral("cierre inesperado </%1>").arg(name));
                XmlElement done = std::move(stack.back());
                stack.pop_back();
                if (!closeElement(stack, root, std::move(done))) return fail(error, QStringLiteral("varios elementos raíz"));
                continue;
            }
            XmlElement element;
            bool selfClosing = false;
            if (!readTag(element, selfClosing)) return fail(error, QStringLiteral("etiqueta mal formada"));
            // A self-closing element is never pushed: it goes straight to its parent and does not
            // count towards the depth limit.
            if (selfClosing) {
                if (!closeElement(stack, root, std::move(element)))
                    return fail(error, QStringLiteral("varios elementos raíz"));
            } else {
                // The renderer walks the tree recursively.
                if (stack.size() >= size_t(kMaxXmlDepth))
                    return fail(error, QStringLiteral("elementos anidados a más de %1 niveles").arg(kMaxXmlDepth));
                stack.push_back(std::move(element));
            }
        }
        // Reports the innermost element still open when the text runs out.
        if (!stack.empty()) return fail(error, QStringLiteral("<%1> sin cerrar").arg(stack.back().tag));
        if (!root) return fail(error, QStringLiteral("sin elemento raíz"));
        return root;
    }

private:
    // Hands a finished element to its parent, or makes it the root when nothing is open. False
    // means a second root; since the root is set on closing, a second one is noticed only when it
    // closes in turn.
    static bool closeElement(std::vector<XmlElement>& stack, std::optional<XmlElement>& root, XmlElement&& e) {
        if (!stack.empty()) {
            stack.back().children.push_back(std::move(e));
            return true;
        }
        if (root) return false;
        root = std::move(e);
        return true;
    }
    // The position is the zero-based p_ at the moment of failure, which can lie past the start of
    // the faulty markup. error may be null.
    std::optional<XmlElement> fail(QString* error, const QString& why) const {
        if (error) *error = QStringLiteral("%1 (posición %2)").arg(why).arg(p_);
        return std::nullopt;
    }
    // Leaves p_ untouched when the end mark is missing, so the error position points at the
    // opening of the unclosed markup.
    bool skipPast(const QString& end) {
        const int at = t_.indexOf(end, p_);
        if (at < 0) return false;
        p_ = at + end.size();
        return true;
    }
    void skipBlanks() {
        while (p_ < t_.size() && t_[p_].isSpace()) ++p_;
    }
    // Expects p_ on "<" and leaves it just after ">" on success. False covers an empty tag name, a
    // nameless attribute, an unclosed quote and the end of the text.
    bool readTag(XmlElement& e, bool& selfClosing) {
        ++p_;  // '<'
        const int start = p_;
        while (p_ < t_.size() && !t_[p_].isSpace() && t_[p_] != '>' && t_[p_] != '/') ++p_;
        e.tag = t_.mid(start, p_ - start);
        if (e.tag.isEmpty()) return false;
        for (;;) {
            skipBlanks();
            if (p_ >= t_.size()) return false;
            if (t_[p_] == '>') {
                ++p_;
                return true;
            }
            if (t_[p_] == '/' && p_ + 1 < t_.size() && t_[p_ + 1] == '>') {
                p_ += 2;
                selfClosing = true;
                return true;
            }
            const int ns = p_;
            // A slash ends the name only as part of "/>". In "<a b/>" the name is "b", and with no
            // "=" following it the attribute is kept with an empty value.
            while (p_ < t_.size() && !t_[p_].isSpace() && t_[p_] != '=' && t_[p_] != '>' &&
                   !(t_[p_] == '/' && p_ + 1 < t_.size() && t_[p_ + 1] == '>'))
                ++p_;
            const QString name = t_.mid(ns, p_ - ns);
            skipBlanks();
            QString value;
            if (p_ < t_.size() && t_[p_] == '=') {
                ++p_;
                skipBlanks();
                if (p_ >= t_.size()) return false;
                const QChar q = t_[p_];
                if (q == '"' || q == '\'') {
                    const int end = t_.indexOf(q, p_ + 1);
                    if (end < 0) return false;
                    value = decodeEntities(t_.mid(p_ + 1, end - p_ - 1));
                    p_ = end + 1;
                } else {
                    const int vs = p_;
                    while (p_ < t_.size() && !t_[p_].isSpace() && t_[p_] != '>') ++p_;
                    value = decodeEntities(t_.mid(vs, p_ - vs));
                }
            }
            if (name.isEmpty()) return false;
            const QString marked = markName(name);
            // The first of several equal attributes wins. The comparison uses the marked name, so
            // it matches what is stored.
            if (!e.hasAttribute(marked)) e.attrib.append(qMakePair(marked, value));
        }
    }

    // Only a reference: the text must live until run returns. The tree holds its own copies.
    const QString& t_;
    int p_ = 0;
};

}  // namespace

std::optional<XmlElement> readDocument(const QString& text, QString* error) { return Reader(text).run(error); }

// The data is parsed only once the template has been read, so after a template failure *data is
// left as it was. The log parameter hides the log() of this unit, which puts the messages under
// the calling renderer's logger; the parse detail goes to debug level.
bool readReportDocuments(const Logger& log, const char* who, const QString& name, const QString& templateText,
                         const QString& dataText, std::optional<XmlElement>* tpl, std::optional<XmlElement>* data) {
    QString error;
    *tpl = readDocument(templateText, &error);
    if (!*tpl) {
        log.error(QStringLiteral("%s: Problema al procesar %s.kut"), QString::fromLatin1(who), name);
        log.debug(QStringLiteral("%s"), error);
        return false;
    }
    *data = readDocument(dataText, &error);
    if (!*data) {
        log.error(QStringLiteral("%s: Problema al procesar xml_data"), QString::fromLatin1(who));
        log.debug(QStringLiteral("%s"), error);
        return false;
    }
    return true;
}

// Numbers that do not parse become 0. For PageSize that means code 0, so 595 x 842.
PageSetup pageSetup(const XmlElement& root) {
    PageSetup p;
    p.top = root.get(QStringLiteral("TopMargin")).toDouble();
    p.bottom = root.get(QStringLiteral("BottomMargin")).toDouble();
    p.left = root.get(QStringLiteral("LeftMargin")).toDouble();
    p.right = root.get(QStringLiteral("RightMargin")).toDouble();
    p.format = converPageSize(root.get(QStringLiteral("PageSize")).toInt(),
                              root.get(QStringLiteral("CustomHeightMM")).toDouble(),
                              root.get(QStringLiteral("CustomWidthMM")).toDouble());
    // Any orientation other than the exact text "0" counts as not portrait. The format is not
    // swapped for it here.
    p.portrait = root.get(QStringLiteral("PageOrientation")) == QLatin1String("0");
    return p;
}

// None stands both for a failed call and for a function that returned false; only the failure is
// logged. A null row gives the function a node without attributes.
std::optional<QString> callItemFunction(const Logger& log, const char* who, const QString& function,
                                        const XmlElement* row, const QString& field) {
    auto* node = new KutNode;
    if (row)
        for (const auto& a : row->attrib) node->setAttribute(a.first, a.second);
    const ScriptCallResult r = services().callFunction(function, {QVariant::fromValue(static_cast<QObject*>(node)), field});
    // The node has no parent, so somebody must delete it. When the script side reports that it
    // took the objects it may still use the node, and deleting it here would leave a dangling
    // pointer.
    if (!r.tookObjects) delete node;
    if (r.failed) {
        log.error(QStringLiteral("%s:: Error llamando a function %s"), QString::fromLatin1(who), function);
        return std::nullopt;
    }
    if (r.isFalse) return std::nullopt;
    return r.text;
}

// The reader stores attribute names in this form, so a lookup by a name that marking changes must
// go through it as well.
QString markName(const QString& name) { return markXmlSpecials(name); }

// Turns markers back into the characters they stand for: "f__LPAREN__a__RPAREN__" becomes "f(a)".
// Each marker contains a double underscore, hence the early return.
QString restore_text(const QString& text) {
    if (!text.contains(QLatin1String("__"))) return text;
    QString t = text;
    t.replace(QLatin1String("__RPAREN__"), QLatin1String(")"));
    t.replace(QLatin1String("__LPAREN__"), QLatin1String("("));
    t.replace(QLatin1String("__ASTERISK__"), QLatin1String("*"));
    t.replace(QLatin1String("__PLUS__"), QLatin1String("+"));
    return t;
}

int getHeight(const XmlElement* element) { return element ? element->get(QStringLiteral("Height")).toInt() : 0; }

// Walks depth first in document order and appends to out without clearing it; the root itself is
// not tested. The pointers refer to elements inside the tree and become invalid if it is destroyed
// or its children are changed.
void collect(const XmlElement& root, const QString& tag, std::vector<const XmlElement*>& out) {
    for (const XmlElement& c : root.children) {
        if (c.tag == tag) out.push_back(&c);
        collect(c, tag, out);
    }
}

QString getSpecial(const QString& name, int pageNumber) {
    // Brackets are optional: "[PageNo]" and "PageNo" give the same result. An unknown name yields
    // the text "None", not an empty one.
    QString n = name;
    if (n.startsWith('[') && n.endsWith(']')) n = n.mid(1, n.size() - 2);
    if (n == QLatin1String("Fecha") || n == QLatin1String("Date"))
        return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The last spelling is the UTF-8 form of the accented name misread as a single-byte encoding.
    if (n == QStringLiteral("NúmPágina") || n == QLatin1String("PageNo") || n == QStringLiteral("NÃºmPÃ¡gina"))
        return QString::number(pageNumber);
    return QStringLiteral("None");
}

double sumValue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QPair<double, double> converPageSize(int code, double customHeightMM, double customWidthMM) {
    static const QMap<int, QPair<double, double>> sizes = {
        {0, {595, 842}},    {1, {709, 499}},    {2, {612, 791}},   {3, {612, 1009}},  {5, {2384, 3370}},
        {6, {1684, 2384}},  {7, {1191, 1684}},  {8, {842, 1191}},  {9, {420, 595}},   {10, {298, 420}},
        {11, {210, 298}},   {12, {147, 210}},   {13, {105, 147}},  {14, {4008, 2835}}, {15, {2835, 2004}},
        {16, {125, 88}},    {17, {2004, 1417}}, {18, {1417, 1001}}, {19, {1001, 709}}, {20, {499, 354}},
        {21, {324, 249}},   {22, {249, 176}},   {23, {176, 125}},  {24, {649, 459}},  {25, {297, 684}},
        {28, {1255, 791}},  {29, {791, 1255}},
    };
    // The custom codes take the height first but return width first: 297 high and 210 wide give
    // about (595.3, 841.9) points. A size that is zero or negative falls through to the warning
    // and the default.
    if (code == 30 || code == 31) {
        const double mm = 72.0 / 25.4;
        if (customHeightMM > 0 && customWidthMM > 0) return {customWidthMM * mm, customHeightMM * mm};
    } else if (sizes.contains(code)) {
        return sizes.value(code);
    }
    log().warning(QStringLiteral("porcessXML:No se encuentra pagesize para %s. Usando A4"), code);
    return {595, 842};
}

// The platform is chosen at compile time. The folders are not checked for existence; find_font
// skips those that are missing.
QStringList fontFolders() {
    QStringList out;
#if defined(Q_OS_WIN)
    out << QDir(qEnvironmentVariable("WINDIR")).filePath(QStringLiteral("fonts"));
#elif defined(Q_OS_MACOS)
    out << QStringLiteral("/Library/Fonts") << QStringLiteral("/System/Library/Fonts")
        << QDir::home().filePath(QStringLiteral("Library/Fonts"));
#elif defined(Q_OS_LINUX)
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/share");
    // "/usr/local/share:/usr/share" gives the "fonts" folder under each. Empty parts are skipped
    // because they would otherwise produce a path relative to the working directory.
    for (const QString& d : dirs.split(':', Qt::SkipEmptyParts)) out << QDir(d).filePath(QStringLiteral("fonts"));
#else
    log().warning(QStringLiteral("KUTPARSERTOOLS: Plataforma desconocida %s"), QSysInfo::productType());
#endif
    return out;
}

// The file name must match exactly, case included, and the first hit in folder order wins. Nothing
// is remembered between calls, so a missing font costs a walk through every folder each time.
std::optional<QString> find_font(const QString& key) {
    const QString wanted = key + QStringLiteral(".ttf");
    for (const QString& folder : fontFolders()) {
        if (!QFileInfo(folder).isDir()) continue;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            it.next();
            if (it.fileName() == wanted) return it.filePath();
        }
    }
    return std::nullopt;
}

Rgb parseColor(const QString& text, bool* ok) {
    const QStringList parts = text.split(',');
    Rgb c;
    // All or nothing: the first bad component stops the loop, and values already written to c are
    // discarded below. "255,0,300" fails on 300 and returns a default Rgb with ok false.
    bool good = parts.size() == 3;
    int* dst[3] = {&c.r, &c.g, &c.b};
    for (int i = 0; good && i < 3; ++i) {
        bool n = false;
        const int v = parts[i].trimmed().toInt(&n);
        good = n && v >= 0 && v <= 255;
        *dst[i] = v;
    }
    if (!good) c = Rgb();
    if (ok) *ok = good;
    return c;
}

// An item without DataType, or with a type other than "2" or "3", gets its text back unchanged.
QString formatted(const XmlElement& item, const QString& text) {
    if (!item.hasAttribute(QStringLiteral("DataType"))) return text;
    const QString type = item.get(QStringLiteral("DataType"));
    if (type == QLatin1String("2")) {
        // "None" is how valueText writes a null, so a null number prints as blank.
        if (text.isEmpty() || text == QLatin1String("None")) return QString();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) return text;
        // Without Precision the number is rounded to no decimals. With Precision "2", "12.5"
        // becomes "12,50" in a locale that uses a decimal comma.
        return services().locale().toString(v, 'f', item.get(QStringLiteral("Precision"), QStringLiteral("0")).toInt());
    }
    if (type == QLatin1String("3")) return dateAMDtoDMA(text);
    return text;
}

// Dates and times get fixed formats that do not depend on the locale, and fractions of a second
// are dropped. The year-first date order is separate from the display step in formatted.
QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QStringLiteral("None");
    switch (value.userType()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    default: return pystr(value);
    }
}

}  // namespace kut
}  // namespace corvane
