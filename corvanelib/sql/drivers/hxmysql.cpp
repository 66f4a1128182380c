/*
 * Sends SQL text to a MySQL or MariaDB server and turns the replies into QVariant rows. connect()
 * must succeed first: it wraps the MYSQL pointer in a Handle shared by the driver and the
 * statements it creates. The driver's operations then get a Statement from newStatement(), whose
 * run() writes parameters into the text, queries under the handle's mutex and copies the whole
 * result before unlocking. Cursor reads build on this, with the cursor and read-ahead maps guarded
 * by a second mutex, fetchMutex_. Transaction, serial and schema methods are plain SQL sent the
 * same way.
 */
#include "sql/drivers/hxmysql.h"

#include "core/logging.h"
#include "sql/drivers/hxmysqlclient.h"

#include <QCoreApplication>

#include <vector>

namespace corvane {

using mysqlclient::api;

namespace {

// Falls back to Qt's parser when parseNumber refuses the text; text that Qt cannot read either
// gives 0. fromRawData wraps the bytes without copying, so v has to stay valid only for this call.
qlonglong integer(const char* v, unsigned long len)
{
    qlonglong n = 0;
    return parseNumber(v, len, &n) ? n : QByteArray::fromRawData(v, static_cast<int>(len)).toLongLong();
}

// Column type -> row value (the mapping of xjsqldriver.h).
QVariant cellValue(const MYSQL_FIELD& f, const char* v, unsigned long len, int column, XJColumnTexts& texts)
{
    // SQL NULL arrives as a null pointer and becomes an invalid QVariant, which keeps it distinct
    // from an empty string, whose pointer is set and whose length is 0.
    if (!v)
        return QVariant();
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        // Only the declared width tells a boolean from a small number: "5" in a TINYINT(1) column
        // reads as true, in a TINYINT(4) column as 5.
        if (f.length == 1)  // BOOLEAN is TINYINT(1)
            return QVariant(integer(v, len) != 0);
        return integer(v, len);
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return integer(v, len);
    // Decimals are read as double too, so "12.50" comes back as 12.5: the scale is not kept, and
    // digits beyond double precision are rounded.
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
        double d = 0;
        if (parseNumber(v, len, &d))
            return d;
        return QByteArray::fromRawData(v, static_cast<int>(len)).toDouble();
    }
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        // Both tests are needed: a text column with a binary collation also carries BINARY_FLAG,
        // but has its own character set and must stay text. The length is passed on because binary
        // data may contain zero bytes.
        if (f.charsetnr == 63 && (f.flags & BINARY_FLAG))  // binary data
            return QByteArray(v, static_cast<int>(len));
        return texts.value(column, v, static_cast<int>(len));
    // Dates, times and the remaining types come as text from the server and stay text here.
    default:
        return texts.value(column, v, static_cast<int>(len));
    }
}

}  // namespace

namespace mysql {

// Owns the connection through XJLockedHandle and closes it with the client library's own function.
// Statements hold it by shared_ptr, so the object can outlive the driver while the connection
// inside it is already closed.
class Handle : public XJLockedHandle<MYSQL> {
public:
    explicit Handle(MYSQL* m) : XJLockedHandle(m, [](MYSQL* h) { api()->close(h); }) {}
    // Only with mutex() held.
    MYSQL* mysql() const { return get(); }
};

// A literal for a bound value ("?" in the statement).
QString literal(MYSQL* m, const QVariant& v)
{
    // Invalid and typed null values both become NULL; an empty but non-null string goes on and is
    // written as ''.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (static_cast<int>(v.type())) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Numbers go out without quotes. The types not listed in this switch are sent as quoted
        // text.
        return sqlvalue::numberLiteral(v, false);
    default:
        break;
    }
    const QByteArray in = v.type() == QVariant::ByteArray ? v.toByteArray() : sqlvalue::text(v).toUtf8();
    // In the worst case each byte is escaped to two, and the library adds a terminating zero: 7
    // input bytes need 15. The buffer is then cut to the length the library returns, which drops
    // the unused tail.
    QByteArray escaped(in.size() * 2 + 1, '\0');
    const unsigned long n = api()->real_escape_string(m, escaped.data(), in.constData(), in.size());
    escaped.resize(static_cast<int>(n));
    return QLatin1Char('\'') + QString::fromUtf8(escaped) + QLatin1Char('\'');
}

