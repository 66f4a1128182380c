// Small conversions and helpers shared by every subsystem (logger "corvanelib.utils").
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

#include "core/logging.h"

class QObject;

namespace corvane {

// True when the object's class or one of its bases is named name, in any
// namespace ("HXFormDB" matches corvane::HXFormDB and a stand-in of that name).
bool derivesFrom(const QObject* object, const char* name);

// First element, or the default when empty; of a text, its first character.
QVariant one(const QVariantList& sequence, const QVariant& def = QVariant());
QVariant one(const QString& text, const QVariant& def = QVariant());

// The last quoted argument of a QT_TRANSLATE... wrapper, else the value's text
// (none gives "None").
QString auto_qt_translate_text(const QVariant& value);

// Text form of a value as scripts write it: a text as it is; a floating-point
// number with an integral value without ".0" ("12"), any other with its shortest
// exact form ("12.75"), infinities and NaN as "inf", "-inf", "nan"; other values
// in their standard text form (none "None", booleans "True"/"False").
QString ustr1(const QVariant& value);
QString ustr(const QVariantList& values);
template <class... A> QString ustr(const A&... values) { return ustr(QVariantList{Logger::toVariant(values)...}); }

// "t", "y", "1", "s" (sí), "on" -> true; "f", "n", "0", "off" -> false (trimmed,
// lower case, by first letter). Nothing for anything else, with the error text
// "Valor booleano no comprendido '%s'" in *error.
std::optional<bool> text2bool(const QVariant& value, QString* error = nullptr);

// "yyyy-MM-dd" (or "/", or eight digits) -> "dd-MM-yyyy".
QString dateAMDtoDMA(const QString& date);
// A text (cut before "T", year-month-day or day-month-year) or a date-time becomes a
// QDate; anything else is returned unchanged.
QVariant convert_to_qdate(const QVariant& value);

// Integer with thousands separators: "." when the decimal separator is ",", else ",".
// A null value stays null.
QVariant format_int(const QVariant& value, const QString& decimalSeparator);
// A value with a "." is rounded to `decimals`, its integer part grouped and joined to
// the padded decimals with the decimal separator. A value without "." (an integer)
// is written as if its decimals were zeros: 5 with two decimals gives "5,00".
// An empty text comes back unchanged.
QString format_double(const QVariant& value, int partInteger, int decimals, const QString& decimalSeparator);

void saveGeometryForm(const QString& name, const QVariant& geometry);
QVariant loadGeometryForm(const QString& name);  // invalid when absent

// Writes an XPM text once into tmpdir/cache/<db>/cacheXPM under the SHA-1 of the
// text + ".xpm" and gives its path; nothing for an empty text or without a project.
std::optional<QString> cacheXPM(const QString& xpm);

// Optional components, each probed by a function.
struct DependencyProbe {
    bool loaded = false;
    QString version;  // empty: unknown ("???")
    QString error;    // why it did not load
};
struct Dependency {
    QString name;
    QString hint;                          // the package to install
    std::function<DependencyProbe()> probe;
    QString minimumVersion;                // empty: no minimum
};
struct DependencyCheck {
    bool ok = true;
    std::optional<int> exitStatus;  // 32 when a required component is missing and not frozen
};
// Probes every component in order; failures give hints in the log and, with stop,
// a warning box on a local desktop (through the user prompt) and status 32 unless frozen.
DependencyCheck checkDependencies(const QVector<Dependency>& dependencies, bool stop = true);
QStringList& DEPENDECIE_CHECKED();

void version_check(const QString& name, const QString& found, const QString& minimum);
// "5.11.0" -> [5, 11]; nothing when a piece is not a number.
std::optional<QList<int>> version_normalize(const QString& version);

}  // namespace corvane
