/*
 * Shows the rows of one cursor in a table view and turns keys, clicks and check marks into actions
 * on that cursor. setHXSqlCursor must come first: it links the cursor's signals and model to the
 * view, and the mode setters drop their value while cursor_ is null. refresh sends the composed
 * filter and the sort to the cursor, reloads, and uses marcaRow to return to the same record by
 * primary key. Widths asked for cell by cell are gathered and applied in one pass. The context
 * menu opens further tables of the same class on the records of related tables.
 */
#include "dataaware/hxdatatable.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

#include "core/decorators.h"
#include "core/hxsettings.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxmanager.h"
#include "metadata/hxrelationmetadata.h"
#include "metadata/hxtablemetadata.h"
#include "sql/xjconnection.h"

namespace corvane {

HXDataTable::HXDataTable(QWidget* parent, const QString& name, bool popup) : QTableView(parent), popup_(popup) {
    setObjectName(name.isEmpty() ? QStringLiteral("HXDataTable") : name);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setDefaultSectionSize(120);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
}

HXDataTable::~HXDataTable() { releaseCursor(); }

void HXDataTable::releaseCursor() {
    for (const auto& c : links_) disconnect(c);
    links_.clear();
    if (cursor_) {
        cursor_->restoreEditionFlag(this);
        cursor_->restoreBrowseFlag(this);
        // Another table may have taken over the model since, and its parent view must then stay.
        if (cursor_->model() && cursor_->model()->parentView() == this) cursor_->model()->set_parent_view(nullptr);
    }
    cursor_ = nullptr;
}

void HXDataTable::setHXSqlCursor(HXSqlCursor* cursor) {
    if (!cursor || !cursor->metadata() || cursor == cursor_) return;
    releaseCursor();
    cursor_ = cursor;
    cursor->setEdition(!readonly_, this);
    if (editonly_) cursor->setEdition(true, this);
    if (insertonly_) cursor->setEdition(false, this);
    if (onlyTable_) {
        cursor->setEdition(false, this);
        cursor->setBrowse(false, this);
    }
    links_ << connect(cursor->d_(), &HXSqlCursorPrivate::_current_changed, this,
                      [this](int pos) { ensureRowSelectedVisible(pos); });
    links_ << connect(cursor, &HXSqlCursor::cursorUpdated, this, &HXDataTable::refresh);
    links_ << connect(cursor, &QObject::destroyed, this, &HXDataTable::cursorDestroyed);
    if (XJCursorTableModel* model = cursor->model()) {
        setModel(model);
        // setModel gives the view a selection model of its own, so the cursor's shared one has to
        // be set after it.
        if (cursor->selection()) setSelectionModel(cursor->selection());
        model->set_parent_view(this);
        model->sort(horizontalHeader()->logicalIndex(0), Qt::AscendingOrder);
    }
    // The table filters its own events, so handleKey sees a key before QTableView does. Installing
    // again for a later cursor does not add a second filter.
    installEventFilter(this);
}

int HXDataTable::numCols() const { return horizontalHeader()->count(); }

int HXDataTable::numRows() const { return cursor_ && cursor_->model() ? cursor_->model()->rowCount() : -1; }

void HXDataTable::setHXReadOnly(bool mode) {
    // Without a cursor the mode is dropped, not kept for a later one; the three setters below do
    // the same.
    if (!cursor_) return;
    readonly_ = mode;
    cursor_->setEdition(!mode, this);
}

void HXDataTable::setEditOnly(bool mode) {
    if (!cursor_) return;
    // Only stored here: handleKey reads it at once, while the cursor's edition flag follows it
    // when a cursor is next bound.
    editonly_ = mode;
}

void HXDataTable::setInsertOnly(bool mode) {
    if (!cursor_) return;
    insertonly_ = mode;
    cursor_->setEdition(!mode, this);
}

void HXDataTable::setOnlyTable(bool on) {
    if (!cursor_) return;
    onlyTable_ = on;
    cursor_->setEdition(!on, this);
    cursor_->setBrowse(!on, this);
}

QString HXDataTable::composedFilter() const {
    if (persistentFilter_.isEmpty()) return filter_;
    // A filter_ already found as text inside the persistent one is not added twice: "a = 1 AND b =
    // 2" with "b = 2" stays as it is, while "a = 1" with "b = 2" gives "a = 1 AND b = 2".
    if (filter_.isEmpty() || persistentFilter_.contains(filter_)) return persistentFilter_;
    return persistentFilter_ + QStringLiteral(" AND ") + filter_;
}

void HXDataTable::refresh() {
    markerReport(Marker::Incomplete, QStringLiteral("HXDataTable.refresh"), {}, QStringLiteral("None"));
    if (popup_ && cursor_) cursor_->refresh();
    // cursorUpdated is linked to this method, so refreshing_ stops a signal raised by the reload
    // below from starting a second one.
    if (refreshing_ || !cursor_) return;
    refreshing_ = true;
    XJCursorTableModel* model = cursor_->model();
    if (model && model->colorFunction() != functionGetColor_) model->setColorFunction(functionGetColor_);
    setUpdatesEnabled(false);
    cursor_->setFilter(composedFilter());
    if (!sort_.isEmpty()) cursor_->setSort(sort_);
    // The key is read before the reload, since the same row number may hold another record
    // afterwards.
    const QString pk = cursor_->primaryKey();
    const QVariant key = pk.isEmpty() ? QVariant() : cursor_->valueBuffer(pk);
    if (model) model->refresh();
    cursor_->refresh();
    marcaRow(key);
    setUpdatesEnabled(true);
    refreshing_ = false;
}

void HXDataTable::marcaRow(const QVariant& pkValue) {
    if (!cursor_ || !cursor_->model() || !pkValue.isValid()) return;
    const QVariant row = cursor_->model()->findPKRow({pkValue});
    if (row.isValid()) cursor_->move(row.toInt());
}

void HXDataTable::ensureRowSelectedVisible(const QVariant& position) {
    if (!cursor_ || !model()) return;
    const int row = position.isValid() ? position.toInt() : cursor_->at();
    if (row < 0) return;
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtBottom);
}

