/*
 * Runs the driver's SQL on SQLite files, with one engine connection per file shared by the
 * connections of the process. Each driver reaches it through a handle, and statements run under
 * the engine's recursive mutex and read their whole result at once. Table models read in portions
 * instead: refreshQuery prepares a named row set, refreshFetch reads ahead and fetchAll takes the
 * rest. Since a shared engine has a single transaction, the engine remembers which handle began
 * it, and only that handle may end it. A successful connect must come first.
 */
#include "sql/drivers/hxsqlite.h"
#include "sql/drivers/hxsqliterows.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <functional>
#include <vector>

namespace corvane {

namespace {

const char* const kModule = "corvanelib.plugins.sql.hxsqlite";

const Logger& log()
{
    return Logger::get(QStringLiteral("HXSqLite"));
}

// Flushed on every line, so messages appear at once even when stdout is a pipe or a file.
void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Counts live Engine objects: up in the constructor, down at the end of the destructor. It is
// atomic because the last reference to an engine can be dropped in any thread, outside the map's
// mutex.
std::atomic<int> openEngines{0};

}  // namespace

namespace sqlite {

// One engine connection, shared by every connection of the process to its file.
class Engine {
public:
    // Takes over the open sqlite3 connection, which the destructor closes. The key must be the one
    // used in engines(), or the destructor could not find its entry.
    Engine(sqlite3* db, QString key) : db_(db), key_(std::move(key)) { ++openEngines; }
    ~Engine();
    sqlite3* db() const { return db_; }
    std::recursive_mutex& mutex() { return mutex_; }
    // The connection whose BEGIN opened the engine's transaction (mutex held);
    // cleared whenever the engine is found back in autocommit.
    const void* owner() const { return owner_; }
    void setOwner(const void* h) { owner_ = h; }
    // SQLite leaves autocommit on BEGIN and also on a SAVEPOINT made outside a transaction, so
    // both count as a transaction here.
    bool inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

private:
    const void* owner_ = nullptr;
    sqlite3* db_;
    QString key_;
    // Recursive because one thread can take it twice: FetchCursor::step holds it while calling
    // finish, which locks it again.
    std::recursive_mutex mutex_;
};

QMutex& enginesMutex()
{
    static QMutex m;
    return m;
}

// Weak references, so the map does not keep a file open: the engine goes with its last handle or
// row set. Every access needs enginesMutex.
QMap<QString, std::weak_ptr<Engine>>& engines()
{
    static QMap<QString, std::weak_ptr<Engine>> map;
    return map;
}

Engine::~Engine()
{
    {
        QMutexLocker lock(&enginesMutex());
        auto it = engines().find(key_);
        // A new engine for the same file may have taken this entry by the time this destructor
        // runs. Only an expired entry is removed, so the newer engine stays findable.
        if (it != engines().end() && it.value().expired())
            engines().erase(it);
    }
    // Done after the map's lock is released, so closing one file does not hold up connects to
    // others.
    sqlite3_close_v2(db_);
    --openEngines;
}

// This connection's reference to the engine connection.
class Handle : public XJNativeConnection {
public:
    explicit Handle(std::shared_ptr<Engine> e) : engine_(std::move(e)) {}
    bool isClosed() const override
    {
        std::lock_guard<std::mutex> l(m_);
        return !engine_;
    }
    void close() override
    {
        std::shared_ptr<Engine> gone;
        {
            // The swap makes closing happen once: a second call finds no engine and does nothing.
            // The small lock is released before waiting for the engine, so isClosed and engine
            // still answer while a long statement runs.
            std::lock_guard<std::mutex> l(m_);
            gone.swap(engine_);
        }
        if (gone) {
            // Waits for a statement that is still running on it; a transaction this
            // connection began ends with it.
            std::lock_guard<std::recursive_mutex> busy(gone->mutex());
            // A transaction begun by another connection to the same file is left running. The lock
            // ends before gone does, so the engine's mutex is not destroyed while still locked.
            if (gone->owner() == this) {
                if (gone->inTransaction())
                    sqlite3_exec(gone->db(), "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
                gone->setOwner(nullptr);
            }
        }
    }
    // Called after a statement when the engine ended this connection's transaction.
    std::function<void()> onTransactionLost;
    std::recursive_mutex& mutex() override
    {
        std::shared_ptr<Engine> e = engine();
        return e ? e->mutex() : closedMutex_;
    }
    // Answers with a shared reference, so a caller's engine stays alive through its statement even
    // if the handle is closed meanwhile.
    std::shared_ptr<Engine> engine() const
    {
        std::lock_guard<std::mutex> l(m_);
        return engine_;
    }

private:
    mutable std::mutex m_;
    std::shared_ptr<Engine> engine_;
    // Gives mutex() something to return once the handle is closed.
    std::recursive_mutex closedMutex_;
};

// Whether a statement text ends the engine's transaction (COMMIT, END, a ROLLBACK
// that is not to a savepoint).
bool endsTransaction(const QByteArray& sql)
{
    // Case and outer blanks do not matter: " end transaction" gives true.
    const QByteArray t = sql.trimmed().toUpper();
    if (t.startsWith("COMMIT") || t.startsWith("END"))
        return true;
    // "ROLLBACK TRANSACTION" gives true, while "ROLLBACK TRANSACTION TO SAVEPOINT sv_1" contains "
    // TO " and gives false, since the transaction goes on after it.
    return t.startsWith("ROLLBACK") && !t.contains(" TO ");
}

// After a statement (mutex held): a transaction found open without owner belongs to
// the connection that ran it; an owner whose transaction the engine ended is
// forgotten and answered when a failed statement ended it (an automatic rollback).
Handle* settleOwner(Engine& e, Handle* ran, bool failed)
{
    if (!e.owner()) {
        // This is how a successful BEGIN gets its owner. FetchCursor passes null for ran, so a
        // read never claims a transaction.
        if (ran && e.inTransaction())
            e.setOwner(ran);
        return nullptr;
    }
    if (e.inTransaction())
        return nullptr;
    // The cast back is valid because setOwner is given nothing but Handle pointers or null.
    auto* owner = static_cast<Handle*>(const_cast<void*>(e.owner()));
    e.setOwner(nullptr);
    // A successful COMMIT or ROLLBACK is an expected end and needs no notice. The owner answered
    // can be another handle than the one whose statement failed.
    return failed ? owner : nullptr;
}

// Called after the engine's mutex is released, so the callback does not run with the engine
// locked. A null owner is the usual case and does nothing.
void notifyLost(Handle* owner)
{
    if (owner && owner->onTransactionLost)
        owner->onTransactionLost();
}

class FetchCursor;

// One statement cursor whose result is read into memory during run. The prepared statement is
// finalized before run returns, so it leaves no read lock behind.
class Statement : public XJSqlStatement {
public:
    Statement(std::shared_ptr<Handle> h, std::shared_ptr<XJStatementObserver> obs)
        : handle_(std::move(h)), observer_(std::move(obs))
    {
    }

