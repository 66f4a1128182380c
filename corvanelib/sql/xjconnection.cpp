/*
 * Represents one named database connection: it loads a driver, opens the native connection and
 * forwards work to the driver. Further connections with the same settings are created by name on
 * demand and owned by the connection that created them. Nested transactions are counted in
 * transaction_: the outermost level is a real transaction and the inner ones are savepoints in it.
 * If the engine drops the transaction by itself, failed_ is set and commits are refused until the
 * count is back to 0. Methods that test conn_ give false or an empty value when the connection did
 * not open.
 */
#include "sql/xjconnection.h"

#include "core/decorators.h"
#include "core/hxsettings.h"
#include "core/logging.h"
#include "core/systemexit.h"
#include "sql/xjuserprompt.h"

#include <cstdio>
#include <cstdlib>

namespace corvane {

namespace {

const Logger& log()
{
    return Logger::get(QStringLiteral("corvanelib.xjconnection"));
}

// A static local is built on first use, so a factory can be registered even while other static
// objects are being initialised. One factory serves all connections of the process.
XJConnection::ManagerFactory& managerFactory()
{
    static XJConnection::ManagerFactory f;
    return f;
}

XJConnection::ManagerFactory& managerModulesFactory()
{
    static XJConnection::ManagerFactory f;
    return f;
}

}  // namespace

// An unknown or unloadable driver ends in SystemExit, but a failed connect does not: the object is
// then complete with a null conn_, and the caller has to test isOpen. The driver learns of its
// connection through setDb only after a successful connect.
XJConnection::XJConnection(const QString& db_name, const QString& db_host, const QString& db_port,
                           const QString& db_userName, const QString& db_password, const QString& driverAlias,
                           const QString& name, QObject* parent)
    : QObject(parent),
      name_(name),
      db_name_(db_name),
      db_host_(db_host),
      db_port_(db_port),
      db_userName_(db_userName),
      db_password_(db_password),
      driverSql_(new XJSqlDrivers)
{
    const QString resolved = driverSql_->aliasToName(driverAlias);
    if (resolved.isNull() || !driverSql_->loadDriver(resolved)) {
        log().error("XJConnection.ERROR: No se encontro el driver '%s'", driverAlias);
        throw SystemExit{1};
    }
    driverName_ = driverSql_->driver()->driverName();
    conn_ = driverSql_->driver()->connect(db_name_, db_host_, db_port_, db_userName_, db_password_);
    if (!conn_)
        return;
    transaction_ = 0;
    interactiveGUI_ = true;
    driverSql_->driver()->setDb(this);
}

XJConnection::~XJConnection()
{
    delete managerModules_.data();
    delete manager_.data();
    // Siblings go first so that a shared engine connection is released in order.
    const QList<XJConnection*> siblings = connAux_.values();
    // The map is emptied before the deletes so that it never holds a pointer to a deleted sibling.
    // The siblings are also QObject children of this object; deleting them here takes them off the
    // child list, so QObject does not delete them again.
    connAux_.clear();
    qDeleteAll(siblings);
}

void XJConnection::setManagerFactory(ManagerFactory factory)
{
    managerFactory() = std::move(factory);
}

void XJConnection::setManagerModulesFactory(ManagerFactory factory)
{
    managerModulesFactory() = std::move(factory);
}

// An empty name or "default" means this connection. Other names are looked up in this object's own
// map and created when missing; a sibling whose connect failed is stored and returned as well, so
// the result is not null but may be closed.
XJConnection* XJConnection::useConn(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("default"))
        return this;
    if (XJConnection* c = connAux_.value(name))
        return c;
    log().info("XJConnection::Creando nueva conexión %s", name);
    // The constructor expects a driver alias, so the stored driver name is translated back first.
    auto* c = new XJConnection(db_name_, db_host_, db_port_, db_userName_, db_password_,
                               driverSql_->nameToAlias(driverName_), name, this);
    connAux_.insert(name, c);
    return c;
}

XJConnection* XJConnection::useConn(XJConnection* other)
{
    return useConn(other ? other->connectionName() : QString());
}

// Closes the connection but keeps the object in connAux_, so pointers held elsewhere stay valid
// and a later useConn returns the same, closed, object. An empty name or "default" closes this
// connection.
void XJConnection::removeConn(const QString& name)
{
    XJConnection* c = useConn(name);
    if (c->driver())
        c->driver()->closeConnection();
    c->conn_.reset();
}

QMap<QString, XJConnection*> XJConnection::connAux() const
{
    return connAux_;
}

QString XJConnection::database()
{
    return DBName();
}

