// The data-aware table widget forms place: a data grid over the form's cursor, a
// cursor of its own on another table, or a detail cursor following the form's
// cursor through a relation; with a quick-search line, search-column choosers, a
// filter page and the slots the form's record buttons call.
//
// Contract:
// - The quick search never pastes typed text into SQL: numbers are parsed under
//   the locale (a text that does not parse adds no condition), texts go through
//   the driver's literals; the user's % and _ stay wildcards.
// - The designer's filter, the quick-search condition and the filter grid's
//   condition are kept apart and ANDed, each parenthesised.
// - A sort or filter hook answering a boolean, none or raising keeps the current
//   order / condition.
// - Record actions invoked through a signal from a widget other than the grid
//   are refused under a restriction, and the sender is disabled.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include "cursor/hxsqlcursor.h"
#include <QWidget>

#include "metadata/hxfieldmetadata.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace corvane {

class HXDataTable;
class HXSqlCursor;
class HXTableMetaData;

class HXTableDB : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName)
    Q_PROPERTY(QString foreignField READ foreignField WRITE setForeignField)
    Q_PROPERTY(QString fieldRelation READ fieldRelation WRITE setFieldRelation)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool editOnly READ editOnly WRITE setEditOnly)
    Q_PROPERTY(bool insertOnly READ insertOnly WRITE setInsertOnly)
    Q_PROPERTY(bool onlyTable READ onlyTable WRITE setOnlyTable)
    Q_PROPERTY(bool checkColumnEnabled READ checkColumnEnabled WRITE setCheckColumnEnabled)
    Q_PROPERTY(QString aliasCheckColumn READ aliasCheckColumn WRITE setAliasCheckColumn)
    Q_PROPERTY(bool showAllPixmaps READ showAllPixmaps WRITE setShowAllPixmaps)
    Q_PROPERTY(QString functionGetColor READ functionGetColor WRITE setFunctionGetColor)
    Q_PROPERTY(bool autoSortColumn READ autoSortColumn WRITE setAutoSortColumn)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
    Q_PROPERTY(QString initSearch READ initSearch WRITE setInitSearch)
    Q_PROPERTY(bool loaded READ loaded)
public:
    enum CondType { All = 0, Contains, Starts, End, Equal, Dist, Greater, Less, FromTo, Null, NotNull };
    Q_ENUM(CondType)

    Q_INVOKABLE explicit HXTableDB(QWidget* parent = nullptr, const QString& name = QString());
    ~HXTableDB() override;

    QString tableName() const { return tableName_; }
    QString foreignField() const { return foreignField_; }
    QString fieldRelation() const { return fieldRelation_; }
    bool readOnly() const { return reqReadOnly_; }
    bool editOnly() const { return reqEditOnly_; }
    bool insertOnly() const { return reqInsertOnly_; }
    bool onlyTable() const { return reqOnlyTable_; }
    bool checkColumnEnabled() const { return checkColumnEnabled_; }
    QString aliasCheckColumn() const { return aliasCheckColumn_; }
    bool showAllPixmaps() const { return showAllPixmaps_; }
    QString functionGetColor() const { return functionGetColor_; }
    bool autoSortColumn() const { return autoSortColumn_; }
    QString filter() const { return filter_; }
    QString initSearch() const { return initSearch_; }
    bool loaded() const { return loaded_; }
    QString searchCondition() const { return searchCondition_; }

public slots:
    void setTableName(const QString& name);
    void setForeignField(const QString& name);
    void setFieldRelation(const QString& name);
    void setReadOnly(bool on);
    void setEditOnly(bool on);
    void setInsertOnly(bool on);
    void setOnlyTable(bool on = true);
    void setCheckColumnEnabled(bool on) { checkColumnEnabled_ = on; }
    void setAliasCheckColumn(const QString& a) { aliasCheckColumn_ = a; }
    void setShowAllPixmaps(bool on) { showAllPixmaps_ = on; }
    void setFunctionGetColor(const QString& name);
    void setAutoSortColumn(bool on = true);
    void setFilter(const QString& f) { filter_ = f; }
    void setInitSearch(const QString& s) { initSearch_ = s; }

    bool load();
    HXSqlCursor* cursor();
    HXDataTable* tableRecords();
    void refresh(bool refreshHead = false, bool refreshData = true);
    void refreshDelayed(int msec = 50, bool refreshData = true);
    void filterRecords(const QString& text);
    void insertRecord();
    void editRecord();
    void browseRecord();
    void deleteRecord();
    void copyRecord();
    bool putFirstCol(const QVariant& column);
    bool putSecondCol(const QVariant& column);
    void moveCol(int from, int to, bool firstSearch = true);
    void setOrderCols(const QStringList& fields);
    QStringList orderCols();
    void setSortOrder(bool ascending = true, const QVariant& column = QVariant());
    bool isSortOrderAscending() const { return orderAsc_; }
    void switchSortOrder(int column = 0);
    int currentRow() const;
    void setCurrentRow(int row);
    QStringList primarysKeysChecked() const;
    void clearChecked();
    void setPrimaryKeyChecked(const QString& key, bool on);
    void activeTabData();
    void activeTabFilter();
    void tdbFilterClear();
    void refreshTabFilter();
    void refreshTabData();
    QString tdbFilterBuildWhere();
    QString findFilter() const { return tdbFilterLastWhere_; }
    void setFilterGridCondition(const QString& where) { tdbFilterLastWhere_ = where; }
    void exportToOds();
    // The written file, empty when nothing was written.
    QString exportOds();
    void seekCursor();
    void setColumnWidth(const QString& field, int width);
    int columnWidth(const QString& field);
    void setRowHeight(int row, int height);
    int rowHeight(int row);
    void setFindHidden(bool) ;
    void setFilterHidden(bool);
    bool findHidden() const { return false; }
    bool filterHidden() const { return false; }

