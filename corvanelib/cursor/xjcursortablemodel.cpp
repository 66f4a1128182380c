/*
 * Serves the rows of a table or query to Qt views and to the record cursor. refresh builds the
 * WHERE text and column list, starts the driver's query and calls fetchMore, which moves batches
 * into store_. rows_ counts the rows stored, which value can read; rowsLoaded_ counts those
 * announced to views. Key lookups index stored rows on demand. Insert, updateValuesDB and Delete
 * run SQL, and of these updateValuesDB also changes stored rows. A background fetch shares the
 * statement _cursor_db, so waitFetch must come before that statement is used again.
 */
#include "cursor/xjcursortablemodel.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTableView>
#include <clocale>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

#include "core/logging.h"
#include "core/package.h"
#include "cursor/hxcursorservices.h"
#include "cursor/hxfilter.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/xjbuffer.h"
#include "metadata/hxmanager.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("CursorTableModel")); }

// fetchMore asks for and shows rows in steps of kBatch; the background fetch asks for kThreadBatch
// at a time.
constexpr int kBatch = 1000;
constexpr int kThreadBatch = 2000;

bool isIntType(const QString& t) {
    return t == QLatin1String("serial") || t == QLatin1String("uint") || t == QLatin1String("int");
}

// The C library's locale of the environment for one category, made once per
// environment text (LC_ALL, the category's variable, LANG).
locale_t envLocale(int mask, const char* var) {
    struct Cached {
        QByteArray env;
        locale_t loc = nullptr;
    };
    // Each thread has its own cache, so no lock is needed. The cache owns the locale, and callers
    // must not free it or keep it past a change of the environment.
    static thread_local QHash<int, Cached> cache;
    const QByteArray env = qgetenv("LC_ALL") + '|' + qgetenv(var) + '|' + qgetenv("LANG");
    Cached& c = cache[mask];
    if (c.loc && c.env == env) return c.loc;
    // The environment text differs from the one this locale was made for, so it is released before
    // a new one is made.
    if (c.loc) freelocale(c.loc);
    c.loc = newlocale(mask, "", nullptr);
    // newlocale fails when the environment names a locale that is not installed; "C" then stands
    // in.
    if (!c.loc) c.loc = newlocale(mask, "C", nullptr);
    c.env = env;
    return c.loc;
}

}  // namespace

// Shared by all models, so that each refresh gets a cursor name of its own within the process.
int XJCursorTableModel::CURSOR_COUNT = 0;

XJCursorTableModel::XJCursorTableModel(const HXActionPtr&, XJConnection* conn, HXSqlCursor* cursor)
    : QAbstractTableModel(cursor), _parent(cursor), _cursorConn(conn) {
    _metadata = cursor ? cursor->sharedMetadata() : nullptr;
    if (conn && conn->driver()) {
        USE_THREADS = conn->driver()->useThreads();
        USE_TIMER = conn->driver()->useTimer();
    }
    updateColumnsCount();
    // Both filters exist from the start with empty texts, which composeWhere skips.
    where_filters_.insert(QStringLiteral("main-filter"), QString(""));
    where_filters_.insert(QStringLiteral("filter"), QString(""));
    if (USE_TIMER) {
        timer_ = new QTimer(this);
        timer_->setInterval(1000);
        connect(timer_, &QTimer::timeout, this, &XJCursorTableModel::updateRows);
        timer_->start();
    }
    canFetchMore_ = true;
    if (conn) _cursor_db = conn->cursor();
}

// The background task holds raw pointers to the driver and to the statement owned by _cursor_db,
// so it has to end before the members are destroyed.
XJCursorTableModel::~XJCursorTableModel() { waitFetch(); }

HXManager* XJCursorTableModel::manager() const {
    return _cursorConn ? qobject_cast<HXManager*>(_cursorConn->manager()) : nullptr;
}

void XJCursorTableModel::waitFetch() {
    // wait, unlike get, does not rethrow an exception from the task. The future is then emptied,
    // so a second call returns at once.
    if (fetch_.valid()) fetch_.wait();
    fetch_ = std::future<void>();
}

void XJCursorTableModel::startBackgroundFetch() {
    if (!USE_THREADS || !_cursorConn || !_cursor_db) return;
    XJSqlDriver* d = _cursorConn->driver();
    XJSqlStatement* st = _cursor_db.get();
    // The task works on copies of these texts, because the members may change on this thread while
    // it runs.
    const QString cur = _curname, table = _metadata ? _metadata->name() : QString(), fields = sql_str_,
                  where = where_filter_;
    fetch_ = std::async(std::launch::async, [=] { d->refreshFetch(kThreadBatch, cur, table, st, fields, where); });
    // This says that the next batch has been asked for, not that it has arrived: fetchMore still
    // waits before it takes the rows.
    fetchReady_ = true;
}

void XJCursorTableModel::updateColumnsCount() {
    cols_ = _metadata ? _metadata->fieldList().size() : 0;
    col_aliases_.clear();
    pkpos_ = -1;
    ckpos_.clear();
    sql_fields_.clear();
    sql_fields_without_check_.clear();
    selectPos_.clear();
    if (!_metadata) return;
    const auto& fields = _metadata->fieldList();
    for (int i = 0; i < fields.size(); ++i) {
        // These positions count fields of the definition. refresh translates them into pkCol_ and
        // ckCols_, which count columns of the SELECT.
        if (fields[i]->isPrimaryKey()) pkpos_ = i;
        if (fields[i]->isCompoundKey()) ckpos_ << i;
    }
}

