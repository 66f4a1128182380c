/*
 * Assembles a modal dialog step by step: the constructor places a hidden tab widget at the top,
 * add stacks widgets below it, and execDialog puts the buttons last and runs the dialog through
 * the user prompt.
 */
#include "legacy/dialog.h"

#include "core/userprompt.h"
#include "legacy/qpushbutton.h"
#include "legacy/qtabwidget.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace corvane {
namespace legacy {

Dialog::Dialog(const QString& title, ::QWidget* parent)
    : QDialog(parent),
      layout_(new QVBoxLayout(this)),
      tabs_(new QTabWidget),
      buttons_(new QDialogButtonBox),
      ok_(new QPushButton(QStringLiteral("&Aceptar"))),
      cancel_(new QPushButton(QStringLiteral("&Cancelar"))) {
    if (!title.isNull()) setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    layout_->addWidget(tabs_);
    // Already in the layout though hidden, so tabs created later still appear above the added
    // widgets.
    tabs_->hide();
    buttons_->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons_->addButton(cancel_, QDialogButtonBox::RejectRole);
    connect(buttons_, &QDialogButtonBox::accepted, this, &::QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &::QDialog::reject);
}

void Dialog::add(::QWidget* widget) { layout_->addWidget(widget); }

void Dialog::newTab(const QString& name) {
    tabs_->show();
    tabs_->addTab(new ::QWidget, name);
}

int Dialog::execDialog() {
    // A text left unset or null keeps the default label.
    if (okButtonText.isValid() && !okButtonText.isNull()) ok_->setText(okButtonText.toString());
    if (cancelButtonText.isValid() && !cancelButtonText.isNull()) cancel_->setText(cancelButtonText.toString());
    // The check keeps a second run from inserting the button box again; widgets added after the
    // first run land below it.
    if (layout_->indexOf(buttons_) < 0) layout_->addWidget(buttons_);
    return UserPrompt::get().execDialog(this);
}

}  // namespace legacy
}  // namespace corvane