// Replaces each "?" outside quotes by the literal of the next parameter.
QString bindParams(MYSQL* m, const QString& sql, const QVariantList& params, bool* ok)
{
    QString out;
    QChar quote;
    int next = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and reopens it at once, so 'it''s ?'
            // needs no special case. A backslash has no meaning here, which matches the session's
            // NO_BACKSLASH_ESCAPES mode.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            if (next >= params.size()) {
                *ok = false;
                return QString();
            }
            out += literal(m, params.at(next++));
            // Skips the append below, which would otherwise leave the "?" behind its literal. The
            // inserted text is not scanned again, so a "?" inside a value is not taken for a
            // placeholder.
            continue;
        }
        out += c;
    }
    *ok = next == params.size();
    return out;
}

// Keeps the shared handle, not the raw pointer, so a statement used after the driver has closed
// the connection gets an error rather than a dangling pointer.
class Statement : public XJSqlStatement {
public:
    Statement(std::shared_ptr<Handle> h, std::shared_ptr<XJStatementObserver> obs)
        : handle_(std::move(h)), observer_(std::move(obs))
    {
    }

    bool run(const QString& sql, const QVariantList& params) override
    {
        resetResult();
        // Held until the result is stored and copied: the error text, field count and affected
        // rows belong to the last call on the connection, and another thread's query in between
        // would replace them.
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        MYSQL* m = handle_->mysql();
        // Tested after locking, because another thread may have closed the connection while this
        // one waited.
        if (!m) {
            error_ = QStringLiteral("connection already closed");
            return false;
        }
        QString text = sql;
        // Without parameters the text is sent as it is, so a "?" in it reaches the server
        // unchanged.
        if (!params.isEmpty()) {
            bool ok = false;
            text = bindParams(m, sql, params, &ok);
            if (!ok) {
                error_ = QStringLiteral("the parameters do not match the statement");
                return false;
            }
        }
        // The observer sees the statement with its "?" marks, not the bound values, and is called
        // before sending, so failing statements are reported too.
        if (observer_ && *observer_)
            (*observer_)(sql);
        const QByteArray q = text.toUtf8();
        if (api()->real_query(m, q.constData(), static_cast<unsigned long>(q.size())) != 0) {
            error_ = QString::fromUtf8(api()->error(m));
            return false;
        }
        MYSQL_RES* res = api()->store_result(m);
        if (!res) {
            // A null result is normal for statements such as UPDATE. A field count above 0 means
            // columns were expected, so storing the result failed; 0 means there is only an
            // affected row count to read.
            if (api()->field_count(m) != 0) {
                error_ = QString::fromUtf8(api()->error(m));
                return false;
            }
            rowCount_ = static_cast<int>(api()->affected_rows(m));
            return true;
        }
        const unsigned int nf = api()->num_fields(res);
        MYSQL_FIELD* fields = api()->fetch_fields(res);
        for (unsigned int i = 0; i < nf; ++i)
            columns_ << QString::fromUtf8(fields[i].name);
        rows_.reserve(static_cast<int>(api()->num_rows(res)));
        XJColumnTexts texts(static_cast<int>(nf));
        while (MYSQL_ROW row = api()->fetch_row(res)) {
            // The lengths describe the row just fetched, so they must be read again after each
            // fetch_row and before the next one.
            const unsigned long* lens = api()->fetch_lengths(res);
            XJRow values(static_cast<int>(nf));  // one allocation per row
            QVariant* out = values.data();
            for (unsigned int c = 0; c < nf; ++c)
                out[c] = cellValue(fields[c], row[c], lens[c], static_cast<int>(c), texts);
            takeRow(rows_, values);
        }
        // Comes last because fields, row and lens point into the result and are invalid once it is
        // freed.
        api()->free_result(res);
        rowCount_ = rows_.size();
        return true;
    }

private:
    std::shared_ptr<Handle> handle_;
    std::shared_ptr<XJStatementObserver> observer_;
};

}  // namespace mysql

HXMYSQL_MYISAM::HXMYSQL_MYISAM() = default;

