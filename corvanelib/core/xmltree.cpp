/*
 * Reads XML into XmlElement trees, and guards and prepares text for parsing. The parseXml
 * overloads differ only in how characters are decoded; build then turns the reader's events into a
 * tree, using a stack of open elements. load2xml sits on top: it tells inline documents from file
 * paths, repairs the former with parse_for_duplicates and retries the latter in a second encoding.
 * Qt DOM users go through setDomContent, which applies the same depth limit in a separate pass
 * first. A null text or tail means that none was read, a difference findtext and indent deal with.
 */
#include "core/xmltree.h"

#include <QFile>
#include <QTextCodec>
#include <QXmlStreamReader>

#include "core/logging.h"

namespace corvane {

namespace {

// The reader can deliver one run of text in several pieces, for instance around a comment, so
// pieces are joined until an element boundary.
void appendText(QString& to, const QStringRef& chars) {
    if (to.isNull()) to = chars.toString();
    else to += chars;
}

// A name "a" in namespace "urn:x" becomes "{urn:x}a"; without a namespace it stays "a".
QString qualified(const QStringRef& ns, const QStringRef& name) {
    return ns.isEmpty() ? name.toString() : QLatin1Char('{') + ns + QLatin1Char('}') + name;
}

QString tooDeep(int maxDepth) {
    return QStringLiteral("elements nested more than %1 deep").arg(maxDepth);
}

// Elements stay on the stack while open and are moved into their parent at the end tag, so a
// parent receives its children complete and in document order.
XmlParseResult build(QXmlStreamReader& reader) {
    XmlParseResult result;
    std::vector<XmlElement> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The size counts the elements already open: with the limit at 1000, the 1001st nested
            // start tag is refused. Returning here leaves root empty.
            if (stack.size() >= size_t(kMaxXmlDepth)) {
                result.error = QStringLiteral("%1: line %2, column %3")
                                   .arg(tooDeep(kMaxXmlDepth))
                                   .arg(reader.lineNumber())
                                   .arg(reader.columnNumber());
                return result;
            }
            XmlElement e;
            e.tag = qualified(reader.namespaceUri(), reader.name());
            for (const QXmlStreamAttribute& a : reader.attributes())
                e.attrib.append({qualified(a.namespaceUri(), a.name()), a.value().toString()});
            stack.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlElement done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) result.root = std::move(done);
            else stack.back().children.push_back(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                XmlElement& top = stack.back();
                // Text before the first child belongs to the open element, later text to the tail
                // of the child just closed. In <a>x<b/>y</a>, "x" is the text of a and "y" the
                // tail of b.
                appendText(top.children.empty() ? top.text : top.children.back().tail, reader.text());
            }
            break;
        default: break;
        }
    }
    // The root may already be set when an error comes after its end tag, as in <a/><b/>, so it is
    // dropped: a result never has both a root and an error.
    if (reader.hasError() || !result.root) {
        result.root.reset();
        result.error = QStringLiteral("%1: line %2, column %3")
                           .arg(reader.hasError() ? reader.errorString() : QStringLiteral("no element found"))
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber());
    }
    return result;
}

}  // namespace

// Streams through the text without building a tree or recursing, and stops at the first element
// beyond the limit. A syntax error also ends the loop, which gives true.
bool xmlDepthWithin(const QString& text, int maxDepth) {
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth) return false;
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return true;
}

bool setDomContent(QDomDocument& doc, const QString& text, QString* message, int* line, int* column) {
    // Has to run before setContent, since the DOM is what the limit protects. The refusal carries
    // no position, so line and column are set to 0.
    if (!xmlDepthWithin(text)) {
        if (message) *message = tooDeep(kMaxXmlDepth);
        if (line) *line = 0;
        if (column) *column = 0;
        return false;
    }
    return doc.setContent(text, message, line, column);
}

bool XmlElement::hasAttribute(const QString& name) const {
    for (const auto& a : attrib)
        if (a.first == name) return true;
    return false;
}

QString XmlElement::get(const QString& name, const QString& def) const {
    for (const auto& a : attrib)
        if (a.first == name) return a.second;
    return def;
}

// Replaces the value in place, which keeps the attribute's position; a new name goes to the end.
void XmlElement::set(const QString& name, const QString& value) {
    for (auto& a : attrib)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attrib.append({name, value});
}

// The pointer leads into the children vector, so adding or removing children can invalidate it.
// The same holds for findall.
const XmlElement* XmlElement::find(const QString& t) const {
    for (const XmlElement& c : children)
        if (c.tag == t) return &c;
    return nullptr;
}

