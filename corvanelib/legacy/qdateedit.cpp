#include "legacy/qdateedit.h"

#include "core/decorators.h"
#include "dgi/remoteevents.h"

#include <QDateTime>

namespace corvane {
namespace legacy {

namespace {
const QDate kNoDateShown(2000, 1, 1);
}

QDateEdit::QDateEdit(QWidget* parent, const QString& name) : ::QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    if (!name.isEmpty()) setObjectName(name);
    settingNoDate_ = true;
    ::QDateEdit::setDate(kNoDateShown);
    settingNoDate_ = false;
    date_ = date().toString(Qt::ISODate);
    // A date the user picks leaves the empty state.
    connect(this, &::QDateEdit::dateChanged, this, [this] {
        if (!settingNoDate_) noDate_ = false;
    });
    if (remoteDesktop()) postRemoteEvent(parentWidget(), QStringLiteral("CreateWidget"), QStringLiteral("QDateEdit"));
}

QVariant QDateEdit::dateText() const {
    if (noDate_) return QVariant();
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

void QDateEdit::setNoDate() {
    // The guard has to span the setDate call, because dateChanged is emitted before that call
    // returns.
    settingNoDate_ = true;
    ::QDateEdit::setDate(kNoDateShown);
    settingNoDate_ = false;
    noDate_ = true;
}

void QDateEdit::showDate(const QDate& date) {
    ::QDateEdit::setDate(date);
    noDate_ = false;
}

void QDateEdit::setDateText(const QVariant& value) {
    QString text;
    switch (static_cast<int>(value.type())) {
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    default:
        text = value.toString();
    }
    // Dropping all after ten characters removes a time part: "2024-03-05T10:20:00" is read as 5
    // March 2024.
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) showDate(date);
    postRemoteEvent(parentWidget(), QStringLiteral("setDate"), text);
}

void QDateEdit::setSeparator(const QString& separator) {
    separator_ = separator;
    setDisplayFormat(QStringLiteral("dd") + separator + QStringLiteral("MM") + separator + QStringLiteral("yyyy"));
}

void QDateEdit::setAutoAdvance(const QVariant& on) {
    CORVANE_MARK(NotImplementedWarn, [] {}, on);
}

}  // namespace legacy
}  // namespace corvane
