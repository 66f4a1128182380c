// Legacy label: any value shown in its text form; icons taken at 32 x 32.
#pragma once

#include <QIcon>
#include <QLabel>
#include <QVariant>

namespace corvane {
namespace legacy {

class QLabel : public ::QLabel {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QLabel(QWidget* parent = nullptr) : ::QLabel(parent) {}

    // Script setText and the text property: the value's text form.
    void setTextValue(const QVariant& value);
    void setIcon(const QIcon& icon) { ::QLabel::setPixmap(icon.pixmap(32, 32)); }
    void setShown(bool on) { setVisible(on); }
};

// A value's text form as Python's str gives it for the values scripts pass.
QString textOf(const QVariant& value);

}  // namespace legacy
}  // namespace corvane
