// What the report renderers share: the lenient reader of templates and data
// documents, the horizontal scale, special values, sums, image keys, page
// formats and the font search (logger "corvanelib.reports.parsertools").
//
// The reader keeps every value as written: only attribute names are marked
// ("+", "(", ")", "*" become __PLUS__, __LPAREN__, __RPAREN__, __ASTERISK__), so
// template fields and data attributes meet under the same names; names that are
// not valid XML names are accepted and the first of repeated attributes is kept.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "core/xmltree.h"

namespace corvane {

class Logger;

namespace kut {

// Lenient parse of a template or data text; nothing (with *error) for a text
// whose elements do not nest or that has no root element.
std::optional<XmlElement> readDocument(const QString& text, QString* error = nullptr);
// A renderer's template and data documents read together; when either does not
// read, "<who>: Problema al procesar <name>.kut" (or "... xml_data") is logged as
// an error on the renderer's logger with the reason at debug level, and false.
bool readReportDocuments(const Logger& log, const char* who, const QString& name, const QString& templateText,
                         const QString& dataText, std::optional<XmlElement>* tpl, std::optional<XmlElement>* data);

// The page a template's root asks for: margins, format in points, portrait.
struct PageSetup {
    double top = 0, bottom = 0, left = 0, right = 0;
    QPair<double, double> format;
    bool portrait = true;
};
PageSetup pageSetup(const XmlElement& root);

// A calculated item's script function (CalculationType 6) called with a node of
// the row's attributes and the field: its text, or nothing when it answers false or
// fails ("<who>:: Error llamando a function <f>" logged as an error).
std::optional<QString> callItemFunction(const Logger& log, const char* who, const QString& function,
                                        const XmlElement* row, const QString& field);

// The four markers of an attribute name.
QString markName(const QString& name);
// The markers turned back into characters.
QString restore_text(const QString& text);

constexpr double kRatio = 0.947;
inline double ratio_correction(double value) { return value * kRatio; }
// The integer Height of a section or item; 0 without one.
int getHeight(const XmlElement* element);

// Every descendant (depth first, document order) with one of the tags.
void collect(const XmlElement& root, const QString& tag, std::vector<const XmlElement*>& out);

// Special value of a name ("Fecha", "PageNo" ...); "None" for an unknown name.
QString getSpecial(const QString& name, int pageNumber);

// Value of a text for running sums: a number, "None" and other texts count 0.
double sumValue(const QString& text);

// A page format in points (first, second) for a page-size code; custom codes 30
// and 31 take the two sides in millimetres. Unknown codes log the warning and give A4.
QPair<double, double> converPageSize(int code, double customHeightMM = 0, double customWidthMM = 0);

// First "<key>.ttf" under the platform's font folders; nothing when none.
std::optional<QString> find_font(const QString& key);
// The font folders searched, in order.
QStringList fontFolders();

// "rgb" text "r,g,b" -> colour parts; black for anything else.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb parseColor(const QString& text, bool* ok = nullptr);

// The text of an item's value formatted by its DataType: 2 a number with
// Precision decimals in the system locale ("None" or no text: a null text),
// 3 a date year-month-day turned day-month-year; others unchanged.
QString formatted(const XmlElement& item, const QString& text);

// The text of a value as the data document writes it.
QString valueText(const QVariant& value);

}  // namespace kut
}  // namespace corvane
