#include "core/userprompt.h"

#include "core/logging.h"

namespace corvane {

namespace {

UserPrompt* g_installed = nullptr;

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.userprompt")); }

}  // namespace

UserPrompt& UserPrompt::get() {
    if (g_installed) return *g_installed;
    static LogUserPrompt logPrompt;
    return logPrompt;
}

void UserPrompt::install(UserPrompt* prompt) { g_installed = prompt; }

UserPrompt* UserPrompt::installed() { return g_installed; }

std::optional<QString> UserPrompt::getText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text) {
    return LogUserPrompt().getText(parent, title, label, text);
}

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

QMessageBox::StandardButton LogUserPrompt::question(QWidget*, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons, QMessageBox::StandardButton defaultButton,
                                                    QMessageBox::Icon) {
    log().warning(QStringLiteral("%s: %s (no display: default answer)"), title, text);
    return defaultButton;
}

std::optional<QString> LogUserPrompt::getText(QWidget*, const QString& title, const QString& label, const QString&) {
    log().warning(QStringLiteral("%s: %s (no display: nothing entered)"), title, label);
    return std::nullopt;
}

std::optional<QFont> LogUserPrompt::chooseFont(QWidget*, const QFont&) { return std::nullopt; }

void LogUserPrompt::aboutQt(QWidget*) {}

void LogUserPrompt::progressStart(const QString& title, const QString& text, int) {
    log().info(QStringLiteral("%s: %s"), title, text);
}

void LogUserPrompt::progressSet(int) {}

void LogUserPrompt::progressEnd() {}

}  // namespace corvane
