// The SQL driver interface: one class per engine (drivers/), a statement cursor
// over an engine connection, and the plain table definition the drivers build
// creation texts from.
//
// Row values reach callers with one fixed mapping on every engine:
//   SQL NULL                      -> invalid QVariant
//   boolean                       -> bool
//   integer types (int2/4/8, SQLite INTEGER) -> qlonglong
//   float4/float8/numeric, SQLite FLOAT/REAL -> double
//   text, varchar, char           -> QString
//   date                          -> QString "yyyy-MM-dd"
//   time                          -> QString "hh:mm:ss" (fractions as the server writes them)
//   timestamp                     -> QString "yyyy-MM-dd hh:mm:ss"
//   bytea, SQLite CLOB/BLOB       -> QByteArray
//   anything else                 -> QString, the engine's text form
// SQLite decides by the declared column type (BOOLEAN, INTEGER, FLOAT, CLOB, ...)
// and falls back to the stored value's class for expressions.
//
// Failures are answered by result (false, a null QString, an invalid QVariant or
// an empty list); nothing here throws.
#pragma once

#include <QList>
#include <QString>
#include <QVector>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <charconv>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

class XJConnection;

// One row: a vector, so a row is one allocation (a QList would hold each value apart).
using XJRow = QVector<QVariant>;
using XJRows = QList<XJRow>;
// Appends a row by swapping it in (QList has no moving append): no reference
// count taken and dropped per row; row is left empty.
inline void takeRow(XJRows& rows, XJRow& row)
{
    rows.append(XJRow());
    rows.last().swap(row);
}
// Appends every row of more to rows, swapping each in; more is left empty.
inline void takeRows(XJRows& rows, XJRows& more)
{
    if (rows.isEmpty()) {
        rows.swap(more);
        return;
    }
    rows.reserve(rows.size() + more.size());
    for (XJRow& row : more)
        takeRow(rows, row);
    more.clear();
}
// A text moved into a value (QVariant's constructor copies it: a reference count
// taken and dropped per text).
inline QVariant textValue(QString&& text)
{
    QVariant v{QString()};
    static_cast<QString*>(v.data())->swap(text);
    return v;
}
// A number read in place from an engine's text (a leading "+" allowed); false,
// with *out unspecified, when the whole text is not one.
template <typename T>
bool parseNumber(const char* v, size_t len, T* out)
{
    const char* end = v + len;
    if (v != end && *v == '+')
        ++v;
    const std::from_chars_result r = std::from_chars(v, end, *out);
    return r.ec == std::errc() && r.ptr == end;
}
// UTF-8 bytes as a text value (as QString::fromUtf8 reads them; ASCII, the usual
// case, widened in one pass). Null bytes give a null text.
QVariant utf8Value(const char* bytes, int length);

// The texts of a result's columns as values: a cell whose bytes equal the cell
// above it in its column shares that text (a run of equal values is one text).
class XJColumnTexts {
public:
    explicit XJColumnTexts(int columns = 0) : last_(static_cast<size_t>(columns > 0 ? columns : 0)) {}
    // As utf8Value(bytes, length).
    QVariant value(int column, const char* bytes, int length);

private:
    struct Last {
        std::string bytes;
        QString text;
        bool set = false;
    };
    std::vector<Last> last_;
};

// Receives every statement text a driver sends, on the thread that sends it.
using XJStatementObserver = std::function<void(const QString& sql)>;

// The engine connection a driver's connect() hands out (the connection's `conn`).
// One mutex per engine connection guards every use of the client handle, so the
// table model's fetch thread and the main thread never interleave on it.
class XJNativeConnection {
public:
    virtual ~XJNativeConnection();
    virtual bool isClosed() const = 0;
    // Closes the client connection; for SQLite it releases this connection's
    // reference to the shared engine connection.
    virtual void close() = 0;
    virtual std::recursive_mutex& mutex() = 0;
};

// A client library's connection handle behind its mutex; closeFn ends it once.
template <typename T>
class XJLockedHandle : public XJNativeConnection {
public:
    XJLockedHandle(T* h, std::function<void(T*)> closeFn) : h_(h), close_(std::move(closeFn)) {}
    ~XJLockedHandle() override { XJLockedHandle::close(); }
    bool isClosed() const override
    {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        return !h_;
    }
    void close() override
    {
        std::lock_guard<std::recursive_mutex> l(mutex_);
        if (h_)
            close_(h_);
        h_ = nullptr;
    }
    std::recursive_mutex& mutex() override { return mutex_; }
    // Only with mutex() held.
    T* get() const { return h_; }

private:
    T* h_;
    std::function<void(T*)> close_;
    mutable std::recursive_mutex mutex_;
};