    bool run(const QString& sql, const QVariantList& params) override
    {
        resetResult();
        // Told before the engine is looked up, so the observer also sees statements sent to a
        // closed connection.
        if (observer_ && *observer_)
            (*observer_)(sql);
        std::shared_ptr<Engine> e = handle_->engine();
        if (!e) {
            error_ = QStringLiteral("Cannot operate on a closed database.");
            return false;
        }
        Handle* lost = nullptr;
        bool ok;
        {
            std::lock_guard<std::recursive_mutex> lock(e->mutex());
            ok = runLocked(*e, sql, params);
            // Must happen under the same lock as the statement; otherwise another thread's BEGIN
            // could slip in between and be credited to the wrong handle.
            lost = settleOwner(*e, handle_.get(), !ok);
        }
        if (lost) {
            // The callback may run further statements, so the text is kept aside and the caller
            // still reads the failure of its own one.
            const QString error = error_;
            notifyLost(lost);
            error_ = error;
        }
        return ok;
    }

    // The table-model row set this statement cursor reads (fetch protocol); a new
    // one or the statement's end finalizes the previous one.
    std::shared_ptr<FetchCursor> fetch;

private:
    // Needs the engine's mutex held by the caller. Every exit past a successful prepare finalizes
    // the statement, or it would keep its lock on the file.
    bool runLocked(Engine& e, const QString& sql, const QVariantList& params)
    {
        const QByteArray text = sql.toUtf8();
        // If connection A began the transaction, a COMMIT from B stops here before SQLite sees it.
        // Other statements of B do run, inside A's transaction, because both share one engine
        // connection.
        if (e.owner() && e.owner() != handle_.get() && endsTransaction(text)) {
            error_ = QStringLiteral("La transacción en curso pertenece a otra conexión");
            return false;
        }
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(e.db(), text.constData(), text.size(), &st, &tail) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(e.db()));
            return false;
        }
        // SQLite compiles only the first statement and points tail at the rest. "SELECT 1;" leaves
        // nothing and passes; "SELECT 1; SELECT 2" leaves the second one and is refused before
        // anything has run.
        if (tail && !QByteArray(tail).trimmed().isEmpty()) {
            sqlite3_finalize(st);
            error_ = QStringLiteral("You can only execute one statement at a time.");
            return false;
        }
        if (!st)
            return true;  // only blanks or a comment
        if (!bindParams(st, params)) {
            // The message is read before finalize, because a later call on the same connection can
            // replace it.
            error_ = QString::fromUtf8(sqlite3_errmsg(e.db()));
            sqlite3_finalize(st);
            return false;
        }
        const int ncol = sqlite3_column_count(st);
        // Names are taken before stepping, so a query without rows still has its columns.
        // Statements that return no data have a column count of 0.
        for (int i = 0; i < ncol; ++i)
            columns_ << QString::fromUtf8(sqlite3_column_name(st, i));
        const std::vector<Decl> kinds = declKinds(st);
        XJColumnTexts texts(ncol);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            XJRow row = readRow(st, kinds, texts);
            takeRow(rows_, row);
        }
        if (rc != SQLITE_DONE) {
            error_ = QString::fromUtf8(sqlite3_errmsg(e.db()));
            // Rows read before the failure are dropped, so a failed statement shows no partial
            // result.
            rows_.clear();
            sqlite3_finalize(st);
            return false;
        }
        // A query counts its rows, so 10 rows give 10; an UPDATE that touches 3 rows gives 3. The
        // change counter belongs to the shared connection and must be read before the mutex is
        // released.
        rowCount_ = ncol > 0 ? rows_.size() : sqlite3_changes(e.db());
        sqlite3_finalize(st);
        return true;
    }