HXMYSQL_MYISAM::~HXMYSQL_MYISAM()
{
    // Closes explicitly, since dropping handle_ alone would leave the connection open as long as a
    // statement or conn_ still shares it.
    if (handle_)
        handle_->close();
}

bool HXMYSQL_MYISAM::safe_load() const
{
    // The first call triggers the loading of the client library; later calls get the remembered
    // answer.
    return api() != nullptr;
}

const Logger& HXMYSQL_MYISAM::log() const
{
    return Logger::get(QStringLiteral("corvanelib.plugins.sql.") + moduleName());
}

std::shared_ptr<XJNativeConnection> HXMYSQL_MYISAM::connect(const QString& db, const QString& host,
                                                            const QString& port, const QString& user,
                                                            const QString& password)
{
    _dbname = db;
    if (!api()) {
        setLastError(QStringLiteral("No se encuentra la biblioteca cliente de MySQL"), QStringLiteral("connect"));
        log().warning("%s", lastError_);
        return nullptr;
    }
    MYSQL* m = api()->init(nullptr);
    // Init returns null when memory runs out; no error text is set in that case.
    if (!m)
        return nullptr;
    // The options must be set between init and real_connect to take effect for this connection.
    // The timeout is in seconds.
    const unsigned int timeout = 5;
    api()->options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    api()->options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Every literal is written with doubled quotes only: backslashes stay plain.
    api()->options(m, MYSQL_INIT_COMMAND,
                   "SET SESSION sql_mode = CONCAT_WS(',', @@sql_mode, 'NO_BACKSLASH_ESCAPES')");
    // A host such as "/run/db.sock" is passed as the socket argument, with a null host and port 0.
    // Otherwise an empty host is passed as null, which means the local server, and an empty or
    // non-numeric port gives 0, the library's default.
    const bool socket = host.startsWith(QLatin1Char('/'));
    // Named variables keep the UTF-8 bytes alive while real_connect reads the pointers taken from
    // them.
    const QByteArray h = host.toUtf8(), u = user.toUtf8(), p = password.toUtf8(), d = db.toUtf8();
    const unsigned int portNumber = socket ? 0 : port.toUInt();
    if (!api()->real_connect(m, socket || host.isEmpty() ? nullptr : h.constData(), u.isEmpty() ? nullptr : u.constData(),
                             p.isEmpty() ? nullptr : p.constData(), d.isEmpty() ? nullptr : d.constData(), portNumber,
                             socket ? h.constData() : nullptr, 0)) {
        // Copied before close(), because the message is stored inside the MYSQL object.
        const QString error = QString::fromUtf8(api()->error(m));
        api()->close(m);
        setLastError(QStringLiteral("Error de conexión\n") + error, QStringLiteral("connect"));
        log().warning("%s", error);
        return nullptr;
    }
    // With autocommit on, a statement outside START TRANSACTION is committed by itself, which the
    // methods here rely on when they open a transaction explicitly.
    api()->autocommit(m, 1);
    // From here the Handle owns m; it must not be closed directly any more. conn_ shares the same
    // object.
    handle_ = std::make_shared<mysql::Handle>(m);
    conn_ = handle_;
    open_ = true;
    return conn_;
}

std::unique_ptr<XJSqlStatement> HXMYSQL_MYISAM::newStatement()
{
    // Null means there is no usable connection. A returned statement shares the handle, so a later
    // close is caught in its run().
    if (!handle_ || handle_->isClosed())
        return nullptr;
    return std::unique_ptr<XJSqlStatement>(new mysql::Statement(handle_, observer()));
}

bool HXMYSQL_MYISAM::inTransaction() const
{
    if (!handle_)
        return false;
    // The flag comes from the server's last reply and costs no query. It is read under the mutex
    // because a running statement on another thread updates it.
    std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
    MYSQL* m = handle_->mysql();
    return m && (m->server_status & SERVER_STATUS_IN_TRANS);
}

