/*
 * Converts between XML and a form with one line per node. Going out, the XML is read into a flat
 * node list and each node is printed with its depth. Coming back, the lines are parsed into nodes,
 * the depths are turned into child lists by means of a stack, and a writer walks that tree to
 * produce indented XML. The encoding named on the first line ties both ways together: it selects
 * how the lines are decoded and, unless overridden, how the XML is written.
 */
#include "mergetools/xmljson.h"

#include "mergetools/xmlnodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextCodec>

namespace corvane::merge {

namespace {

// Builds for example 1)b, a tab, attrs:[["k", "v"]], a tab, text:"Hi". jsonString() escapes tabs
// and line breaks inside values, so linesToXml() can split on the raw characters.
QString nodeLine(const XmlNode& n)
{
    QString line = QString::number(n.depth) + ')' + n.tag;
    if (!n.attrs.isEmpty()) {
        QStringList pairs;
        for (const auto& [name, value] : n.attrs) pairs << QStringLiteral("[%1, %2]").arg(jsonString(name), jsonValue(value));
        line += QStringLiteral("\tattrs:[") + pairs.join(QStringLiteral(", ")) + ']';
    }
    if (!n.text.isEmpty()) line += '\t' + QLatin1String(n.cdata ? "cdata" : "text") + ':' + jsonString(n.text);
    return line;
}

// Children are indexes into the node list, which stay valid while that list grows.
struct Node {
    XmlNode n;
    QList<int> children;
};

// Writes the tree as text, collecting it in out_. The node list is held by reference and must
// outlive the writer; the codec is not owned and serves to test which characters fit.
class XmlWriter {
public:
    XmlWriter(const QList<Node>& nodes, QTextCodec* codec, QString encoding)
        : nodes_(nodes), codec_(codec), encoding_(std::move(encoding))
    {
    }

    QString write(const QList<int>& top)
    {
        for (int i : top) node(i, 0);
        return out_;
    }

private:
    // Characters the output encoding cannot hold become character references.
    QString refs(const QString& s) const
    {
        QString out;
        for (int k = 0; k < s.size(); ++k) {
            if (codec_->canEncode(s[k])) {
                out += s[k];
                continue;
            }
            uint u = s[k].unicode();
            // When the high half cannot be encoded, both halves are joined to one code point, as a
            // reference must name a whole character: D83D DE00 gives 128512. The extra step of k
            // skips the half already used.
            if (s[k].isHighSurrogate() && k + 1 < s.size() && s[k + 1].isLowSurrogate()) {
                u = QChar::surrogateToUcs4(s[k], s[k + 1]);
                ++k;
            }
            // The number is decimal: a euro sign going to ISO-8859-1 becomes &#8364;.
            out += QStringLiteral("&#%1;").arg(u);
        }
        return out;
    }

    QString text(QString s) const
    {
        // Ampersands go first; later they would hit the entities just made and turn &lt; into
        // &amp;lt;. refs() comes last for the same reason.
        s.replace('&', QLatin1String("&amp;"));
        s.replace('\'', QLatin1String("&apos;"));
        s.replace('"', QLatin1String("&quot;"));
        s.replace('<', QLatin1String("&lt;"));
        s.replace('>', QLatin1String("&gt;"));
        return refs(s);
    }

    QString attrValue(QString s) const
    {
        // Values are written between double quotes, so apostrophes and ">" can stay as they are.
        s.replace('&', QLatin1String("&amp;"));
        s.replace('"', QLatin1String("&quot;"));
        s.replace('<', QLatin1String("&lt;"));
        return refs(s);
    }

    QString attrs(const XmlNode& n) const
    {
        QString out;
        for (const auto& [name, value] : n.attrs) {
            // Strings go in bare, without JSON quotes; a number such as 3 is written in its JSON
            // form.
            const QString v = value.isString() ? value.toString() : jsonValue(value);
            out += QStringLiteral(" %1=\"%2\"").arg(name, attrValue(v));
        }
        return out;
    }

    static QString cdata(QString s)
    {
        // "]]>" would end the section early, so it is split over two: a]]>b becomes
        // <![CDATA[a]]]]><![CDATA[>b]]>, which reads back as the same text.
        s.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
        return QStringLiteral("<![CDATA[") + s + QStringLiteral("]]>");
    }

    // Absent, null and non-string values all give an empty string, so callers can test isEmpty()
    // alone.
    QString attr(const XmlNode& n, const QString& name) const
    {
        for (const auto& [k, v] : n.attrs)
            if (k == name) return v.isString() ? v.toString() : QString();
        return QString();
    }

    // Keeps the JSON type, which the standalone flag needs because it may be a number or a string.
    QJsonValue rawAttr(const XmlNode& n, const QString& name) const
    {
        for (const auto& [k, v] : n.attrs)
            if (k == name) return v;
        return QJsonValue();
    }