    std::shared_ptr<Handle> handle_;
    std::shared_ptr<XJStatementObserver> observer_;
};

// The prepared statement of one fetch-cursor name, stepped forward.
class FetchCursor {
public:
    // Only prepares; no row is read yet. A failed prepare leaves no statement and keeps the
    // message, so the error appears at the first step and not here.
    FetchCursor(std::shared_ptr<Engine> e, const QString& sql) : engine_(std::move(e))
    {
        std::lock_guard<std::recursive_mutex> lock(engine_->mutex());
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(engine_->db(), text.constData(), text.size(), &st_, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(engine_->db()));
            sqlite3_finalize(st_);
            st_ = nullptr;
        } else {
            kinds_ = declKinds(st_);
            texts_ = XJColumnTexts(static_cast<int>(kinds_.size()));
        }
    }
    ~FetchCursor() { finish(); }

    // Reads up to count rows (all when count < 0) into the read-ahead list.
    bool step(int count)
    {
        // An error stays: after one failure every later step answers false without touching the
        // engine.
        if (!error_.isEmpty())
            return false;
        Handle* lost = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(engine_->mutex());
            if (count > 0)
                ahead_.reserve(ahead_.size() + count);
            // The test lowers count once per pass, so 2 allows two steps, 0 none and a negative
            // count runs to the end. With 20 rows left and a count of 50, the 21st step reports
            // the end, finish clears st_ and the loop stops.
            while (st_ && (count < 0 || count-- > 0)) {
                const int rc = sqlite3_step(st_);
                if (rc == SQLITE_ROW) {
                    XJRow row = readRow(st_, kinds_, texts_);
                    takeRow(ahead_, row);
                } else {
                    if (rc != SQLITE_DONE) {
                        error_ = QString::fromUtf8(sqlite3_errmsg(engine_->db()));
                        lost = settleOwner(*engine_, nullptr, true);
                    }
                    // Finalized as soon as the rows end or fail, not when the object dies, so the
                    // read lock on the file goes early.
                    finish();
                }
            }
        }
        notifyLost(lost);
        return error_.isEmpty();
    }
    // Hands the rows over by swapping and leaves the list empty, so a row is given out once.
    XJRows take()
    {
        XJRows r;
        r.swap(ahead_);
        return r;
    }
    // Also true when the prepare failed; error() tells the two apart.
    bool done() const { return !st_; }
    const QString& error() const { return error_; }