QString XJConnection::DBName()
{
    const QString n = driver() ? driver()->DBName() : QString();
    // Only a null name counts as failure; an empty one is returned as it is. On failure the name
    // given to the constructor is the answer.
    if (n.isNull()) {
        log().error("DBName: %s", driver() ? driver()->lastError() : QStringLiteral("sin driver"));
        return db_name_;
    }
    return n;
}

XJSqlDriver* XJConnection::driver() const
{
    return driverSql_->driver();
}

QString XJConnection::driverNameToDriverAlias(const QString& name) const
{
    return driverSql_->nameToAlias(name);
}

// Gives null while there is no native connection, so the result must be tested before use.
std::unique_ptr<XJSqlStatement> XJConnection::cursor()
{
    if (!conn_)
        return nullptr;
    return driver()->newStatement();
}

bool XJConnection::isOpen() const
{
    return conn_ && driver()->isOpen();
}

QStringList XJConnection::tables(const QString& kind)
{
    return driver()->tables(kind);
}

QString XJConnection::lastError() const
{
    return driver()->lastError();
}

// The manager is made on the first call and then reused. Until a factory is registered the result
// is null, and a later call tries again.
QObject* XJConnection::manager()
{
    if (!manager_ && managerFactory())
        manager_ = managerFactory()(this);
    return manager_.data();
}

QObject* XJConnection::managerModules()
{
    if (!managerModules_ && managerModulesFactory())
        managerModules_ = managerModulesFactory()(this);
    return managerModules_.data();
}

QString XJConnection::formatValue(const QString& type, const QVariant& value, bool upper) const
{
    return driver()->formatValue(type, value, upper);
}

QString XJConnection::formatValueLike(const QString& type, const QVariant& value, bool upper) const
{
    return driver()->formatValueLike(type, value, upper);
}

QString XJConnection::normalizeValue(const QString& text) const
{
    if (!driver()->hasNormalizeValue()) {
        log().warning("XJConnection: El driver %s no dispone de normalizeValue(text)", driverName_);
        return text;
    }
    return driver()->normalizeValue(text);
}

// In these forwarders conn_ is tested first, so without a connection the driver is not called and
// the answer is false.
bool XJConnection::canDetectLocks() const { return conn_ && driver()->canDetectLocks(); }
bool XJConnection::canOverPartition() const { return conn_ && driver()->canOverPartition(); }
bool XJConnection::savePoint(int n) { return conn_ && driver()->savePoint(n); }
bool XJConnection::releaseSavePoint(int n) { return conn_ && driver()->releaseSavePoint(n); }
bool XJConnection::rollbackSavePoint(int n) { return conn_ && driver()->rollbackSavePoint(n); }
bool XJConnection::transaction() { return conn_ && driver()->transaction(); }
bool XJConnection::commitTransaction() { return conn_ && driver()->commitTransaction(); }
bool XJConnection::rollbackTransaction() { return conn_ && driver()->rollbackTransaction(); }
bool XJConnection::existsTable(const QString& name) { return conn_ && driver()->existsTable(name); }
bool XJConnection::execute_query(const QString& sql) { return conn_ && driver()->execute_query(sql); }

QVariant XJConnection::nextSerialVal(const QString& table, const QString& field)
{
    return conn_ ? driver()->nextSerialVal(table, field) : QVariant();
}

bool XJConnection::mismatchedTable(const QString& table, const QString& definition)
{
    return conn_ && driver()->mismatchedTable(table, definition, this);
}

QString XJConnection::queryUpdate(const QString& table, const QString& assignments, const QString& condition) const
{
    return conn_ ? driver()->queryUpdate(table, assignments, condition) : QString();
}

bool XJConnection::alterTable(const QString& oldText, const QString& newText, const QString& key)
{
    return conn_ && driver()->alterTable(oldText, newText, key);
}

void XJConnection::Mr_Proper()
{
    if (conn_)
        driver()->Mr_Proper();
}

bool XJConnection::debugMode() const
{
    return HXSettings().boolValue(QStringLiteral("application/isDebuggerMode"), false);
}

