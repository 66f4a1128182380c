/*
 * Talks to a PostgreSQL server through libpq: opens the connection, offering to create a missing
 * database, runs statements, converts values both ways and pages through server cursors.
 * HXQPSQLBase hands out pg::Statement objects that share one pg::Handle, whose recursive mutex
 * guards the connection. Cells go from a PGresult through cellKind and cellValue into rows, at
 * once or, for a FETCH, later in decodePending. A refresh declares a cursor in refreshQuery, fills
 * it in refreshFetch and reads it in fetchAll. Whoever uses the shared connection must hold the
 * mutex and get it from Handle::conn(), which first collects a FETCH still on its way.
 */
#include "sql/drivers/hxqpsql.h"

#include "core/logging.h"
#include "sql/xjuserprompt.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace corvane {

namespace {

// Flushes after each message, so the text shows at once even when stdout is buffered into a pipe
// or file.
void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The text belongs to the connection and changes with its next use, so it is copied here; callers
// must ask before PQfinish. Trimming removes the newline libpq ends its messages with.
QString pgError(PGconn* c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

// Server type numbers the row mapping distinguishes.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
};

// The row mapping of one column, chosen once per result from its server type.
enum class Cell { Bool, Int, Float, Bytes, Text };

// Types not listed, such as dates, times and varchar, stay text in the form the server sends.
Cell cellKind(Oid type)
{
    switch (type) {
    case kBool:
        return Cell::Bool;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Cell::Int;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return Cell::Float;
    case kBytea:
        return Cell::Bytes;
    default:
        return Cell::Text;
    }
}

// Converts one cell of a text-format result; kind must come from cellKind for the same column. SQL
// NULL becomes an invalid QVariant, while an empty string stays a valid value.
QVariant cellValue(const PGresult* r, int row, int col, Cell kind, XJColumnTexts& texts)
{
    // Only an empty cell can be NULL: the null flag is asked only then.
    const int len = PQgetlength(r, row, col);
    if (len == 0 && PQgetisnull(r, row, col))
        return QVariant();
    const char* v = PQgetvalue(r, row, col);
    switch (kind) {
    case Cell::Bool:
        return QVariant(v[0] == 't');
    case Cell::Int: {
        qlonglong n = 0;
        // A number that does not parse leaves the switch and is returned as text rather than lost.
        if (parseNumber(v, len, &n))
            return n;
        break;
    }
    case Cell::Float: {
        // from_chars reads NaN, Infinity and -Infinity as themselves.
        double d = 0;
        if (parseNumber(v, len, &d))
            return d;
        return QByteArray::fromRawData(v, len).toDouble();
    }
    case Cell::Bytes: {
        size_t n = 0;
        // libpq allocates the unescaped bytes, so they are copied into the QByteArray and then
        // released with PQfreemem. The size comes from n because the bytes may contain zeros.
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        const QByteArray b(reinterpret_cast<const char*>(raw), static_cast<int>(n));
        PQfreemem(raw);
        return b;
    }
    case Cell::Text:
        break;
    }
    return texts.value(col, v, len);
}

// The savepoint a statement of the fetch protocol runs in while a transaction is
// open; its name stays apart from the connection's own "sv_" levels.
const char* const kFetchSavepoint = "hx_fetch";

}  // namespace

namespace pg {

class Statement;

// Owns the connection, with PQfinish as its closer, and is shared by the driver and its
// statements, so a statement may outlive the driver object.
class Handle : public XJLockedHandle<PGconn> {
public:
    // Takes over c: nobody else may call PQfinish on it afterwards.
    explicit Handle(PGconn* c) : XJLockedHandle(c, &PQfinish) {}
    // Only with mutex() held. A FETCH read ahead and still on its way is collected
    // first, so whoever uses the connection finds it idle.
    PGconn* conn();
    // The statement cursor whose read-ahead FETCH is on its way (mutex() held).
    Statement* reading = nullptr;
};

class Statement : public XJSqlStatement {
public:
    Statement(std::shared_ptr<Handle> h, std::shared_ptr<XJStatementObserver> obs)
        : handle_(std::move(h)), observer_(std::move(obs))
    {
    }

    // closeDeclared returns early when no cursor was declared, so the rows read ahead are cleared
    // separately. Without that, the handle's reading could still point to this object after it is
    // gone.
    ~Statement() override
    {
        closeDeclared();
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        clearAhead();
    }

