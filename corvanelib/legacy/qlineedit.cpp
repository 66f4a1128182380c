/*
 * Posts creation and script text changes under the remembered owner, with the event ahead of the
 * local change; owner_ turns null if that widget is destroyed.
 */
#include "legacy/qlineedit.h"

#include "dgi/remoteevents.h"

namespace corvane {
namespace legacy {

QLineEdit::QLineEdit(QWidget* owner) : ::QLineEdit(nullptr), owner_(owner) {
    postRemoteEvent(owner_, QStringLiteral("CreateWidget"), QStringLiteral("QLineEdit"));
}

void QLineEdit::setTextValue(const QString& text) {
    postRemoteEvent(owner_, QStringLiteral("setText"), text);
    setText(text);
}

}  // namespace legacy
}  // namespace corvane