QString XJCursorTableModel::composeWhere() const {
    QString where, order;
    // "filter" before "main-filter": the map keeps its keys in order.
    for (auto it = where_filters_.cbegin(); it != where_filters_.cend(); ++it) {
        if (it.value().trimmed().isEmpty()) continue;
        QString partOrder;
        const QString part = hxfilter::splitOrderBy(it.value(), &partOrder);
        // The first ORDER BY found wins, so one in "filter" hides one in "main-filter".
        if (order.isEmpty()) order = partOrder;
        where = hxfilter::addPart(where, part);
    }
    // The text then stays a valid condition when both filters are empty, and an ORDER BY can
    // follow it.
    if (where.isEmpty()) where = QStringLiteral("1 = 1");
    // An order written in a filter goes before the one set by setSortOrder or sort.
    if (!order.isEmpty())
        where += QLatin1Char(' ') + order;
    else if (!_sortOrder.isEmpty())
        where += QStringLiteral(" ORDER BY ") + _sortOrder;
    return where;
}

void XJCursorTableModel::refresh() {
    // Even with refreshing switched off, a model with no rows is still loaded.
    if (_disable_refresh && rows_ > 0) return;
    if (!_metadata) return;
    // The statement is about to be used for a new query, so a background fetch on it must end
    // first.
    waitFetch();
    if (rowsLoaded_ > 0) {
        // Views know about rowsLoaded_ rows, not rows_, so just that range is announced as
        // removed. The counts must reach zero before endRemoveRows.
        beginRemoveRows(QModelIndex(), 0, rowsLoaded_ - 1);
        store_.reset(0);
        rows_ = rowsLoaded_ = 0;
        endRemoveRows();
    }
    store_.reset(0);
    // The key indexes hold row numbers, which mean nothing once the rows are gone.
    resetKeyIndexes();
    indexedRows_ = 0;
    indexes_valid_ = false;
    rows_ = rowsLoaded_ = 0;
    updateColumnsCount();
    sql_fields_omited_.clear();

    where_filter_ = composeWhere();

    HXManager* mgr = manager();
    // For a query, each field is looked up in the query's tables in their order, and the first
    // table that has it gives the qualified name, such as "orders.code". A field found in none is
    // left out of the SELECT, and value answers none for it.
    if (_metadata->isQuery()) {
        QObject* q = mgr ? mgr->query(_metadata->query()) : nullptr;
        auto* hq = qobject_cast<HXSqlQuery*>(q);
        fromPart_ = hq ? hq->from_() : _metadata->name();
        QStringList tables = hq ? hq->tablesList() : QStringList();
        // The query object is released here, so its FROM text and table list are taken beforehand.
        delete q;
        for (const HXFieldMetaDataPtr& f : _metadata->fieldList()) {
            QString found;
            for (const QString& t : tables) {
                HXTableMetaDataPtr tmd = mgr ? mgr->metadata(t, true) : nullptr;
                if (tmd && tmd->field(f->name())) {
                    found = t + QLatin1Char('.') + f->name();
                    break;
                }
            }
            if (found.isEmpty()) {
                if (!sql_fields_omited_.contains(f->name())) {
                    sql_fields_omited_ << f->name();
                    log().info("CursorTableModel.refresh(): Omitiendo campo '%s' referenciado en query %s. El campo no "
                               "existe en %s ",
                               f->name(), _metadata->name(), tables.join(QLatin1Char(',')));
                }
                continue;
            }
            sql_fields_ << found;
        }
        sql_fields_without_check_ = sql_fields_;
    } else {
        fromPart_ = _metadata->name();
        for (const HXFieldMetaDataPtr& f : _metadata->fieldList()) {
            sql_fields_ << f->name();
            // Check fields exist in the definition but not in the table, so naming them in the
            // SELECT would make it fail.
            if (!f->isCheck()) sql_fields_without_check_ << f->name();
        }
    }
    const QStringList& selected = sql_fields_without_check_.isEmpty() ? sql_fields_ : sql_fields_without_check_;
    for (int i = 0; i < selected.size(); ++i) {
        const QString& e = selected[i];
        const int dot = e.indexOf(QLatin1Char('.'));
        const QString name = dot >= 0 ? e.mid(dot + 1) : e;
        // Positions are kept under the bare field name: "orders.code" is found as "code". If a
        // name comes twice, the first column keeps it.
        if (!selectPos_.contains(name)) selectPos_.insert(name, i);
    }
    ncols_ = selected.size();
    // The store is set up again now that the number of selected columns is known, before a row is
    // appended.
    store_.reset(ncols_);
    // The result is -1 when there is no key or it was not selected; indexRow then leaves the row
    // out of the key index.
    pkCol_ = pkpos_ >= 0 ? selectPos(_metadata->fieldList().at(pkpos_)->name()) : -1;
    ckCols_.clear();
    for (int p : ckpos_) ckCols_ << selectPos(_metadata->fieldList().at(p)->name());
    dateCols_.clear();
    for (const HXFieldMetaDataPtr& f : _metadata->fieldList())
        if (f->type() == QLatin1String("date") && selectPos(f->name()) >= 0) dateCols_ << selectPos(f->name());
    // The seventh refresh in a process on the table orders gives "cur_orders_00000006", as
    // counting starts at 0.
    _curname = QStringLiteral("cur_%1_%2").arg(_metadata->name()).arg(CURSOR_COUNT++, 8, 10, QLatin1Char('0'));
    sql_str_ = selected.join(QStringLiteral(", "));

    XJSqlDriver* d = _cursorConn && _cursorConn->isOpen() ? _cursorConn->driver() : nullptr;
    canFetchMore_ = d != nullptr;
    fetchReady_ = false;
    if (d) {
        // The order matters: refreshQuery opens the query, refreshFetch asks for its first batch,
        // and the fetchMore call below takes it. fetchReady_ keeps that call from asking again.
        d->refreshQuery(_curname, sql_str_, fromPart_, where_filter_, _cursor_db.get(), _cursorConn->db());
        d->refreshFetch(kBatch, _curname, _metadata->name(), _cursor_db.get(), sql_str_, where_filter_);
        fetchReady_ = true;
    }
    colorResults_.clear();
    fetchMore(QModelIndex(), _metadata->name(), where_filter_);
}

