// Small text helpers shared by the metadata classes and the table-definition reader.
#pragma once

#include "sql/xjsqldriver.h"

#include <QString>

namespace corvane {
namespace md {

// The last quoted argument of a QT_TRANSLATE...(...) wrapper, or the text unchanged.
inline QString stripTranslateWrapper(const QString& text) { return sqlvalue::stripTranslateWrapper(text); }

// Flags of table definitions: true only for the exact text "true".
inline bool isTrueFlag(const QString& text) { return text == QLatin1String("true"); }

// A text between single quotes with every single quote inside doubled.
inline QString quoted(const QString& text) { return sqlvalue::quoted(text); }

}  // namespace md
}  // namespace corvane
