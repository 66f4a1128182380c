// Every question, message box and progress indicator that a subsystem shows
// goes through this interface, so no subsystem builds dialogs itself and tests
// answer without a display.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <optional>

class QWidget;

namespace corvane {

class UserPrompt {
public:
    virtual ~UserPrompt() = default;

    // parent may be null: the active window is used.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    // A box with the icon (question, information, warning, ...) and the buttons.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QMessageBox::Icon icon = QMessageBox::Question) = 0;
    // The chosen font, or nothing when cancelled.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual void aboutQt(QWidget* parent) = 0;

    // A progress indicator: start with the number of steps, set steps, end.
    virtual void progressStart(const QString& title, const QString& text, int steps) = 0;
    virtual void progressSet(int step) = 0;
    virtual void progressEnd() = 0;

    // The prompt in use: the one installed, else the Qt one.
    static UserPrompt& get();
    // Installs a prompt (not owned); null restores the Qt one.
    static void install(UserPrompt* prompt);
};

// Qt's dialogs. Without a widget application (no display) nothing is shown:
// the text goes to the log and the default answer is given.
class QtUserPrompt : public UserPrompt {
public:
    QtUserPrompt();
    ~QtUserPrompt() override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                         QMessageBox::Icon icon = QMessageBox::Question) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    void aboutQt(QWidget* parent) override;
    void progressStart(const QString& title, const QString& text, int steps) override;
    void progressSet(int step) override;
    void progressEnd() override;

private:
    struct Progress;
    Progress* progress_ = nullptr;
};

}  // namespace corvane