    // Every statement goes through the extended protocol: one command per text,
    // enforced by the server; parameters carry their lengths, bytes go binary.
    bool run(const QString& sql, const QVariantList& params) override
    {
        // Reset before anything can fail, so a refused statement does not leave the rows of the
        // previous one readable.
        resetResult();
        if (observer_ && *observer_)
            (*observer_)(sql);
        // The mutex is recursive because guarded, fetch and closeDeclared already hold it when
        // they get here through execute.
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        PGconn* c = handle_->conn();
        if (!c) {
            error_ = QStringLiteral("connection already closed");
            return false;
        }
        const QByteArray text = sql.toUtf8();
        const int n = params.size();
        // The vectors get their full size up front: ptrs points into the arrays held by values,
        // and both must stay alive until PQexecParams returns.
        std::vector<QByteArray> values(static_cast<size_t>(n));
        std::vector<const char*> ptrs(static_cast<size_t>(n), nullptr);
        std::vector<int> lengths(static_cast<size_t>(n), 0);
        std::vector<int> formats(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const QVariant& p = params.at(i);
            // A null parameter keeps its null pointer, which libpq sends as SQL NULL.
            if (!p.isValid() || p.isNull())
                continue;
            QByteArray& b = values[static_cast<size_t>(i)];
            if (p.type() == QVariant::ByteArray) {
                b = p.toByteArray();
                // Format 1 sends the bytes as they are, so zeros inside them survive and no
                // escaping is needed. The other parameters keep format 0, text.
                formats[static_cast<size_t>(i)] = 1;
            } else {
                b = p.type() == QVariant::Bool ? QByteArray(p.toBool() ? "t" : "f") : sqlvalue::text(p).toUtf8();
                // libpq reads a text parameter up to its first NUL and ignores the length given
                // for it, so the check has to be made here.
                if (b.contains('\0')) {
                    // The server keeps no NUL in a text: refused whole, never cut short.
                    error_ = QStringLiteral("El parámetro %1 lleva el carácter NUL, que un texto no admite").arg(i + 1);
                    return false;
                }
            }
            ptrs[static_cast<size_t>(i)] = b.constData();
            lengths[static_cast<size_t>(i)] = b.size();
        }
        // No parameter types are given, so the server infers them from the statement. The final 0
        // asks for results as text, the form cellValue reads.
        PGresult* r = PQexecParams(c, text.constData(), n, nullptr, n ? ptrs.data() : nullptr,
                                   n ? lengths.data() : nullptr, n ? formats.data() : nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        // A null result, as when libpq cannot send the command, reads as a fatal error and takes
        // this branch too; an empty query counts as success.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            error_ = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : pgError(c);
            if (error_.isEmpty())
                error_ = pgError(c);
            PQclear(r);
            return false;
        }
        status_ = QString::fromUtf8(PQcmdStatus(r));
        const int nf = PQnfields(r);
        for (int i = 0; i < nf; ++i)
            columns_ << QString::fromUtf8(PQfname(r, i));
        const int nt = PQntuples(r);
        // A statement returning rows counts those rows; others use the server's count, so "UPDATE
        // 3" gives 3 and a command without a count gives 0.
        rowCount_ = st == PGRES_TUPLES_OK ? nt : QByteArray(PQcmdTuples(r)).toInt();
        // The shared pointer takes over the result and clears it when the last block using it is
        // gone. With no rows there is nothing to defer, so the result is handled and cleared
        // below.
        if (deferRows && nt > 0) {
            // Decoded by the reader (decodePending), not on the fetch thread.
            addPending(std::shared_ptr<PGresult>(r, PQclear), 0, nt);
            return true;
        }
        decode(r);
        PQclear(r);
        return true;
    }

