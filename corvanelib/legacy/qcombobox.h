// Legacy combo box: current item selected by index, lists appended.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QStringList>
#include <QVariant>

namespace corvane {
namespace legacy {

class QComboBox : public ::QComboBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QComboBox(QWidget* parent = nullptr) : ::QComboBox(parent) {}
    // Selects the index (nothing is ignored); posts "setCurrentIndex" on a remote desktop.
    void setCurrentItem(const QVariant& index);
    // Appends; posts "insertStringList" first on a remote desktop.
    void insertStringList(const QStringList& texts);
};

// Legacy check box: checked by a flag, or by a text that is exactly "true".
class QCheckBox : public ::QCheckBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QCheckBox(QWidget* parent = nullptr) : ::QCheckBox(parent) {}
    // Posts "setChecked" on a remote desktop.
    void setCheckedValue(const QVariant& value);
};

}  // namespace legacy
}  // namespace corvane
