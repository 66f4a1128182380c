// Small text helpers shared by the metadata classes and the table-definition reader.
#pragma once

#include <QString>

namespace corvane {
namespace md {

// The last quoted argument of a QT_TRANSLATE...(...) wrapper, or the text unchanged.
QString stripTranslateWrapper(const QString& text);

// Flags of table definitions: true only for the exact text "true".
inline bool isTrueFlag(const QString& text) { return text == QLatin1String("true"); }

// A text between single quotes with every single quote inside doubled.
QString quoted(const QString& text);

}  // namespace md
}  // namespace corvane