private:
    // Can be called repeatedly: step calls it at the end of the rows and the destructor calls it
    // again.
    void finish()
    {
        if (st_) {
            std::lock_guard<std::recursive_mutex> lock(engine_->mutex());
            sqlite3_finalize(st_);
            st_ = nullptr;
        }
    }
    std::shared_ptr<Engine> engine_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<Decl> kinds_;
    XJColumnTexts texts_;
    XJRows ahead_;
    QString error_;
};

}  // namespace sqlite

HXSQLITE::HXSQLITE() = default;

HXSQLITE::~HXSQLITE()
{
    // Row sets and the statement cursor go before the handle closes, so their prepared statements
    // are finalized first. Closing then rolls back a transaction this driver still had open.
    fetch_.clear();
    unowned_.clear();
    cursor_.reset();
    if (handle_)
        handle_->close();
}

int HXSQLITE::openEngineConnections()
{
    return openEngines.load();
}

// "/data/ventas.sqlite3" gives "ventas". A name without a slash or without the extension is used
// as it is, because lastIndexOf then gives -1 and the cut starts at 0.
QString HXSQLITE::DBName() const
{
    const QString last = db_filename.mid(db_filename.lastIndexOf(QLatin1Char('/')) + 1);
    const QLatin1String ext(".sqlite3");
    return last.endsWith(ext) ? last.left(last.size() - ext.size()) : last;
}

// Only the file name matters; host, port, user and password are ignored. On failure the last error
// is set and null is returned.
std::shared_ptr<XJNativeConnection> HXSQLITE::connect(const QString& db, const QString&, const QString&,
                                                      const QString&, const QString&)
{
    db_filename = db;
    const QFileInfo info(db);
    // Asked before opening, because the open creates a missing file.
    const bool existed = info.exists();
    // The same key before and after the engine creates the file: links resolved.
    const QString dirPath = QFileInfo(info.absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty for a missing file, so the resolved directory plus the file name
    // is used instead. Opening a file twice, once directly and once through a link, thus finds the
    // same engine.
    const QString key = existed ? info.canonicalFilePath()
                                : (dirPath.isEmpty() ? info.absoluteFilePath() : dirPath + QLatin1Char('/') + info.fileName());
    std::shared_ptr<sqlite::Engine> engine;
    {
        QMutexLocker lock(&sqlite::enginesMutex());
        // Gives null when the file was not opened before or its last user is gone; then it is
        // opened below.
        engine = sqlite::engines().value(key).lock();
    }
    if (!engine) {
        sqlite3* h = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(db).constData(), &h,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite can give a handle even when opening fails, and that handle carries the
            // message and still has to be closed. Without one, the text comes from the result
            // code.
            const QString err = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(h);
            setLastError(QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(db, err),
                         QStringLiteral("connect"));
            log().warning("No se pudo abrir la base de datos %s: %s", db, err);
            return nullptr;
        }
        // No engine mutex: the engine's own recursive mutex guards every use of h.
        sqlite3_busy_timeout(h, 5000);
        engine = std::make_shared<sqlite::Engine>(h, key);
        {
            QMutexLocker lock(&sqlite::enginesMutex());
            sqlite::engines().insert(key, engine);
        }
        if (!existed)
            log().warning("La base de datos %s no existe", db);
    }
    handle_ = std::make_shared<sqlite::Handle>(engine);
    // The callback holds a plain pointer to this driver. The destructor closes the handle, which
    // gives up ownership of the transaction, so no later notice can reach a destroyed driver.
    handle_->onTransactionLost = [this] { transactionLost(); };
    conn_ = handle_;
    open_ = true;
    return conn_;
}