// Runs the driver's SQL for the table as a unit: all of its statements are kept or none. With no
// level open it uses its own transaction; inside one it uses a savepoint and leaves the outer
// levels open.
bool XJConnection::createTable(const XJTableDef* def)
{
    if (!conn_)
        return false;
    const QString text = driver()->sqlCreateTable(def);
    if (text.isEmpty())
        return false;
    // Decided before the count is raised, since transaction_ is no longer 0 afterwards.
    const bool own = transaction_ == 0;
    if (own) {
        if (!driver()->transaction())
            return false;
        // Counting the level while the statements run lets checkTransactionLevel notice if the
        // engine drops this transaction; it ignores level 0.
        ++transaction_;
    } else if (!driver()->savePoint(transaction_)) {  // a failure undoes only the creation
        return false;
    }
    std::unique_ptr<XJSqlStatement> st = driver()->newStatement();
    bool ok = st != nullptr;
    // Blank pieces, such as the one after a final semicolon, are skipped, and after the first
    // failure the rest are skipped too.
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        if (!ok || piece.trimmed().isEmpty())
            continue;
        if (!st->execute(piece)) {
            log().error("createTable: Error happened executing sql: %s...\n%s", piece.left(80), st->lastError());
            ok = false;
        }
    }
    if (!own) {
        // The savepoint number is the current level, which is free: at level 2 the numbers 0 and 1
        // are taken by doTransaction and this one is 2.
        if (ok)
            return driver()->releaseSavePoint(transaction_);
        driver()->rollbackSavePoint(transaction_);
        return false;
    }
    --transaction_;
    if (failed_) {
        // The engine dropped the table's own transaction: nothing of it is kept.
        failed_ = false;
        ok = false;
    }
    if (!ok) {
        driver()->rollbackTransaction();
        return false;
    }
    if (!driver()->commitTransaction()) {
        // A failed commit may or may not leave the transaction open, so it is rolled back only if
        // the engine still has one.
        if (driver()->inTransaction())
            driver()->rollbackTransaction();
        return false;
    }
    return true;
}

// Compares the level counted here with the engine's own state. A count above 0 with no engine
// transaction means that the engine rolled back by itself. Once failed_ is set the check returns
// early, so the loss is reported once.
void XJConnection::checkTransactionLevel()
{
    if (transaction_ == 0 || failed_ || !conn_ || driver()->inTransaction())
        return;
    log().error("La base de datos ha deshecho la transacción en curso (nivel %s): "
                "los cambios de esa transacción se han perdido y no se podrán aceptar",
                transaction_);
    failed_ = true;
    // Later statements of the failed levels stay in a transaction that only rolls back.
    driver()->transaction();
}

// Opens one more level. The first call starts the transaction, sets savepoint 0 and makes the
// level 1; the second sets savepoint 1 and makes it 2. A failed call leaves the count as it was.
bool XJConnection::doTransaction(XJTransactionCursor* cursor)
{
    if (!cursor || !conn_)
        return false;
    checkTransactionLevel();
    if (failed_) {
        log().warning("doTransaction: Fallo al intentar iniciar la transacción");
        return false;
    }
    XJSqlDriver* d = driver();
    if (transaction_ == 0) {
        if (debugMode())
            log().info("Iniciando Transacción... %s", transaction_);
        if (!d->transaction()) {
            log().warning("doTransaction: Fallo al intentar iniciar la transacción");
            return false;
        }
        if (!d->savePoint(0)) {
            // No half-open level: the transaction goes with its first savepoint.
            d->rollbackTransaction();
            log().warning("doTransaction: Fallo al intentar iniciar la transacción");
            return false;
        }
    } else {
        if (debugMode())
            log().info("Creando punto de salvaguarda %s", transaction_);
        if (!d->savePoint(transaction_))
            return false;
    }
    ++transaction_;
    // The cursor records the level after the increment, which is the value popLevel compares with
    // before doCommit or doRollback lowers it.
    cursor->transactionsOpened().append(transaction_);
    return true;
}

namespace {

// Pops the cursor's last level; logs when it does not match the connection level.
void popLevel(XJTransactionCursor* cursor, int level, bool commit)
{
    QList<int>& opened = cursor->transactionsOpened();
    if (opened.isEmpty()) {
        if (commit)
            log().warning("El cursor va a terminar la transacción %s pero no ha iniciado ninguna", level);
        else
            log().info("HXSqlDatabaser : El cursor va a deshacer la transacción %s pero no ha iniciado ninguna",
                       level);
        return;
    }
    const int last = opened.takeLast();
    if (last != level) {
        if (commit)
            log().warning("El cursor va a terminar la transacción %s pero la última que inició es la %s", level,
                          last);
        else
            log().info("HXSqlDatabase: El cursor va a deshacer la transacción %s pero la última que inició es la %s",
                       level, last);
    }
}

}  // namespace