HXTableMetaData* HXDataTable::viewMetadata() const {
    if (!cursor_) return nullptr;
    // The model's definition comes first because the view may have set one of its own, with a
    // check column, and column numbers follow that one.
    return cursor_->model() ? cursor_->model()->metadata() : cursor_->metadata();
}

// Keeps each checked key once and signals only a real change; the model is told on every call,
// changed or not.
void HXDataTable::setPrimaryKeyChecked(const QString& value, bool on) {
    const bool has = primarysKeysChecked_.contains(value);
    if (on && !has) {
        primarysKeysChecked_ << value;
        emit primaryKeyToggled(value, true);
    } else if (!on && has) {
        primarysKeysChecked_.removeAll(value);
        emit primaryKeyToggled(value, false);
    }
    if (cursor_ && cursor_->model()) cursor_->model()->setCheckState(value, on);
}

void HXDataTable::clearChecked() {
    primarysKeysChecked_.clear();
    if (cursor_ && cursor_->model()) cursor_->model()->clearCheckStates();
}

void HXDataTable::setChecked(const QModelIndex& index) {
    if (!cursor_ || !cursor_->model() || !index.isValid()) return;
    XJCursorTableModel* m = cursor_->model();
    const auto& fields = m->metadata()->fieldList();
    if (index.column() >= fields.size() || fields.at(index.column())->type() != QLatin1String("check")) return;
    // The mark belongs to the primary key as text, not to the row number, so it stays with the
    // record when rows change place.
    const QString key = m->value(index.row(), m->pK()).toString();
    setPrimaryKeyChecked(key, m->data(index, Qt::CheckStateRole).toInt() != Qt::Checked);
}

// Kept by field name and used when resize_column next runs for that field; it can widen the column
// but not narrow it. It hides QTableView's method of the same name, hence the qualified call in
// applyPendingWidths.
void HXDataTable::setColumnWidth(const QString& fieldName, int width) { widthCols_[fieldName] = width; }

void HXDataTable::resize_column(int column, const QString& text) {
    if (text.isEmpty() || !cursor_ || !cursor_->model() || column < 0) return;
    XJCursorTableModel* m = cursor_->model();
    const auto& fields = m->metadata()->fieldList();
    if (column >= fields.size()) return;
    const QString name = fields.at(column)->name();
    int wanted = 0;
    if (widthCols_.contains(name)) {
        wanted = widthCols_.value(name);
    } else {
        const QFontMetrics fm(horizontalHeader()->font());
        // With a heading of 80, a column of 120 and a text needing 100, the text passes the test
        // against this value but stops at the later one, as 100 fits in 120.
        const int reference = std::min(fm.horizontalAdvance(fields.at(column)->alias() + QLatin1Char('W')),
                                       columnWidth(column));
        wanted = fm.horizontalAdvance(text) + fm.maxWidth();
        if (wanted <= reference) return;
    }
    // A column only grows, and only the widest request waits: 130, 150 and 140 leave 150.
    if (wanted <= columnWidth(column) || wanted <= pendingWidths_.value(column, 0)) return;
    pendingWidths_[column] = wanted;
    // One zero timer serves all calls made before control returns to the event loop, so many cells
    // cause one pass.
    if (!widthsQueued_) {
        widthsQueued_ = true;
        QTimer::singleShot(0, this, [this] { applyPendingWidths(); });
    }
}