// There is more either while the driver has not reported the end or while stored rows have not yet
// been shown.
bool XJCursorTableModel::canFetchMore(const QModelIndex&) const { return canFetchMore_ || rowsLoaded_ < rows_; }

void XJCursorTableModel::fetchMore(const QModelIndex& parent) { fetchMore(parent, QString(), QString()); }

void XJCursorTableModel::fetchMore(const QModelIndex&, const QString& table, const QString& where) {
    if (!_metadata) return;
    QElapsedTimer clock;
    clock.start();
    const int from = rowsLoaded_;
    int to = rowsLoaded_ + kBatch;
    // If the driver delivered many rows at once, a call shows more than one batch. With 5000 rows
    // stored and 1001 shown, to goes from 2001 to 5000 - 1001 = 3999, and the driver is not asked.
    if (rows_ - kBatch - 1 > to) to = rows_ - kBatch - 1;
    if (to < from) return;
    if (rows_ <= to && canFetchMore_) {
        XJSqlDriver* d = _cursorConn && _cursorConn->isOpen() ? _cursorConn->driver() : nullptr;
        if (!d) {
            canFetchMore_ = false;
        } else {
            const QString tbl = table.isEmpty() ? _metadata->name() : table;
            const QString wh = where.isEmpty() ? where_filter_ : where;
            // The background fetch uses the same statement as fetchAll below, so the two must not
            // overlap.
            if (USE_THREADS) waitFetch();
            // A driver that hands out only the rows made ready needs the next ones asked for.
            if (!fetchReady_) d->refreshFetch(kBatch, _curname, tbl, _cursor_db.get(), sql_str_, wh);
            XJRows got = d->fetchAll(_cursor_db.get(), tbl, wh, sql_str_, _curname);
            fetchReady_ = false;
            // An empty answer is the sign of the end; a short batch is not, so one more call is
            // needed to find out.
            canFetchMore_ = !got.isEmpty();
            appendRows(std::move(got));
            if (!canFetchMore_) store_.squeeze();
            if (USE_THREADS && canFetchMore_) startBackgroundFetch();
        }
    }
    // The range planned may go past what arrived: with 1000 rows from the first batch, to drops
    // from 1000 to 999.
    to = qMin(to, rows_ - 1);
    if (to < from) return;
    beginInsertRows(QModelIndex(), from, to);
    // Qt expects rowCount to change between the begin and end calls, and rowCount returns this
    // member.
    rowsLoaded_ = to + 1;
    endInsertRows();
    // From here ensureIndexed can carry on from indexedRows_ instead of indexing everything again.
    indexes_valid_ = true;
    emit dataChanged(index(from, 0), index(to, qMax(0, cols_ - 1)));
    const double secs = clock.nsecsElapsed() / 1e9;
    if (secs > 0.2)
        log().info("fin refresco tabla '%s'  :: rows: %d %r  ::  (%.3fs)", _metadata->name(), rows_,
                   QStringLiteral("(%1, %2)").arg(from).arg(to), secs);
}

bool XJCursorTableModel::fetchUpTo(int row) {
    while (row >= rowsLoaded_ && canFetchMore()) {
        const int before = rowsLoaded_;
        fetchMore(QModelIndex());
        // The loop ends here when a call showed nothing new and the driver has no more, so it
        // cannot spin for a row that does not exist.
        if (rowsLoaded_ == before && !canFetchMore_) break;
    }
    return row < rowsLoaded_;
}

// The row asked for is past the end of real data, so the loop runs until the rows are exhausted.
void XJCursorTableModel::fetchToEnd() { fetchUpTo(std::numeric_limits<int>::max() - 1); }

void XJCursorTableModel::appendRows(XJRows&& rows) {
    if (rows.isEmpty()) return;
    store_.append(rows, dateCols_);
    // rows_ grows here without telling the views; fetchMore or updateRows announces the rows
    // later.
    rows_ = store_.rows();
}

