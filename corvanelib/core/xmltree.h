// A small XML element tree read with QXmlStreamReader: tag, attributes in order,
// text, tail and children (no parent links). Namespaced names are written
// "{uri}local". Comments and processing instructions are dropped; their
// surrounding text is joined. A null QString is "no text".
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QPair>
#include <QString>
#include <QVector>
#include <optional>
#include <vector>

namespace corvane {

struct XmlElement {
    QString tag;
    QVector<QPair<QString, QString>> attrib;
    QString text;
    QString tail;
    std::vector<XmlElement> children;

    bool hasAttribute(const QString& name) const;
    QString get(const QString& name, const QString& def = QString()) const;
    void set(const QString& name, const QString& value);
    // First / every direct child with the tag.
    const XmlElement* find(const QString& tag) const;
    XmlElement* find(const QString& tag);
    std::vector<const XmlElement*> findall(const QString& tag) const;
    // Text of the first child with the tag: def when there is none, "" when it has no text.
    QString findtext(const QString& tag, const QString& def = QString()) const;
    std::size_t size() const { return children.size(); }
};

struct XmlParseResult {
    std::optional<XmlElement> root;
    QString error;  // "line:column: message" when root is empty
};

// The deepest element nesting a reader of stored text accepts. Deeper documents are
// refused before a recursive reader (Qt's DOM, a walk over the tree) could exhaust
// the stack.
constexpr int kMaxXmlDepth = 1000;

// Strict parse of bytes: the document's declared encoding, UTF-8 by default; bytes
// that are not valid in it are an error.
XmlParseResult parseXml(const QByteArray& data);
// Parse of bytes read as ISO-8859-15 whatever the declaration says.
XmlParseResult parseXmlLatin9(const QByteArray& data);
XmlParseResult parseXml(const QString& text);

// Whether the elements of the text nest at most maxDepth deep. A text that is not
// well-formed counts as within: its own parser reports that.
bool xmlDepthWithin(const QString& text, int maxDepth = kMaxXmlDepth);

// QDomDocument::setContent on a text that passed xmlDepthWithin; a deeper document
// fails with that message, as a parse error would.
bool setDomContent(QDomDocument& doc, const QString& text, QString* message = nullptr, int* line = nullptr,
                   int* column = nullptr);

// A report template ("KugarTemplate"), a data document ("DOCTYPE QUERY_DATA") or an
// SVG image ("DOCTYPE svg") given as text goes through parse_for_duplicates and is
// parsed from the text; anything else is a file path. A failed parse is retried as
// ISO-8859-15; when that fails too the error is logged and nothing is returned.
std::optional<XmlElement> load2xml(const QString& source);

// "+", "(", ")", "*" written as __PLUS__, __LPAREN__, __RPAREN__, __ASTERISK__.
QString markXmlSpecials(const QString& text);
// markXmlSpecials, then keeps only the first of repeated attributes in a tag.
QString parse_for_duplicates(const QString& text);

// Indents the tree in place with two blanks per level.
void indent(XmlElement& element, int level = 0);

}  // namespace corvane
