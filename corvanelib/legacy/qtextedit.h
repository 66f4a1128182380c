// Legacy text edit and dialog.
#pragma once

#include <QDialog>
#include <QTextEdit>
#include <QVariant>

namespace corvane {
namespace legacy {

class QTextEdit : public ::QTextEdit {
    Q_OBJECT
public:
    static constexpr int LogText = 0;
    Q_INVOKABLE explicit QTextEdit(QWidget* parent = nullptr) : ::QTextEdit(parent) {}
    // Qt's text setter (rich text accepted); posts "setText" on a remote desktop.
    void setTextValue(const QString& text);
    // 0 (plain or log text) makes the edit read-only.
    void setTextFormat(const QVariant& format);
    // 0 becomes AutoAll, with white text.
    void setAutoFormatting(int value);
    QVariant textFormat();
    void setShown(const QVariant& on);
};

class QDialog : public ::QDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QDialog(QWidget* parent = nullptr) : ::QDialog(parent) {}
};

}  // namespace legacy
}  // namespace corvane