QString XJCursorTableModel::keyText(const QVariantList& key) const {
    QStringList parts;
    for (const QVariant& v : key) {
        // None gets a mark of its own, so that it does not match an empty text. Just below, 3.0 is
        // written as "3" so that a real and an integer key meet.
        if (!v.isValid()) parts << QStringLiteral("\x01");
        else if (v.userType() == QMetaType::Double && v.toDouble() == qlonglong(v.toDouble()))
            parts << QString::number(qlonglong(v.toDouble()));
        else if (v.userType() == QMetaType::Bool) parts << (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        else parts << v.toString();
    }
    // The separator keeps the parts apart: "a" with "bc" and "ab" with "c" give different texts.
    return parts.join(QChar(0x1f));
}

int XJCursorTableModel::selectPos(const QString& fieldName) const { return selectPos_.value(fieldName, -1); }

QVariant XJCursorTableModel::cell(int row, int col) const {
    const QVariant v = store_.at(row, col);
    // Date columns may be held as QDate in the store; callers get the ISO text that the buffer
    // also uses.
    if (v.userType() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v;
}

void XJCursorTableModel::indexRow(int row) {
    if (!_metadata) return;
    if (pkCol_ >= 0) indexPk(store_.at(row, pkCol_), row);
    if (!ckCols_.isEmpty()) {
        QVariantList key;
        for (int c : ckCols_) key << (c >= 0 ? cell(row, c) : QVariant());
        // A later row with the same compound key replaces the earlier one.
        ckidx_.insert(keyText(key), row);
    }
}

// A whole number (an integer, or a text or real holding one) goes to the integer index.
static bool wholeNumber(const QVariant& v, qint64* n) {
    switch (v.userType()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        *n = v.toLongLong();
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // 4.0 passes as 4, while 4.5 is left to the text index.
        if (d != qint64(d)) return false;
        *n = qint64(d);
        return true;
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        // A leading zero makes it text: "007" and "7" are different keys and must not fall
        // together.
        if (s.isEmpty() || (s.size() > 1 && s.startsWith(QLatin1Char('0')))) return false;
        bool ok = false;
        *n = s.toLongLong(&ok);
        // Writing the number back must give the same text, which turns away forms such as "+5" or
        // " 5".
        return ok && QString::number(*n) == s;
    }
    default:
        return false;
    }
}

void XJCursorTableModel::indexPk(const QVariant& v, int row) {
    qint64 n = 0;
    if (!wholeNumber(v, &n)) {
        pkidx_.insert(keyText({v}), row);
        return;
    }
    // While keys rise strictly from row 0, no table is kept and the key column itself is searched.
    // Keys 3, 5, 9 raise pkAscRows_ to 3; a 7 in row 3 breaks the order, so the three rows and
    // then the 7 go into pkIntIdx_.
    if (pkAscending_) {
        if (row < pkAscRows_) return;  // searched in place; a changed key has left this form first
        if (row == pkAscRows_ && (row == 0 || n > pkLast_)) {
            pkLast_ = n;
            ++pkAscRows_;
            return;
        }
        leaveAscendingKeys();
    }
    pkIntIdx_.insert(n, row);
}

void XJCursorTableModel::leaveAscendingKeys() {
    if (!pkAscending_) return;
    pkAscending_ = false;
    // The keys are read from store_ as they stand, so this must run before a key cell is
    // overwritten.
    for (int r = 0; r < pkAscRows_; ++r) {
        qint64 n = 0;
        if (wholeNumber(store_.at(r, pkCol_), &n)) pkIntIdx_.insert(n, r);
    }
    pkAscRows_ = 0;
}

void XJCursorTableModel::resetKeyIndexes() {
    pkidx_.clear();
    pkIntIdx_.clear();
    ckidx_.clear();
    // An empty set of keys counts as ascending, so each load starts in the form without a table.
    pkAscending_ = true;
    pkAscRows_ = 0;
    pkLast_ = 0;
}

QVariant XJCursorTableModel::lookupPk(const QVariant& v) const {
    qint64 n = 0;
    // The same test as in indexPk picks the index, so 12, 12.0 and "12" all find the same row.
    if (wholeNumber(v, &n)) {
        if (pkAscending_) {
            // Binary search of the key column over the rows taken in ascending order.
            int lo = 0, hi = pkAscRows_ - 1;
            while (lo <= hi) {
                const int mid = lo + (hi - lo) / 2;
                qint64 m = 0;
                // The result need not be checked: rows counted in pkAscRows_ were accepted as
                // whole numbers.
                wholeNumber(store_.at(mid, pkCol_), &m);
                if (m == n) return mid;
                if (m < n) lo = mid + 1;
                else hi = mid - 1;
            }
            // An invalid answer means not found; row 0 is a valid answer, so callers test isValid.
            return QVariant();
        }
        auto it = pkIntIdx_.constFind(n);
        return it == pkIntIdx_.constEnd() ? QVariant() : QVariant(it.value());
    }
    auto it = pkidx_.constFind(keyText({v}));
    return it == pkidx_.constEnd() ? QVariant() : QVariant(it.value());
}

void XJCursorTableModel::ensureIndexed() {
    // After a refresh, or when more rows are counted as indexed than are stored, the index is
    // built anew. Otherwise just the rows added since the last lookup are indexed.
    if (!indexes_valid_ || indexedRows_ > rows_) {
        indexAll();
        return;
    }
    for (int i = indexedRows_; i < rows_; ++i) indexRow(i);
    indexedRows_ = rows_;
}

void XJCursorTableModel::indexAll() {
    resetKeyIndexes();
    for (int i = 0; i < rows_; ++i) indexRow(i);
    indexedRows_ = rows_;
    indexes_valid_ = true;
}

void XJCursorTableModel::updateRows() {
    // The timer shows stored rows but holds back the last 200: with 1500 stored and 1000 shown, to
    // is 1299 and 300 rows are added. Small gains are left for a later tick.
    const int from = rowsLoaded_, to = rows_ - 201;
    if (to - from < 10) return;
    beginInsertRows(QModelIndex(), from, to);
    rowsLoaded_ = to + 1;
    endInsertRows();
    emit dataChanged(index(from, 0), index(to, qMax(0, cols_ - 1)));
}

// A table has no child rows, so a valid parent gives 0; columnCount does the same.
int XJCursorTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowsLoaded_; }
int XJCursorTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QVariant XJCursorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    // The titles are gathered at the first request and emptied by updateColumnsCount, so a new
    // definition brings new titles.
    if (col_aliases_.isEmpty() && _metadata)
        for (const HXFieldMetaDataPtr& f : _metadata->fieldList()) col_aliases_ << f->alias();
    return section >= 0 && section < col_aliases_.size() ? QVariant(col_aliases_[section]) : QVariant();
}

