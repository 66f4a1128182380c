// Line differences in the form of Python 3.11's difflib.ndiff (no line junk, the
// blank and tab characters as character junk): each entry is "  " common,
// "- " only in a, "+ " only in b, or a "? " hint line (ending in "\n") that marks
// the changed characters of a near-matching pair.
#pragma once

#include <QStringList>

namespace corvane::merge {

QStringList ndiff(const QStringList& a, const QStringList& b);

// Python's str.isspace() for one code point.
bool pyIsSpace(char32_t c);

}  // namespace corvane::merge
