/*
 * Decides while the user types whether a number text is kept. The validators start from Qt's own
 * check and mostly turn its in-between answer into a plain yes or no, with exceptions for signs
 * and half-typed numbers. The double validator also works in the application's number locale and
 * may change the text it checks.
 */
#include "dataaware/hxvalidators.h"

#include "legacy/numberlocale.h"

namespace corvane {

namespace {

QLocale validatorLocale() {
    QLocale l = legacy::numberLocale().locale;
    // Without this a dot could be read as a thousands separator in a comma locale, and 1.234 would
    // pass as 1234.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    return l;
}

}  // namespace

HXDoubleValidator::HXDoubleValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent) {
    setNotation(StandardNotation);
    setLocale(validatorLocale());
}

HXDoubleValidator::HXDoubleValidator(QObject* parent) : QDoubleValidator(parent) {
    setNotation(StandardNotation);
    setLocale(validatorLocale());
}

QValidator::State HXDoubleValidator::validate(QString& input, int& pos) const {
    if (legacy::numberLocale().commaSeparator == QLatin1String(",") && input.endsWith(QLatin1Char('.')))
        input[input.size() - 1] = QLatin1Char(',');
    if (input.size() == 1 && !input[0].isDigit() && input[0] != QLatin1Char(',') && input[0] != QLatin1Char('.'))
        return Invalid;
    State st = QDoubleValidator::validate(input, pos);
    // An empty text keeps the base answer, which for Qt is Intermediate, so the field can be
    // emptied while typing.
    if (st == Acceptable || input.isEmpty()) return st;
    if (input.startsWith(QLatin1Char('-'))) {
        // A copy is checked, so input keeps its sign, and the cursor position moves back one place
        // to fit the copy. This is what lets -5 pass when the bottom is 0.
        QString rest = input.mid(1);
        int p = qMax(0, pos - 1);
        if (QDoubleValidator::validate(rest, p) == Acceptable) return Acceptable;
    }
    return input.size() == 1 ? Acceptable : Invalid;
}

HXIntValidator::HXIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

HXIntValidator::HXIntValidator(QObject* parent) : QIntValidator(parent) {}

QValidator::State HXIntValidator::validate(QString& input, int& pos) const {
    if (input.isEmpty()) return Acceptable;
    State st = QIntValidator::validate(input, pos);
    if (st == Acceptable) return st;
    if (input.startsWith(QLatin1Char('-')) && input.size() > 1) {
        QString rest = input.mid(1);
        int p = qMax(0, pos - 1);
        if (QIntValidator::validate(rest, p) == Acceptable) return Acceptable;
    }
    // A lone sign waits for its digits; any other lone character would be stored as 0.
    if (input == QLatin1String("-") || input == QLatin1String("+")) return Acceptable;
    return Invalid;
}

HXUIntValidator::HXUIntValidator(int bottom, int top, QObject* parent) : QIntValidator(bottom, top, parent) {}

HXUIntValidator::HXUIntValidator(QObject* parent) : QIntValidator(parent) {}

QValidator::State HXUIntValidator::validate(QString& input, int& pos) const {
    if (input.isEmpty()) return Acceptable;
    QIntValidator range(0, 1000000000);
    // The temporary validator starts in the default locale, so it takes this one's to read the
    // digits the same way.
    range.setLocale(locale());
    return range.validate(input, pos) == Acceptable ? Acceptable : Invalid;
}

}  // namespace corvane
