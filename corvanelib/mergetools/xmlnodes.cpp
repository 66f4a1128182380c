/*
 * Reads XML with expat into a flat list of nodes in document order, each with its depth, and
 * offers the encoding and JSON helpers the line forms are built on. The parser callbacks share one
 * Reader, whose stack of open elements gives the depth of a new node and tells where character
 * data belongs. A caller first settles an encoding name, by detection if need be, then reduces it
 * with parserEncoding() to one the parser can take, and passes that to readXmlNodes().
 */
#include "mergetools/xmlnodes.h"

#include <QTextCodec>
#include <algorithm>
#include <expat.h>
#include <uchardet.h>

namespace corvane::merge {

namespace {

// ISO-8859-15 differs from ISO-8859-1 in eight places; expat learns it here.
int XMLCALL unknownEncoding(void*, const XML_Char* name, XML_Encoding* info)
{
    // Refusing the name makes expat stop with an unknown-encoding error.
    if (QString::fromUtf8(name).compare(QLatin1String("ISO-8859-15"), Qt::CaseInsensitive) != 0)
        return XML_STATUS_ERROR;
    // Starts from Latin-1, where byte and code point are equal, and then replaces the differing
    // places; byte A4 becomes 20AC, the euro sign.
    for (int i = 0; i < 256; ++i) info->map[i] = i;
    const int diffs[][2] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                            {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};
    for (const auto& d : diffs) info->map[d[0]] = d[1];
    info->data = nullptr;
    // No conversion function is needed, as each byte maps to one character.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// State shared by the callbacks. Open elements are kept as indexes because appending to the node
// list may move its items.
struct Reader {
    QList<XmlNode>* nodes = nullptr;
    QList<int> open;  // indexes of the open elements
    bool inCdata = false;

    static QString s(const XML_Char* t) { return t ? QString::fromUtf8(t) : QString(); }
    // An absent value stays null, so it can be told from an empty string.
    static QJsonValue v(const XML_Char* t) { return t ? QJsonValue(QString::fromUtf8(t)) : QJsonValue(); }

    void add(XmlNode n)
    {
        // Sorting makes the result independent of the attribute order in the source, so files that
        // differ in that order alone give the same nodes.
        std::sort(n.attrs.begin(), n.attrs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        nodes->append(n);
    }

    static void XMLCALL xmlDecl(void* d, const XML_Char* version, const XML_Char* encoding, int standalone)
    {
        auto* r = static_cast<Reader*>(d);
        XmlNode n;
        n.depth = r->open.size();
        n.tag = QStringLiteral("?xml");
        n.attrs = {{QStringLiteral("version"), v(version)},
                   {QStringLiteral("encoding"), v(encoding)},
                   {QStringLiteral("standalone"), QJsonValue(standalone)}};
        r->add(n);
    }

    static void XMLCALL doctype(void* d, const XML_Char* name, const XML_Char* sysid, const XML_Char* pubid,
                                int hasInternalSubset)
    {
        auto* r = static_cast<Reader*>(d);
        XmlNode n;
        n.depth = r->open.size();
        n.tag = QStringLiteral("!") + s(name);
        n.attrs = {{QStringLiteral("systemId"), v(sysid)},
                   {QStringLiteral("publicId"), v(pubid)},
                   {QStringLiteral("has_internal_subset"), QJsonValue(hasInternalSubset)}};
        r->add(n);
    }

    static void XMLCALL start(void* d, const XML_Char* name, const XML_Char** atts)
    {
        auto* r = static_cast<Reader*>(d);
        XmlNode n;
        n.depth = r->open.size();
        n.tag = s(name);
        // expat hands over names and values in turn, ended by a null pointer.
        for (int k = 0; atts[k]; k += 2) n.attrs.append({s(atts[k]), QJsonValue(s(atts[k + 1]))});
        r->add(n);
        // Pushed after the node is added, so an element's depth does not count itself.
        r->open.append(r->nodes->size() - 1);
    }

    static void XMLCALL end(void* d, const XML_Char*)
    {
        auto* r = static_cast<Reader*>(d);
        XmlNode& n = (*r->nodes)[r->open.takeLast()];
        // Trimmed at the end tag, not in chars(): expat may deliver one text in several pieces,
        // and trimming each would lose spaces between them.
        n.text = n.text.trimmed();
    }

    static void XMLCALL chars(void* d, const XML_Char* t, int len)
    {
        auto* r = static_cast<Reader*>(d);
        if (r->open.isEmpty()) return;
        XmlNode& n = (*r->nodes)[r->open.last()];
        // Text before and after a child element is joined into one string.
        n.text += QString::fromUtf8(t, len);
        // One CDATA piece marks the whole text: a<![CDATA[b]]> gives "ab" with cdata set.
        if (r->inCdata) n.cdata = true;
    }

    static void XMLCALL comment(void* d, const XML_Char* t)
    {
        auto* r = static_cast<Reader*>(d);
        XmlNode n;
        n.depth = r->open.size();
        n.tag = QStringLiteral("#comment");
        n.text = s(t).trimmed();
        r->add(n);
    }

    static void XMLCALL cdataStart(void* d) { static_cast<Reader*>(d)->inCdata = true; }
    static void XMLCALL cdataEnd(void* d) { static_cast<Reader*>(d)->inCdata = false; }
};

}  // namespace

// On failure the list may already hold the nodes met before the error, so callers must go by the
// return value.
bool readXmlNodes(const QByteArray& data, const QString& encoding, QList<XmlNode>* nodes, QString* error)
{
    const QByteArray enc = encoding.toLatin1();
    // An encoding given here takes precedence over the one in the document's own declaration.
    XML_Parser p = XML_ParserCreate(enc.constData());
    if (!p) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    Reader r;
    r.nodes = nodes;
    XML_SetUserData(p, &r);
    XML_SetUnknownEncodingHandler(p, unknownEncoding, nullptr);
    XML_SetXmlDeclHandler(p, Reader::xmlDecl);
    XML_SetStartDoctypeDeclHandler(p, Reader::doctype);
    XML_SetElementHandler(p, Reader::start, Reader::end);
    XML_SetCharacterDataHandler(p, Reader::chars);
    XML_SetCommentHandler(p, Reader::comment);
    XML_SetCdataSectionHandler(p, Reader::cdataStart, Reader::cdataEnd);
    // The final 1 says that this is the whole document, so an unclosed element is reported as an
    // error.
    const bool ok = XML_Parse(p, data.constData(), int(data.size()), 1) == XML_STATUS_OK;
    if (!ok)
        *error = QStringLiteral("%1: line %2, column %3")
                     .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(p))))
                     .arg(XML_GetCurrentLineNumber(p))
                     .arg(XML_GetCurrentColumnNumber(p));
    // Freed after the error text is built, since code, line and column are read from the parser.
    XML_ParserFree(p);
    return ok;
}