// A statement cursor on one engine connection (DB-API style). execute() runs one
// statement and keeps its rows; fetch* hand them out in order.
class XJSqlStatement {
public:
    virtual ~XJSqlStatement();
    // Runs sql; params (if any) are bound to $1.. (PostgreSQL) or ?1.. (SQLite).
    // False on failure, with lastError() set; the previous rows are dropped.
    bool execute(const QString& sql, const QVariantList& params = QVariantList()) { return run(sql, params); }
    // One row; an empty row (ok false) when none is left.
    XJRow fetchOne(bool* ok = nullptr);
    XJRows fetchMany(int count);
    XJRows fetchAll();
    // Column names of the last result; rows of a SELECT or rows changed by DML.
    const QStringList& columnNames() const { return columns_; }
    int rowCount() const { return rowCount_; }
    // The engine's command tag ("COMMIT", "ROLLBACK", "SELECT 3"; SQLite: empty).
    const QString& commandStatus() const { return status_; }
    const QString& lastError() const { return error_; }
    bool hasRows() const { return pos_ < rows_.size() + pendingRows_; }

protected:
    virtual bool run(const QString& sql, const QVariantList& params) = 0;
    // Decodes the pendingRows_ rows a run left undecoded into rows_, on the reader's
    // thread (so a fetch thread's rows are made and freed on one thread).
    virtual void decodePending() {}
    // Drops those undecoded rows (resetResult() does it too).
    virtual void dropPending() {}
    void resetResult();
    XJRows rows_;
    int pendingRows_ = 0;
    int pos_ = 0;
    QStringList columns_;
    int rowCount_ = -1;
    QString status_;
    QString error_;
};

// What a creation text needs of a table definition; the manager fills it from its
// own metadata (field types are the definition's type names: "int", "string", ...).
struct XJFieldDef {
    QString name;
    QString type;
    int length = 0;
    bool isPrimaryKey = false;
    bool isUnique = false;
    bool allowNull = true;
};

struct XJTableDef {
    QString name;
    QList<XJFieldDef> fields;
};

// One column of a structure comparison (the rebuild tools fill it).
struct XJFieldInfo {
    QString name;
    QString type;
    bool notNull = false;
    int length = 0;
    int precision = 0;
    QVariant defaultValue;
    bool primaryKey = false;
};

// The driver interface. Engine drivers override what they offer; every operation
// a driver lacks logs "<driver>::<operation>: operación no soportada" as a warning
// and answers false / none / an empty list.
class XJSqlDriver {
public:
    XJSqlDriver();
    virtual ~XJSqlDriver();
    XJSqlDriver(const XJSqlDriver&) = delete;
    XJSqlDriver& operator=(const XJSqlDriver&) = delete;

    // Fixed answers.
    virtual QString driverName() const = 0;
    virtual QString alias() const = 0;
    virtual QString version() const = 0;
    virtual int defaultPort() const = 0;
    virtual bool useThreads() const = 0;
    virtual bool useTimer() const = 0;
    virtual bool selfContained() const = 0;
    virtual bool mobile() const = 0;
    virtual bool desktopFile() const = 0;
    virtual bool cascadeSupport() const = 0;
    virtual bool canSavePoint() const { return true; }
    virtual bool canOverPartition() const { return true; }
    virtual bool canDetectLocks() const { return true; }
    // Whether the client library can be used on this machine (no program end).
    virtual bool safe_load() const { return true; }
    // The module name the registry knows the driver by ("hxsqlite").
    virtual QString moduleName() const = 0;

    bool isOpen() const { return open_; }
    // The database name (SQLite: from the file name); null when unknown.
    virtual QString DBName() const = 0;

    // Opens the engine connection; null on failure (messages per engine).
    virtual std::shared_ptr<XJNativeConnection> connect(const QString& db, const QString& host, const QString& port,
                                                        const QString& user, const QString& password) = 0;
    std::shared_ptr<XJNativeConnection> nativeConnection() const { return conn_; }
    // Closes (SQLite: releases) the client connection; the driver is closed afterwards.
    virtual void closeConnection();

    // Literals (a null QString means "no literal").
    virtual QString formatValue(const QString& type, const QVariant& value, bool upper = false) const = 0;
    virtual QString formatValueLike(const QString& type, const QVariant& value, bool upper = false) const = 0;
    // Null stays null; otherwise every single quote doubled.
    virtual bool hasNormalizeValue() const { return true; }
    virtual QString normalizeValue(const QString& text) const;
    // A cast suffix for the type.
    virtual QString setType(const QString& type, int length = 0) const;

    // Transactions and savepoints (statements per engine).
    virtual bool transaction() = 0;
    virtual bool commitTransaction() = 0;
    virtual bool rollbackTransaction() = 0;
    virtual bool savePoint(int n) = 0;
    virtual bool releaseSavePoint(int n) = 0;
    virtual bool rollbackSavePoint(int n) = 0;
    // Whether this connection's own transaction is open on the engine connection.
    virtual bool inTransaction() const = 0;
    // The engine ended this connection's transaction on its own (an automatic
    // rollback): the owning connection compares its level with the engine's.
    void transactionLost();

    void setLastError(const QString& text, const QString& command);
    QString lastError() const { return lastError_; }