    // Runs sql on this statement cursor; while a transaction is open, inside a
    // savepoint of its own (SAVEPOINT, the statement and RELEASE under one hold of
    // the lock), so a failure does not abort the user's transaction.
    bool guarded(const QString& sql, const QVariantList& params = QVariantList())
    {
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        // conn() must come before the status check: with a FETCH still on its way libpq reports
        // the connection as active, not as in a transaction.
        PGconn* c = handle_->conn();
        // Idle needs no savepoint, and in an aborted transaction the server would refuse one, so
        // in both cases the statement runs bare.
        if (!c || PQtransactionStatus(c) != PQTRANS_INTRANS)
            return execute(sql, params);
        const QString sp = QString::fromLatin1(kFetchSavepoint);
        if (!fixed(c, QStringLiteral("SAVEPOINT ") + sp))
            return execute(sql, params);
        const bool ok = execute(sql, params);
        if (!ok)
            fixed(c, QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
        // Released after a failure as well: ROLLBACK TO undoes the work but keeps the savepoint
        // defined, and they would pile up with each fetch.
        fixed(c, QStringLiteral("RELEASE SAVEPOINT ") + sp);
        return ok;
    }

    // Whether the server cursor of that name is open on the connection.
    bool cursorExists(const QString& name)
    {
        // Lower case because the cursor name is written unquoted in DECLARE, and the server folds
        // such names: "Cur_1" is listed as "cur_1". A lookup that fails counts as not found. It
        // runs on this statement, so it replaces its current result.
        return execute(QStringLiteral("SELECT 1 FROM pg_cursors WHERE name = $1"), {name.toLower()}) && hasRows();
    }

    // Closes the server cursor this statement cursor declared last, when it still
    // exists (a rollback may have dropped it).
    void closeDeclared()
    {
        if (declared.isEmpty())
            return;
        const QString name = declared;
        // Forgotten before the CLOSE is tried, so a failed close is not repeated by the
        // destructor.
        declared.clear();
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        clearAhead();
        // Looking first avoids a CLOSE that would fail on a cursor already gone; on a closed
        // connection nothing is sent.
        if (handle_->conn() && cursorExists(name))
            guarded(QStringLiteral("CLOSE ") + name);
    }

    // Drops the rows of the last statement and any rows read ahead.
    void forget()
    {
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        resetResult();
        clearAhead();
    }

    // The next count rows of the server cursor `cursor`, left to the reader to
    // decode; rows read ahead for it come first. Inside a transaction the cursor
    // is first looked for (a rollback may have dropped it: *gone) and the FETCH
    // runs in a savepoint. Outside one, when the cursor may hold more, the next
    // FETCH of count rows is sent at once and its rows travel while the caller
    // reads these (read ahead); any other use of the connection collects them first.
    bool fetch(const QString& cursor, int count, bool* gone)
    {
        std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
        resetResult();
        PGconn* c = handle_->conn();
        if (!c) {
            clearAhead();
            error_ = QStringLiteral("connection already closed");
            return false;
        }
        // Rows waiting for another cursor cannot serve this one.
        if (ahead_.result && ahead_.cursor != cursor)
            clearAhead();
        if (PQtransactionStatus(c) == PQTRANS_INTRANS && !cursorExists(cursor)) {
            forget();  // no rows of an earlier fetch stay readable
            *gone = true;
            return false;
        }
        // The lookup above left its own row and column in this statement; they must not mix with
        // the fetched rows. Rows read ahead live in ahead_ and are not touched.
        resetResult();
        int need = count;
        bool more = true;  // the server cursor may hold more rows
        std::vector<Block> early;
        if (count > 0 && ahead_.result) {
            PGresult* r = ahead_.result.get();
            // An error of the FETCH sent ahead is kept until now and reported by the call that
            // would have used its rows.
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                error_ = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                clearAhead();
                return false;
            }
            const int n = PQntuples(r);
            const int take = std::min(need, n - ahead_.next);
            if (take > 0)
                early.push_back(Block{ahead_.result, ahead_.next, ahead_.next + take});
            ahead_.next += take;
            need -= take;
            // Fewer rows than asked for means the cursor is exhausted: 12 rows for a FETCH of 50
            // are handed out and no further FETCH is sent.
            more = n == ahead_.count;
            if (ahead_.next >= n)
                ahead_ = Ahead();
        }
        if (need > 0 && more) {
            // Set only around this FETCH, so run keeps its rows undecoded, and cleared before the
            // result is checked, so that other statements decode at once.
            deferRows = true;
            const bool ok = guarded(QStringLiteral("FETCH %1 FROM ").arg(need) + cursor);
            deferRows = false;
            if (!ok)
                return false;
            // Only this FETCH's rows are pending here; the early ones are added below, after the
            // comparison with need.
            more = pendingRows_ == need;
        } else if (!early.empty()) {
            // No statement ran, so the column names come from the result read ahead. Its row count
            // starts at 0 and is added below.
            for (int i = 0, nf = PQnfields(early.front().result.get()); i < nf; ++i)
                columns_ << QString::fromUtf8(PQfname(early.front().result.get(), i));
            rowCount_ = 0;
        }
        if (!early.empty()) {
            int taken = 0;
            for (const Block& b : early)
                taken += b.to - b.from;
            // The early rows come first because the cursor returned them before those of the FETCH
            // just made.
            pending_.insert(pending_.begin(), early.begin(), early.end());
            pendingRows_ += taken;
            rowCount_ += taken;
            // Rewritten to cover both sources, as if one FETCH had returned all the rows.
            status_ = QStringLiteral("FETCH %1").arg(rowCount_);
        }
        // Only when idle: inside a transaction each FETCH needs its lookup and savepoint, which
        // cannot be sent ahead. Rows still waiting also put it off, since ahead_ holds one result.
        if (count > 0 && more && !ahead_.result && PQtransactionStatus(c) == PQTRANS_IDLE)
            sendAhead(c, cursor, count);
        return true;
    }

    // Receives the read-ahead FETCH's result (c null: the connection has closed).
    void collectAhead(PGconn* c)
    {
        PGresult* first = nullptr;
        while (PGresult* r = c ? PQgetResult(c) : nullptr) {
            if (!first)
                first = r;
            else
                PQclear(r);
        }
        if (first)
            ahead_.result.reset(first, PQclear);
        else
            ahead_ = Ahead();
    }

    // The server cursor this statement cursor declared last (fetch protocol).
    QString declared;

protected:
    // Takes the blocks out before decoding them, so none is decoded twice; their results are freed
    // when the local vector goes, unless ahead_ still shares one.
    void decodePending() override
    {
        if (pending_.empty())
            return;
        std::vector<Block> blocks;
        blocks.swap(pending_);
        pendingRows_ = 0;
        for (const Block& b : blocks)
            decode(b.result.get(), b.from, b.to);
    }

private:
    // Rows of one result left to the reader: [from, to).
    struct Block {
        std::shared_ptr<PGresult> result;
        int from = 0;
        int to = 0;
    };
    // A FETCH sent ahead for `cursor`: on its way while result is null and the
    // handle's `reading` is this statement cursor; next is its first row not handed out.
    struct Ahead {
        QString cursor;
        int count = 0;
        std::shared_ptr<PGresult> result;
        int next = 0;
    };

    // The rows of a result, by each column's server type: one allocation per row.
    void decode(const PGresult* r)
    {
        decode(r, 0, PQntuples(r));
    }

