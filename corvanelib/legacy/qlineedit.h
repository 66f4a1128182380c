// Legacy line edit: made without a parent (the layout that receives it adopts
// it); the parent given remains known as its owner, and names its remote
// events ("CreateWidget" when made, "setText").
#pragma once

#include <QLineEdit>
#include <QPointer>

namespace corvane {
namespace legacy {

class QLineEdit : public ::QLineEdit {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QLineEdit(QWidget* owner = nullptr);

    QWidget* owner() const { return owner_; }
    // The script's text property; posts "setText" on a remote desktop.
    void setTextValue(const QString& text);

private:
    QPointer<QWidget> owner_;
};

}  // namespace legacy
}  // namespace corvane
