/*
 * Applies script-style values to Qt's combo and check boxes and posts each change as a remote
 * event.
 */
#include "legacy/qcombobox.h"

#include "dgi/remoteevents.h"

namespace corvane {
namespace legacy {

void QComboBox::setCurrentItem(const QVariant& index) {
    if (!index.isValid() || index.isNull()) return;
    setCurrentIndex(index.toInt());
    postRemoteEvent(this, QStringLiteral("setCurrentIndex"), index.toInt());
}

void QComboBox::insertStringList(const QStringList& texts) {
    postRemoteEvent(this, QStringLiteral("insertStringList"), texts);
    addItems(texts);
}

void QCheckBox::setCheckedValue(const QVariant& value) {
    // A string is compared exactly, so "True" unchecks the box, whereas toBool would read it as
    // true.
    const bool on = value.type() == QVariant::String ? value.toString() == QLatin1String("true") : value.toBool();
    setChecked(on);
    postRemoteEvent(parentWidget(), QStringLiteral("setChecked"), on);
}

}  // namespace legacy
}  // namespace corvane
