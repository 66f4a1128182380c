// Every question, message box, text input and progress indicator that any
// subsystem shows goes through this one interface, so no subsystem builds
// dialogs itself and tests answer without a display.
//
// Contract:
// - `localDesktop` says whether a person can answer on a local desktop. Callers
//   whose Part asks a question only on a local desktop test it first; the other
//   operations may be called in any case.
// - Without a desktop (no widget application, an offscreen or minimal platform,
//   or a display interface that is not local) nothing is shown: message boxes
//   log their text (at warning level, so it shows by default), questions log
//   it and answer the default button, a text input, a choice, a colour, a
//   file or folder answers nothing (cancelled), the font dialog answers
//   nothing, and a dialog a script built is not run (rejected, 0).
// - `get` answers the installed prompt, else the one that logs (no desktop).
//   The start sequence installs the display interface's prompt; tests install
//   fakes. Main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace corvane {

class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    // Whether a person can answer on a local desktop.
    virtual bool localDesktop() const { return true; }

    // parent may be null: the active window is used.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // A box with the icon (question, information, warning, ...) and the buttons.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QMessageBox::Icon icon = QMessageBox::Question) = 0;
    // A line of text asked with a label; nothing when cancelled.
    virtual std::optional<QString> getText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text = QString());
    // One of the items (the current one first chosen), or typed when editable;
    // nothing when cancelled.
    virtual std::optional<QString> getItem(QWidget* parent, const QString& title, const QString& label,
                                           const QStringList& items, int current = 0, bool editable = true);
    // A colour; nothing when cancelled.
    virtual std::optional<QColor> getColor(QWidget* parent, const QColor& initial);
    // A file to open (selectedFilter, when given, is the filter shown first and the
    // one chosen); nothing when cancelled.
    virtual std::optional<QString> getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                                   const QString& filter, QString* selectedFilter = nullptr);
    // A file name to save to, proposing `name`; nothing when cancelled.
    virtual std::optional<QString> getSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                                   const QString& filter);
    // A folder; nothing when cancelled.
    virtual std::optional<QString> getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
    // Runs a dialog that a script built; its result (QDialog::Accepted or Rejected).
    virtual int execDialog(QDialog* dialog);
    // The chosen font, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual void aboutQt(QWidget* parent) = 0;

    // A progress indicator: start with the number of steps, set steps, end.
    virtual void progressStart(const QString& title, const QString& text, int steps) = 0;
    virtual void progressSet(int step) = 0;
    virtual void progressEnd() = 0;
    // The same with a cancel button of that text; progressCanceled tells whether it
    // was pressed (never without a desktop).
    virtual void progressStartCancelable(const QString& title, const QString& text, int steps,
                                         const QString& /*cancelText*/) {
        progressStart(title, text, steps);
    }
    // The text under the title, per item of the work.
    virtual void progressSetLabel(const QString& /*text*/) {}
    virtual bool progressCanceled() { return false; }

    // Hides the start's splash screen before a dialog appears.
    virtual void hideSplash() {}

    // The prompt in use: the one installed, else the logging one.
    static UserPrompt& get();
    // Installs a prompt (not owned); null restores the logging one.
    static void install(UserPrompt* prompt);
    // The installed prompt, null when none is.
    static UserPrompt* installed();
};

// Shows nothing: texts go to the log, questions answer their default.
class LogUserPrompt : public UserPrompt {
public:
    bool localDesktop() const override { return false; }
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon = QMessageBox::Question) override;
    std::optional<QString> getText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text = QString()) override;
    std::optional<QString> getItem(QWidget* parent, const QString& title, const QString& label,
                                   const QStringList& items, int current = 0, bool editable = true) override;
    std::optional<QColor> getColor(QWidget* parent, const QColor& initial) override;
    std::optional<QString> getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter, QString* selectedFilter = nullptr) override;
    std::optional<QString> getSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                           const QString& filter) override;
    std::optional<QString> getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override;
    int execDialog(QDialog* dialog) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    void aboutQt(QWidget* parent) override;
    void progressStart(const QString& title, const QString& text, int steps) override;
    void progressSet(int step) override;
    void progressEnd() override;
    void progressSetLabel(const QString& text) override;
};

}  // namespace corvane