QVariant XJCursorTableModel::value(int row, const QString& fieldName) const {
    // The limit is rows_, not rowsLoaded_, so the cursor can read stored rows that no view shows
    // yet.
    if (row < 0 || row >= rows_ || !_metadata) return QVariant();
    HXFieldMetaDataPtr f = _metadata->field(fieldName);
    if (!f || f->isCheck()) return QVariant();
    const int c = selectPos(f->name());
    if (c < 0) return QVariant();
    const QVariant v = cell(row, c);
    if (isIntType(f->type()) && v.isValid()) {
        if (v.userType() == QMetaType::QString) {
            if (v.toString() == QLatin1String("None")) {
                log().warning("Campo no deberia ser un string 'None'");
                return v;
            }
            // Integer fields may arrive as text or as a real; "12" and 12.0 both become 12, and
            // text that is no number becomes 0.
            return v.toString().toLongLong();
        }
        return qlonglong(v.toDouble());
    }
    return v;
}

QString XJCursorTableModel::localeDate(const QDate& date) {
    locale_t loc = envLocale(LC_TIME_MASK, "LC_TIME");
    const char* fmt = loc ? nl_langinfo_l(D_FMT, loc) : nullptr;
    if (!fmt || !*fmt) {
        log().warning("locale specific date format is not yet implemented for %s", QSysInfo::kernelType());
        return date.toString(Qt::ISODate);
    }
    QByteArray f(fmt);
    // A locale's two-digit year is widened to four digits.
    f.replace("%y", "%Y");
    struct tm tm {};
    // The C structure counts years from 1900 and months from 0, so March 2024 is 124 and 2.
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    char buf[64];
    const size_t n = strftime_l(buf, sizeof buf, f.constData(), &tm, loc);
    // With the format "%d/%m/%Y", 5 March 2024 comes out as "05-03-2024".
    return QString::fromLocal8Bit(buf, int(n)).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString XJCursorTableModel::localeNumber(double value, int decimals, bool integer) {
    locale_t loc = envLocale(LC_NUMERIC_MASK, "LC_NUMERIC");
    const QString sep = loc ? QString::fromUtf8(nl_langinfo_l(THOUSEP, loc)) : QString();
    const QString radix = loc ? QString::fromUtf8(nl_langinfo_l(RADIXCHAR, loc)) : QStringLiteral(".");
    QString text = integer ? QString::number(qlonglong(value)) : QString::number(value, 'f', qMax(0, decimals));
    const bool neg = text.startsWith(QLatin1Char('-'));
    // The sign is taken off so that grouping counts digits alone; "-123" would otherwise get a
    // separator after the minus.
    if (neg) text.remove(0, 1);
    const int dot = text.indexOf(QLatin1Char('.'));
    QString ip = dot >= 0 ? text.left(dot) : text;
    const QString fp = dot >= 0 ? text.mid(dot + 1) : QString();
    // Separators go in from the right, so the positions still to come stay valid: "1234567" is
    // split at 4 and then at 1. A locale without a separator leaves the digits together.
    if (!sep.isEmpty())
        for (int i = ip.size() - 3; i > 0; i -= 3) ip.insert(i, sep);
    // With "." as separator and "," as decimal mark, -1234.5 at two decimals becomes "-1.234,50".
    return (neg ? QStringLiteral("-") : QString()) + ip + (fp.isEmpty() ? QString() : radix + fp);
}

// The lock icons of unlock fields (share/icons), kept in Qt's pixmap cache: the
// program's copy of share, else the embedded tree.
static QPixmap lockIcon(bool unlocked) {
    const QString name = unlocked ? QStringLiteral("unlock.png") : QStringLiteral("lock.png");
    const QString key = QStringLiteral("corvane-model-") + name;
    QPixmap pix;
    if (QPixmapCache::find(key, &pix)) return pix;
    pix = QPixmap(filedir(QStringLiteral(".."), QStringLiteral("share"), QStringLiteral("icons"), name));
    if (pix.isNull()) pix = QPixmap(QStringLiteral(":/share/icons/") + name);
    // A missing icon is not cached, so the next call looks for it again.
    if (!pix.isNull()) QPixmapCache::insert(key, pix);
    return pix;
}

QVariant XJCursorTableModel::cellDecoration(int row, const HXFieldMetaDataPtr& f, const QVariant& v,
                                            const QModelIndex& index) const {
    QPixmap pix;
    if (f->type() == HXFieldMetaData::Unlock) {
        pix = lockIcon(hxTruthy(v));
    } else if (f->type() == QLatin1String("pixmap") && !v.toString().isEmpty()) {
        HXManager* mgr = manager();
        // The field holds a reference, not the picture: the manager turns it into a path that
        // QPixmap loads.
        const QVariant path = mgr ? mgr->fetchLargeValue(v.toString()) : QVariant();
        pix = QPixmap(path.isValid() ? path.toString() : QString());
    } else {
        return QVariant();
    }
    if (pix.isNull()) return QVariant();
    const bool current = _parent && _parent->currentRegister() == row;
    const bool all = parent_view && parent_view->property("showAllPixmap").toBool();
    auto* view = qobject_cast<QTableView*>(parent_view.data());
    // Lock icons, the current row and views with showAllPixmap get the picture centred on a
    // transparent one of the cell's size, which needs a table view to measure. In other cases the
    // picture is returned as loaded.
    if ((f->type() == HXFieldMetaData::Unlock || all || current) && view) {
        QPixmap cell(view->columnWidth(index.column()), view->rowHeight(row));
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.drawPixmap((cell.width() - pix.width()) / 2, (cell.height() - pix.height()) / 2, pix);
        return cell;
    }
    return pix;
}

QVariant XJCursorTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !_metadata || index.column() >= cols_) return QVariant();
    const int row = index.row();
    const HXFieldMetaDataPtr f = _metadata->fieldList().at(index.column());
    const QString& t = f->type();
    if (role == Qt::CheckStateRole) {
        if (!f->isCheck()) return QVariant();
        // Check marks are kept under the key's text and not under the row number, so they still
        // fit after a refresh or a new order.
        const QString key = pkpos_ >= 0 ? value(row, _metadata->fieldList().at(pkpos_)->name()).toString() : QString();
        return _checkColumn.value(key, false) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole) {
        int a = Qt::AlignVCenter;
        if (t == QLatin1String("int") || t == QLatin1String("double") || t == QLatin1String("uint")) a |= Qt::AlignRight;
        else if (t == QLatin1String("bool") || t == QLatin1String("date") || t == QLatin1String("time")) a |= Qt::AlignHCenter;
        else if (t == HXFieldMetaData::Unlock || t == QLatin1String("pixmap")) a |= Qt::AlignHCenter;
        return a;
    }
    const QVariant v = value(row, f->name());
    if (role == Qt::DisplayRole && !color_function_.isEmpty()) {
        // The answer is kept per cell; no role uses it yet.
        if (HXCursorServices* s = HXCursorServices::instance()) {
            const HXCallResult r = s->call(color_function_,
                                           {f->name(), v, QVariant::fromValue<QObject*>(_parent.data()), false, t},
                                           nullptr, true);
            // The entries are keyed by row and column, which is why refresh clears them.
            colorResults_.insert(QStringLiteral("%1,%2").arg(row).arg(index.column()), r.value);
        }
        log().warning("******** functionGetColor!!! %s", color_function_);
    }
    // Editing gets the same formatted text as display; code that needs the raw value uses value.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        QVariant out;
        if (t == QLatin1String("bool")) {
            out = hxTruthy(v) ? QStringLiteral("Sí") : QStringLiteral("No");
        } else if (t == HXFieldMetaData::Unlock || t == QLatin1String("pixmap")) {
            // The text is empty because cellDecoration draws these fields as pictures.
            out = QString();
        } else if (t == QLatin1String("string") || t == QLatin1String("stringlist")) {
            out = v.isValid() ? v : QVariant(QString());
        } else if (t == QLatin1String("time")) {
            out = v.isValid() ? QVariant(v.toString()) : QVariant();
        } else if (t == QLatin1String("date")) {
            if (v.isValid() && !v.toString().isEmpty()) {
                // Ten characters drop a time part. A first section of four digits means year
                // first; otherwise day first is tried, and text that is no date is shown
                // unchanged.
                QString s = v.toString().left(10);
                QDate d = s.section(QLatin1Char('-'), 0, 0).size() == 4 ? QDate::fromString(s, QStringLiteral("yyyy-MM-dd"))
                                                                       : QDate::fromString(s, QStringLiteral("dd-MM-yyyy"));
                out = d.isValid() ? QVariant(localeDate(d)) : v;
            }
        } else if (t == QLatin1String("check")) {
            return QVariant();
        } else if (t == QLatin1String("double")) {
            if (v.isValid()) out = localeNumber(v.toDouble(), f->partDecimal(), false);
        } else if (t == QLatin1String("int") || t == QLatin1String("uint")) {
            if (v.isValid()) out = localeNumber(v.toDouble(), 0, true);
        } else {
            out = v;
        }
        // The view is told of the text so that it can adapt the column. The method is looked up
        // first, because Qt prints a warning when a missing one is invoked.
        if (parent_view && out.isValid() && parent_view->metaObject()->indexOfMethod("resize_column(int,QString)") >= 0)
            QMetaObject::invokeMethod(parent_view, "resize_column", Q_ARG(int, index.column()), Q_ARG(QString, out.toString()));
        return out;
    }
    if (role == Qt::DecorationRole) return cellDecoration(row, f, v, index);
    if (role == Qt::BackgroundRole) {
        if (t == QLatin1String("bool")) return QBrush(hxTruthy(v) ? Qt::green : Qt::red);
        // The colour comes from the check state role of the same cell, so the rule for finding the
        // mark stays in one place.
        if (t == QLatin1String("check"))
            return QBrush(data(index, Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::green : Qt::white);
        return QVariant();
    }
    if (role == Qt::ForegroundRole) {
        if (t == QLatin1String("bool")) return QBrush(hxTruthy(v) ? Qt::black : Qt::white);
        return QVariant();
    }
    return QVariant();
}

