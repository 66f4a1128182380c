/*
 * Chooses between an installed prompt and a logging one, and implements the logging one. Callers
 * go through UserPrompt::get, which reads one global pointer at each call, so an install takes
 * effect from the next call on. The input operations that are not pure virtual have default bodies
 * that hand over to a temporary LogUserPrompt, so a prompt that leaves them out still answers them
 * as cancelled.
 */
#include "core/userprompt.h"

#include "core/logging.h"

#include <QDialog>

namespace corvane {

namespace {

// Not owned: whoever installs a prompt must keep it alive until another one, or null, is
// installed.
UserPrompt* g_installed = nullptr;

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.userprompt")); }

}  // namespace

UserPrompt& UserPrompt::get() {
    if (g_installed) return *g_installed;
    // Built on first use and kept apart from g_installed, so installed() still answers null while
    // this one is in use.
    static LogUserPrompt logPrompt;
    return logPrompt;
}

void UserPrompt::install(UserPrompt* prompt) { g_installed = prompt; }

UserPrompt* UserPrompt::installed() { return g_installed; }

// This does not call itself, because LogUserPrompt overrides getText. The same holds for the
// default bodies below: removing one of those overrides would make its default body recurse
// without end.
std::optional<QString> UserPrompt::getText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text) {
    return LogUserPrompt().getText(parent, title, label, text);
}

std::optional<QString> UserPrompt::getItem(QWidget* parent, const QString& title, const QString& label,
                                           const QStringList& items, int current, bool editable) {
    return LogUserPrompt().getItem(parent, title, label, items, current, editable);
}

std::optional<QColor> UserPrompt::getColor(QWidget* parent, const QColor& initial) {
    return LogUserPrompt().getColor(parent, initial);
}

std::optional<QString> UserPrompt::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                                   const QString& filter, QString* selectedFilter) {
    return LogUserPrompt().getOpenFileName(parent, caption, dir, filter, selectedFilter);
}

std::optional<QString> UserPrompt::getSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                                   const QString& filter) {
    return LogUserPrompt().getSaveFileName(parent, caption, name, filter);
}

std::optional<QString> UserPrompt::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    return LogUserPrompt().getExistingDirectory(parent, caption, dir);
}

int UserPrompt::execDialog(QDialog* dialog) { return LogUserPrompt().execDialog(dialog); }

// A box stands for a window the user would have read: its text shows at the
// default log level.
void LogUserPrompt::information(QWidget*, const QString& title, const QString& text) {
    log().warning(QStringLiteral("%s: %s"), title, text);
}

void LogUserPrompt::warning(QWidget*, const QString& title, const QString& text) {
    log().warning(QStringLiteral("%s: %s"), title, text);
}

void LogUserPrompt::critical(QWidget*, const QString& title, const QString& text) {
    log().error(QStringLiteral("%s: %s"), title, text);
}

// The default comes back as given, without being compared with the offered buttons, so a caller
// should pass the answer that suits an unattended run.
QMessageBox::StandardButton LogUserPrompt::question(QWidget*, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons, QMessageBox::StandardButton defaultButton,
                                                    QMessageBox::Icon) {
    log().warning(QStringLiteral("%s: %s (no display: default answer)"), title, text);
    return defaultButton;
}

// The proposed text is not taken as the answer; the empty optional lets callers tell a cancelled
// input from an empty entry.
std::optional<QString> LogUserPrompt::getText(QWidget*, const QString& title, const QString& label, const QString&) {
    log().warning(QStringLiteral("%s: %s (no display: nothing entered)"), title, label);
    return std::nullopt;
}

// As with getText, the current item is not taken as a choice.
std::optional<QString> LogUserPrompt::getItem(QWidget*, const QString& title, const QString& label,
                                              const QStringList&, int, bool) {
    log().warning(QStringLiteral("%s: %s (no display: nothing chosen)"), title, label);
    return std::nullopt;
}

std::optional<QColor> LogUserPrompt::getColor(QWidget*, const QColor&) {
    log().warning(QStringLiteral("no display: no colour chosen"));
    return std::nullopt;
}

// The selectedFilter target is left untouched, so the caller's variable keeps the value it had.
std::optional<QString> LogUserPrompt::getOpenFileName(QWidget*, const QString& caption, const QString&, const QString&,
                                                      QString*) {
    log().warning(QStringLiteral("%s (no display: no file chosen)"), caption);
    return std::nullopt;
}

std::optional<QString> LogUserPrompt::getSaveFileName(QWidget*, const QString& caption, const QString&, const QString&) {
    log().warning(QStringLiteral("%s (no display: no file chosen)"), caption);
    return std::nullopt;
}

std::optional<QString> LogUserPrompt::getExistingDirectory(QWidget*, const QString& caption, const QString&) {
    log().warning(QStringLiteral("%s (no display: no folder chosen)"), caption);
    return std::nullopt;
}

// The dialog may be null, which logs an empty title. It is neither run nor deleted here, so it
// stays with the caller.
int LogUserPrompt::execDialog(QDialog* dialog) {
    log().warning(QStringLiteral("%s (no display: the dialog is not shown)"),
                  dialog ? dialog->windowTitle() : QString());
    return QDialog::Rejected;
}

// Unlike the other choices, this one logs nothing.
std::optional<QFont> LogUserPrompt::chooseFont(QWidget*, const QFont&) { return std::nullopt; }

void LogUserPrompt::aboutQt(QWidget*) {}

// The step count is dropped because progressSet ignores the steps. The start is logged at info
// level and the label of each item only at debug level.
void LogUserPrompt::progressStart(const QString& title, const QString& text, int) {
    log().info(QStringLiteral("%s: %s"), title, text);
}

void LogUserPrompt::progressSet(int) {}

void LogUserPrompt::progressEnd() {}

// The text goes in as an argument and not as the format, so a percent sign in it is not taken for
// a placeholder.
void LogUserPrompt::progressSetLabel(const QString& text) { log().debug(QStringLiteral("%s"), text); }

}  // namespace corvane
