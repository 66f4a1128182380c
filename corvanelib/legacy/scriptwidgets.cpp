/*
 * Builds small composite widgets and forwards their text and state to the inner Qt widgets. The
 * values live in those inner widgets, so a getter returns what is on screen, including what the
 * user has changed.
 */
#include "legacy/scriptwidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {
namespace legacy {

// The parts are made without a parent; adding them to the layout makes this widget their owner.
CheckBox::CheckBox(::QWidget* parent) : ::QWidget(parent), check_(new ::QCheckBox), label_(new ::QLabel) {
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(check_);
    lay->addWidget(label_);
    lay->addStretch();
}

// The caption is a separate label, so the inner check box has no text of its own.
QString CheckBox::text() const { return label_->text(); }
void CheckBox::setText(const QString& text) { label_->setText(text); }
bool CheckBox::checked() const { return check_->isChecked(); }
void CheckBox::setChecked(bool on) { check_->setChecked(on); }

LineEdit::LineEdit(::QWidget* parent) : ::QWidget(parent), label_(new ::QLabel), edit_(new ::QLineEdit) {
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(label_);
    lay->addWidget(edit_);
}

QString LineEdit::label() const { return label_->text(); }
void LineEdit::setLabel(const QString& text) { label_->setText(text); }
QString LineEdit::text() const { return edit_->text(); }
void LineEdit::setText(const QString& text) { edit_->setText(text); }

GroupBox::GroupBox(::QWidget* parent) : QGroupBox(parent), layout_(new QVBoxLayout(this)) {}

void GroupBox::add(::QWidget* widget) { layout_->addWidget(widget); }

}  // namespace legacy
}  // namespace corvane