signals:
    void readOnlyChanged(bool on);
    void editOnlyChanged(bool on);
    void insertOnlyChanged(bool on);
    void currentChanged();
    void refreshed();

public:
    // One row of the filter grid as the condition builder reads it.
    struct FilterRow {
        QString field;  // field name
        int cond = All;
        QVariant value, from, to;
    };
    // The filter grid's condition for the rows (" AND"-joined row texts).
    static QString buildWhere(const HXTableMetaData* mtd, const QList<FilterRow>& rows, class XJConnection* db);
    // The quick-search condition of text on the field; empty for no condition.
    static QString searchConditionFor(const HXFieldMetaDataPtr& field, const QString& qualified, const QString& text,
                                      class XJConnection* db);
    // The condition texts by value, translated; the value of a text (All when none is).
    static QStringList mapCondType();
    static int decodeCondType(const QString& text);
    // The filter grid (built on the first show of the filter page), none before.
    QTableWidget* tdbFilter() const;
    bool tabFilterLoaded() const { return tabFilterLoaded_; }
    QString fieldNameCheckColumn() const { return fieldNameCheckColumn_; }
    int sortColumn(int which = 0) const { return which == 2 ? sortColumn3_ : which == 1 ? sortColumn2_ : sortColumn_; }
    // The persistent filter handed to the grid.
    QString composedFilter() const;
    QWidget* form() const { return topWidget_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initCursor();
    void showWidget();
    void bindGrid();
    void applyRestrictions();
    QString hookModule() const;
    bool actionRefused(bool refused);
    void recordChosen();
    void initMasterDetail(HXTableMetaData* detail);
    void sortFirstVisible();
    void showCheckColumn();
    // The definition the grid's columns follow (with the check column when shown).
    HXTableMetaData* viewMetadata() const;
    // The visual position of a search-combo entry, -1 for "*" or none.
    int comboVisual(int entry) const;
    int visualCombo(int visual) const;
    void buildFilterGrid();
    QList<FilterRow> filterRows() const;

    QString tableName_, foreignField_, fieldRelation_, aliasCheckColumn_, functionGetColor_, filter_, initSearch_;
    bool reqReadOnly_ = false, reqEditOnly_ = false, reqInsertOnly_ = false, reqOnlyTable_ = false;
    bool readonly_ = false, editonly_ = false, insertonly_ = false, onlyTable_ = false;
    bool checkColumnEnabled_ = false, showAllPixmaps_ = true, autoSortColumn_ = true;
    bool loaded_ = false, showed_ = false;
    QPointer<QWidget> topWidget_;
    QPointer<HXSqlCursor> cursor_, cursorAux_;
    QString sortField_;
    int sortColumn_ = 0, sortColumn2_ = 1, sortColumn3_ = 2;
    bool orderAsc_ = true, orderAsc2_ = true, orderAsc3_ = true;
    QString searchCondition_, tdbFilterLastWhere_;
    HXDataTable* tableRecords_ = nullptr;
    QLineEdit* lineEditSearch_ = nullptr;
    QComboBox* comboBoxFieldToSearch_ = nullptr;
    QComboBox* comboBoxFieldToSearch2_ = nullptr;
    QPushButton *pbData_ = nullptr, *pbFilter_ = nullptr, *pbOdf_ = nullptr, *pbClean_ = nullptr;
    QGroupBox *tabData_ = nullptr, *tabFilter_ = nullptr;
    QWidget* propertyBox_ = nullptr;
    bool masterLinked_ = false, combosFilling_ = false;
    QString fieldNameCheckColumn_;
    bool checkColumnVisible_ = false, tabFilterLoaded_ = false;
    bool hookSorted_ = false;  // the sort hook's list is the order: no re-sort
    QTableWidget* tdbFilter_ = nullptr;
};

// Registers the grid with the display interface and the table widget with the
// form loader.
void registerDataAwareTables();

}  // namespace corvane
