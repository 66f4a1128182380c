// Legacy date edit: dates read and written as "yyyy-MM-dd" texts, whatever
// the display separator, and an explicit "no date" state (read as nothing)
// that a real 1 January 2000 never collides with.
#pragma once

#include <QDateEdit>
#include <QPointer>
#include <QVariant>

namespace corvane {
namespace legacy {

class QDateEdit : public ::QDateEdit {
    Q_OBJECT
public:
    // Display "dd-MM-yyyy", separator "-"; starts with no date. On a remote
    // desktop "CreateWidget" ("QDateEdit") is posted.
    Q_INVOKABLE explicit QDateEdit(QWidget* parent = nullptr, const QString& name = QString());

    // "yyyy-MM-dd", or an invalid QVariant for no date.
    QVariant dateText() const;
    // A text (its first ten characters read as "yyyy-MM-dd"), a date or
    // date-time, or any other value's text form; a value that gives no valid
    // date changes nothing. Posts "setDate" on a remote desktop.
    virtual void setDateText(const QVariant& value);
    // The explicit empty state.
    void setNoDate();
    bool noDate() const { return noDate_; }

    void setSeparator(const QString& separator);
    QString separator() const { return separator_; }
    void setAutoAdvance(const QVariant& on);

    QString date_;  // the value at construction, in ISO form

protected:
    // Shows a real date (leaves the empty state).
    void showDate(const QDate& date);

private:
    QString separator_ = QStringLiteral("-");
    bool noDate_ = true;
    bool settingNoDate_ = false;
};

}  // namespace legacy
}  // namespace corvane