void XJCursorTableModel::requireList(const QVariant& arg, bool compound) {
    const int t = arg.userType();
    if (t == QMetaType::QVariantList || t == QMetaType::QStringList) return;
    throw HXModelError(compound ? "findCKRow expects a list as first argument."
                                : "findPKRow expects a list as first argument. Enclose PK inside brackets [self.pkvalue]");
}

QVariant XJCursorTableModel::findPKRow(const QVariantList& key) {
    ensureIndexed();
    // A list of any size but one is treated as not found. The search covers stored rows and
    // fetches none.
    const QVariant row = key.size() == 1 ? lookupPk(key.first()) : QVariant();
    if (!row.isValid())
        log().info("CursorTableModel.%s.findPKRow:: PK not found: %r", _metadata ? _metadata->name() : QString(),
                   QVariant(key));
    return row;
}

QVariant XJCursorTableModel::findCKRow(const QVariantList& key) {
    ensureIndexed();
    auto it = ckidx_.constFind(keyText(key));
    if (it == ckidx_.constEnd()) {
        log().warning("CursorTableModel.%s.findCKRow:: CK not found: %r ", _metadata ? _metadata->name() : QString(),
                      QVariant(key));
        return QVariant();
    }
    return it.value();
}

QString XJCursorTableModel::pK() const { return _metadata ? _metadata->primaryKey() : QString(); }