// Runs one transaction command and reports a failure both as the driver's last error and in the
// log. The database message is appended after warnArgs, so warnFmt needs one more %s than warnArgs
// has entries: savePoint(3) passes {3} and fills two.
bool HXMYSQL_MYISAM::runStep(const QString& sql, const char* step, bool mustBeOpen, const QString& errText,
                             const QString& errCommand, const QString& warnFmt, const QVariantList& warnArgs)
{
    if (!isOpen()) {
        log().warning("%s::%s: Database not open", driverName(), QString::fromLatin1(step));
        // The savepoint methods stop here when the database is not open. Begin, commit and
        // rollback only warn and still try, provided a handle exists.
        if (mustBeOpen || !handle_)
            return false;
    }
    std::unique_ptr<XJSqlStatement> st = newStatement();
    if (st && st->execute(sql))
        return true;
    setLastError(errText, errCommand);
    QVariantList args = warnArgs;
    args << (st ? st->lastError() : QStringLiteral("connection already closed"));
    log().warning(pyformat(warnFmt, args));
    return false;
}

bool HXMYSQL_MYISAM::transaction()
{
    // MySQL commits a running transaction when it gets START TRANSACTION, so nested levels must
    // use savePoint() instead.
    return runStep(QStringLiteral("START TRANSACTION"), "transaction", false,
                   QStringLiteral("No se pudo crear la transacción"), QStringLiteral("BEGIN WORK"),
                   QStringLiteral("%s:: No se pudo crear la transacción BEGIN\n %s"), {driverName()});
}

bool HXMYSQL_MYISAM::commitTransaction()
{
    return runStep(QStringLiteral("COMMIT"), "commitTransaction", false,
                   QStringLiteral("No se pudo aceptar la transacción"), QStringLiteral("COMMIT"),
                   QStringLiteral("%s:: No se pudo aceptar la transacción COMMIT\n %s"), {driverName()});
}

bool HXMYSQL_MYISAM::rollbackTransaction()
{
    return runStep(QStringLiteral("ROLLBACK"), "rollbackTransaction", false,
                   QStringLiteral("No se pudo deshacer la transacción"), QStringLiteral("ROLLBACK"),
                   QStringLiteral("%s:: No se pudo deshacer la transacción ROLLBACK\n %s"), {driverName()});
}

bool HXMYSQL_MYISAM::savePoint(int n)
{
    // The number is the savepoint's whole identity: using the same n again in one transaction
    // replaces the earlier savepoint. Release and rollback must be given the n used here, or the
    // server reports an error.
    return runStep(QStringLiteral("SAVEPOINT sv_%1").arg(n), "savePoint", true,
                   QStringLiteral("No se pudo crear punto de salvaguarda"), QStringLiteral("SAVEPOINT sv_%1").arg(n),
                   QStringLiteral("MySQLDriver:: No se pudo crear punto de salvaguarda SAVEPOINT sv_%s \n %s "), {n});
}

bool HXMYSQL_MYISAM::releaseSavePoint(int n)
{
    return runStep(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(n), "releaseSavePoint", true,
                   QStringLiteral("No se pudo release a punto de salvaguarda"),
                   QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(n),
                   QStringLiteral("MySQLDriver:: No se pudo release a punto de salvaguarda RELEASE SAVEPOINT sv_%s\n %s"),
                   {n});
}

bool HXMYSQL_MYISAM::rollbackSavePoint(int n)
{
    // Undoes the work done after the savepoint but leaves the transaction open and the savepoint
    // in place, so it can be rolled back to again.
    return runStep(
        QStringLiteral("ROLLBACK TO SAVEPOINT sv_%1").arg(n), "rollbackSavePoint", true,
        QStringLiteral("No se pudo rollback a punto de salvaguarda"), QStringLiteral("ROLLBACK TO SAVEPOINTt sv_%1").arg(n),
        QStringLiteral("%s:: No se pudo rollback a punto de salvaguarda ROLLBACK TO SAVEPOINT sv_%s\n %s"),
        {driverName(), n});
}

bool HXMYSQL_MYISAM::execute_query(const QString& sql)
{
    if (!isOpen()) {
        log().warning("MySQLDriver::execute_query. DB is closed");
        return false;
    }
    std::unique_ptr<XJSqlStatement> st = newStatement();
    if (st && st->execute(sql))
        return true;
    // The last error holds the failed SQL; the server's own message goes only to the log.
    lastError_ = QStringLiteral("No se puedo ejecutar la siguiente query ") + sql;
    log().warning("%s\n%s", sql, st ? st->lastError() : QString());
    return false;
}

