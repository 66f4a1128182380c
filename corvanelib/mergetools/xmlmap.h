// The path-line form (".map") of a Designer form, written by xmlparse: one line
// per element, as many "/" as its depth, its name, its attributes in sorted
// order as "&name=value", and "(" + its trimmed text as a quoted literal + ")"
// when it has text; after the last child of an element a line ending in ";".
#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::merge {

// A malformed document sets `error` and answers nothing.
QByteArray xmlToMap(const QByteArray& xml, QString* error);
// A line that does not match (or jumps in depth) sets `error` ("error: ...")
// and answers nothing, so no partial form is written.
QByteArray mapToXml(const QByteArray& map, QString* error);

// Python-style quoted literal of a text and its reading back.
QString quoteLiteral(const QString& s);
bool unquoteLiteral(const QString& literal, QString* out);

}  // namespace corvane::merge