    // Appends one node and, recursively, its children. The indent comes from the position in the
    // tree, not from the depth stored in the line, so a gap in the depths does not show in the
    // output.
    void node(int index, int depth)
    {
        const Node& nd = nodes_[index];
        const XmlNode& n = nd.n;
        const QString ind(depth * 4, ' ');
        if (n.tag == QLatin1String("#comment")) {
            out_ += ind + QStringLiteral("<!-- ") + n.text + QStringLiteral(" -->\n");
            return;
        }
        if (n.tag == QLatin1String("?xml")) {
            // A real declaration, naming the encoding this file is written in.
            QString decl = QStringLiteral("<?xml version=\"%1\"").arg(attrValue(attr(n, QStringLiteral("version")).isEmpty()
                                                                                   ? QStringLiteral("1.0")
                                                                                   : attr(n, QStringLiteral("version"))));
            // Without a declared encoding XML is taken as UTF-8, so any other output encoding has
            // to be named even if the node had none. The name written is the output's, not the one
            // stored in the node.
            if (!attr(n, QStringLiteral("encoding")).isEmpty() || encoding_.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                decl += QStringLiteral(" encoding=\"%1\"").arg(encoding_);
            const QJsonValue sa = rawAttr(n, QStringLiteral("standalone"));
            // 1 means yes, 0 means no, and -1, which expat reports when the flag is absent, writes
            // nothing. A missing or null value also converts to 0, hence the extra test in the
            // branch for "no".
            const int standalone = sa.isDouble() ? sa.toInt() : sa.toString().toInt();
            if (standalone == 1) decl += QStringLiteral(" standalone=\"yes\"");
            else if (standalone == 0 && (sa.isDouble() || !sa.toString().isEmpty())) decl += QStringLiteral(" standalone=\"no\"");
            out_ += ind + decl + QStringLiteral("?>\n");
            return;
        }
        // The tag is "!" plus the name of the root element, so "!UI" becomes <!DOCTYPE UI>.
        if (n.tag.startsWith('!')) {
            QString dt = QStringLiteral("<!DOCTYPE ") + n.tag.mid(1);
            const QString pub = attr(n, QStringLiteral("publicId")), sys = attr(n, QStringLiteral("systemId"));
            if (!pub.isEmpty()) dt += QStringLiteral(" PUBLIC \"%1\" \"%2\"").arg(pub, sys);
            else if (!sys.isEmpty()) dt += QStringLiteral(" SYSTEM \"%1\"").arg(sys);
            out_ += ind + dt + QStringLiteral(">\n");
            return;
        }
        const QString open = '<' + n.tag + attrs(n);
        const QString body = n.cdata ? cdata(n.text) : text(n.text);
        // Text of an element with children goes before the first child. The line breaks and
        // indents added around it are trimmed away when the file is read again.
        if (!nd.children.isEmpty()) {
            out_ += ind + open + '>';
            if (!n.text.isEmpty()) out_ += body;
            out_ += '\n';
            for (int c : nd.children) node(c, depth + 1);
            out_ += ind + QStringLiteral("</") + n.tag + QStringLiteral(">\n");
        } else if (n.text.isEmpty()) {
            // The space before the slash appears for elements without attributes: <a /> but <a
            // b="c"/>.
            out_ += ind + open + (n.attrs.isEmpty() ? QStringLiteral(" />\n") : QStringLiteral("/>\n"));
        } else if (n.text.contains('\n')) {
            // Text of several lines gets lines of its own and is not indented, since spaces added
            // inside it would become part of the text.
            out_ += ind + open + QStringLiteral(">\n") + body + '\n' + ind + QStringLiteral("</") + n.tag + QStringLiteral(">\n");
        } else {
            out_ += ind + open + '>' + body + QStringLiteral("</") + n.tag + QStringLiteral(">\n");
        }
    }

    const QList<Node>& nodes_;
    QTextCodec* codec_;
    QString encoding_;
    QString out_;
};

// Wrapped in brackets because QJsonDocument takes an array or object at the top, not a bare
// string. The size test turns away an empty field and one with several values, such as 1, 2.
bool parseJson(const QString& field, QJsonValue* v)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson((QStringLiteral("[") + field + ']').toUtf8(), &e);
    if (e.error != QJsonParseError::NoError || !d.isArray() || d.array().size() != 1) return false;
    *v = d.array().at(0);
    return true;
}

}  // namespace

QByteArray xmlToLines(const QByteArray& xml, const QString& encoding, QStringList* messages, QString* error)
{
    QString message;
    // An empty name is treated like "auto".
    const QString name = encoding.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0 || encoding.isEmpty()
                             ? sniffEncoding(xml, &message)
                             : encoding;
    if (!message.isEmpty()) *messages << message;
    const QString parser = parserEncoding(name);
    QList<XmlNode> nodes;
    if (!readXmlNodes(xml, parser, &nodes, error)) return QByteArray();
    // The header keeps the name as detected or given, while the bytes are written in its
    // parserEncoding(). linesToXml() applies the same mapping to the header and so arrives at the
    // same codec.
    QString out = QStringLiteral("!encoding: ") + name + '\n';
    for (const XmlNode& n : nodes) out += nodeLine(n) + '\n';
    return codecFor(parser)->fromUnicode(out);
}

QByteArray linesToXml(const QByteArray& data, const QString& encoding, QStringList* messages, QString* error)
{
    // The first line names the encoding; a UTF-16 line form starts with its mark.
    QTextCodec* reader = QTextCodec::codecForUtfText(data, nullptr);
    QString firstLine;
    if (!reader) {
        // Latin-1 maps each byte to one character, so the header can be read before the real
        // encoding is known.
        firstLine = QString::fromLatin1(data.left(data.indexOf('\n')));
        QString name = firstLine.startsWith(QLatin1String("!encoding:")) ? firstLine.mid(10).trimmed() : QStringLiteral("UTF-8");
        reader = codecFor(parserEncoding(name));
        if (!reader) reader = codecFor(QStringLiteral("UTF-8"));
    }
    const QString text = reader->toUnicode(data);

    // UTF-8 holds until an "!encoding" line replaces it; a name given by the caller is never
    // replaced by that line.
    QString outEncoding = encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding;
    QList<Node> nodes;
    QList<int> top, stack;  // stack: open nodes by depth order
    // Depth, then the tag up to the first tab, then the remaining fields with their leading tab.
    static const QRegularExpression nodeRe(QStringLiteral("^(\\d+)\\)([^\\t]*)(.*)$"));
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        if (line.startsWith('!')) {
            const int colon = line.indexOf(':');
            // For "!encoding: UTF-8" the colon is at 9, so the key is the 8 characters after "!".
            // Without a colon the length -1 takes the whole rest as the key.
            const QString key = line.mid(1, colon < 0 ? -1 : colon - 1).trimmed();
            const QString value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
            if (key == QLatin1String("encoding")) {
                if (encoding.isEmpty()) outEncoding = value;
                else if (value != encoding)
                    *messages << QStringLiteral(" ignoring %1=%2 , using specified value '%3' instead").arg(key, value, encoding);
            } else {
                *messages << QStringLiteral("ERROR: unknown key %1='%2'").arg(key, value);
            }
            continue;
        }
        const auto m = nodeRe.match(line);
        if (!m.hasMatch()) {
            *error = QStringLiteral("unexpected character: %1").arg(line);
            return QByteArray();
        }
        Node nd;
        nd.n.depth = m.captured(1).toInt();
        nd.n.tag = m.captured(2);
        const QString rest = m.captured(3);
        for (const QString& field : rest.split('\t', Qt::SkipEmptyParts)) {
            // The first colon ends the field's kind; later ones belong to the JSON value.
            const int colon = field.indexOf(':');
            if (colon < 0) {
                *error = QStringLiteral("unexpected character: %1").arg(line);
                return QByteArray();
            }
            const QString kind = field.left(colon);
            QJsonValue v;
            if (!parseJson(field.mid(colon + 1), &v)) {
                *error = QStringLiteral("ValueError: %1").arg(field);
                return QByteArray();
            }
            if (kind == QLatin1String("attrs")) {
                for (const QJsonValue& pair : v.toArray()) {
                    const QJsonArray p = pair.toArray();
                    // The value keeps its JSON type, so numbers and null reach the writer as such.
                    nd.n.attrs.append({p.at(0).toString(), p.at(1)});
                }
            } else if (kind == QLatin1String("text") || kind == QLatin1String("cdata")) {
                nd.n.text = v.toString();
                nd.n.cdata = kind == QLatin1String("cdata");
            } else {
                *error = QStringLiteral("unexpected character: %1").arg(line);
                return QByteArray();
            }
        }
        nodes.append(nd);
        // Nodes as deep as the new one or deeper are closed first, which leaves its parent on top
        // of the stack. With depths 0, 1, 2, 1 the last node removes the entries at 2 and 1 and
        // becomes a child of the first. If nothing is left it is a top node.
        const int index = nodes.size() - 1;
        while (!stack.isEmpty() && nodes[stack.last()].n.depth >= nd.n.depth) stack.removeLast();
        if (stack.isEmpty()) top.append(index);
        else nodes[stack.last()].children.append(index);
        stack.append(index);
    }
    // A name the codecs do not know is written as the nearest one they do.
    if (!QTextCodec::codecForName(outEncoding.toLatin1())) outEncoding = parserEncoding(outEncoding);
    // outEncoding is settled by now, and the same name goes to the codec and to the XML
    // declaration, so the bytes and the declaration agree.
    QTextCodec* codec = codecFor(outEncoding);
    if (!codec) {
        *error = QStringLiteral("ERROR: unknown encoding '%1'").arg(outEncoding);
        return QByteArray();
    }
    return codec->fromUnicode(XmlWriter(nodes, codec, outEncoding).write(top));
}

QString revertedName(const QString& jsonPath)
{
    static const QRegularExpression ext(QStringLiteral("\\.(\\w{1,6})\\.json$"));
    const auto m = ext.match(jsonPath);
    return jsonPath + '.' + (m.hasMatch() ? m.captured(1) : QStringLiteral("xml"));
}

}  // namespace corvane::merge