QString HXMYSQL_MYISAM::quotedName(const QString& name) const
{
    QString n = name;
    // A backtick inside the name is doubled, so a`b becomes `a``b`. The argument is one
    // identifier: "db.table" would be quoted as a single name containing a dot.
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// Takes the next value from the counter row in hxseqs for this table and field, after moving the
// counter past the highest value stored in the table. An invalid QVariant means failure.
QVariant HXMYSQL_MYISAM::nextSerialVal(const QString& table, const QString& field)
{
    if (!isOpen()) {
        log().warning("%s::beginTransaction: Database not open", driverName());
        return QVariant();
    }
    std::unique_ptr<XJSqlStatement> st = newStatement();
    // Inside a caller's transaction the counter runs in it: a START TRANSACTION of
    // its own would commit the caller's work.
    const bool innodb = !noInnoDB() && !inTransaction();
    if (innodb && !st->execute(QStringLiteral("START TRANSACTION"))) {
        setLastError(QStringLiteral("No se puede iniciar la transacción"), QStringLiteral("BEGIN WORK"));
        return QVariant();
    }
    auto fail = [&](const QString& warning) {
        // Logged before ROLLBACK, which runs on the same statement and could replace its error.
        log().warning("%s\n%s", warning, st->lastError());
        if (innodb)
            st->execute(QStringLiteral("ROLLBACK"));
        return QVariant();
    };
    if (!st->execute(QStringLiteral("SELECT MAX(") + quotedName(field) + QStringLiteral(") FROM ") + quotedName(table)))
        return fail(QStringLiteral("%1::nextSerialVal").arg(driverName()));
    // MAX of an empty table is NULL and counts as 0.
    const qlonglong max = st->fetchOne().value(0).toLongLong();
    const QString failed = pyformat(QStringLiteral("%s:: La consulta a la base de datos ha fallado"), {driverName()});
    const QString row = QStringLiteral(" WHERE tabla = ") + sqlvalue::quoted(table) + QStringLiteral(" AND campo =") +
                        sqlvalue::quoted(field);
    if (!st->execute(QStringLiteral("SELECT seq FROM hxseqs") + row))
        return fail(failed);
    bool exists = false;
    // exists separates a missing row from a counter that stands at 0; both read as 0 in seq.
    const qlonglong seq = st->fetchOne(&exists).value(0).toLongLong();
    if (exists && max > seq) {
        // The arg() call is applied before row is appended, so a "%1" in a table or field name is
        // not replaced.
        if (!st->execute(QStringLiteral("UPDATE hxseqs SET seq = %1").arg(max + 1) + row))
            return fail(failed);
    } else if (!exists) {
        if (!st->execute(QStringLiteral("INSERT INTO hxseqs (tabla, campo, seq) VALUES (") + sqlvalue::quoted(table) +
                         QStringLiteral(", ") + sqlvalue::quoted(field) + QStringLiteral(", %1)").arg(max + 1)))
            return fail(failed);
    }
    // LAST_INSERT_ID(expr) stores the new value and remembers it for this connection, so the
    // following SELECT is not affected by other sessions. With MAX 10 and seq 7, 11 is written,
    // raised to 12 and returned; with seq 15 the result is 16; with no row, 11 is inserted and 12
    // returned.
    if (!st->execute(QStringLiteral("UPDATE hxseqs SET seq = LAST_INSERT_ID(seq+1)") + row) ||
        !st->execute(QStringLiteral("SELECT LAST_INSERT_ID()")))
        return fail(failed);
    const QVariant value = st->fetchOne().value(0);
    // A number whose commit failed is not handed out, because the counter change did not take
    // hold.
    if (innodb && !st->execute(QStringLiteral("COMMIT"))) {
        log().warning("%s:: No se puede aceptar la transacción", driverName());
        return QVariant();
    }
    return value;
}

bool HXMYSQL_MYISAM::existsTable(const QString& name)
{
    if (!isOpen())
        return false;
    std::unique_ptr<XJSqlStatement> st = newStatement();
    // The name is compared as a value, so it is written as a string literal and not as a quoted
    // identifier. A failed query also answers false.
    return st &&
           st->execute(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                                      "AND table_name = ") +
                       sqlvalue::quoted(name)) &&
           st->hasRows();
}

