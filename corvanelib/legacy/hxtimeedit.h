// The field editor's time edit ("hh:mm:ss"), taking "h:m:s" texts or times.
#pragma once

#include <QPointer>
#include <QTimeEdit>
#include <QVariant>

namespace corvane {
namespace legacy {

class HXTimeEdit : public ::QTimeEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit HXTimeEdit(QWidget* parent = nullptr);

    // A text is split at ":" into three integers (all required, else nothing
    // changes); a QTime is taken as it is. Posts "setTime" on a remote desktop.
    void setTimeValue(const QVariant& value);

    QPointer<QWidget> _parent;
};

}  // namespace legacy
}  // namespace corvane
