/*
 * Switches a field between a grouped display form in the user's locale and an ungrouped form for
 * editing, while valueText yields plain text with a decimal point. The field type, read from the
 * owning editor at construction, selects the conversion. Gaining focus goes through valueText to
 * the editing form, and losing it restores the display form. Text that fails to parse is kept as
 * it stands.
 */
#include "legacy/hxlineedit.h"

#include "dgi/remoteevents.h"
#include "legacy/fieldeditorowner.h"
#include "legacy/numberlocale.h"

#include <QFocusEvent>
#include <QValidator>

namespace corvane {
namespace legacy {

namespace {

// A leading "-" set aside while the rest is read.
struct Signed {
    // The sign is kept as text so that a value rounding to zero does not lose it: -0.004 with two
    // decimals still shows a minus.
    bool negative;
    QString rest;
    explicit Signed(const QString& text)
        : negative(text.startsWith(QLatin1Char('-'))), rest(negative ? text.mid(1) : text) {}
    QString with(const QString& body) const { return negative ? QLatin1Char('-') + body : body; }
};

QString groupSeparator(const NumberLocale& nl) {
    return nl.commaSeparator == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
}

}  // namespace

HXLineEdit::HXLineEdit(QWidget* parent, const QString& name) : ::QLineEdit(parent), name_(name), _parent(parent) {
    const HXFieldEditorOwner* owner = fieldEditorOwner(parent);
    const auto field = owner ? owner->editorField() : std::nullopt;
    if (!field) return;
    _tipo = field->type;
    partInteger = field->partInteger;
    // Until this is raised, a double is displayed rounded to a whole number.
    partDecimal = 0;
    autoSelect = true;
    // A length of 0 means no limit: Qt's maximum length 0 would take no text at all.
    if (_tipo == QLatin1String("string") && field->length > 0) setMaxLength(field->length);
    if (numeric()) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Other types, "serial" among them, are treated as plain text: no grouping and no right alignment.
bool HXLineEdit::numeric() const {
    return _tipo == QLatin1String("double") || _tipo == QLatin1String("int") || _tipo == QLatin1String("uint");
}

// Expects a double with a decimal point. With a comma locale that groups by points and partDecimal
// 2, "-1234567.5" is split from its sign, read as 1234567,5 and returned as "-1.234.567,50".
QString HXLineEdit::displayForm(const QString& text) const {
    const NumberLocale nl = numberLocale();
    bool ok = false;
    if (_tipo == QLatin1String("double")) {
        const Signed s(text);
        QString body = s.rest;
        if (nl.commaSeparator == QLatin1String(",")) body.replace(QLatin1Char('.'), QLatin1Char(','));
        const double d = nl.locale.toDouble(body, &ok);
        return ok ? s.with(nl.locale.toString(d, 'f', partDecimal)) : text;
    }
    if (_tipo == QLatin1String("int")) {
        const qlonglong n = nl.locale.toLongLong(text, &ok);
        return ok ? nl.locale.toString(n) : text;
    }
    if (_tipo == QLatin1String("uint")) {
        const qulonglong n = nl.locale.toULongLong(text, &ok);
        return ok ? nl.locale.toString(n) : text;
    }
    return text;
}

void HXLineEdit::setDisplayText(const QVariant& value, bool checkFocus) {
    const QString text = value.isNull() ? QString() : value.toString();
    // On a remote desktop the text is only posted; the local widget keeps its old content.
    if (remoteDesktop()) {
        postRemoteEvent(_parent, QStringLiteral("setText"), text);
        return;
    }
    if (text.isEmpty())
        ::QLineEdit::setText(QString());
    else if (checkFocus && hasFocus())
        ::QLineEdit::setText(text);
    else
        ::QLineEdit::setText(displayForm(text));
}

// Reverses the display form: "-1.234.567,50" in such a locale gives "-1234567.5". The shortest
// precision drops padding zeros, and the 'f' format avoids exponents.
QString HXLineEdit::valueText() const {
    const QString text = ::QLineEdit::text();
    if (text.isEmpty()) return text;
    const NumberLocale nl = numberLocale();
    bool ok = false;
    if (_tipo == QLatin1String("double")) {
        const Signed s(text);
        const double d = nl.locale.toDouble(s.rest, &ok);
        return ok ? s.with(QString::number(d, 'f', QLocale::FloatingPointShortest)) : text;
    }
    if (_tipo == QLatin1String("int")) {
        const qlonglong n = nl.locale.toLongLong(text, &ok);
        return ok ? QString::number(n) : text;
    }
    if (_tipo == QLatin1String("uint")) {
        const qulonglong n = nl.locale.toULongLong(text, &ok);
        return ok ? QString::number(n) : text;
    }
    return text;
}

void HXLineEdit::focusInEvent(QFocusEvent* event) {
    if (isReadOnly()) return;
    if (numeric()) {
        // Reformatting is not an edit, so signals are held back and then returned to their earlier
        // state.
        const bool blocked = blockSignals(true);
        const NumberLocale nl = numberLocale();
        QString text = valueText();
        if (_tipo == QLatin1String("double") && !text.isEmpty()) {
            const Signed s(text);
            bool ok = false;
            const double d = s.rest.toDouble(&ok);
            // Brings back the locale's decimal sign and the fixed decimals, so "1234567.5" becomes
            // "1.234.567,50"; removing the separator below leaves "1234567,50".
            if (ok) text = s.with(nl.locale.toString(d, 'f', partDecimal));
        }
        text.remove(groupSeparator(nl));
        if (const QValidator* v = validator()) {
            int pos = 0;
            // Called for the changes a validator may make to text through the reference; its
            // verdict is not used.
            v->validate(text, pos);
        }
        ::QLineEdit::setText(text);
        blockSignals(blocked);
    }
    // Has to follow setText, which clears any selection.
    if (autoSelect && !hasSelectedText() && !isReadOnly()) selectAll();
    ::QLineEdit::focusInEvent(event);
}

void HXLineEdit::focusOutEvent(QFocusEvent* event) {
    if (numeric()) {
        const QString text = ::QLineEdit::text();
        // Parsed directly because the text is already in locale form: displayForm would turn the
        // grouping point of "1.234" into a decimal comma.
        if (_tipo == QLatin1String("double")) {
            const Signed s(text);
            const NumberLocale nl = numberLocale();
            bool ok = false;
            const double d = nl.locale.toDouble(s.rest, &ok);
            if (ok) ::QLineEdit::setText(s.with(nl.locale.toString(d, 'f', partDecimal)));
        } else {
            setDisplayText(text, false);
        }
    }
    ::QLineEdit::focusOutEvent(event);
    // Emitted last, so listeners find the text already reformatted.
    emit lostFocus();
}

}  // namespace legacy
}  // namespace corvane