    // Adds to rows_ instead of replacing it, so several blocks decoded in turn keep their order.
    void decode(const PGresult* r, int from, int to)
    {
        const int nf = PQnfields(r);
        std::vector<Cell> kinds(static_cast<size_t>(nf));
        // Column types are the same for the whole result, so they are looked up once here and not
        // for each cell.
        for (int i = 0; i < nf; ++i)
            kinds[static_cast<size_t>(i)] = cellKind(PQftype(r, i));
        rows_.reserve(rows_.size() + to - from);
        XJColumnTexts texts(nf);
        for (int row = from; row < to; ++row) {
            XJRow values(nf);
            QVariant* out = values.data();
            for (int col = 0; col < nf; ++col)
                out[col] = cellValue(r, row, col, kinds[static_cast<size_t>(col)], texts);
            takeRow(rows_, values);
        }
    }

    void addPending(std::shared_ptr<PGresult> r, int from, int to)
    {
        pending_.push_back(Block{std::move(r), from, to});
        pendingRows_ += to - from;
    }

    void dropPending() override
    {
        pending_.clear();
        pendingRows_ = 0;
    }

    // Drops the rows read ahead, collecting them first when still on their way
    // (mutex() held).
    void clearAhead()
    {
        if (handle_->reading == this)
            handle_->conn();
        ahead_ = Ahead();
    }