void HXDataTable::applyPendingWidths() {
    widthsQueued_ = false;
    for (auto it = pendingWidths_.cbegin(); it != pendingWidths_.cend(); ++it) {
        if (columnWidth(it.key()) < it.value()) QTableView::setColumnWidth(it.key(), it.value());
        // A popup grows to its first column.
        QWidget* frame = parentWidget();
        if (popup_ && it.key() == 0 && frame && frame->width() < it.value()) {
            resize(it.value(), height());
            frame->resize(it.value(), frame->height());
        }
    }
    pendingWidths_.clear();
}

int HXDataTable::indexOf(int logical) const { return horizontalHeader()->visualIndex(logical); }

QVariant HXDataTable::fieldName(int column) const {
    if (!viewMetadata()) return QVariant();
    const auto& fields = viewMetadata()->fieldList();
    const int pos = horizontalHeader()->visualIndex(column);
    if (pos < 0 || pos >= fields.size()) return QVariant();
    return fields.at(pos)->name();
}

int HXDataTable::column_name_to_column_index(const QVariant& name) const {
    if (!viewMetadata() || name.type() != QVariant::String) return -1;
    const QVariant pos = viewMetadata()->fieldIsIndex(name.toString());
    return pos.isValid() ? pos.toInt() : -1;
}

// Counts the shown columns in logical order: with columns 0 to 3 and 1 hidden, n = 1 passes 0,
// skips 1 and answers 2. A string is refused even when it holds digits, and a number past the last
// shown column gives an invalid result.
QVariant HXDataTable::visual_index_to_column_index(const QVariant& n) const {
    bool ok = false;
    const int wanted = n.toInt(&ok);
    if (!cursor_ || !ok || n.type() == QVariant::String) return QVariant();
    int kept = 0;
    for (int logical = 0; logical < horizontalHeader()->count(); ++logical) {
        if (isColumnHidden(horizontalHeader()->logicalIndex(horizontalHeader()->visualIndex(logical)))) continue;
        if (kept++ == wanted) return logical;
    }
    return QVariant();
}

int HXDataTable::visual_index_to_logical_index(int v) const { return horizontalHeader()->logicalIndex(v); }

int HXDataTable::logical_index_to_visual_index(int l) const { return horizontalHeader()->visualIndex(l); }

HXFieldMetaDataPtr HXDataTable::visual_index_to_field(int position) const {
    const int logical = horizontalHeader()->logicalIndex(position);
    if (!viewMetadata() || logical < 0 || logical >= viewMetadata()->fieldList().size()) return nullptr;
    return viewMetadata()->fieldList().at(logical);
}

void HXDataTable::setFocus() {
    if (!cursor_) return;
    if (!hasFocus()) viewport()->update();
    QTableView::setFocus();
}

void HXDataTable::delayedViewportRepaint() {
    if (!repaintTimer_) {
        repaintTimer_ = new QTimer(this);
        repaintTimer_->setInterval(50);
        connect(repaintTimer_, &QTimer::timeout, this, [this] {
            repaintTimer_->stop();
            setUpdatesEnabled(true);
            viewport()->update();
        });
    }
    setUpdatesEnabled(false);
    // Starting a running timer restarts it, so updates stay off until 50 ms after the last call;
    // the stop in the handler makes it fire once.
    repaintTimer_->start();
}

void HXDataTable::cursorDestroyed(QObject* object) {
    // A late signal from another cursor must not cut the present binding. The flags are not
    // restored here, as the cursor is already being destroyed.
    if (!object || object == cursor_.data() || !cursor_) {
        for (const auto& c : links_) disconnect(c);
        links_.clear();
        cursor_ = nullptr;
    }
}

HXFieldMetaDataPtr HXDataTable::paintFieldMtd(const QString& fieldName, HXTableMetaData* mtd) {
    if (!lastPaintField_ || lastPaintField_->name() != fieldName || lastPaintField_->metadata() != mtd)
        lastPaintField_ = mtd ? mtd->field(fieldName) : nullptr;
    return lastPaintField_;
}

