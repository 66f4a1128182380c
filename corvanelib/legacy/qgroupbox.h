// Legacy group box and button group: bold title, no margins, and (unless the
// setting rucomportamiento/spacerLegacy is on) fixed height.
#pragma once

#include <QGroupBox>
#include <QVariant>

namespace corvane {
namespace legacy {

class QGroupBox : public ::QGroupBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QGroupBox(QWidget* parent = nullptr);
    int selectedId() const { return 0; }
    void setLineWidth(const QVariant& width);
    void setShown(const QVariant& on);
};

class QButtonGroup : public QGroupBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QButtonGroup(QWidget* parent = nullptr) : QGroupBox(parent) {}
};

}  // namespace legacy
}  // namespace corvane