    // Sends the next FETCH without waiting for it (mutex() held, connection idle).
    void sendAhead(PGconn* c, const QString& cursor, int count)
    {
        const QString sql = QStringLiteral("FETCH %1 FROM ").arg(count) + cursor;
        if (observer_ && *observer_)
            (*observer_)(sql);
        // On failure nothing is on its way and ahead_ stays empty, so the next fetch simply sends
        // its own FETCH.
        if (!PQsendQueryParams(c, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            return;
        ahead_ = Ahead();
        ahead_.cursor = cursor;
        ahead_.count = count;
        // From here on, conn() knows whose result to collect before anyone else uses the
        // connection.
        handle_->reading = this;
    }

    // Rows of a FETCH are left to the reader to decode.
    bool deferRows = false;
    std::vector<Block> pending_;
    Ahead ahead_;

    // A statement of fixed text, apart from this cursor's rows.
    bool fixed(PGconn* c, const QString& sql)
    {
        if (observer_ && *observer_)
            (*observer_)(sql);
        PGresult* r = PQexec(c, sql.toLatin1().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }

    std::shared_ptr<Handle> handle_;
    std::shared_ptr<XJStatementObserver> observer_;
};

// Clears reading before collecting, so the FETCH is received once. Returns null once the
// connection is closed; the statement then gets null as well and forgets its read-ahead.
PGconn* Handle::conn()
{
    if (Statement* s = reading) {
        reading = nullptr;
        s->collectAhead(get());
    }
    return get();
}

}  // namespace pg

HXQPSQLBase::HXQPSQLBase() = default;

// Closes the connection even if statements still share the handle; their later calls meet a null
// connection and report it as closed.
HXQPSQLBase::~HXQPSQLBase()
{
    if (handle_)
        handle_->close();
}

const Logger& HXQPSQLBase::log() const
{
    return Logger::get(QStringLiteral("corvanelib.plugins.sql.") + moduleName());
}

// The true lets a missing database be offered for creation; the repeated attempt passes false.
std::shared_ptr<XJNativeConnection> HXQPSQLBase::connect(const QString& db, const QString& host, const QString& port,
                                                         const QString& user, const QString& password)
{
    _dbname = db;
    return connectOnce(Params{user, host, port, db, password}, true);
}

namespace {

// Blocks until connected or failed. The caller owns the result and must call PQfinish even after a
// failed attempt, since it carries the error text.
PGconn* openPg(const QString& user, const QString& host, const QString& port, const QString& dbname,
               const QString& password)
{
    // Keywords and values stay apart: no value is ever parsed as connection options.
    std::vector<QByteArray> keys, values;
    auto add = [&](const char* k, const QString& v) {
        // A parameter left out falls back to libpq's default, such as the local socket for the
        // host.
        if (v.isEmpty())
            return;
        keys.emplace_back(k);
        values.push_back(v.toUtf8());
    };
    add("user", user);
    add("host", host);
    add("port", port);
    add("dbname", dbname);
    add("password", password);
    add("connect_timeout", QStringLiteral("5"));
    // The session settings that the literals here rely on: backslashes inside quotes are plain
    // characters, as the '\x...' bytes of formatValue need, and dates travel as year, month, day.
    add("options", QStringLiteral("-c standard_conforming_strings=on -c DateStyle=ISO,YMD"));
    // The pointers are gathered once both lists are complete, in the same order; libpq stops at
    // the null that ends the keywords.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    return PQconnectdbParams(k.data(), v.data(), 0);
}

void inform(const QString& text)
{
    if (XJUserPrompt* p = XJUserPrompt::instance())
        p->information(QStringLiteral("Corvane"), text);
}

}  // namespace

std::shared_ptr<XJNativeConnection> HXQPSQLBase::connectOnce(const Params& p, bool mayCreate)
{
    PGconn* c = openPg(p.user, p.host, p.port, p.dbname, p.password);
    if (PQstatus(c) != CONNECTION_OK) {
        // Copied before PQfinish frees the connection that holds the message.
        const QString error = pgError(c);
        PQfinish(c);
        setLastError(QStringLiteral("Error de conexión\n") + error, QStringLiteral("connect"));
        XJUserPrompt* prompt = XJUserPrompt::instance();
        // The splash goes away first, so it cannot cover the question or the error message.
        if (prompt)
            prompt->hideSplash();
        if (mayCreate && isMissingDatabase(error, p.dbname)) {
            const QString q = pyformat(QStringLiteral("La base de datos %s no existe.\n¿Desea crearla?"), {p.dbname});
            // Without a prompt to ask, no database is created.
            if (!prompt || !prompt->askOkNo(QStringLiteral("Corvane"), q))
                return nullptr;
            // CREATE DATABASE needs a session on a database that exists; each driver chooses which
            // one and as which user.
            const Params a = adminParams(p);
            PGconn* admin = openPg(a.user, a.host, a.port, a.dbname, a.password);
            if (PQstatus(admin) != CONNECTION_OK) {
                log().warning("%s", pgError(admin));
                PQfinish(admin);
                const QString msg = pyformat(QStringLiteral("ERROR: No se ha podido crear la Base de Datos %s"),
                                             {p.dbname});
                inform(msg);
                out(msg);
                return nullptr;
            }
            QString ident = p.dbname;
            // Doubling the quotes keeps the name one identifier: a"b becomes "a""b". Being quoted,
            // it also keeps its upper case letters.
            ident.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            const QString create = QStringLiteral("CREATE DATABASE \"") + ident + QLatin1Char('"');
            notifyStatement(create);
            // Sent outside a transaction, since the server refuses CREATE DATABASE inside one.
            PGresult* r = PQexec(admin, create.toUtf8().constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const QString err = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (!ok) {
                out(QStringLiteral("ERROR: HXPSQL.connect\n") + err);
                notifyStatement(QStringLiteral("ROLLBACK"));
                PQclear(PQexec(admin, "ROLLBACK"));
                PQfinish(admin);
                return nullptr;
            }
            PQfinish(admin);
            // One new attempt; a database that is still missing does not ask again.
            return connectOnce(p, false);
        }
        const QString msg = QStringLiteral("Error de conexión\n") + error;
        if (prompt)
            inform(msg);
        else
            log().warning("%s", msg);
        return nullptr;
    }
    // The handle owns the connection from here on. It is set before setClientEncoding, which
    // already works through it.
    handle_ = std::make_shared<pg::Handle>(c);
    conn_ = handle_;
    open_ = true;
    // A failure here is only logged; the connection is still returned as open.
    if (!setClientEncoding())
        log().warning("%s", lastError_);
    return conn_;
}

bool HXQPSQLBase::setClientEncoding()
{
    QString error;
    if (run(QStringLiteral("SET CLIENT_ENCODING TO 'UTF8'"), &error))
        return true;
    lastError_ = error;
    return false;
}

// Runs sql on a statement of its own, gone on return, so callers get what they need through the
// optional outputs. These are filled after a failure too, except that without a connection only
// error is set. No savepoint is used: inside a transaction, a failure aborts it.
bool HXQPSQLBase::run(const QString& sql, QString* error, QString* status, XJRows* rows)
{
    std::unique_ptr<XJSqlStatement> st = newStatement();
    if (!st) {
        if (error)
            *error = QStringLiteral("connection already closed");
        return false;
    }
    const bool ok = st->execute(sql);
    if (error)
        *error = st->lastError();
    if (status)
        *status = st->commandStatus();
    if (rows)
        *rows = st->fetchAll();
    return ok;
}

std::unique_ptr<XJSqlStatement> HXQPSQLBase::newStatement()
{
    if (!handle_ || handle_->isClosed())
        return nullptr;
    return std::unique_ptr<XJSqlStatement>(new pg::Statement(handle_, observer()));
}

bool HXQPSQLBase::inTransaction() const
{
    if (!handle_)
        return false;
    std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
    PGconn* c = handle_->conn();
    // An aborted transaction counts as open, because it still needs its rollback. conn() comes
    // first here as well, or a FETCH on its way would look like a transaction.
    return c && PQtransactionStatus(c) != PQTRANS_IDLE;
}

// Common path of the transaction and savepoint commands. errText and errCommand go to
// setLastError, while the server's message goes to the log only.
bool HXQPSQLBase::runStep(const QString& sql, const QString& notOpenMsg, bool mustBeOpen, const QString& errText,
                          const QString& errCommand, const QString& warnFmt, const QVariantList& warnArgs)
{
    if (!isOpen()) {
        log().warning("%s", notOpenMsg);
        // With mustBeOpen false, a command is still tried on a driver that has a handle, and its
        // failure is then reported as usual.
        if (mustBeOpen || !handle_)
            return false;
    }
    QString error, status;
    bool ok = run(sql, &error, &status);
    if (ok && sql.startsWith(QLatin1String("COMMIT")) && status == QLatin1String("ROLLBACK")) {
        // The server ends an aborted transaction with a rollback: the commit failed.
        ok = false;
        error = QStringLiteral("La transacción estaba abortada; el servidor la ha deshecho (ROLLBACK)");
    }
    if (ok)
        return true;
    setLastError(errText, errCommand);
    QVariantList args = warnArgs;
    // The server's message fills the last %s: savePoint(2) passes {2}, so the arguments become 2
    // and the error.
    args << error;
    log().warning(pyformat(warnFmt, args));
    return false;
}

bool HXQPSQLBase::transaction()
{
    return runStep(QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("PSQLDriver::transaction: Database not open"),
                   false, QStringLiteral("No se pudo crear la transacción"), QStringLiteral("BEGIN"),
                   QStringLiteral("PSQLDriver:: No se pudo crear la transacción BEGIN\n %s"), {});
}

bool HXQPSQLBase::commitTransaction()
{
    return runStep(QStringLiteral("COMMIT TRANSACTION"),
                   QStringLiteral("PSQLDriver::commitTransaction: Database not open"), false,
                   QStringLiteral("No se pudo aceptar la transacción"), QStringLiteral("COMMIT"),
                   QStringLiteral("PSQLDriver:: No se pudo aceptar la transacción COMMIT\n %s"), {});
}

bool HXQPSQLBase::rollbackTransaction()
{
    return runStep(QStringLiteral("ROLLBACK TRANSACTION"),
                   QStringLiteral("PSQLDriver::rollbackTransaction: Database not open"), false,
                   QStringLiteral("No se pudo deshacer la transacción"), QStringLiteral("ROLLBACK"),
                   QStringLiteral("PSQLDriver:: No se pudo deshacer la transacción ROLLBACK\n %s"), {});
}

bool HXQPSQLBase::savePoint(int n)
{
    return runStep(QStringLiteral("SAVEPOINT sv_%1").arg(n), QStringLiteral("PSQLDriver::savePoint: Database not open"),
                   true, QStringLiteral("No se pudo crear punto de salvaguarda"),
                   QStringLiteral("SAVEPOINT sv_%1").arg(n),
                   QStringLiteral("PSQLDriver:: No se pudo crear punto de salvaguarda SAVEPOINT sv_%s \n %s "), {n});
}

// The server also drops the savepoints made after this one; their work stays part of the
// transaction.
bool HXQPSQLBase::releaseSavePoint(int n)
{
    return runStep(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(n),
                   QStringLiteral("PSQLDriver::releaseSavePoint: Database not open"), true,
                   QStringLiteral("No se pudo release a punto de salvaguarda"),
                   QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(n),
                   QStringLiteral("PSQLDriver:: No se pudo release a punto de salvaguarda RELEASE SAVEPOINT sv_%s\n %s"),
                   {n});
}

// The level itself stays defined and can be rolled back to again. Cursors declared after it are
// dropped by the server, which is why fetch looks for its cursor first.
bool HXQPSQLBase::rollbackSavePoint(int n)
{
    return runStep(
        QStringLiteral("ROLLBACK TO SAVEPOINT sv_%1").arg(n),
        QStringLiteral("PSQLDriver::rollbackSavePoint: Database not open"), true,
        QStringLiteral("No se pudo rollback a punto de salvaguarda"), QStringLiteral("ROLLBACK TO SAVEPOINTt sv_%1").arg(n),
        QStringLiteral("PSQLDriver:: No se pudo rollback a punto de salvaguarda ROLLBACK TO SAVEPOINT sv_%s\n %s"), {n});
}

bool HXQPSQLBase::execute_query(const QString& sql)
{
    if (!isOpen()) {
        log().warning("PSQLDriver::execute_query. DB is closed");
        return false;
    }
    QString error;
    if (run(sql, &error))
        return true;
    // The caller gets the query text in lastError_; the server's reason goes to the log.
    lastError_ = QStringLiteral("No se puedo ejecutar la siguiente query ") + sql;
    log().warning("%s\n%s", sql, error);
    return false;
}

QVariant HXQPSQLBase::nextSerialVal(const QString& table, const QString& field)
{
    XJRows rows;
    // Must match the name sqlType gives the sequence: table "items" and field "id" make
    // "items_id_seq". A value taken is not given back by a rollback.
    const QString seq = table + QLatin1Char('_') + field + QStringLiteral("_seq");
    if (!run(QStringLiteral("SELECT nextval(") + sqlvalue::quoted(seq) + QLatin1Char(')'), nullptr, nullptr, &rows)) {
        log().warning("not exec sequence");
        return QVariant();
    }
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

bool HXQPSQLBase::existsTable(const QString& name)
{
    // False also covers a closed driver and a failed query, not just a missing name. The name must
    // have the case the catalogue holds.
    if (!isOpen())
        return false;
    XJRows rows;
    return run(QStringLiteral("select relname from pg_class where relname = ") + sqlvalue::quoted(name), nullptr,
               nullptr, &rows) &&
           !rows.isEmpty();
}

QStringList HXQPSQLBase::tables(const QString& kind)
{
    QStringList names;
    if (!isOpen())
        return names;
    // A query that fails adds no names and does not stop the others.
    auto collect = [&](const QString& sql) {
        XJRows rows;
        if (run(sql, nullptr, nullptr, &rows))
            for (const XJRow& r : rows)
                names << r.value(0).toString();
    };
    // An empty kind gathers tables, views and system tables in that order; an unknown kind gives
    // an empty list.
    if (kind.isEmpty() || kind == QLatin1String("Tables"))
        collect(QStringLiteral("select relname from pg_class where ( relkind = 'r' ) AND ( relname !~ '^Inv' ) "
                               "AND ( relname !~ '^pg_' ) "));
    if (kind.isEmpty() || kind == QLatin1String("Views"))
        collect(QStringLiteral("select relname from pg_class where ( relkind = 'v' ) AND ( relname !~ '^Inv' ) "
                               "AND ( relname !~ '^pg_' ) "));
    if (kind.isEmpty() || kind == QLatin1String("SystemTables"))
        collect(QStringLiteral("select relname from pg_class where ( relkind = 'r' ) AND ( relname like 'pg_%' ) "));
    return names;
}

QString HXQPSQLBase::queryUpdate(const QString& table, const QString& assignments, const QString& condition) const
{
    // RETURNING makes the UPDATE answer with the updated rows, so run counts those rows instead of
    // reading the command's count.
    return XJSqlDriver::queryUpdate(table, assignments, condition) + QStringLiteral(" RETURNING *");
}

// Builds the SQL literal for a value by field type. "Null" is the SQL keyword for a missing value,
// while a null QString means the value cannot be written as that type, so callers must tell the
// two apart.
QString HXQPSQLBase::formatValue(const QString& type, const QVariant& value, bool upper) const
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("Null");
    const QString text = sqlvalue::text(value);
    if (type == QLatin1String("bool") || type == QLatin1String("unlock")) {
        if (value.type() == QVariant::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        bool ok = false;
        const bool b = sqlvalue::text2bool(text, &ok);
        if (!ok)
            return QString();
        return b ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (type == QLatin1String("uint") || type == QLatin1String("int") || type == QLatin1String("double") ||
        type == QLatin1String("serial")) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Null");
        // The second argument is true for the integer types and false for double.
        return sqlvalue::numberLiteral(value, type != QLatin1String("double"));
    }
    if (type == QLatin1String("date")) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Null");
        // A text that is no date gives no literal.
        const QString amd = sqlvalue::dateToAMD(value);
        return amd.isNull() ? QString() : sqlvalue::quoted(amd);
    }
    if (type == QLatin1String("time")) {
        const QString t = sqlvalue::timeText(value);
        // Unlike a date, a time that yields no text becomes Null.
        return t.isEmpty() ? QStringLiteral("Null") : sqlvalue::quoted(t);
    }
    // Bytes are a bytea literal only for the byte-array type; elsewhere their UTF-8 text.
    if (type == QLatin1String("bytearray") && value.type() == QVariant::ByteArray)
        return QStringLiteral("'\\x") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    if (type == QLatin1String("string")) {
        QString s = sqlvalue::stripTranslateWrapper(text);
        // Checked after the wrapper is removed, so a wrapped empty text is stored as Null too.
        if (s.isEmpty())
            return QStringLiteral("Null");
        if (upper)
            s = s.toUpper();
        return sqlvalue::quoted(s);
    }
    if (type == QLatin1String("stringlist") && text.isEmpty())
        return QStringLiteral("Null");
    return sqlvalue::quoted(text);
}

QString HXQPSQLBase::formatValueLike(const QString& type, const QVariant& value, bool upper) const
{
    // Supplies this server's pieces: the ::text cast, since a pattern match needs text, and the
    // comparisons for true and false.
    return sqlvalue::likeSuffix(type, value, upper, QStringLiteral("::text "), QStringLiteral("='t'"),
                                QStringLiteral("='f'"), true);
}

// Not a plain lookup: a serial field may create its sequence on the server. An unknown type gives
// a null string.
QString HXQPSQLBase::sqlType(const XJTableDef& def, const XJFieldDef& field)
{
    const QString& t = field.type;
    if (t == QLatin1String("int"))
        return QStringLiteral("INT2");
    if (t == QLatin1String("uint"))
        return QStringLiteral("INT4");
    if (t == QLatin1String("bool") || t == QLatin1String("unlock"))
        return QStringLiteral("BOOLEAN");
    if (t == QLatin1String("double"))
        return QStringLiteral("FLOAT8");
    if (t == QLatin1String("time"))
        return QStringLiteral("TIME");
    if (t == QLatin1String("date"))
        return QStringLiteral("DATE");
    if (t == QLatin1String("pixmap") || t == QLatin1String("stringlist"))
        return QStringLiteral("TEXT");
    if (t == QLatin1String("string"))
        return QStringLiteral("VARCHAR");
    if (t == QLatin1String("bytearray"))
        return QStringLiteral("BYTEA");
    if (t == QLatin1String("serial")) {
        // The sequence must exist before a table whose default calls it can be created. An
        // existing one is kept with its current value, and a failed lookup creates none.
        const QString seq = def.name + QLatin1Char('_') + field.name + QStringLiteral("_seq");
        XJRows rows;
        if (run(QStringLiteral("SELECT relname FROM pg_class WHERE relname=") + sqlvalue::quoted(seq), nullptr,
                nullptr, &rows) &&
            rows.isEmpty()) {
            QString error;
            if (!run(QStringLiteral("CREATE SEQUENCE ") + seq, &error))
                out(QStringLiteral("HXQPSQL::sqlCreateTable:\n") + error);
        }
        return QStringLiteral("INT4 DEFAULT NEXTVAL(") + sqlvalue::quoted(seq) + QLatin1Char(')');
    }
    return QString();
}

void HXQPSQLBase::createTableMessage(const QString& text)
{
    log().warning("%s", QCoreApplication::translate("HXManager", text.toUtf8().constData()));
}

void HXQPSQLBase::refreshQuery(const QString& curname, const QString& fields, const QString& from,
                               const QString& where, XJSqlStatement* cursor, XJNativeConnection*)
{
    auto* st = dynamic_cast<pg::Statement*>(cursor);
    // WITH HOLD keeps the cursor after its transaction ends, so it can be fetched from outside
    // one; NO SCROLL allows forward reading only. The text always contains WHERE, so where must
    // hold a condition. It is built before the check because the failure report takes it.
    const QString sql = QStringLiteral("DECLARE ") + curname + QStringLiteral(" NO SCROLL CURSOR WITH HOLD FOR SELECT ") +
                        fields + QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") + where +
                        QLatin1Char(' ');
    // The cast is null for a missing cursor and for a statement of another driver.
    if (!st || !isOpen()) {
        refreshQueryFailed(sql, QStringLiteral("Database not open"));
        return;
    }
    // The row set this statement cursor held before is done with.
    st->closeDeclared();
    if (!st->guarded(sql)) {
        refreshQueryFailed(sql, st->lastError());
        return;
    }
    // Recorded only after success, so closeDeclared never looks for a cursor that was not declared
    // here.
    st->declared = curname;
}

void HXQPSQLBase::refreshFetch(int count, const QString& curname, const QString&, XJSqlStatement* cursor,
                               const QString&, const QString&)
{
    auto* st = dynamic_cast<pg::Statement*>(cursor);
    if (!st) {
        log().warning("PSQLDriver.refreshFetch\n %s", QStringLiteral("no statement cursor"));
        return;
    }
    // Inside a transaction a cursor may have gone with a rollback: a FETCH from it
    // is not sent. Outside one a failing FETCH harms nothing and says so itself.
    bool gone = false;
    // On success the rows wait in the statement, undecoded, until they are read, for example
    // through fetchAll.
    if (st->fetch(curname, count, &gone))
        return;
    if (gone)
        log().warning("PSQLDriver.refreshFetch\n %s",
                      QStringLiteral("el cursor %1 no existe (la transacción que lo declaró se deshizo)").arg(curname));
    else
        log().warning("PSQLDriver.refreshFetch\n %s", st->lastError());
}

XJRows HXQPSQLBase::fetchAll(XJSqlStatement* cursor, const QString&, const QString&, const QString&, const QString&)
{
    if (!cursor) {
        log().warning("PSQLDriver.fetchAll\n %s", QStringLiteral("no statement cursor"));
        return XJRows();
    }
    return cursor->fetchAll();
}

// HXQPSQL: libpq's own connect keywords and encoding setter.

HXQPSQLBase::Params HXQPSQL::adminParams(const Params& given) const
{
    Params a = given;
    // Same user and password, but on the "postgres" maintenance database, so that user needs the
    // right to create databases.
    a.dbname = QStringLiteral("postgres");
    return a;
}

// Recognises the server's message in English or Spanish. In another language the database is not
// offered for creation and the plain connection error is reported.
bool HXQPSQL::isMissingDatabase(const QString& error, const QString& db) const
{
    return error.contains(QStringLiteral("database \"%1\" does not exist").arg(db)) ||
           error.contains(QStringLiteral("no existe la base de datos «%1»").arg(db));
}

bool HXQPSQL::setClientEncoding()
{
    std::lock_guard<std::recursive_mutex> lock(handle_->mutex());
    // libpq returns 0 for success. handle_ must already be set, as connectOnce does before calling
    // this.
    if (PQsetClientEncoding(handle_->conn(), "UTF8") == 0)
        return true;
    lastError_ = pgError(handle_->conn());
    return false;
}

void HXQPSQL::refreshQueryFailed(const QString& sql, const QString& error)
{
    log().warning("Error en consulta %s\n%s", sql, error);
}

// HXQPSQL2: the administrative connection is the postgres role's own.

HXQPSQLBase::Params HXQPSQL2::adminParams(const Params& given) const
{
    Params a = given;
    a.user = QStringLiteral("postgres");
    // openPg leaves an empty name out, so libpq picks its default database, normally the one named
    // after the user. The password stays the one given.
    a.dbname.clear();
    return a;
}

bool HXQPSQL2::isMissingDatabase(const QString& error, const QString& db) const
{
    return error.contains(QStringLiteral("database \"%1\" does not exist").arg(db));
}

void HXQPSQL2::refreshQueryFailed(const QString&, const QString& error)
{
    // Logs the server's error without the query text.
    log().warning("CursorTableModel.Refresh\n %s", error);
}

}  // namespace corvane
