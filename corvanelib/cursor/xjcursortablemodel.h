// The table model of one record cursor: composes the cursor's filter parts and
// sort order into the query, opens the rows through the SQL driver under a cursor
// name of its own, fetches them in blocks of 1000 (on a background thread or
// announced by a timer, as the driver asks), indexes them by key and formats cells
// for views by field type. It also writes the cursor's inserts, updates and deletes.
//
// Contract:
// - Rows are fetched in order and never re-ordered; `value` gives raw values
//   (integers for serial/int/uint, as fetched otherwise), `data` the view's texts
//   under the C library's locale of the environment (dates, grouping, decimals).
// - Every statement runs on this model's own statement cursor: two models on one
//   connection never share rows.
// - Writes answer by result: Insert and updateValuesDB true on success, false on a
//   failed statement, none (invalid) when there was nothing to write; Delete true
//   or false. The fetched row is written only after the statement succeeded.
// - fetchUpTo/fetchToEnd fetch synchronously, for loops that walk past the
//   loaded rows.
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>
#include <future>
#include <memory>
#include <stdexcept>

#include "metadata/hxaction.h"
#include "metadata/hxtablemetadata.h"
#include "cursor/xjrowstore.h"
#include "sql/xjconnection.h"

namespace corvane {

class HXSqlCursor;
class HXManager;

// A key lookup given something that is not a list, or an index that does not agree.
struct HXModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class XJCursorTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    XJCursorTableModel(const HXActionPtr& action, XJConnection* conn, HXSqlCursor* cursor);
    ~XJCursorTableModel() override;

    void refresh();
    void fetchMore(const QModelIndex& parent) override;
    void fetchMore(const QModelIndex& parent, const QString& table, const QString& where);
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    // Fetches until the row is announced or no row is left; true when it is.
    bool fetchUpTo(int row);
    void fetchToEnd();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QVariant value(int row, const QString& fieldName) const;
    // Keys as value lists; none (invalid) when not indexed.
    QVariant findPKRow(const QVariantList& key);
    QVariant findCKRow(const QVariantList& key);
    // The lookups' argument check: a script passing a bare value gets the error.
    static void requireList(const QVariant& arg, bool compound);

    QVariant Insert(HXSqlCursor* cursor);
    QVariant updateValuesDB(const QVariant& pkValue, const QVariantMap& changes);
    bool Delete(HXSqlCursor* cursor);
    void setValuesDict(int row, const QVariantMap& changes);
    void setValue(int row, const QString& fieldName, const QVariant& value);

    void setSortOrder(const QString& order);
    void setSortOrder(const QStringList& order) { setSortOrder(order.join(QLatin1Char(','))); }
    QString getSortOrder() const { return _sortOrder; }
    void disable_refresh(bool on) { _disable_refresh = on; }
    bool refreshDisabled() const { return _disable_refresh; }
    void setColorFunction(const QString& name) { color_function_ = name; }
    QString colorFunction() const { return color_function_; }
    QHash<QString, QVariant>& dict_color_function() { return colorResults_; }
    void set_parent_view(QObject* view) { parent_view = view; }
    QObject* parentView() const { return parent_view; }
    void updateColumnsCount();

    QString pK() const;
    QVariant fieldType(const QString& name) const;
    QString alias(const QString& name) const;
    HXFieldMetaDataPtr fieldMetadata(const QString& name) const;
    HXTableMetaData* metadata() const { return _metadata.get(); }
    XJSqlStatement* cursorDB() const { return _cursor_db.get(); }
    XJConnection* db() const { return _cursorConn; }

    QMap<QString, QString>& where_filters() { return where_filters_; }
    const QString& where_filter() const { return where_filter_; }
    const QStringList& sql_fields() const { return sql_fields_; }
    const QString& sql_str() const { return sql_str_; }
    const QString& curname() const { return _curname; }
    int rows() const { return rows_; }
    int rowsLoaded() const { return rowsLoaded_; }
    int cols() const { return cols_; }
    bool useThreads() const { return USE_THREADS; }
    bool useTimer() const { return USE_TIMER; }

    // Announces fetched rows on the timer (the last 200 are left for fetchMore).
    void updateRows();

    // The condition the filter parts and the sort order give (refresh steps 4-5).
    QString composeWhere() const;
    // The date text of a day-month-year value under the environment's locale.
    static QString localeDate(const QDate& date);
    static QString localeNumber(double value, int decimals, bool integer);

    // Check-column states, kept by primary-key value as text; views are told.
    void setCheckState(const QString& key, bool on);
    void clearCheckStates();
    // A definition of the view's own (a table widget's copy with its check column);
    // the fetched rows stay, check fields are never selected.
    void setViewMetadata(const HXTableMetaDataPtr& md);

private:
    HXManager* manager() const;
    void waitFetch();
    void startBackgroundFetch();
    void appendRows(XJRows&& rows);
    void indexRow(int row);
    void indexAll();
    // The key indexes are built on first use and follow the rows fetched since.
    void ensureIndexed();
    QString keyText(const QVariantList& key) const;
    void indexPk(const QVariant& v, int row);
    void leaveAscendingKeys();
    void resetKeyIndexes();
    QVariant lookupPk(const QVariant& v) const;
    int selectPos(const QString& fieldName) const;
    // A fetched value as the driver gave it (dates back to their text).
    QVariant cell(int row, int col) const;
    QVariant cellDecoration(int row, const HXFieldMetaDataPtr& f, const QVariant& v, const QModelIndex& index) const;

    QPointer<HXSqlCursor> _parent;
    QPointer<XJConnection> _cursorConn;
    HXTableMetaDataPtr _metadata;
    std::unique_ptr<XJSqlStatement> _cursor_db;
    bool USE_THREADS = false;
    bool USE_TIMER = false;

    XJRowStore store_;        // rows_ x ncols_ values, by column
    int ncols_ = 0;
    int rows_ = 0;
    int rowsLoaded_ = 0;
    bool canFetchMore_ = true;
    bool fetchReady_ = false;  // the driver has rows made ready for the next fetchAll
    int pkpos_ = -1;
    QList<int> ckpos_;
    QHash<QString, int> pkidx_, ckidx_;
    QHash<qint64, int> pkIntIdx_;  // whole-number primary keys, kept apart from texts
    // Whole-number keys that arrive in ascending order need no table: lookups search
    // the key column of rows [0, pkAscRows_); the first key out of order builds it.
    bool pkAscending_ = true;
    int pkAscRows_ = 0;
    qint64 pkLast_ = 0;
    int indexedRows_ = 0;
    bool indexes_valid_ = false;
    QMap<QString, QString> where_filters_;
    QString where_filter_;
    QStringList sql_fields_, sql_fields_without_check_, sql_fields_omited_;
    QHash<QString, int> selectPos_;  // field name -> column of the fetched row
    int pkCol_ = -1;                 // the primary key's column of the fetched row
    QList<int> ckCols_;
    QList<int> dateCols_;            // date columns, held as dates and given back as text
    QString sql_str_;
    QString _curname;
    QString _sortOrder;
    int cols_ = 0;
    mutable QStringList col_aliases_;
    mutable QHash<QString, bool> _checkColumn;
    QString color_function_;
    mutable QHash<QString, QVariant> colorResults_;  // "row,column" -> the colour function's answer
    QPointer<QObject> parent_view;
    bool _disable_refresh = false;
    QTimer* timer_ = nullptr;
    std::future<void> fetch_;
    QString fromPart_;

    static int CURSOR_COUNT;
};

}  // namespace corvane
