// The filter grid's spin box for serial fields.
#pragma once

#include <QSpinBox>

namespace corvane {
namespace legacy {

class HXSpinBox : public ::QSpinBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit HXSpinBox(QWidget* parent = nullptr) : ::QSpinBox(parent) {}
    void setMaxValue(int value) { setMaximum(value); }
};

}  // namespace legacy
}  // namespace corvane
