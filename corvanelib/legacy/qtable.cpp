/*
 * Keeps header labels and read-only marks apart from the cells they apply to. cols_list outlives
 * changes of the column count and is laid on again by applyLabels, while applyReadOnly consults
 * the two read-only lists when setText makes a cell or a mark changes. Cell flags and the table's
 * edit triggers are separate locks, so a user can edit a cell when both allow it.
 */
#include "legacy/qtable.h"

#include "core/decorators.h"

#include <QHeaderView>

namespace corvane {
namespace legacy {

// editable_ records the triggers in force at construction, which setReadOnly(false) puts back.
QTable::QTable(QWidget* parent) : ::QTableWidget(parent), editable_(editTriggers()) {
    connect(this, &::QTableWidget::currentCellChanged, this, [this](int row, int column) {
        marked(Marker::needRevision, QStringLiteral("currentChanged"), [&] { emit currentChanged(row, column); }, row, column);
    });
    connect(this, &::QTableWidget::cellDoubleClicked, this, &QTable::doubleClicked);
}

void QTable::setNumCols(int n) {
    setColumnCount(n);
    applyLabels();
}

void QTable::setReadOnly(bool on) { setEditTriggers(on ? QAbstractItemView::NoEditTriggers : editable_); }

// These labels don't enter cols_list, so a later setNumCols or setHeaderLabel writes over them
// wherever the list has a label.
void QTable::setColumnLabels(const QString& sep, const QString& text) {
    const QStringList labels = text.split(sep);
    for (int c = 0; c < columnCount() && c < labels.size(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(labels[c]));
}

void QTable::setHeaderLabel(const QString& label) {
    cols_list << label;
    applyLabels();
}

void QTable::applyLabels() {
    // Surplus labels wait in the list: with 2 columns and 3 labels, the third appears once
    // setNumCols(3) runs.
    for (int c = 0; c < columnCount() && c < cols_list.size(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem(cols_list[c]));
}

void QTable::setColumnStrechable(int column, bool on) {
    horizontalHeader()->setSectionResizeMode(column, on ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

QVariant QTable::text(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    if (!cell || cell->text().isEmpty()) return QVariant();
    return cell->text();
}

void QTable::setText(int row, int column, const QString& value) {
    // The table owns the new item and deletes the one it replaces, so the read-only flags must be
    // laid on again.
    setItem(row, column, new QTableWidgetItem(value));
    applyReadOnly(row, column);
}

void QTable::applyReadOnly(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) return;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!read_only_rows.contains(row) && !read_only_cols.contains(column)) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
}

void QTable::setRowReadOnly(int row, bool on) {
    // Removing first serves the off case and keeps the row from being listed twice.
    read_only_rows.removeAll(row);
    if (on) read_only_rows << row;
    for (int c = 0; c < columnCount(); ++c) applyReadOnly(row, c);
}

void QTable::setColumnReadOnly(int column, bool on) {
    read_only_cols.removeAll(column);
    if (on) read_only_cols << column;
    for (int r = 0; r < rowCount(); ++r) applyReadOnly(r, column);
}

void QTable::setLeftMargin(const QVariant& margin) { CORVANE_MARK(NotImplementedWarn, [] {}, margin); }

void HXTable::setColumnMovingEnabled(const QVariant& on) { CORVANE_MARK(NotImplementedWarn, [] {}, on); }
void HXTable::setVScrollBarMode(const QVariant& mode) { CORVANE_MARK(NotImplementedWarn, [] {}, mode); }
void HXTable::setHScrollBarMode(const QVariant& mode) { CORVANE_MARK(NotImplementedWarn, [] {}, mode); }

QDataView::QDataView(QWidget* parent) : ::QWidget(parent) { CORVANE_MARK(NotImplementedWarn, [] {}); }

}  // namespace legacy
}  // namespace corvane
