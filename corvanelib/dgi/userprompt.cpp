/*
 * Asks the user through Qt dialogs when a local desktop can show them, and otherwise passes the
 * request to log_, with the font and About Qt dialogs simply skipped. localDesktop makes that
 * choice at the time of the call, so a prompt follows the current state of the interface. Input
 * dialogs report a cancel as an empty optional. Progress is the one exchange that spans calls: a
 * start creates the dialog, the set and label calls act on it while it exists, and progressEnd
 * releases it.
 */
#include "dgi/userprompt.h"

#include "dgi/dgi_schema.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QProgressDialog>

namespace corvane {

namespace {

// The active window can be null too; the dialog then opens without a parent.
QWidget* parentOr(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

}  // namespace

// The dialog belongs to the window that was active at the start and can be destroyed with it. The
// guarded pointer then turns null, which the progress methods test before use.
struct QtUserPrompt::Progress {
    QPointer<QProgressDialog> dialog;
};

QtUserPrompt::QtUserPrompt(const dgi_schema* dgi) : dgi_(dgi) {}

QtUserPrompt::~QtUserPrompt() { delete progress_; }

// These Qt platforms put nothing on a screen, so a modal dialog would wait for an answer that
// nobody can give.
bool QtUserPrompt::headlessPlatform(const QString& name) {
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal") ||
           name == QLatin1String("minimalegl");
}

// The cast fails when there is no application object or only a non-widget one, and widgets cannot
// be created without a QApplication.
bool QtUserPrompt::dialogsCanShow() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           !headlessPlatform(QGuiApplication::platformName());
}

// Without an interface object the desktop counts as local, so the platform test alone decides.
bool QtUserPrompt::localDesktop() const { return dialogsCanShow() && (!dgi_ || dgi_->localDesktop()); }

void QtUserPrompt::information(QWidget* parent, const QString& title, const QString& text) {
    if (!localDesktop()) return log_.information(parent, title, text);
    QMessageBox::information(parentOr(parent), title, text);
}

void QtUserPrompt::warning(QWidget* parent, const QString& title, const QString& text) {
    if (!localDesktop()) return log_.warning(parent, title, text);
    QMessageBox::warning(parentOr(parent), title, text);
}

void QtUserPrompt::critical(QWidget* parent, const QString& title, const QString& text) {
    if (!localDesktop()) return log_.critical(parent, title, text);
    QMessageBox::critical(parentOr(parent), title, text);
}

QMessageBox::StandardButton QtUserPrompt::question(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon) {
    if (!localDesktop()) return log_.question(parent, title, text, buttons, defaultButton, icon);
    // Built by hand because the static QMessageBox::question fixes the icon, while callers choose
    // it here.
    QMessageBox box(icon, title, text, buttons, parentOr(parent));
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> QtUserPrompt::getText(QWidget* parent, const QString& title, const QString& label,
                                             const QString& text) {
    if (!localDesktop()) return log_.getText(parent, title, label, text);
    // The flag separates a cancel from an accepted empty field: the first gives no value, the
    // second an empty text.
    bool ok = false;
    const QString answer = QInputDialog::getText(parentOr(parent), title, label, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<QString> QtUserPrompt::getItem(QWidget* parent, const QString& title, const QString& label,
                                             const QStringList& items, int current, bool editable) {
    if (!localDesktop()) return log_.getItem(parent, title, label, items, current, editable);
    bool ok = false;
    const QString answer = QInputDialog::getItem(parentOr(parent), title, label, items, current, editable, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<QColor> QtUserPrompt::getColor(QWidget* parent, const QColor& initial) {
    if (!localDesktop()) return log_.getColor(parent, initial);
    const QColor c = QColorDialog::getColor(initial, parentOr(parent));
    // QColorDialog reports a cancel as an invalid colour.
    if (!c.isValid()) return std::nullopt;
    return c;
}

std::optional<QString> QtUserPrompt::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                                     const QString& filter, QString* selectedFilter) {
    if (!localDesktop()) return log_.getOpenFileName(parent, caption, dir, filter, selectedFilter);
    const QString f = QFileDialog::getOpenFileName(parentOr(parent), caption, dir, filter, selectedFilter);
    // An empty path is how QFileDialog reports a cancel, so callers that get a value have a real
    // choice.
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<QString> QtUserPrompt::getSaveFileName(QWidget* parent, const QString& caption, const QString& name,
                                                     const QString& filter) {
    if (!localDesktop()) return log_.getSaveFileName(parent, caption, name, filter);
    const QString f = QFileDialog::getSaveFileName(parentOr(parent), caption, name, filter);
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<QString> QtUserPrompt::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    if (!localDesktop()) return log_.getExistingDirectory(parent, caption, dir);
    const QString d = QFileDialog::getExistingDirectory(parentOr(parent), caption, dir, QFileDialog::ShowDirsOnly);
    if (d.isEmpty()) return std::nullopt;
    return d;
}

int QtUserPrompt::execDialog(QDialog* dialog) {
    // Tested before the desktop check, so log_ is not handed a null dialog either.
    if (!dialog) return QDialog::Rejected;
    if (!localDesktop()) return log_.execDialog(dialog);
    // Must come before exec, which blocks until the dialog closes; the splash would stay up all
    // that time.
    hideSplash();
    return dialog->exec();
}

std::optional<QFont> QtUserPrompt::chooseFont(QWidget* parent, const QFont& initial) {
    if (!localDesktop()) return std::nullopt;
    bool ok = false;
    // On a cancel getFont returns the initial font, so only the flag shows whether the user chose
    // one.
    QFont font = QFontDialog::getFont(&ok, initial, parentOr(parent));
    if (!ok) return std::nullopt;
    return font;
}

void QtUserPrompt::aboutQt(QWidget* parent) {
    if (localDesktop()) QMessageBox::aboutQt(parentOr(parent));
}

void QtUserPrompt::progressStart(const QString& title, const QString& text, int steps) {
    // A null cancel text makes QProgressDialog leave out its cancel button.
    progressStartCancelable(title, text, steps, QString());
}

void QtUserPrompt::progressStartCancelable(const QString& title, const QString& text, int steps,
                                           const QString& cancelText) {
    // Progress does not nest: a new start closes the running one. Doing this before the desktop
    // check also clears a dialog left from a time when the desktop was local.
    progressEnd();
    if (!localDesktop()) return log_.progressStart(title, text, steps);
    progress_ = new Progress;
    progress_->dialog = new QProgressDialog(text, cancelText, 0, steps, QApplication::activeWindow());
    progress_->dialog->setWindowTitle(title);
    progress_->dialog->setWindowModality(Qt::ApplicationModal);
    // By default Qt holds a progress dialog back for a few seconds. With no minimum duration it
    // appears as soon as a value is set, hence the setValue(0) that follows.
    progress_->dialog->setMinimumDuration(0);
    progress_->dialog->setValue(0);
}

void QtUserPrompt::progressSetLabel(const QString& text) {
    // Once the dialog is gone, or when none was made, the label goes to log_ instead.
    if (progress_ && progress_->dialog) progress_->dialog->setLabelText(text);
    else log_.progressSetLabel(text);
}

bool QtUserPrompt::progressCanceled() {
    // Without a dialog nobody can cancel, so the caller's work runs to its end.
    if (!progress_ || !progress_->dialog) return false;
    // A modal dialog takes its button presses while its value is set.
    return progress_->dialog->wasCanceled();
}

void QtUserPrompt::progressSet(int step) {
    // Reaching the maximum makes Qt reset and hide the dialog: with 10 steps, progressSet(10) does
    // so, but the holder remains until progressEnd.
    if (progress_ && progress_->dialog) progress_->dialog->setValue(step);
}

// Harmless without a running progress, which lets a start call it unconditionally.
void QtUserPrompt::progressEnd() {
    if (!progress_) return;
    // Deletion waits for the event loop, because this call may come from code running inside the
    // dialog's own event handling; the holder can go at once.
    if (progress_->dialog) progress_->dialog->deleteLater();
    delete progress_;
    progress_ = nullptr;
}

void QtUserPrompt::hideSplash() {
    if (splash_) splash_->hide();
}

}  // namespace corvane
