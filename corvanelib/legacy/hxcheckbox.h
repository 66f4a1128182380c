// Check box of the filter grid and grid cells; the second constructor argument
// (a row number some callers pass) is ignored.
#pragma once

#include <QCheckBox>
#include <QVariant>

namespace corvane {
namespace legacy {

class HXCheckBox : public ::QCheckBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit HXCheckBox(QWidget* parent = nullptr, const QVariant& ignored = QVariant())
        : ::QCheckBox(parent) {
        Q_UNUSED(ignored);
        setContentsMargins(0, 0, 0, 0);
    }
};

}  // namespace legacy
}  // namespace corvane
