// Legacy line edit: made without a parent (the layout that receives it adopts
// it); the parent given remains known as its owner.
#pragma once

#include <QLineEdit>
#include <QPointer>

namespace corvane {
namespace legacy {

class QLineEdit : public ::QLineEdit {
    Q_OBJECT
public:
    explicit QLineEdit(QWidget* owner = nullptr);

    QWidget* owner() const { return owner_; }

private:
    QPointer<QWidget> owner_;
};

}  // namespace legacy
}  // namespace corvane
