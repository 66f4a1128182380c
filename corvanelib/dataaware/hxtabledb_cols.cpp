// The table widget's columns: the check column, the search columns, moves and sorting.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>

#include "core/decorators.h"
#include "cursor/hxutil.h"
#include "cursor/xjcursortablemodel.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb.h"
#include "metadata/hxtablemetadata.h"

namespace corvane {

// Keeps the header order, the two search combos and the sort in step. Three numberings are in
// play: logical index (a field's place in the view definition), visual position (its place in the
// header) and combo entry (its place among the grid-visible fields). sortColumn_ and its two
// followers are visual positions, so rearranging the header is what changes the field searched and
// sorted. Column requests are resolved to a visual position, the sections move, and the sort is
// reapplied from sortColumn_. viewMetadata prefers the model's definition, which may hold the
// check field, and is null without a cursor.
HXTableMetaData* HXTableDB::viewMetadata() const {
    if (!cursor_) return nullptr;
    return cursor_->model() ? cursor_->model()->metadata() : cursor_->metadata();
}

// Refresh step 1: the check field goes into this widget's own copy of the
// definition, never into the shared one other cursors read.
void HXTableDB::showCheckColumn() {
    XJCursorTableModel* model = cursor_ ? cursor_->model() : nullptr;
    if (!model || !tableRecords_) return;
    if (!checkColumnEnabled_) {
        if (!checkColumnVisible_) sortColumn_ = 0, sortColumn2_ = 1, sortColumn3_ = 2;
        return;
    }
    if (checkColumnVisible_) return;
    HXTableMetaData* base = cursor_->metadata();
    // A remembered name is kept only while the cursor's own definition has that field; otherwise
    // it is derived, e.g. table "orders" gives "orders_check_column".
    if (fieldNameCheckColumn_.isEmpty() || !base->field(fieldNameCheckColumn_))
        fieldNameCheckColumn_ = base->name() + QStringLiteral("_check_column");
    if (!model->metadata()->field(fieldNameCheckColumn_)) {
        auto own = std::make_shared<HXTableMetaData>(model->metadata());
        own->addFieldMD(std::make_shared<HXFieldMetaData>(
            fieldNameCheckColumn_, HXUtil().translate(QStringLiteral("MetaData"), aliasCheckColumn_), true, false,
            HXFieldMetaData::Check, 0, false, true, true, 0, 0, false, false, false, QVariant(), false, QString(), true,
            false, false));
        model->setViewMetadata(own);
    }
    checkColumnVisible_ = true;
    QHeaderView* head = tableRecords_->horizontalHeader();
    const QVariant logical = model->metadata()->fieldIsIndex(fieldNameCheckColumn_);
    // Moved (not swapped) to the front: the search columns keep their fields and shift by one.
    if (logical.isValid()) head->moveSection(head->visualIndex(logical.toInt()), sortColumn_);
    // Set only after the move above, which needs the old value 0 to put the check column in front.
    sortColumn_ = 1, sortColumn2_ = 2, sortColumn3_ = 3;
}

// Walks the header in visual order, counting only fields visible in the grid. With a hidden id at
// 0, name at 1 and city at 2, entry 1 skips 0, counts name as 0 and returns 2.
int HXTableDB::comboVisual(int entry) const {
    HXTableMetaData* mtd = viewMetadata();
    if (!tableRecords_ || !mtd || entry < 0) return -1;
    QHeaderView* head = tableRecords_->horizontalHeader();
    int seen = 0;
    for (int v = 0; v < head->count(); ++v) {
        const int logical = head->logicalIndex(v);
        // The size test comes first because a section beyond the field list would make at() go out
        // of range.
        if (logical >= mtd->fieldList().size() || !mtd->fieldList().at(logical)->visibleGrid()) continue;
        if (seen++ == entry) return v;
    }
    return -1;
}

// Inverse of comboVisual by trying each entry; -1, for a column no entry maps to, deselects a
// combo when passed to setCurrentIndex.
int HXTableDB::visualCombo(int visual) const {
    for (int e = 0; e < comboBoxFieldToSearch_->count(); ++e)
        if (comboVisual(e) == visual) return e;
    return -1;
}

namespace {

int positionOf(HXDataTable* grid, const QVariant& column) {
    // Text is always a field name, even "2"; any other type is read as a number that is already a
    // visual position.
    if (column.type() == QVariant::String)
        return grid->logical_index_to_visual_index(grid->column_name_to_column_index(column));
    bool ok = false;
    const int n = column.toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

bool HXTableDB::putFirstCol(const QVariant& column) {
    if (!tableRecords_ || !cursor_) return false;
    const int pos = positionOf(tableRecords_, column);
    if (pos < 0 || pos >= tableRecords_->horizontalHeader()->count()) return false;
    moveCol(pos, sortColumn_);
    setSortOrder(orderAsc_);
    return true;
}

bool HXTableDB::putSecondCol(const QVariant& column) {
    if (!tableRecords_ || !cursor_) return false;
    const int pos = positionOf(tableRecords_, column);
    if (pos < 0 || pos >= tableRecords_->horizontalHeader()->count()) return false;
    // No sort call as in putFirstCol, since the sort looks for its column from sortColumn_ onward.
    moveCol(pos, sortColumn2_, false);
    return true;
}

// Swaps two visual positions rather than shifting those between: moving 3 to 1 turns A B C D into
// A D C B.
void HXTableDB::moveCol(int from, int to, bool) {
    markerReport(Marker::BetaImplementation, QStringLiteral("HXTableDB.moveCol"), {QString::number(from), QString::number(to)}, QStringLiteral("None"));
    if (from < 0 || to < 0 || !viewMetadata() || !tableRecords_ || from == to) return;
    HXDataTable* grid = tableRecords_;
    grid->hide();
    QString text = lineEditSearch_->text();
    {
        // The combo boxes follow the move without firing their slots.
        const QSignalBlocker b1(comboBoxFieldToSearch_), b2(comboBoxFieldToSearch2_);
        QComboBox* moved = to == sortColumn_ ? comboBoxFieldToSearch_ : to == sortColumn2_ ? comboBoxFieldToSearch2_ : nullptr;
        QComboBox* other = moved == comboBoxFieldToSearch_ ? comboBoxFieldToSearch2_ : comboBoxFieldToSearch_;
        if (moved) {
            // Must run before swapSections, while from still locates the moved field. If the other
            // combo already shows that field, it takes the one being displaced, so the two never
            // end up on the same entry.
            moved->setCurrentIndex(visualCombo(from));
            if (moved->currentIndex() == other->currentIndex())
                other->setCurrentIndex(visualCombo(moved == comboBoxFieldToSearch_ ? sortColumn_ : sortColumn2_));
        }
    }
    // With nothing typed, the search line takes the current record's value in the moved column,
    // also read before the swap. The check column is skipped as it holds no record data.
    if (text.isEmpty()) {
        const HXFieldMetaDataPtr f = grid->visual_index_to_field(from);
        if (f && !f->isCheck() && cursor_->isValid()) text = cursor_->valueBuffer(f->name()).toString();
    }
    grid->horizontalHeader()->swapSections(from, to);
    refresh(true, true);
    if (!text.isEmpty()) {
        // Blocked so that filling in the text does not emit textChanged as typing would.
        const QSignalBlocker block(lineEditSearch_);
        lineEditSearch_->setText(text);
        lineEditSearch_->selectAll();
        QTimer::singleShot(0, grid, [grid] { grid->ensureRowSelectedVisible(); });
    } else {
        refreshDelayed();
    }
}

void HXTableDB::setOrderCols(const QStringList& fields) {
    markerReport(Marker::BetaImplementation, QStringLiteral("HXTableDB.setOrderCols"), {pyrepr(QVariant(fields))}, QStringLiteral("None"));
    HXTableMetaData* mtd = viewMetadata();
    if (!tableRecords_ || !mtd) return;
    QHeaderView* head = tableRecords_->horizontalHeader();
    int target = sortColumn_;
    for (const QString& name : fields) {
        const HXFieldMetaDataPtr f = mtd->field(name);
        if (!f || !f->visibleGrid()) continue;
        // target advances only for accepted names, so skipped ones leave no gap: from 0, {"b",
        // "unknown", "a"} puts b at 0 and a at 1.
        head->moveSection(head->visualIndex(mtd->fieldIsIndex(name).toInt()), target++);
    }
    setSortOrder(true);
    refresh(true, true);
}

QStringList HXTableDB::orderCols() {
    markerReport(Marker::BetaImplementation, QStringLiteral("HXTableDB.orderCols"), {}, QStringLiteral("None"));
    QStringList headings;
    if (!tableRecords_ || !tableRecords_->model()) return headings;
    // Runs in model order, so header moves do not affect the result.
    for (int c = 0; c < tableRecords_->model()->columnCount(); ++c)
        headings << tableRecords_->model()->headerData(c, Qt::Horizontal).toString();
    return headings;
}

void HXTableDB::sortFirstVisible() {
    if (!hookSorted_) setSortOrder(orderAsc_);
}

void HXTableDB::setSortOrder(bool ascending, const QVariant&) {
    if (!tableRecords_ || !tableRecords_->model()) return;
    QHeaderView* head = tableRecords_->horizontalHeader();
    // Hidden sections are passed over: with sortColumn_ 1 and position 1 hidden, position 2 is
    // sorted. If none is visible the order stays as it was.
    for (int v = sortColumn_; v < head->count(); ++v) {
        const int logical = head->logicalIndex(v);
        if (tableRecords_->isColumnHidden(logical)) continue;
        tableRecords_->sortByColumn(logical, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;
    }
}

void HXTableDB::switchSortOrder(int column) {
    if (!autoSortColumn_ || !tableRecords_) return;
    // column is a logical index, hence the conversion. Only the column at sortColumn_ flips the
    // direction; another one just reapplies the current order.
    if (tableRecords_->horizontalHeader()->visualIndex(column) == sortColumn_) orderAsc_ = !orderAsc_;
    setSortOrder(orderAsc_);
}

// Reads the cursor's position, not the grid's selection, whereas setCurrentRow goes through the
// grid.
int HXTableDB::currentRow() const { return cursor_ ? cursor_->at() : -1; }

void HXTableDB::setCurrentRow(int row) {
    if (tableRecords_ && tableRecords_->model()) tableRecords_->selectRow(row);
}

QStringList HXTableDB::primarysKeysChecked() const {
    return tableRecords_ ? tableRecords_->primarysKeysChecked() : QStringList();
}

void HXTableDB::clearChecked() {
    if (tableRecords_) tableRecords_->clearChecked();
}

// The grid holds the checked keys, so a key set before the grid exists is dropped.
void HXTableDB::setPrimaryKeyChecked(const QString& key, bool on) {
    if (tableRecords_) tableRecords_->setPrimaryKeyChecked(key, on);
}

}  // namespace corvane