QVariant XJCursorTableModel::fieldType(const QString& name) const {
    HXFieldMetaDataPtr f = fieldMetadata(name);
    return f ? QVariant(f->type()) : QVariant();
}

QString XJCursorTableModel::alias(const QString& name) const {
    HXFieldMetaDataPtr f = fieldMetadata(name);
    return f ? f->alias() : QString();
}

HXFieldMetaDataPtr XJCursorTableModel::fieldMetadata(const QString& name) const {
    return _metadata ? _metadata->field(name) : nullptr;
}

QVariant XJCursorTableModel::Insert(HXSqlCursor* cursor) {
    XJBuffer* buffer = cursor ? cursor->buffer() : nullptr;
    HXManager* mgr = manager();
    if (!buffer || !_metadata || !mgr || !_cursorConn) return QVariant();
    QStringList names, literals;
    QVariant pkValue;
    for (const XJBufferField& b : buffer->fieldsList()) {
        // Fields not generated, without a definition or of the check kind have no place in the
        // statement.
        if (!b.generated || !b.metadata || b.metadata->isCheck()) continue;
        QVariant v = b.value;
        if (!v.isValid()) v = b.metadata->defaultValue();
        // With neither a value nor a default the column is left out, so the database applies its
        // own default. The answer is none if no column remains.
        if (!v.isValid()) continue;
        if (b.metadata->isPrimaryKey()) pkValue = v;
        const QString lit = mgr->formatValue(b.metadata, v);
        names << b.name;
        literals << (lit.isNull() ? QStringLiteral("NULL") : lit);
    }
    if (names.isEmpty()) return QVariant();
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(_metadata->name(), names.join(QLatin1Char(',')), literals.join(QLatin1Char(',')));
    if (!_cursorConn->execute_query(sql)) {
        log().error("CursorTableModel.%s.Insert() :: ERROR:", _metadata->name());
        return false;
    }
    if (pkValue.isValid()) {
        // The cursor moves if this key is among the rows already stored; this method stores no row
        // itself.
        const QVariant row = findPKRow({pkValue});
        if (row.isValid()) cursor->move(row.toInt());
    }
    return true;
}

QVariant XJCursorTableModel::updateValuesDB(const QVariant& pkValue, const QVariantMap& changes) {
    HXManager* mgr = manager();
    if (!_metadata || !mgr || !_cursorConn) return QVariant();
    const QVariant rowv = findPKRow({pkValue});
    if (!rowv.isValid())
        throw HXModelError(pyformat(QStringLiteral("Los indices del CursorTableModel no devolvieron un registro (%r)"),
                                    {pkValue}).toStdString());
    const int row = rowv.toInt();
    const QString pkName = pK();
    const QVariant stored = value(row, pkName);
    // The index can still list a key that the row used to have, so the stored key is checked
    // before the database is written to.
    if (keyText({stored}) != keyText({pkValue}))
        throw HXModelError(pyformat(QStringLiteral("Los indices del CursorTableModel devolvieron un registro erroneo: %r != %r"),
                                    {stored, pkValue}).toStdString());
    // This comes after the checks, so even an empty set of changes throws when the row is not
    // found.
    if (changes.isEmpty()) return QVariant();
    HXFieldMetaDataPtr pkField = _metadata->field(pkName);
    const QString condition = pkName + QStringLiteral(" = ") + mgr->formatValue(pkField, pkValue);
    QStringList assigns;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        HXFieldMetaDataPtr f = _metadata->field(it.key());
        const QString lit = f ? mgr->formatValue(f, it.value()) : QString();
        // A null literal, or a name without a definition, is written as NULL.
        assigns << it.key() + QStringLiteral(" = ") + (lit.isNull() ? QStringLiteral("NULL") : lit);
    }
    const QString sql = _cursorConn->queryUpdate(_metadata->name(), assigns.join(QStringLiteral(", ")), condition);
    // A statement of its own leaves the fetch still pending on _cursor_db undisturbed.
    std::unique_ptr<XJSqlStatement> st = _cursorConn->cursor();
    if (sql.isNull() || !st || !st->execute(sql)) {
        if (st && _cursorConn->driver()) _cursorConn->driver()->setLastError(st->lastError(), sql);
        log().error("ERROR: CursorTableModel.Update %s:", _metadata->name());
        log().error("%s", st ? st->lastError() : QString());
        return QVariant();
    }
    // The stored row changes after the database accepted the update, so a failure leaves the model
    // as it was.
    setValuesDict(row, changes);
    // The PostgreSQL update text returns the row: its values go back into the model.
    if (!st->columnNames().isEmpty() && st->hasRows()) {
        const XJRow back = st->fetchOne();
        QVariantMap m;
        // Returned columns that the model did not select are dropped here, as setValuesDict would
        // log them as missing.
        for (int i = 0; i < st->columnNames().size() && i < back.size(); ++i)
            if (selectPos(st->columnNames()[i]) >= 0) m.insert(st->columnNames()[i], back[i]);
        setValuesDict(row, m);
    }
    return true;
}

