// The field editor's line edit: numbers shown in the application's locale
// (grouped while unfocused, plain while edited), values read back plain.
// Qt's text()/setText() are not virtual: the display form is set through
// setDisplayText and the value read through valueText (the script names
// setText and text); nothing calls them through a QLineEdit*.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QVariant>

namespace corvane {
namespace legacy {

class HXLineEdit : public ::QLineEdit {
    Q_OBJECT
public:
    // Bound to the owner's field when the parent is a field editor with one.
    Q_INVOKABLE explicit HXLineEdit(QWidget* parent = nullptr, const QString& name = QString());

    // Nothing or "" shows ""; a focused editor (with checkFocus) shows the text
    // as given; otherwise the display form of its type. On a remote desktop
    // only "setText" is posted.
    void setDisplayText(const QVariant& value, bool checkFocus = true);
    // The plain value: numbers with "." and without group separators; a text
    // that does not read as a number unchanged.
    QString valueText() const;
    void setMaxValue(const QVariant& value) { _maxValue = value; }

    // The display form of a text for this editor's type.
    QString displayForm(const QString& text) const;

    QString _tipo;  // field type, empty without a field
    int partDecimal = 0;
    int partInteger = 0;
    bool autoSelect = false;
    QVariant _maxValue;
    QString name_;
    QPointer<QWidget> _parent;

signals:
    void lostFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool numeric() const;
};

}  // namespace legacy
}  // namespace corvane
