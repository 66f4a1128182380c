/*
 * Keeps old widget calls usable on top of the Qt classes. Most setters here hand an empty body to
 * CORVANE_MARK and change no widget property themselves, while the group box constructor and the
 * list view's addItem and clear do real work.
 */
#include "core/decorators.h"
#include "core/hxsettings.h"
#include "legacy/qgroupbox.h"
#include "legacy/qlistview.h"
#include "legacy/qpushbutton.h"

#include <QStandardItemModel>

namespace corvane {
namespace legacy {

void QToolButton::setUsesBigPixmap(const QVariant& on) { CORVANE_MARK(Deprecated, [] {}, on); }
void QToolButton::setUsesTextLabel(const QVariant& on) { CORVANE_MARK(Deprecated, [] {}, on); }

QGroupBox::QGroupBox(QWidget* parent) : ::QGroupBox(parent) {
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; } "));
    setContentsMargins(0, 0, 0, 0);
    // The setting defaults to false, so a group box normally keeps the height of its size hint and
    // grows only in width; turning it on leaves Qt's own policy.
    if (!HXSettings().boolValue(QStringLiteral("rucomportamiento/spacerLegacy"), false))
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QGroupBox::setLineWidth(const QVariant& width) { CORVANE_MARK(NotImplementedWarn, [] {}, width); }
void QGroupBox::setShown(const QVariant& on) { CORVANE_MARK(NotImplementedWarn, [] {}, on); }

// The model is a child of the view and is destroyed with it.
QListView::QListView(QWidget* parent) : ::QListView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
}

// The model takes ownership of the item, so it must not be deleted elsewhere.
void QListView::addItem(const QString& text) { model_->appendRow(new QStandardItem(text)); }
void QListView::clear() { model_->clear(); }
void QListView::setClickable(const QVariant& on) { CORVANE_MARK(NotImplementedWarn, [] {}, on); }
void QListView::setResizable(const QVariant& on) { CORVANE_MARK(NotImplementedWarn, [] {}, on); }
void QListView::setHeaderLabel(const QVariant& label) { CORVANE_MARK(NotImplementedWarn, [] {}, label); }
void QListView::setItemMargin(const QVariant& margin) { CORVANE_MARK(Deprecated, [] {}, margin); }

}  // namespace legacy
}  // namespace corvane