QStringList HXMYSQL_MYISAM::tables(const QString& kind)
{
    QStringList names;
    if (!isOpen())
        return names;
    // Appends to the shared list, so an empty kind gives tables, then views, then system tables,
    // each group sorted by name. A failing query just adds nothing, and an unknown kind gives an
    // empty list.
    auto collect = [&](const QString& sql) {
        std::unique_ptr<XJSqlStatement> st = newStatement();
        if (st && st->execute(sql))
            for (const XJRow& r : st->fetchAll())
                names << r.value(0).toString();
    };
    const QString base = QStringLiteral("SELECT table_name FROM information_schema.tables WHERE ");
    if (kind.isEmpty() || kind == QLatin1String("Tables"))
        collect(base + QStringLiteral("table_schema = DATABASE() AND table_type = 'BASE TABLE' ORDER BY table_name"));
    if (kind.isEmpty() || kind == QLatin1String("Views"))
        collect(base + QStringLiteral("table_schema = DATABASE() AND table_type = 'VIEW' ORDER BY table_name"));
    if (kind.isEmpty() || kind == QLatin1String("SystemTables"))
        collect(base + QStringLiteral("table_schema = 'information_schema' ORDER BY table_name"));
    return names;
}

bool HXMYSQL_MYISAM::mismatchedTable(const QString&, const QString&, XJConnection*)
{
    // No structure comparison on MySQL.
    return false;
}

