/*
 * Joins a label and a line edit in one row and passes text, decimals and bounds straight to the
 * child that holds them, so the widget keeps no copies of its own.
 */
#include "script/numberedit.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace corvane {

NumberEdit::NumberEdit(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), edit_(new QLineEdit(this)), validator_(new QDoubleValidator(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_->setMinimumWidth(150);
    // The validator limits what the user types; text set through setValue isn't checked by it.
    edit_->setValidator(validator_);
    layout->addWidget(label_);
    layout->addWidget(edit_);
}

QString NumberEdit::label() const { return label_->text(); }
void NumberEdit::setLabel(const QString& text) { label_->setText(text); }
QString NumberEdit::value() const { return edit_->text(); }
void NumberEdit::setValue(const QString& text) { edit_->setText(text); }
int NumberEdit::decimals() const { return validator_->decimals(); }
// New decimals or bounds don't rewrite the text already in the edit.
void NumberEdit::setDecimals(int d) { validator_->setDecimals(d); }
double NumberEdit::minimum() const { return validator_->bottom(); }
void NumberEdit::setMinimum(double v) { validator_->setBottom(v); }
double NumberEdit::maximum() const { return validator_->top(); }
void NumberEdit::setMaximum(double v) { validator_->setTop(v); }

}  // namespace corvane
