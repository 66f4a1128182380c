#include "dgi/userprompt.h"

#include "core/logging.h"

#include <QApplication>
#include <QFontDialog>
#include <QPointer>
#include <QProgressDialog>

namespace corvane {

namespace {

UserPrompt* installed = nullptr;

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.userprompt")); }

bool canShow() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QWidget* parentOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

UserPrompt& UserPrompt::get() {
    if (installed) return *installed;
    static QtUserPrompt qtPrompt;
    return qtPrompt;
}

void UserPrompt::install(UserPrompt* prompt) { installed = prompt; }

struct QtUserPrompt::Progress {
    QPointer<QProgressDialog> dialog;
};

QtUserPrompt::QtUserPrompt() = default;

QtUserPrompt::~QtUserPrompt() { delete progress_; }

void QtUserPrompt::information(QWidget* parent, const QString& title, const QString& text) {
    if (!canShow()) return log().info(QStringLiteral("%s: %s"), title, text);
    QMessageBox::information(parentOr(parent), title, text);
}

void QtUserPrompt::warning(QWidget* parent, const QString& title, const QString& text) {
    if (!canShow()) return log().warning(QStringLiteral("%s: %s"), title, text);
    QMessageBox::warning(parentOr(parent), title, text);
}

void QtUserPrompt::critical(QWidget* parent, const QString& title, const QString& text) {
    if (!canShow()) return log().error(QStringLiteral("%s: %s"), title, text);
    QMessageBox::critical(parentOr(parent), title, text);
}

QMessageBox::StandardButton QtUserPrompt::question(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon) {
    if (!canShow()) {
        log().warning(QStringLiteral("%s: %s (no display: default answer)"), title, text);
        return defaultButton;
    }
    QMessageBox box(icon, title, text, buttons, parentOr(parent));
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QFont> QtUserPrompt::chooseFont(QWidget* parent, const QFont& initial) {
    if (!canShow()) return std::nullopt;
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parentOr(parent));
    if (!ok) return std::nullopt;
    return font;
}

void QtUserPrompt::aboutQt(QWidget* parent) {
    if (canShow()) QMessageBox::aboutQt(parentOr(parent));
}

void QtUserPrompt::progressStart(const QString& title, const QString& text, int steps) {
    progressEnd();
    if (!canShow()) return log().info(QStringLiteral("%s: %s"), title, text);
    progress_ = new Progress;
    progress_->dialog = new QProgressDialog(text, QString(), 0, steps, QApplication::activeWindow());
    progress_->dialog->setWindowTitle(title);
    progress_->dialog->setWindowModality(Qt::ApplicationModal);
    progress_->dialog->setMinimumDuration(0);
    progress_->dialog->setValue(0);
}

void QtUserPrompt::progressSet(int step) {
    if (progress_ && progress_->dialog) progress_->dialog->setValue(step);
}

void QtUserPrompt::progressEnd() {
    if (!progress_) return;
    if (progress_->dialog) progress_->dialog->deleteLater();
    delete progress_;
    progress_ = nullptr;
}

}  // namespace corvane
