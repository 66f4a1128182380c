/*
 * Shows a value of loose type as a date in a field of fixed width, and reports the result to the
 * remote client when there is one.
 */
#include "legacy/hxdateedit.h"

#include "core/utils.h"
#include "dgi/remoteevents.h"

namespace corvane {
namespace legacy {

HXDateEdit::HXDateEdit(QWidget* parent, const QString& name) : QDateEdit(parent, name), _parent(parent) {
    setMinimumWidth(90);
    setMaximumWidth(90);
}

void HXDateEdit::setDateText(const QVariant& value) {
    const bool empty = value.isNull() || value.toString().isEmpty() || value.toString() == QLatin1String("NAN");
    if (empty) {
        setNoDate();
    } else {
        const QVariant converted = convert_to_qdate(value);
        const QDate date = converted.toDate();
        // A value that does not convert to a valid date leaves the date shown so far in place.
        if (converted.type() == QVariant::Date && date.isValid()) showDate(date);
    }
    if (remoteDesktop())
        postRemoteEvent(_parent, QStringLiteral("setDate"), date().toString());
    else
        setStyleSheet(QStringLiteral("color: black"));
}

}  // namespace legacy
}  // namespace corvane
