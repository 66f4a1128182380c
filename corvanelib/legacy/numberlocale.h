// The locale and decimal separator the field editor widgets format numbers
// with: the application object's localeSystem and commaSeparator. The start
// sequence installs the application's source; until then the system locale.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>

namespace corvane {
namespace legacy {

struct NumberLocale {
    QLocale locale;
    QString commaSeparator;  // "," or "."
};

NumberLocale numberLocale();
// An empty function restores the system locale.
void setNumberLocaleSource(std::function<NumberLocale()> source);
// The decimal separator a locale writes ("," for es_ES), as the application derives it.
QString decimalSeparatorOf(const QLocale& locale);

}  // namespace legacy
}  // namespace corvane