QString HXMYSQL_MYISAM::formatValue(const QString& type, const QVariant& value, bool upper) const
{
    const QString text = sqlvalue::text(value);  // none reads as the empty text
    if (type == QLatin1String("bool") || type == QLatin1String("unlock")) {
        if (value.type() == QVariant::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (text.trimmed().isEmpty())
            return QStringLiteral("Null");
        bool ok = false;
        const bool b = sqlvalue::text2bool(text, &ok);
        // Text that is not a recognised boolean gives an empty string, unlike blank text, which
        // gives Null.
        if (!ok)
            return QString();
        return b ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (type == QLatin1String("uint") || type == QLatin1String("int") || type == QLatin1String("double") ||
        type == QLatin1String("serial")) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Null");
        // Zero is kept as a number, since only blank text became Null above. The flag is false for
        // double alone.
        return sqlvalue::numberLiteral(value, type != QLatin1String("double"));
    }
    if (type == QLatin1String("date")) {
        const QString amd = sqlvalue::dateToAMD(value);
        return amd.isEmpty() ? QStringLiteral("Null") : sqlvalue::quoted(amd);
    }
    if (type == QLatin1String("time"))
        return text.isEmpty() ? QStringLiteral("Null") : sqlvalue::quoted(text);
    return sqlvalue::textLiteral(type, value, upper);
}

QString HXMYSQL_MYISAM::formatValueLike(const QString& type, const QVariant& value, bool upper) const
{
    // NO_BACKSLASH_ESCAPES: a backslash in a pattern is an ordinary character.
    return sqlvalue::likeSuffix(type, value, upper, QString(), QStringLiteral("=1"), QStringLiteral("=0"), false);
}

QString HXMYSQL_MYISAM::sqlType(const XJTableDef&, const XJFieldDef& field)
{
    const QString& t = field.type;
    if (t == QLatin1String("int"))
        return QStringLiteral("INT2");
    if (t == QLatin1String("uint") || t == QLatin1String("serial"))
        return QStringLiteral("INT4");  // serial values come from hxseqs
    // BOOLEAN creates a TINYINT(1) column, which cellValue() needs to read the value back as a
    // bool.
    if (t == QLatin1String("bool") || t == QLatin1String("unlock"))
        return QStringLiteral("BOOLEAN");
    if (t == QLatin1String("double"))
        return QStringLiteral("FLOAT8");
    if (t == QLatin1String("time"))
        return QStringLiteral("TIME");
    if (t == QLatin1String("date"))
        return QStringLiteral("DATE");
    if (t == QLatin1String("pixmap") || t == QLatin1String("stringlist"))
        return QStringLiteral("LONGTEXT");
    // MySQL requires a length for VARCHAR. With a field length only the bare word is returned, so
    // whoever builds the column must add it; without one, 255 is used.
    if (t == QLatin1String("string"))
        return field.length > 0 ? QStringLiteral("VARCHAR") : QStringLiteral("VARCHAR(255)");
    if (t == QLatin1String("bytearray"))
        return QStringLiteral("LONGBLOB");
    // An unknown type gives an empty string.
    return QString();
}

QString HXMYSQL_MYISAM::sqlCreateTable(const XJTableDef* def)
{
    if (!def || def->name != QLatin1String("hxseqs"))
        return XJSqlDriver::sqlCreateTable(def);
    // The counters are keyed by table and field, so a table may have several serials.
    XJTableDef keyed = *def;
    // Cleared on the copy, so that the combined key added below is the only primary key; a key on
    // one field would allow just one row per value of it.
    for (XJFieldDef& f : keyed.fields)
        f.isPrimaryKey = false;
    QString text = XJSqlDriver::sqlCreateTable(&keyed);
    // Depends on createTableSuffix() starting with " ENGINE=" straight after the closing
    // parenthesis. If that text changes, the search fails and the statement is returned without a
    // key.
    const int close = text.indexOf(QStringLiteral(") ENGINE="));
    if (close > 0)
        text.insert(close, QStringLiteral(",PRIMARY KEY (tabla(120),campo(120))"));
    return text;
}

QString HXMYSQL_MYISAM::createTableSuffix(const XJTableDef&, const QString&)
{
    return noInnoDB() ? QStringLiteral(" ENGINE=MyISAM DEFAULT CHARSET=utf8mb4")
                      : QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4");
}

void HXMYSQL_MYISAM::createTableMessage(const QString& text)
{
    log().warning("%s", QCoreApplication::translate("HXManager", text.toUtf8().constData()));
}

void HXMYSQL_MYISAM::refreshQuery(const QString& curname, const QString& fields, const QString& from,
                                  const QString& where, XJSqlStatement* cursor, XJNativeConnection*)
{
    XJSqlStatement* st = cursor;
    {
        std::lock_guard<std::mutex> l(fetchMutex_);
        // Only the first statement under a name is remembered, as a raw pointer that is not owned
        // here, so it must live as long as it is used by name. A null cursor falls back to that
        // entry.
        if (!cursorsArray_.contains(curname))
            cursorsArray_.insert(curname, cursor);
        if (!st)
            st = cursorsArray_.value(curname);
        // Rows read ahead from the previous query must go, or fetchAll() would put them before the
        // new ones.
        readAhead_.remove(curname);
    }
    const QString sql = QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + from +
                        QStringLiteral(" WHERE ") + where + QLatin1Char(' ');
    if (!st || !isOpen()) {
        log().warning("CursorTableModel.Refresh\n %s", QStringLiteral("Database not open"));
        return;
    }
    if (!st->execute(sql))
        log().warning("CursorTableModel.Refresh\n %s", st->lastError());
}

void HXMYSQL_MYISAM::refreshFetch(int count, const QString& curname, const QString&, XJSqlStatement* cursor,
                                  const QString&, const QString&)
{
    std::lock_guard<std::mutex> l(fetchMutex_);
    XJSqlStatement* st = cursor ? cursor : cursorsArray_.value(curname);
    if (!st) {
        log().warning("%s.refreshFetch\n %s", driverName(), QStringLiteral("no statement cursor"));
        return;
    }
    // Fetched and stored under one lock, so fetchAll() on another thread cannot run between the
    // two steps and miss these rows.
    XJRows more = st->fetchMany(count);
    takeRows(readAhead_[curname], more);
}

XJRows HXMYSQL_MYISAM::fetchAll(XJSqlStatement* cursor, const QString&, const QString&, const QString&,
                                const QString& curname)
{
    std::lock_guard<std::mutex> l(fetchMutex_);
    // take() also removes the entry, so the rows are not delivered twice. They come first to keep
    // the query's order: with 50 of 120 rows read ahead, the other 70 are added after them.
    // Without a statement only the read-ahead rows are returned.
    XJRows rows = readAhead_.take(curname);
    XJSqlStatement* st = cursor ? cursor : cursorsArray_.value(curname);
    if (st) {
        XJRows rest = st->fetchAll();
        takeRows(rows, rest);
    }
    return rows;
}

}  // namespace corvane