void HXSQLITE::closeConnection()
{
    // Same order as in the destructor: prepared statements first, then the handle, and the base
    // class last.
    fetch_.clear();
    unowned_.clear();
    cursor_.reset();
    if (handle_)
        handle_->close();
    handle_.reset();
    XJSqlDriver::closeConnection();
}

std::unique_ptr<XJSqlStatement> HXSQLITE::newStatement()
{
    if (!handle_ || handle_->isClosed())
        return nullptr;
    return std::unique_ptr<XJSqlStatement>(new sqlite::Statement(handle_, observer()));
}

// Created on first use and owned by the driver, so callers must not delete it. Null while there is
// no open connection; the next call tries again.
XJSqlStatement* HXSQLITE::cursor()
{
    if (!cursor_)
        cursor_ = newStatement();
    return cursor_.get();
}

bool HXSQLITE::inTransaction() const
{
    if (!handle_)
        return false;
    std::shared_ptr<sqlite::Engine> e = handle_->engine();
    if (!e)
        return false;
    std::lock_guard<std::recursive_mutex> lock(e->mutex());
    // Both tests are needed: the engine may be in a transaction that another connection to the
    // file began, and that one is not ours.
    return e->inTransaction() && e->owner() == handle_.get();
}

// Runs one transaction or savepoint statement on the driver's statement cursor.
// Closed driver: false without touching the handle. Failure: the last error is set.
bool HXSQLITE::runStep(const QString& statement, const char*, const QString& errText, const QString& errCommand,
                       bool)
{
    XJSqlStatement* c = isOpen() ? cursor() : nullptr;
    if (!c)
        return false;
    if (c->execute(statement))
        return true;
    // Sets only the fixed text and the command; SQLite's own message stays on the statement
    // cursor, where the callers read it for their output.
    setLastError(errText, errCommand);
    return false;
}

bool HXSQLITE::transaction()
{
    if (!isOpen())
        out(QStringLiteral("SQL3Driver::transaction: Database not open"));
    // SQLite has no nested BEGIN, so this fails if a transaction is already open on the file's
    // engine, whether it was begun here or by another connection.
    if (runStep(QStringLiteral("BEGIN TRANSACTION"), "transaction", QStringLiteral("No se pudo crear la transacción"),
                QStringLiteral("BEGIN"), false))
        return true;
    if (isOpen())
        out(QStringLiteral("SQL3Driver:: No se pudo crear la transacción BEGIN\n") + cursor()->lastError());
    return false;
}

bool HXSQLITE::commitTransaction()
{
    if (!isOpen())
        log().warning("%s::commitTransaction: Database not open", kModule);
    // END TRANSACTION is SQLite's other word for COMMIT. It is refused when another connection
    // began the transaction.
    if (runStep(QStringLiteral("END TRANSACTION"), "commitTransaction",
                QStringLiteral("No se pudo aceptar la transacción"), QStringLiteral("COMMIT"), false))
        return true;
    if (isOpen())
        log().error("%s:: No se pudo aceptar la transacción COMMIT. %s", kModule, cursor()->lastError());
    return false;
}

bool HXSQLITE::rollbackTransaction()
{
    if (!isOpen())
        out(QStringLiteral("SQL3Driver::rollbackTransaction: Database not open"));
    if (runStep(QStringLiteral("ROLLBACK TRANSACTION"), "rollbackTransaction",
                QStringLiteral("No se pudo deshacer la transacción"), QStringLiteral("ROLLBACK"), false))
        return true;
    if (isOpen())
        out(QStringLiteral("SQL3Driver:: No se pudo deshacer la transacción ROLLBACK\n") + cursor()->lastError());
    return false;
}

