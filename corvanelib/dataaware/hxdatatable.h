// The data grid: a table view over a record cursor's table model. Keeps the view's
// rows in step with the cursor's current row, turns keys and double clicks into
// the cursor's record operations, keeps the checked primary keys of a check
// column and widens columns to fit the texts the model displays.
//
// Contract:
// - One cursor at a time; binding another restores the first one's flags.
// - Without a cursor every operation does nothing (or answers -1 / none).
// - resize_column may be called from inside painting: widths are gathered and
//   applied on a zero timer, never during the paint.
#pragma once

#include <QHash>
#include <QPointer>
#include "cursor/hxsqlcursor.h"
#include <QStringList>
#include <QTableView>

class QMenu;

namespace corvane {

class HXSqlCursor;
class HXFieldMetaData;

class HXDataTable : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool showAllPixmap READ showAllPixmap WRITE setShowAllPixmaps)
public:
    Q_INVOKABLE explicit HXDataTable(QWidget* parent = nullptr, const QString& name = QString(), bool popup = false);
    ~HXDataTable() override;

    Q_INVOKABLE void setHXSqlCursor(HXSqlCursor* cursor);
    Q_INVOKABLE HXSqlCursor* cursor() const { return cursor_; }
    Q_INVOKABLE int numCols() const;
    Q_INVOKABLE int numRows() const;
    Q_INVOKABLE int currentRow() const { return currentIndex().row(); }
    Q_INVOKABLE int currentColumn() const { return currentIndex().column(); }

    Q_INVOKABLE void setHXReadOnly(bool mode);
    Q_INVOKABLE bool hxReadOnly() const { return readonly_; }
    Q_INVOKABLE void setEditOnly(bool mode);
    Q_INVOKABLE bool editOnly() const { return editonly_; }
    Q_INVOKABLE void setInsertOnly(bool mode);
    Q_INVOKABLE bool insertOnly() const { return insertonly_; }
    Q_INVOKABLE void setOnlyTable(bool on = true);
    Q_INVOKABLE bool onlyTable() const { return onlyTable_; }
    bool isPopup() const { return popup_; }

    Q_INVOKABLE void setFilter(const QString& f) { filter_ = f; }
    Q_INVOKABLE void setPersistentFilter(const QString& f) { persistentFilter_ = f; }
    Q_INVOKABLE void setSort(const QString& s) { sort_ = s; }
    QString filter() const { return filter_; }
    QString persistentFilter() const { return persistentFilter_; }
    QString sortText() const { return sort_; }
    // The filter the next refresh hands the cursor (refresh step 3).
    QString composedFilter() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void marcaRow(const QVariant& pkValue);
    Q_INVOKABLE void ensureRowSelectedVisible(const QVariant& position = QVariant());

    Q_INVOKABLE void setPrimaryKeyChecked(const QString& value, bool on);
    Q_INVOKABLE QStringList primarysKeysChecked() const { return primarysKeysChecked_; }
    Q_INVOKABLE void clearChecked();
    Q_INVOKABLE void setChecked(const QModelIndex& index);

    Q_INVOKABLE void setShowAllPixmaps(bool on) { showAllPixmaps_ = on; }
    Q_INVOKABLE bool showAllPixmap() const { return showAllPixmaps_; }
    Q_INVOKABLE void setFunctionGetColor(const QString& name) { functionGetColor_ = name; }
    Q_INVOKABLE QString functionGetColor() const { return functionGetColor_; }

    Q_INVOKABLE void setColumnWidth(const QString& fieldName, int width);
    Q_INVOKABLE void resize_column(int column, const QString& text);

    Q_INVOKABLE int indexOf(int logical) const;
    Q_INVOKABLE QVariant fieldName(int column) const;
    Q_INVOKABLE int column_name_to_column_index(const QVariant& name) const;
    Q_INVOKABLE QVariant visual_index_to_column_index(const QVariant& n) const;
    Q_INVOKABLE int visual_index_to_logical_index(int v) const;
    Q_INVOKABLE int logical_index_to_visual_index(int l) const;
    HXFieldMetaDataPtr visual_index_to_field(int position) const;
    // The definition the columns follow: the model's (with a check column), else the cursor's.
    HXTableMetaData* viewMetadata() const;

    Q_INVOKABLE void setFocus();
    Q_INVOKABLE void setQuickFocus() { QTableView::setFocus(); }
    Q_INVOKABLE void delayedViewportRepaint();
    Q_INVOKABLE void cursorDestroyed(QObject* object = nullptr);

    Q_INVOKABLE void paintCell();
    Q_INVOKABLE void paintField();
    Q_INVOKABLE void drawContents();
    Q_INVOKABLE void getCellStyle();
    Q_INVOKABLE void handleError() {}
    QHeaderView* header() const { return horizontalHeader(); }
    // The field's definition in the table definition; the last one asked is kept.
    HXFieldMetaDataPtr paintFieldMtd(const QString& fieldName, HXTableMetaData* mtd);
    // The menu of one-to-many related records of the current row; none without relations.
    QMenu* relatedRecordsMenu();

signals:
    void recordChoosed();
    void primaryKeyToggled(const QString& value, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent*) override {}

private:
    bool handleKey(QKeyEvent* key);
    void applyPendingWidths();
    void releaseCursor();

    QPointer<HXSqlCursor> cursor_;
    bool readonly_ = false, editonly_ = false, insertonly_ = false, onlyTable_ = false, popup_ = false;
    QString filter_, persistentFilter_, sort_;
    bool refreshing_ = false;
    QStringList primarysKeysChecked_;
    QHash<QString, int> widthCols_;
    bool showAllPixmaps_ = false;
    QString functionGetColor_;
    QHash<int, int> pendingWidths_;  // column -> wanted width, applied on a zero timer
    bool widthsQueued_ = false;
    QTimer* repaintTimer_ = nullptr;
    QList<QMetaObject::Connection> links_;
    HXFieldMetaDataPtr lastPaintField_;
};

}  // namespace corvane