// Closes one level of a transaction the engine has already dropped. Its savepoints are gone, so
// none is released or restored. From level 2 the first call only lowers the count to 1 and failed_
// stays set; the next reaches 0, rolls back the replacement transaction and clears failed_. A
// commit returns false because its changes are lost, a rollback true because undoing them was the
// aim.
bool XJConnection::closeFailedLevel(XJTransactionCursor* cursor, bool commit)
{
    popLevel(cursor, transaction_, commit);
    --transaction_;
    if (transaction_ == 0) {
        if (driver()->inTransaction())
            driver()->rollbackTransaction();
        failed_ = false;
    }
    cursor->setModeAccess(XJTransactionCursor::Browse);
    if (commit)
        log().error("doCommit: Fallo al intentar terminar transacción: %s",
                    QStringLiteral("la base de datos deshizo la transacción"));
    return !commit;
}

// Closes the innermost level and keeps its changes. From level 2 the count drops to 1 and
// savepoint 1 is released; from level 1 it drops to 0, savepoint 0 is released and the transaction
// is committed. With no level open there is nothing to do and the answer is true.
bool XJConnection::doCommit(XJTransactionCursor* cursor, bool notify)
{
    if (!cursor || !conn_)
        return false;
    // Emitted before the level is closed, so whatever it triggers directly still runs inside the
    // open transaction.
    if (!notify)
        cursor->emitAutoCommit();
    checkTransactionLevel();
    if (transaction_ == 0)
        return true;
    if (failed_)
        return closeFailedLevel(cursor, true);
    popLevel(cursor, transaction_, true);
    --transaction_;
    XJSqlDriver* d = driver();
    if (transaction_ == 0) {
        if (debugMode())
            log().info("Terminando transacción... %s", transaction_);
        // The commit is tried only if the release succeeded. The count is already 0 here, so after
        // a failure an engine transaction still open is rolled back to agree with it.
        bool ok = d->releaseSavePoint(0) && d->commitTransaction();
        if (!ok) {
            log().error("doCommit: Fallo al intentar terminar transacción: %s", d->lastError());
            if (d->inTransaction())
                d->rollbackTransaction();
            return false;
        }
        if (notify)
            cursor->setModeAccess(XJTransactionCursor::Browse);
        return true;
    }
    log().info("Liberando punto de salvaguarda %s...", transaction_);
    if (!d->releaseSavePoint(transaction_))
        return false;
    if (notify)
        cursor->setModeAccess(XJTransactionCursor::Browse);
    return true;
}

// Closes the innermost level and undoes its changes. The question to the user comes before any
// change of state, so a refusal returns false with the level, the cursor's list and the data
// untouched.
bool XJConnection::doRollback(XJTransactionCursor* cursor)
{
    if (!cursor || !conn_)
        return false;
    bool cancelEdits = false;
    const int mode = cursor->modeAccess();
    if (interactiveGUI_ && (mode == XJTransactionCursor::Insert || mode == XJTransactionCursor::Edit) &&
        cursor->isModifiedBuffer() && cursor->askForCancelChanges()) {
        // Without a prompt, or when it is not a local desktop, no question is asked and the edits
        // count as cancelled.
        XJUserPrompt* prompt = XJUserPrompt::instance();
        if (prompt && prompt->isLocalDesktop() &&
            !prompt->askYesNo(QStringLiteral("Cancelar Cambios"),
                              QStringLiteral("Todos los cambios se cancelarán.¿Está seguro?")))
            return false;
        cancelEdits = true;
    }
    checkTransactionLevel();
    if (transaction_ == 0)
        return true;
    if (failed_)
        return closeFailedLevel(cursor, false);
    popLevel(cursor, transaction_, false);
    --transaction_;
    XJSqlDriver* d = driver();
    if (transaction_ == 0) {
        log().info("Deshaciendo Transacción...");
        // The result is not needed: the full rollback that follows undoes everything since the
        // transaction began, whether or not the savepoint could be restored.
        d->rollbackSavePoint(0);
        if (!d->rollbackTransaction()) {
            log().warning("doRollback: Fallo al intentar deshacer transacción\n%s", d->lastError());
            return false;
        }
        cursor->setModeAccess(XJTransactionCursor::Browse);
        // The cursor reads its data again only when edits were discarded and the outermost level
        // has been undone.
        if (cancelEdits)
            cursor->select();
        return true;
    }
    log().info("Restaurando punto de salvaguarda %s...", transaction_);
    // From level 3 the count is now 2, and going back to savepoint 2 undoes the work of that level
    // alone; levels 1 and 2 keep theirs.
    if (!d->rollbackSavePoint(transaction_))
        return false;
    cursor->setModeAccess(XJTransactionCursor::Browse);
    return true;
}

void XJConnection::finish()
{
    CORVANE_MARK(NotImplementedWarn, [] {}, this);
}

bool XJConnection::md5TuplesStateTable(const QString& curname)
{
    return CORVANE_MARK(NotImplementedWarn, [] { return true; }, this, curname);
}

}  // namespace corvane