XmlElement* XmlElement::find(const QString& t) {
    for (XmlElement& c : children)
        if (c.tag == t) return &c;
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::findall(const QString& t) const {
    std::vector<const XmlElement*> out;
    for (const XmlElement& c : children)
        if (c.tag == t) out.push_back(&c);
    return out;
}

QString XmlElement::findtext(const QString& t, const QString& def) const {
    const XmlElement* e = find(t);
    if (!e) return def;
    // A child without text gives a non-null empty string, which a caller can tell from a null def
    // for a missing child.
    return e->text.isNull() ? QStringLiteral("") : e->text;
}

XmlParseResult parseXml(const QByteArray& data) {
    QXmlStreamReader reader(data);
    return build(reader);
}

// Decoding before parsing takes the declared encoding out of play. Every byte has a character in
// this encoding, so only the XML itself can still fail.
XmlParseResult parseXmlLatin9(const QByteArray& data) {
    QTextCodec* codec = QTextCodec::codecForName("ISO-8859-15");
    return parseXml(codec->toUnicode(data));
}

XmlParseResult parseXml(const QString& text) {
    QXmlStreamReader reader(text);
    return build(reader);
}

std::optional<XmlElement> load2xml(const QString& source) {
    XmlParseResult r;
    if (source.contains(QLatin1String("KugarTemplate")) || source.contains(QLatin1String("DOCTYPE QUERY_DATA")) ||
        source.contains(QLatin1String("DOCTYPE svg"))) {
        // A text is already decoded: another encoding cannot change how it parses.
        r = parseXml(parse_for_duplicates(source));
    } else {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("%1: %2").arg(file.errorString(), source);
        } else {
            const QByteArray data = file.readAll();
            r = parseXml(data);
            // The retry follows any failure, not just a decoding one, and replaces r, so the
            // reason logged below is that of the second attempt.
            if (!r.root) r = parseXmlLatin9(data);
        }
    }
    if (!r.root) {
        const Logger& log = Logger::get(QStringLiteral("corvanelib.utils"));
        if (log.isEnabledFor(Level::Error))
            log.log(Level::Error, pyformat(QStringLiteral("Error cargando UI después de intentar con UTF8 y ISO \n%s"),
                                           {source}) + '\n' + r.error);
    }
    return r.root;
}

// The marks remain in what load2xml parses: a text "a+b" reaches the tree as "a__PLUS__b".
QString markXmlSpecials(const QString& input) {
    QString text = input;
    text.replace('+', QLatin1String("__PLUS__"));
    text.replace('(', QLatin1String("__LPAREN__"));
    text.replace(')', QLatin1String("__RPAREN__"));
    text.replace('*', QLatin1String("__ASTERISK__"));
    return text;
}

// Works on the pieces between ">" characters, so each tag is handled by itself. <a x="1" x="2">
// comes out as <a x="1" >.
QString parse_for_duplicates(const QString& input) {
    const QString text = markXmlSpecials(input);

    QString out;
    out.reserve(text.size());
    for (const QString& original : text.split('>')) {
        QString section;
        for (const QString& word : original.split(' ')) {
            const int equals = word.count('=');
            // Several "=" in one word mean attributes written without a blank between them. Each
            // round cuts after the second quote: for a="1"b="2" the quotes give first 2 and second
            // 1, so cut is 5 and a="1" is split off.
            if (equals > 1) {
                QString rest = word;
                for (int k = 0; k < equals; ++k) {
                    const int first = rest.indexOf('"');
                    const int second = rest.mid(first + 1).indexOf('"');
                    const int cut = std::max(0, first + second + 2);
                    section += ' ' + rest.left(cut) + ' ';
                    rest = rest.mid(cut);
                }
            } else {
                section += word + ' ';
            }
        }
        if (section.endsWith(' ')) section.chop(1);
        // The cuts above end at a closing quote, so the slash of an empty element such as <t
        // a="1"b="2"/> has to be put back.
        if (original.endsWith('/') && !section.endsWith('/')) section += '/';
        // Closes the gaps around "=", so that x = "1" becomes one item, x="1", before the split at
        // blanks.
        section.replace(QLatin1String(" ="), QLatin1String("="));
        section.replace(QLatin1String("= \""), QLatin1String("=\""));

        QStringList seen;
        for (const QString& item : section.split(' ')) {
            const int eq = item.indexOf('=');
            // Items without "=", such as the tag name, get an empty name and are never counted as
            // duplicates.
            const QString name = eq >= 0 ? item.left(eq) : QString();
            bool duplicate = false;
            if (!seen.contains(name)) seen << name;
            else if (!name.isEmpty()) duplicate = true;
            if (!duplicate) {
                out += item;
                if (!section.endsWith(item)) out += ' ';
            } else if (item.endsWith('/')) {
                out += '/';
            }
        }
        // Restores the ">" taken by the split. A piece ending in "--" also gets one, for a comment
        // that had a ">" inside and so has no "<" in its last piece.
        if ((section.contains('<') && !section.contains('>')) || section.endsWith(QLatin1String("--"))) out += '>';
    }
    return out;
}

// Changes only blank texts and tails, so real content is kept. For <a><b/><c/></a>, a gets the
// text newline plus two blanks, b the same as its tail, and c a bare newline. A root without
// children is left alone.
void indent(XmlElement& element, int level) {
    const QString i = '\n' + QString(level * 2, ' ');
    auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    if (!element.children.empty()) {
        if (blank(element.text)) element.text = i + QStringLiteral("  ");
        if (blank(element.tail)) element.tail = i;
        for (XmlElement& child : element.children) indent(child, level + 1);
        XmlElement& last = element.children.back();
        // Has to follow the recursion, which gave the last child the deeper indent; the shallower
        // one lines up the parent's end tag.
        if (blank(last.tail)) last.tail = i;
    } else if (level && blank(element.tail)) {
        element.tail = i;
    }
}

}  // namespace corvane
