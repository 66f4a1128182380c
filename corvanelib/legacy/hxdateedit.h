// The field editor's date edit: nothing, "NAN" or "" is the empty state, any
// other value goes through the shared date conversion.
#pragma once

#include "legacy/qdateedit.h"

namespace corvane {
namespace legacy {

class HXDateEdit : public QDateEdit {
    Q_OBJECT
public:
    static constexpr const char* DMY = "dd-MM-yyyy";

    Q_INVOKABLE explicit HXDateEdit(QWidget* parent = nullptr, const QString& name = QString());

    void setOrder(const QString& format) { setDisplayFormat(format); }
    // Also the script's setDate; on a local desktop the style sheet becomes
    // "color: black", on a remote one "setDate" is posted (and the date set here too).
    void setDateText(const QVariant& value) override;

    QPointer<QWidget> _parent;

signals:
    void valueChanged();
};

}  // namespace legacy
}  // namespace corvane