// Looks at the first non-blank line for known openings and asks uchardet if none fits. `message`
// is written just when nothing is detected, so it should come in empty.
QString sniffEncoding(const QByteArray& data, QString* message)
{
    QString first;
    for (const QByteArray& l : data.split('\n')) {
        first = QString::fromLatin1(l).trimmed();
        if (!first.isEmpty()) break;
    }
    // Designer writes the root element on the doctype's line.
    if (first.startsWith(QLatin1String("<!DOCTYPE UI>")) || first.contains(QLatin1String("UTF-8"), Qt::CaseInsensitive))
        return QStringLiteral("UTF-8");
    static const char* const latin9[] = {"<ACTIONS>", "<!DOCTYPE TMD>", "<!DOCTYPE QRY>",
                                         "<!DOCTYPE KugarTemplate SYSTEM \"kugartemplate.dtd\">", "<!DOCTYPE TS>"};
    for (const char* l : latin9)
        if (first.startsWith(QLatin1String(l))) return QStringLiteral("ISO-8859-15");
    uchardet_t ud = uchardet_new();
    QString found;
    if (uchardet_handle_data(ud, data.constData(), size_t(data.size())) == 0) {
        uchardet_data_end(ud);
        // Copied into a QString before uchardet_delete() releases the detector that holds the
        // name.
        found = QString::fromLatin1(uchardet_get_charset(ud));
    }
    uchardet_delete(ud);
    if (found.isEmpty()) {
        *message = QStringLiteral("WARNING: no character set detected, taking the file as UTF-8");
        return QStringLiteral("UTF-8");
    }
    return found;
}

// Reduces any name to UTF-8, UTF-16, ISO-8859-1 or ISO-8859-15. The order of the tests matters:
// ISO-8859-15 must be caught before the general "ISO" test, which would make it ISO-8859-1.
QString parserEncoding(const QString& name)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("UTF-8") || n == QLatin1String("UTF-16") || n == QLatin1String("ISO-8859-1")) return n;
    // ISO-8859-15 is read as itself (expat learns it), so the euro sign survives.
    if (n == QLatin1String("ISO-8859-15") || n == QLatin1String("ISO8859-15") || n == QLatin1String("LATIN9"))
        return QStringLiteral("ISO-8859-15");
    // UTF-16LE becomes UTF-16, and a spelling such as utf8 becomes UTF-8.
    if (n.contains(QLatin1String("UTF"))) return n.contains(QLatin1String("16")) ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8");
    // windows-1252, for one, is read as ISO-8859-1.
    if (n.contains(QLatin1String("ISO")) || n.contains(QLatin1String("1252")) || n.startsWith(QLatin1String("CP")) ||
        n.startsWith(QLatin1String("WIN")))
        return QStringLiteral("ISO-8859-1");
    return QStringLiteral("UTF-8");
}

// The result is pure ASCII, so it reads the same in whichever of these encodings the line form is
// stored.
QString jsonString(const QString& s)
{
    QString out(QLatin1Char('"'));
    for (QChar c : s) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default:
            if (u < 0x20 || u > 0x7e) out += QStringLiteral("\\u%1").arg(u, 4, 16, QChar('0'));
            else out += c;
        }
    }
    return out + '"';
}

QString jsonValue(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined()) return QStringLiteral("null");
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Numbers are written without a fraction, so a standalone flag of -1 appears as -1.
    if (v.isDouble()) return QString::number(qint64(v.toDouble()));
    return jsonString(v.toString());
}

// Tries the exact name first and then the reduced one. The codec belongs to Qt and must not be
// deleted.
QTextCodec* codecFor(const QString& name)
{
    if (QTextCodec* c = QTextCodec::codecForName(name.toLatin1())) return c;
    return QTextCodec::codecForName(parserEncoding(name).toLatin1());
}

}  // namespace corvane::merge
