// Composing SQL conditions from parts. Each part is put in parentheses (unless it
// already is one group) and compared whole with the parts already present, so
// "a = 1" stays beside "a = 10" and an OR inside a part keeps its meaning.
#pragma once

#include <QString>
#include <QStringList>

namespace corvane::hxfilter {

// The part without a trailing ORDER BY; *order receives what followed it (null when none).
QString splitOrderBy(const QString& text, QString* order = nullptr);
// The text as one parenthesised group; an empty (blank) text stays empty.
QString wrap(const QString& part);
// The groups joined by " AND " at the top level of a composed condition.
QStringList topLevelParts(const QString& composed);
// Whether the part (wrapped) is one of the composed condition's top-level groups,
// or the whole of it.
bool containsPart(const QString& composed, const QString& part);
// composed AND (part), unless the part is empty or already present.
QString addPart(const QString& composed, const QString& part);

}  // namespace corvane::hxfilter
