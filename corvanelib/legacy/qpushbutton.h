// Legacy push and tool buttons.
#pragma once

#include <QIcon>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>

namespace corvane {
namespace legacy {

class QPushButton : public ::QPushButton {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QPushButton(QWidget* parent = nullptr) : ::QPushButton(parent) {}
    explicit QPushButton(const QString& text, QWidget* parent = nullptr) : ::QPushButton(text, parent) {}
    // Takes an icon, not a pixmap, so Qt renders it for the button's icon size and state.
    void setPixmap(const QIcon& icon) { setIcon(icon); }
};

class QToolButton : public ::QToolButton {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QToolButton(QWidget* parent = nullptr) : ::QToolButton(parent) {}
    // Shown pressed or released.
    void setToggleButton(bool on) { setDown(on); }
    // Reads Qt's down state, which a user's press also sets while it is held, so this isn't a
    // record of the last setToggleButton call.
    bool toggleButton() const { return isDown(); }
    QVariant buttonGroupId() const { return buttonGroupId_; }
    void setButtonGroupId(const QVariant& id) { buttonGroupId_ = id; }
    void setUsesBigPixmap(const QVariant& on);
    void setUsesTextLabel(const QVariant& on);

private:
    // Stored for the caller alone, since setting it puts the button in no group; invalid until
    // set.
    QVariant buttonGroupId_;
};

}  // namespace legacy
}  // namespace corvane
