/*
 * Maps script calls for text, format and auto-formatting onto Qt's text edit, with markers around
 * the parts that are incomplete or not implemented.
 */
#include "legacy/qtextedit.h"

#include "core/decorators.h"
#include "dgi/remoteevents.h"

namespace corvane {
namespace legacy {

void QTextEdit::setTextValue(const QString& text) {
    postRemoteEvent(parentWidget(), QStringLiteral("setText"), text);
    setText(text);
}

void QTextEdit::setTextFormat(const QVariant& format) {
    CORVANE_MARK(Incomplete, [&] {
        // A value that doesn't convert to a number also gives 0 here, and no other format turns
        // editing back on.
        if (format.toInt() == 0) setReadOnly(true);
    }, format);
}

void QTextEdit::setAutoFormatting(int value) {
    ::QTextEdit::AutoFormatting flags(value);
    if (value == 0) {
        flags = ::QTextEdit::AutoAll;
        setTextColor(Qt::white);
    }
    ::QTextEdit::setAutoFormatting(flags);
}

QVariant QTextEdit::textFormat() { return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }); }

void QTextEdit::setShown(const QVariant& on) { CORVANE_MARK(NotImplementedWarn, [] {}, on); }

}  // namespace legacy
}  // namespace corvane
