// XML documents as a flat list of nodes in document order, read with expat:
// elements (their attributes and their own trimmed text), comments ("#comment"),
// the XML declaration ("?xml": version, encoding, standalone, as expat reports
// them) and the document type ("!" + its name: systemId, publicId,
// has_internal_subset). Depth 0 is the document level.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

class QTextCodec;

namespace corvane::merge {

struct XmlNode {
    int depth = 0;
    QString tag;
    QList<QPair<QString, QJsonValue>> attrs;  // sorted by name
    QString text;                             // trimmed
    bool cdata = false;
};

// Parses `data` decoding it as `encoding` ("UTF-8", "UTF-16", "ISO-8859-1" or
// "ISO-8859-15"); a malformed document sets `error` and answers false.
bool readXmlNodes(const QByteArray& data, const QString& encoding, QList<XmlNode>* nodes, QString* error);

// The encoding of a file by its first non-empty line (see xml2json), else by
// the character-set detector; `message` is set when nothing could be detected.
QString sniffEncoding(const QByteArray& data, QString* message);
// The decoding handed to the parser for an encoding name.
QString parserEncoding(const QString& name);

// Python's json.dumps of a text (ASCII only, \uXXXX escapes).
QString jsonString(const QString& s);
QString jsonValue(const QJsonValue& v);

// The codec for an encoding name, or null.
QTextCodec* codecFor(const QString& name);

}  // namespace corvane::merge