bool XJCursorTableModel::Delete(HXSqlCursor* cursor) {
    HXManager* mgr = manager();
    XJBuffer* buffer = cursor ? cursor->buffer() : nullptr;
    if (!_metadata || !mgr || !_cursorConn || !buffer) return false;
    const QString pkName = pK();
    // The key comes from the buffer, not from a model row. The stored rows stay until the next
    // refresh.
    const QVariant key = pkName.isEmpty() ? QVariant() : buffer->value(pkName);
    if (!key.isValid()) {
        log().error("CursorTableModel.%s.Delete() :: ERROR:", _metadata->name());
        log().error("%s", QStringLiteral("sin clave primaria"));
        return false;
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                            .arg(_metadata->name(), pkName, mgr->formatValue(_metadata->field(pkName), key));
    if (!_cursorConn->execute_query(sql)) {
        log().error("CursorTableModel.%s.Delete() :: ERROR:", _metadata->name());
        return false;
    }
    return true;
}

void XJCursorTableModel::setValuesDict(int row, const QVariantMap& changes) {
    if (row < 0 || row >= rows_) {
        log().error("CursorTableModel.setValuesDict(row %s) = %r :: ERROR:", row, QVariant(changes));
        return;
    }
    // Rows not looked up yet are indexed first, so the index sees the keys they were fetched with.
    ensureIndexed();
    QStringList missing;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const int c = selectPos(it.key());
        if (c < 0) {
            missing << it.key();
            continue;
        }
        // The key index keeps the key a row had (as it always has): a table holds it from here on.
        if (c == pkCol_) leaveAscendingKeys();
        // Written after leaveAscendingKeys, which still has to read the old key from store_.
        store_.set(row, c, it.value());
    }
    if (!missing.isEmpty()) log().warning("CursorTableModel.setValuesDict:: columns not found: %r", QVariant(missing));
    // The row becomes findable under its new key as well.
    indexRow(row);
    // Views have not heard of rows past rowsLoaded_, so a change there is not announced.
    if (row < rowsLoaded_) emit dataChanged(index(row, 0), index(row, qMax(0, cols_ - 1)));
}

void XJCursorTableModel::setValue(int row, const QString& fieldName, const QVariant& v) {
    setValuesDict(row, {{fieldName, v}});
}

void XJCursorTableModel::setSortOrder(const QString& order) { _sortOrder = order; }

void XJCursorTableModel::sort(int column, Qt::SortOrder order) {
    if (!_metadata || column < 0 || column >= cols_) return;
    if (_metadata->fieldList().at(column)->isCheck()) return;  // not a column of the table
    const QString dir = order == Qt::DescendingOrder ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const QString field = _metadata->fieldList().at(column)->name();
    bool found = false;
    if (!_sortOrder.isEmpty()) {
        QStringList parts = _sortOrder.split(QLatin1Char(','));
        // With "name ASC,code ASC", sorting by code ascending finds its part and returns without a
        // reload. Descending finds none, so the order becomes "code DESC" and the data is read
        // again.
        for (QString& p : parts) {
            if (p.contains(field) && p.contains(dir)) {
                p = field + QLatin1Char(' ') + dir;
                found = true;
            }
        }
        if (found) {
            _sortOrder = parts.join(QLatin1Char(','));
            return;
        }
        log().debug("%s. Se intenta ordernar por una columna (%s) que no está definida en el order by previo (%s). El "
                    "order by previo se perderá",
                    QStringLiteral("CursorTableModel"), field, _sortOrder);
    }
    _sortOrder = field + QLatin1Char(' ') + dir;
    refresh();
}

namespace {

// Tells the views that every cell of the check columns may have changed.
void announceCheckColumns(XJCursorTableModel* m) {
    // A key is not traced back to its row, so the whole check column is announced, which also
    // serves clearCheckStates.
    const int rows = m->rowCount();
    for (int c = 0; c < m->columnCount() && rows > 0; ++c)
        if (m->metadata()->fieldList().at(c)->isCheck()) emit m->dataChanged(m->index(0, c), m->index(rows - 1, c));
}

}  // namespace

void XJCursorTableModel::setCheckState(const QString& key, bool on) {
    _checkColumn[key] = on;
    announceCheckColumns(this);
}

void XJCursorTableModel::clearCheckStates() {
    for (auto it = _checkColumn.begin(); it != _checkColumn.end(); ++it) it.value() = false;
    announceCheckColumns(this);
}

void XJCursorTableModel::setViewMetadata(const HXTableMetaDataPtr& md) {
    if (!md || md == _metadata) return;
    beginResetModel();
    // The fetched rows' layout does not change: only the columns shown do.
    const QHash<QString, int> selected = selectPos_;
    // updateColumnsCount empties these lists and the positions, so they are saved and put back;
    // without them value could not find a column in the fetched rows.
    const QStringList fields = sql_fields_, withoutCheck = sql_fields_without_check_;
    _metadata = md;
    updateColumnsCount();
    selectPos_ = selected;
    sql_fields_ = fields;
    sql_fields_without_check_ = withoutCheck;
    endResetModel();
}

}  // namespace corvane