bool HXSQLITE::savePoint(int n)
{
    // Level 0 has no savepoint of its own, so it succeeds without touching the engine, even when
    // closed. The rollback and release methods treat 0 the same way.
    if (n == 0)
        return true;
    if (!isOpen()) {
        log().warning("%s::savePoint: Database not open", kModule);
        return false;
    }
    out(QStringLiteral("Creando savepoint sv_%1").arg(n));
    if (runStep(QStringLiteral("SAVEPOINT sv_%1").arg(n), "savePoint",
                QStringLiteral("No se pudo crear punto de salvaguarda"), QStringLiteral("SAVEPOINT sv_%1").arg(n),
                true))
        return true;
    log().error("%s:: No se pudo crear punto de salvaguarda SAVEPOINT sv_%s", kModule, n);
    return false;
}

bool HXSQLITE::rollbackSavePoint(int n)
{
    if (n == 0)
        return true;
    if (!isOpen()) {
        log().warning("%s::rollbackSavePoint: Database not open", kModule);
        return false;
    }
    // Undoes what came after sv_n but leaves the savepoint itself in place, so it can be rolled
    // back to again or released.
    if (runStep(QStringLiteral("ROLLBACK TRANSACTION TO SAVEPOINT sv_%1").arg(n), "rollbackSavePoint",
                QStringLiteral("No se pudo rollback a punto de salvaguarda"),
                QStringLiteral("ROLLBACK TO SAVEPOINTt sv_%1").arg(n), true))
        return true;
    log().error("%s:: No se pudo rollback a punto de salvaguarda ROLLBACK TO SAVEPOINT sv_%s", kModule, n);
    return false;
}

bool HXSQLITE::releaseSavePoint(int n)
{
    if (n == 0)
        return true;
    if (!isOpen()) {
        out(QStringLiteral("SQL3Driver::releaseSavePoint: Database not open"));
        return false;
    }
    // Releasing sv_1 also removes savepoints made after it, such as sv_2. Their changes are kept
    // and become part of the enclosing level.
    if (runStep(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(n), "releaseSavePoint",
                QStringLiteral("No se pudo release a punto de salvaguarda"),
                QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(n), true))
        return true;
    out(QStringLiteral("SQL3Driver:: No se pudo release a punto de salvaguarda RELEASE SAVEPOINT sv_%1\n%2")
            .arg(n)
            .arg(cursor()->lastError()));
    return false;
}

bool HXSQLITE::execute_query(const QString& statement)
{
    if (!isOpen())
        log().warning("%s::execute_query: Database not open", kModule);
    // Uses the driver's own statement cursor, so the result of the previous execute_query is lost.
    XJSqlStatement* c = isOpen() ? cursor() : nullptr;
    if (c && c->execute(statement))
        return true;
    // The last error holds the module and the statement text; the reason given by SQLite goes to
    // the log only.
    lastError_ = pyformat(QStringLiteral("%s::No se pudo ejecutar la query.\n%s"), {QString::fromLatin1(kModule), statement});
    log().warning("%s\n%s", lastError_, c ? c->lastError() : QStringLiteral("Database not open"));
    return false;
}

QVariant HXSQLITE::nextSerialVal(const QString& table, const QString& field)
{
    std::unique_ptr<XJSqlStatement> st = newStatement();
    // Runs on a statement of its own, so the result held by the driver's cursor is untouched.
    if (!st || !st->execute(QStringLiteral("SELECT max(") + field + QStringLiteral(") FROM ") + table +
                            QStringLiteral(" WHERE 1 = 1"))) {
        log().warning("not exec sequence");
        return QVariant();
    }
    bool ok = false;
    const XJRow row = st->fetchOne(&ok);
    if (!ok || row.isEmpty() || !row.at(0).isValid())
        return QVariant();
    // A highest value of 7 gives 8. Nothing is reserved, so the answer stays 8 until a row with it
    // is stored.
    return row.at(0).toLongLong() + 1;
}

