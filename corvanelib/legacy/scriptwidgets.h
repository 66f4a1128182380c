// The small widgets of the script language: a labelled check box, a labelled
// line edit, a radio button and a group box that stacks what it is given.
#pragma once

#include <QRadioButton>
#include <QVariant>
#include <QWidget>

#include "legacy/qgroupbox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace corvane {
namespace legacy {

class CheckBox : public ::QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CheckBox(::QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    bool checked() const;
    void setChecked(bool on);
    ::QCheckBox* checkBox() const { return check_; }

private:
    ::QCheckBox* check_;
    ::QLabel* label_;
};

class LineEdit : public ::QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit LineEdit(::QWidget* parent = nullptr);
    QString label() const;
    void setLabel(const QString& text);
    QString text() const;
    void setText(const QString& text);
    ::QLineEdit* lineEdit() const { return edit_; }

private:
    ::QLabel* label_;
    ::QLineEdit* edit_;
};

class RadioButton : public ::QRadioButton {
    Q_OBJECT
public:
    Q_INVOKABLE explicit RadioButton(::QWidget* parent = nullptr) : ::QRadioButton(parent) { setChecked(false); }
};

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit GroupBox(::QWidget* parent = nullptr);
    void add(::QWidget* widget);

private:
    QVBoxLayout* layout_;
};

}  // namespace legacy
}  // namespace corvane
