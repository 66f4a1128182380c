// The script language's message and file dialogs. Questions go through the
// user-prompt interface, so tests answer them.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QVariant>

namespace corvane {
namespace legacy {

class MessageBox : public ::QMessageBox {
    Q_OBJECT
public:
    Q_INVOKABLE explicit MessageBox(::QWidget* parent = nullptr) : ::QMessageBox(parent) {}

    // A box of that icon with the buttons given (b1, b2 when valid); the title
    // defaults to "Corvane"; a form logs that it is not supported. Answers the
    // standard button chosen.
    static int msgbox(Icon icon, const QString& text, int button0, const QVariant& button1 = QVariant(),
                      const QVariant& button2 = QVariant(), const QVariant& title = QVariant(),
                      const QVariant& form = QVariant());
};

class FileDialog : public ::QFileDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit FileDialog(::QWidget* parent = nullptr) : ::QFileDialog(parent) {}

    // One to four texts: caption, start directory, filter, selected filter.
    // The chosen path, "" when cancelled, nothing for no or too many texts.
    static QVariant getOpenFileName(const QStringList& args);
    // The chosen directory with "/" appended, "" when cancelled; nothing on a
    // remote desktop. The start folder defaults to filedir("..").
    static QVariant getExistingDirectory(const QVariant& start = QVariant(), const QVariant& caption = QVariant());
};

}  // namespace legacy
}  // namespace corvane
