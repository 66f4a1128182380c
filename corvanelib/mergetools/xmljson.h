// The XML line form (".json") of xml2json: first line "!encoding: NAME", then
// one line per node, "depth)tag" followed by the tab-separated fields
// "attrs:" (sorted [name, value] pairs as JSON) and "text:"/"cdata:" (the
// trimmed text as a JSON string); empty fields are left out.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace corvane::merge {

// Converts an XML document; `encoding` is "auto" or a name. Messages go to
// `messages`; on a parse failure `error` is set and nothing is answered.
QByteArray xmlToLines(const QByteArray& xml, const QString& encoding, QStringList* messages, QString* error);

// Converts a line form back to XML; `encoding` overrides the file's setting
// unless empty. A malformed line sets `error` ("unexpected character: ...", "ValueError: ...") and
// nothing is answered, so no partial document is ever written.
QByteArray linesToXml(const QByteArray& lines, const QString& encoding, QStringList* messages, QString* error);

// The reverted file's name: the line form's name, "." and the extension found
// before ".json" (one to six characters), else "xml".
QString revertedName(const QString& jsonPath);

}  // namespace corvane::merge