    // Statement cursors on the driver's engine connection; null when closed.
    virtual std::unique_ptr<XJSqlStatement> newStatement() = 0;
    virtual bool execute_query(const QString& sql) = 0;
    virtual QVariant nextSerialVal(const QString& table, const QString& field) = 0;
    virtual bool existsTable(const QString& name) = 0;
    // kind: "Tables", "Views", "SystemTables" or null for all.
    virtual QStringList tables(const QString& kind = QString()) = 0;
    virtual QString queryUpdate(const QString& table, const QString& assignments, const QString& condition) const;

    // Creation text; null when the definition cannot be created (messages logged).
    virtual QString sqlCreateTable(const XJTableDef* def);

    // Fetch protocol, driver side. The table model makes one statement cursor
    // (XJConnection::cursor) and a fresh cursor name per refresh.
    virtual void refreshQuery(const QString& curname, const QString& fields, const QString& from,
                              const QString& where, XJSqlStatement* cursor, XJNativeConnection* conn) = 0;
    virtual void refreshFetch(int count, const QString& curname, const QString& table, XJSqlStatement* cursor,
                              const QString& fields, const QString& where) = 0;
    virtual XJRows fetchAll(XJSqlStatement* cursor, const QString& table, const QString& where,
                            const QString& fields, const QString& curname) = 0;

    // Structure comparison, rebuild and clean-up: not supported by default.
    virtual bool mismatchedTable(const QString& table, const QString& definition, XJConnection* conn);
    virtual QList<XJFieldInfo> recordInfo2(const QString& table);
    virtual QList<XJFieldInfo> recordInfo(const QString& table);
    virtual QString decodeSqlType(const QVariant& type);
    virtual bool notEqualsFields(const XJFieldInfo& stored, const XJFieldInfo& defined);
    virtual bool hasCheckColumn(const QString& table);
    virtual bool constraintExists(const QString& name);
    virtual bool alterTable(const QString& oldText, const QString& newText, const QString& key);
    virtual bool alterTable2(const QString& oldText, const QString& newText, const QString& key, bool forced = false);
    virtual bool alterTable3(const QString& table);
    virtual bool insertMulti(const QString& table, const QList<QVariantMap>& records);
    virtual void Mr_Proper();

    // Back reference to the owning connection (the connection sets it).
    void setDb(XJConnection* db) { db_ = db; }
    XJConnection* db() const { return db_; }

    // Every statement the driver or its statement cursors send goes to the observer.
    void setStatementObserver(XJStatementObserver observer);

protected:
    // Engine type word of a field type; null for an unknown type.
    virtual QString sqlType(const XJTableDef& def, const XJFieldDef& field) = 0;
    // Messages of the creation text go through this (PostgreSQL: translated).
    virtual void createTableMessage(const QString& text);
    // Extra text after the closing ")" (SQLite: the index statement).
    virtual QString createTableSuffix(const XJTableDef& def, const QString& pkField);

    bool notSupported(const char* operation) const;
    void notifyStatement(const QString& sql) const;
    std::shared_ptr<XJStatementObserver> observer() const { return observer_; }

    bool open_ = false;
    std::shared_ptr<XJNativeConnection> conn_;
    QString lastError_;
    XJConnection* db_ = nullptr;
    std::shared_ptr<XJStatementObserver> observer_;
};

// Helpers shared by the drivers' literal writers.
namespace sqlvalue {
// Every single quote doubled.
QString quoteDoubled(const QString& text);
// "'" + text with quotes doubled + "'".
QString quoted(const QString& text);
// A date as ISO year-month-day: a QDate, or a text (cut before any "T") in the form
// d-m-yyyy, d/m/yyyy, yyyy-m-d, yyyy/m/d or ddMMyyyy that names a valid date;
// anything else (and an empty value) gives a null QString.
QString dateToAMD(const QVariant& value);
// The text of a time value; a date-time (value or ISO text) gives its time.
QString timeText(const QVariant& value);
// The last quoted argument of a QT_TRANSLATE* wrapper, or the text unchanged.
QString stripTranslateWrapper(const QString& text);
// A number written for SQL; null when the value does not parse as a (finite) number.
// integer=true accepts only whole numbers.
QString numberLiteral(const QVariant& value, bool integer);
// The text form of a value (bool as "True"/"False" like the scripts see it).
QString text(const QVariant& value);
// The operator and pattern that follow a field name in a prefix search; cast is
// put before LIKE (PostgreSQL: "::text "), yes/no are the bool comparisons;
// escapeBackslash for engines whose LIKE escapes with a backslash.
QString likeSuffix(const QString& type, const QVariant& value, bool upper, const QString& cast,
                   const QString& yes, const QString& no, bool escapeBackslash);
// Parses a boolean text: t/f, y/n, 1/0, on/off, s(í); ok false otherwise.
bool text2bool(const QString& text, bool* ok);
// The literal of a text-like value in the engines that write bytes as X'..': bytes
// of a bytearray field as a blob, a string without its translation wrapper
// (upper-cased when asked), any other value quoted.
QString textLiteral(const QString& type, const QVariant& value, bool upper);
}  // namespace sqlvalue

}  // namespace corvane
