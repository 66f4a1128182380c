/*
 * Turns a variant into label text, spelling booleans and the invalid value as Python does and
 * handing other types to pystr.
 */
#include "legacy/qlabel.h"

#include "core/logging.h"

namespace corvane {
namespace legacy {

QString textOf(const QVariant& value) {
    switch (static_cast<int>(value.type())) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // An invalid QVariant reports this type.
    case QMetaType::UnknownType:
        return QStringLiteral("None");
    default:
        return pystr(value);
    }
}

void QLabel::setTextValue(const QVariant& value) { ::QLabel::setText(textOf(value)); }

}  // namespace legacy
}  // namespace corvane