bool HXSQLITE::existsTable(const QString& name)
{
    if (!isOpen())
        return false;
    std::unique_ptr<XJSqlStatement> st = newStatement();
    // LIMIT 1 matters because run reads the whole result into memory.
    return st && st->execute(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1 = 1 LIMIT 1")) &&
           st->hasRows();
}

QStringList HXSQLITE::tables(const QString& kind)
{
    QStringList names;
    if (!isOpen())
        return names;
    auto collect = [&](const QString& sql) {
        std::unique_ptr<XJSqlStatement> st = newStatement();
        if (st && st->execute(sql))
            for (const XJRow& r : st->fetchAll())
                names << r.value(0).toString();
    };
    // An empty kind gives the tables plus sqlite_master but no views; those must be asked for by
    // name. An unknown kind gives an empty list.
    if (kind.isEmpty() || kind == QLatin1String("Tables"))
        collect(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (kind == QLatin1String("Views"))
        collect(QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'"));
    if (kind.isEmpty() || kind == QLatin1String("SystemTables"))
        names << QStringLiteral("sqlite_master");
    return names;
}

QString HXSQLITE::setType(const QString& type, int) const
{
    return QLatin1Char(' ') + type.toUpper();
}

// Writes a value as SQL text by field type. An empty QString means there is no literal for it,
// which is different from the word Null or a quoted empty text.
QString HXSQLITE::formatValue(const QString& type, const QVariant& value, bool upper) const
{
    const bool none = !value.isValid() || value.isNull();
    const bool numeric = type == QLatin1String("uint") || type == QLatin1String("int") ||
                         type == QLatin1String("double") || type == QLatin1String("serial");
    const bool boolean = type == QLatin1String("bool") || type == QLatin1String("unlock");
    const QString text = sqlvalue::text(value);
    if (numeric) {
        // An empty text is no value; anything that is not a number gives no literal.
        if (none || text.trimmed().isEmpty())
            return QStringLiteral("0");
        // The last argument is true for int, uint and serial, and false for double.
        return sqlvalue::numberLiteral(value, type != QLatin1String("double"));
    }
    if (boolean) {
        if (none)
            return QString();
        if (value.type() == QVariant::Bool)
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        // A text is judged by its first letter in either case, so "true" and "T" both give 1.
        return text.startsWith(QLatin1Char('t'), Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (none)
        return QStringLiteral("Null");
    if (type == QLatin1String("date")) {
        // An empty text stays an empty literal; a text that is no date gives none.
        if (text.trimmed().isEmpty())
            return sqlvalue::quoted(QString());
        const QString amd = sqlvalue::dateToAMD(value);
        return amd.isNull() ? QString() : sqlvalue::quoted(amd);
    }
    if (type == QLatin1String("time")) {
        const QString t = sqlvalue::timeText(value);
        if (t.isEmpty())
            return QStringLiteral("Null");
        // Only a time with text gets quotes; the Null above stays bare, since in quotes it would
        // be a four-letter text.
        return sqlvalue::quoted(t);
    }
    return sqlvalue::textLiteral(type, value, upper);
}

QString HXSQLITE::formatValueLike(const QString& type, const QVariant& value, bool upper) const
{
    // The =1 and =0 suffixes agree with the 1 and 0 that formatValue writes for booleans.
    return sqlvalue::likeSuffix(type, value, upper, QString(), QStringLiteral("=1"), QStringLiteral("=0"), false);
}

// Gives the column type for CREATE TABLE; a field type not handled here gives an empty QString.
QString HXSQLITE::sqlType(const XJTableDef& def, const XJFieldDef& field)
{
    const QString& t = field.type;
    if (t == QLatin1String("int") || t == QLatin1String("uint"))
        return QStringLiteral("INTEGER");
    if (t == QLatin1String("bool") || t == QLatin1String("unlock"))
        return QStringLiteral("BOOLEAN");
    if (t == QLatin1String("double"))
        return QStringLiteral("FLOAT");
    // Dates and times are kept as text, in line with the quoted literals that formatValue writes.
    // SQLite does not enforce the 20.
    if (t == QLatin1String("time") || t == QLatin1String("date"))
        return QStringLiteral("VARCHAR(20)");
    if (t == QLatin1String("pixmap") || t == QLatin1String("stringlist"))
        return QStringLiteral("TEXT");
    if (t == QLatin1String("string"))
        return QStringLiteral("VARCHAR");
    if (t == QLatin1String("bytearray"))
        return QStringLiteral("CLOB");
    if (t == QLatin1String("serial")) {
        if (field.isPrimaryKey)
            return QStringLiteral("INTEGER");
        // The engine allows one primary key: a serial beside another key field
        // stays a plain integer (its values come from nextSerialVal).
        for (const XJFieldDef& f : def.fields)
            if (f.isPrimaryKey)
                return QStringLiteral("INTEGER");
        // Reached only when no field is a primary key. In SQLite this exact type makes the column
        // the row number, so the engine fills it when an insert leaves it out.
        return QStringLiteral("INTEGER PRIMARY KEY");
    }
    return QString();
}

void HXSQLITE::createTableMessage(const QString& text)
{
    out(text);
}

// Table clientes with key codcliente gives ";CREATE INDEX clientes_pkey ON clientes (codcliente)".
// Statement::run takes one statement at a time, so the text has to be split at the semicolon
// before it runs.
QString HXSQLITE::createTableSuffix(const XJTableDef& def, const QString& pkField)
{
    if (pkField.isEmpty())
        return QString();
    return QStringLiteral(";CREATE INDEX ") + def.name + QStringLiteral("_pkey ON ") + def.name +
           QStringLiteral(" (") + pkField + QLatin1Char(')');
}

void HXSQLITE::refreshQuery(const QString& curname, const QString& fields, const QString& from,
                            const QString& where, XJSqlStatement* cursor, XJNativeConnection*)
{
    sql = QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") + where;
    // Null for no cursor or one of another kind. The row set is then kept alive by unowned_,
    // because fetch_ holds only a weak reference.
    auto* owner = dynamic_cast<sqlite::Statement*>(cursor);
    fetch_.remove(curname);
    unowned_.remove(curname);
    if (owner)
        owner->fetch.reset();  // the row set it read before: finalized, no read lock left
    std::shared_ptr<sqlite::Engine> e = handle_ ? handle_->engine() : nullptr;
    if (!e) {
        log().warning("%s::refreshQuery: Database not open", kModule);
        return;
    }
    // A FetchCursor does not know the observer, so the statement is announced here.
    notifyStatement(sql);
    auto f = std::make_shared<sqlite::FetchCursor>(e, sql);
    // A prepare that failed is stored as well; its error comes out at the next refreshFetch or
    // fetchAll.
    fetch_.insert(curname, f);
    if (owner)
        owner->fetch = f;
    else
        unowned_.insert(curname, f);
}

void HXSQLITE::refreshFetch(int count, const QString& curname, const QString&, XJSqlStatement*, const QString&,
                            const QString&)
{
    // Only the count and the name are used. An unknown name or a row set already gone is silently
    // ignored; the rows read wait in the set until fetchAll.
    std::shared_ptr<sqlite::FetchCursor> f = fetch_.value(curname).lock();
    if (f && !f->step(count))
        out(QStringLiteral("SQL3Driver:: refreshFetch\n") + f->error());
}

XJRows HXSQLITE::fetchAll(XJSqlStatement*, const QString&, const QString&, const QString&, const QString& curname)
{
    // The local reference keeps the row set alive while its name is removed. The name is used up
    // by this call, so a second fetchAll on it gives no rows.
    std::shared_ptr<sqlite::FetchCursor> f = fetch_.value(curname).lock();
    fetch_.remove(curname);
    unowned_.remove(curname);
    if (!f)
        return XJRows();
    // Reads on to the end, then returns everything not yet taken: with 100 of 250 rows read ahead,
    // the answer is all 250 in order. On an error the rows read ahead are not returned either.
    if (!f->step(-1)) {
        out(QStringLiteral("SQL3Driver:: fetchAll\n") + f->error());
        return XJRows();
    }
    return f->take();
}

}  // namespace corvane