#define HX_NOT_YET(fn) \
    void HXDataTable::fn() { markerReport(Marker::NotImplementedWarn, QStringLiteral("HXDataTable." #fn), {}, QStringLiteral("None")); }
HX_NOT_YET(paintCell)
HX_NOT_YET(paintField)
HX_NOT_YET(drawContents)
HX_NOT_YET(getCellStyle)
#undef HX_NOT_YET

bool HXDataTable::handleKey(QKeyEvent* key) {
    const int k = key->key();
    if (k == Qt::Key_Escape && popup_) {
        if (parentWidget()) parentWidget()->hide();
        return true;
    }
    if (k == Qt::Key_Insert || k == Qt::Key_F2) return true;
    const QModelIndex cur = currentIndex();
    const int rows = model() ? model()->rowCount() : 0;
    const int cols = horizontalHeader()->count();
    // Arrows are consumed at the edges: with 5 rows, Down on row 4 goes no further. An empty table
    // has rows - 1 = -1, which equals the row of an invalid index, so Down is consumed there too.
    if ((k == Qt::Key_Up && cur.row() == 0) || (k == Qt::Key_Left && cur.column() == 0) ||
        (k == Qt::Key_Down && cur.row() == rows - 1) || (k == Qt::Key_Right && cur.column() == cols - 1))
        return true;
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && cur.isValid()) {
        emit recordChoosed();
        return true;
    }
    if (popup_ || !cursor_) return false;
    // The setting is read only for the shortcut keys.
    if (k != Qt::Key_A && k != Qt::Key_C && k != Qt::Key_Delete && k != Qt::Key_M && k != Qt::Key_V) return false;
    if (HXSettings().boolValue(QStringLiteral("rucomportamiento/HXTableShortCut"), false)) return false;
    // Insert, copy and delete need all three modes off; editing is still open under editonly_, and
    // browsing is blocked by onlyTable_ alone.
    const bool restricted = readonly_ || editonly_ || onlyTable_;
    switch (k) {
    case Qt::Key_A:
        if (restricted) return false;
        cursor_->insertRecord();
        return true;
    case Qt::Key_C:
        if (restricted) return false;
        cursor_->copyRecord();
        return true;
    case Qt::Key_Delete:
        if (restricted) return false;
        cursor_->deleteRecord();
        return true;
    case Qt::Key_M:
        if (readonly_ || onlyTable_) return false;
        cursor_->editRecord();
        return true;
    case Qt::Key_V:
        if (onlyTable_) return false;
        cursor_->browseRecord();
        return true;
    default:
        return false;
    }
}

bool HXDataTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QTableView::eventFilter(watched, event);
}

void HXDataTable::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler is not called, so a double click does not raise Qt's own doubleClicked
    // signal.
    if (event->button() == Qt::LeftButton) emit recordChoosed();
}

QMenu* HXDataTable::relatedRecordsMenu() {
    if (!cursor_ || !cursor_->isValid() || !cursor_->metadata()) return nullptr;
    HXTableMetaData* mtd = cursor_->metadata();
    const HXFieldMetaDataPtr pk = mtd->field(mtd->primaryKey());
    if (!pk || pk->relationList().isEmpty()) return nullptr;
    HXManager* mgr = cursor_->manager();
    if (!mgr) return nullptr;
    auto* menu = new QMenu(this);
    // The caller only pops the menu up; closing it deletes it together with the sub menus, frames,
    // grids and cursors parented beneath it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QVariant key = cursor_->valueBuffer(pk->name());
    for (const HXRelationMetaDataPtr& rel : pk->relationList()) {
        const HXTableMetaDataPtr foreign = mgr->metadata(rel->foreignTable());
        if (!foreign || !foreign->field(rel->foreignField())) continue;
        QMenu* sub = menu->addMenu(foreign->alias());
        auto* frame = new QFrame(sub, Qt::Popup);
        frame->resize(400, 250);
        auto* lay = new QVBoxLayout(frame);
        // The popup's cursor lives and dies with its menu.
        auto* c = new HXSqlCursor(rel->foreignTable(), true, cursor_->connectionName(), nullptr, nullptr, menu);
        auto* grid = new HXDataTable(frame, QStringLiteral("HXDataTable"), true);
        lay->addWidget(grid);
        grid->setHXSqlCursor(c);
        grid->setFilter(mgr->formatAssignValue(foreign->field(rel->foreignField()), key));
        // Each related table is queried now, while the menu is being built, not when its entry is
        // opened.
        grid->refresh();
        const auto& fields = foreign->fieldList();
        // Columns can be hidden only now, as the header has no sections until setHXSqlCursor has
        // set a model.
        for (int i = 0; i < fields.size(); ++i) grid->setColumnHidden(i, !fields.at(i)->visibleGrid());
        connect(sub, &QMenu::aboutToShow, frame, [frame] {
            frame->move(QCursor::pos() + QPoint(200, 0));
            frame->show();
        });
        connect(sub, &QMenu::aboutToHide, frame, &QWidget::hide);
    }
    // Relations without known metadata or field were skipped, so the menu may have no entry; null
    // tells the caller to show nothing.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void HXDataTable::contextMenuEvent(QContextMenuEvent* event) {
    QTableView::contextMenuEvent(event);
    if (QMenu* menu = relatedRecordsMenu()) menu->popup(event->globalPos());
}

}  // namespace corvane
