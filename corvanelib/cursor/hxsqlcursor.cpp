// The cursor's construction, values, buffer reloading and transactions.
#include "cursor/hxsqlcursor.h"
#include "cursor/hxrebuildwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaMethod>

#include "core/decorators.h"
#include "core/logging.h"
#include "cursor/hxcursorservices.h"
#include "cursor/hxsqlquery.h"
#include "cursor/hxutil.h"
#include "cursor/xjcursortablemodel.h"
#include "dgi/userprompt.h"
#include "metadata/hxmanager.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxsqlcursor")); }

// A QPointer turns null when the connection object is destroyed; defaultConnection() then falls
// back to the connection named "default".
QPointer<XJConnection>& defaultConn() {
    static QPointer<XJConnection> c;
    return c;
}

// How long an update on the auxiliary connection waits for a row lock (PostgreSQL).
constexpr int kAuxLockTimeoutMs = 5000;

}  // namespace

// Separates a script's real answer from a plain flag: 1 or "x" passes, while true does not,
// although isTrue() accepts it.
bool HXCallResult::isTrueNonBool() const {
    if (!value.isValid() || value.userType() == QMetaType::Bool) return false;
    return isTrue();
}

// Truth as scripts see it: no value, false, zero, empty text, an empty list and an empty map are
// false. The text "0" is true because it is not empty, and types without a case here count as
// true.
bool HXCallResult::isTrue() const {
    switch (value.userType()) {
    case QMetaType::UnknownType: return false;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return !value.toString().isEmpty();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return value.toDouble() != 0;
    case QMetaType::QVariantList: return !value.toList().isEmpty();
    case QMetaType::QVariantMap: return !value.toMap().isEmpty();
    default: return true;
    }
}

// One slot for the whole program, null until install() is called. The pointer is stored without
// taking ownership, and code that uses instance() has to test it.
static HXCursorServices*& servicesInstance() {
    static HXCursorServices* s = nullptr;
    return s;
}
HXCursorServices* HXCursorServices::instance() { return servicesInstance(); }
void HXCursorServices::install(HXCursorServices* services) { servicesInstance() = services; }

void HXSqlCursor::setDefaultConnection(XJConnection* conn) { defaultConn() = conn; }

XJConnection* HXSqlCursor::defaultConnection() {
    if (defaultConn()) return defaultConn();
    return HXSqlQuery::connectionFor(QStringLiteral("default"));
}

// A rebuild of a table copies its rows through an insert cursor once cursors are linked in.
[[maybe_unused]] const bool rebuildWriterInstalled = (installRebuildWriter(), true);

// A null connection means the default one. If there is none either, init finds no manager and the
// cursor stays without action, definition and model.
HXSqlCursor::HXSqlCursor(const QString& name, bool autopopulate, XJConnection* conn, HXSqlCursor* cR,
                         const HXRelationMetaDataPtr& r, QObject* parent)
    : QObject(parent), d(new HXSqlCursorPrivate(this)) {
    d->db_ = conn ? conn : defaultConnection();
    init(name, autopopulate, cR, r);
}

// The name is resolved through the default connection, so that one must exist for a named
// connection to be found; an empty name stands for "default".
HXSqlCursor::HXSqlCursor(const QString& name, bool autopopulate, const QString& connName, HXSqlCursor* cR,
                         const HXRelationMetaDataPtr& r, QObject* parent)
    : QObject(parent), d(new HXSqlCursorPrivate(this)) {
    XJConnection* base = defaultConnection();
    d->db_ = base ? base->useConn(connName.isEmpty() ? QStringLiteral("default") : connName) : nullptr;
    init(name, autopopulate, cR, r);
}

HXManager* HXSqlCursor::manager() const { return d->db_ ? qobject_cast<HXManager*>(d->db_->manager()) : nullptr; }

// May return early, leaving metadata() null, when the name is empty, unknown to the manager, or
// its action yields no definition. Other methods therefore test the metadata before they use it.
void HXSqlCursor::init(const QString& name, bool autopopulate, HXSqlCursor* cR, const HXRelationMetaDataPtr& r) {
    if (name.isEmpty()) {
        log().warning("Se está iniciando un cursor Huerfano (%s). Posiblemente sea una declaración en un qsa parseado",
                      name);
        return;
    }
    HXManager* mgr = manager();
    HXActionPtr act = mgr ? mgr->action(name) : nullptr;
    if (!act) return;
    // The timestamp, down to milliseconds, tells cursors of the same action apart in the log.
    d->nameCursor_ = act->name() + QLatin1Char('_') +
                     QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyyThh:mm:ss.zzz"));
    d->curName_ = act->name();
    // The parent cursor and the relation are stored before initSteps, which reads them to connect
    // the signals.
    d->cursorRelation_ = cR;
    d->relation_ = r;
    if (!setAction(act)) return;
    initSteps(autopopulate);
}

// Run by init and again by changeConnection, so it must be repeatable: it puts the mode back to
// Browse, reconnects to the parent cursor and schedules a refresh.
void HXSqlCursor::initSteps(bool) {
    d->modeAccess_ = Browse;
    if (!d->metadata_) return;
    d->isQuery_ = d->metadata_->isQuery();
    d->isSysTable_ = d->curName_.endsWith(QLatin1String("sys")) || HXManager::isSystemTable(d->metadata_->name());
    HXSqlCursor* m = d->cursorRelation_;
    if (m && d->relation_) {
        // Old connections go first, or a second run would leave each parent signal refreshing this
        // cursor twice. A lambda cannot be named in a disconnect, so the first two calls drop
        // every connection of that signal to this cursor.
        disconnect(m, &HXSqlCursor::bufferChanged, this, nullptr);
        disconnect(m->d, &HXSqlCursorPrivate::_current_changed, this, nullptr);
        disconnect(m, &HXSqlCursor::newBuffer, this, &HXSqlCursor::clearPersistentFilter);
        connect(m, &HXSqlCursor::bufferChanged, this, [this](const QString& f) { refresh(f); });
        connect(m->d, &HXSqlCursorPrivate::_current_changed, this, [this](int) { refresh(); });
        connect(m, &HXSqlCursor::newBuffer, this, &HXSqlCursor::clearPersistentFilter);
    } else {
        seek(-1);
    }
    refreshDelayed();
}

HXSqlCursor::~HXSqlCursor() {
    // Set before the rollback below, since select() without arguments does nothing while this flag
    // is on.
    d->dying_ = true;
    if (!isUsable()) {
        log().warning("Se está eliminando un cursor Huerfano (%s)", d->nameCursor_);
    } else if (!d->transactionsOpened_.isEmpty()) {
        QStringList levels;
        for (int l : d->transactionsOpened_) levels << QString::number(l);
        log().notice("HXSqlCursor(%s).Transacciones abiertas!! %s", d->nameCursor_, levels.join(QLatin1Char(',')));
        rollbackAllSilently(QStringLiteral("SqlCursor::~SqlCursor: %1\n").arg(table()));
    }
    // The selection and the model go before the private record their signals reach.
    delete _selection;
    _selection = nullptr;
    delete d->_model;
    d->_model = nullptr;
}

QString HXSqlCursor::pendingTransactionsText() const {
    return QCoreApplication::translate("HXSqlCursor",
                                       "Se han detectado transacciones no finalizadas en la última operación.\n"
                                       "Se van a cancelar las transacciones pendientes.\n"
                                       "Los últimos datos introducidos no han sido guardados, por favor\n"
                                       "revise sus últimas acciones y repita las operaciones que no\n"
                                       "se han guardado.\n");
}

// Rolls back every open level without asking and without re-running the query.
void HXSqlCursor::rollbackAllSilently(const QString& suffix) {
    if (d->transactionsOpened_.isEmpty() || !d->db_) return;
    log().message("%s", pendingTransactionsText() + suffix);
    // The cursor may live on after this, as in changeConnection, so both flags are saved and put
    // back. While dying_ is set, select() without arguments does not run the query again.
    const bool ask = d->askForCancelChanges_;
    const bool dying = d->dying_;
    d->askForCancelChanges_ = false;
    d->dying_ = true;
    // The count taken at the start limits the loop: with two open levels there are at most two
    // rollbacks, even if the list does not shrink. The first refused rollback ends it.
    for (int n = d->transactionsOpened_.size(); n > 0 && !d->transactionsOpened_.isEmpty(); --n)
        if (!d->db_->doRollback(this)) break;
    d->askForCancelChanges_ = ask;
    d->dying_ = dying;
}

// Prefers the definition with access rules applied, when there is one. The raw pointer belongs to
// the private record, so do not keep it across a call that changes the action or the definition.
HXTableMetaData* HXSqlCursor::metadata() const {
    return d->aclMetadata_ ? d->aclMetadata_.get() : d->metadata_.get();
}

QString HXSqlCursor::table() const { return d->metadata_ ? d->metadata_->name() : QString(); }

QObject* HXSqlCursor::context() const {
    if (!d->ctxt_) log().debug("%s.context(). No hay contexto", d->nameCursor_);
    return d->ctxt_;
}

// A null is ignored, so a context once set cannot be cleared this way.
void HXSqlCursor::setContext(QObject* c) {
    if (c) d->ctxt_ = c;
}

bool HXSqlCursor::setAction(const QString& name) {
    HXManager* mgr = manager();
    HXActionPtr a = mgr ? mgr->action(name) : nullptr;
    if (!a) return false;
    return setAction(a);
}

bool HXSqlCursor::setAction(const HXActionPtr& a) {
    if (!a) return false;
    // An action without a table takes its own name as the table name. This is written into the
    // action object itself.
    if (a->table().isEmpty()) a->setTable(a->name());
    // The same action object answers false and a different object with the same name answers true;
    // neither reloads the definition. To force a reload, _action must be reset first, as
    // changeConnection does.
    if (_action == a) return false;
    if (_action && _action->name() == a->name()) return true;
    _action = a;
    if (a->table().isEmpty()) return false;
    HXManager* mgr = manager();
    return adoptDefinition(mgr ? mgr->metadata(a->table()) : nullptr);
}

// Puts in a definition that need not be the manager's current one. The action must already be set,
// because the new model is built from it.
bool HXSqlCursor::useDefinition(const HXTableMetaDataPtr& md) {
    if (!_action || !md) return false;
    // Both buffers were made for the former definition. They are dropped here, and primeInsert,
    // primeUpdate or refreshBuffer makes new ones on demand.
    delete d->buffer_;
    d->buffer_ = nullptr;
    delete d->bufferCopy_;
    d->bufferCopy_ = nullptr;
    return adoptDefinition(md);
}

// Common end of setAction and useDefinition. Access state is reset and worked out again for the
// new definition, then the selection and the model are rebuilt. A null definition still removes
// the old ones and answers false, leaving the cursor without a model.
bool HXSqlCursor::adoptDefinition(const HXTableMetaDataPtr& md) {
    d->metadata_ = md;
    d->aclMetadata_.reset();
    d->aclDone_ = false;
    d->aclApplied_ = false;
    doAcl();
    // The selection refers to the model, so it is deleted first.
    delete _selection;
    _selection = nullptr;
    delete d->_model;
    d->_model = nullptr;
    if (!d->metadata_) return false;
    d->_model = new XJCursorTableModel(_action, d->db_, this);
    _selection = new QItemSelectionModel(d->_model, this);
    connect(_selection, &QItemSelectionModel::currentRowChanged, this, &HXSqlCursor::selection_currentRowChanged);
    // Each adopted definition turns both switches on again; a caller that wants them off has to
    // set them afterwards.
    d->activatedCheckIntegrity_ = true;
    d->activatedCommitActions_ = true;
    return true;
}

// Gives the "Aux" connection for work outside the main transaction, or null when either connection
// is not open.
XJConnection* HXSqlCursor::auxConnection() const {
    if (!d->db_ || !d->db_->isOpen()) return nullptr;
    XJConnection* aux = d->db_->useConn(QStringLiteral("Aux"));
    // The mark is a property of the connection object, so the timeout is sent once per connection
    // and not once per cursor. Without a limit, an update on a row locked by the main connection
    // could wait for ever, since the program that would release the lock is the one waiting.
    if (aux && aux->isOpen() && !aux->property("corvaneLockTimeout").toBool()) {
        aux->setProperty("corvaneLockTimeout", true);
        if (aux->driver() && aux->driver()->moduleName().startsWith(QLatin1String("hxqpsql")))
            aux->execute_query(QStringLiteral("SET lock_timeout = %1").arg(kAuxLockTimeoutMs));
    }
    return aux && aux->isOpen() ? aux : nullptr;
}

// During Insert the row is not in the table yet, so there is nothing to read or update on the
// other connection and the buffer is used instead.
bool HXSqlCursor::isOutTransaction(const HXFieldMetaDataPtr& f) const {
    return f && f->outTransaction() && d->modeAccess_ != Insert && auxConnection();
}

// Condition that finds the current row by its primary key. It is empty without a manager, a key
// field, a buffer or a key value, so test it before putting it after WHERE.
QString HXSqlCursor::pkCondition() {
    HXManager* mgr = manager();
    HXTableMetaData* md = metadata();
    const QString pk = md ? md->primaryKey() : QString();
    if (!mgr || pk.isEmpty() || !d->buffer_) return QString();
    const QVariant key = d->buffer_->value(pk);
    if (!key.isValid()) return QString();
    return mgr->formatAssignValue(md->field(pk), key, false);
}

// The value passes through three stages: it is read from the buffer or, for a field outside the
// transaction, from the database; a missing value becomes the empty value of its type; dates and
// pixmaps are then turned into what the caller expects.
QVariant HXSqlCursor::valueBuffer(const QString& fieldName) {
    HXTableMetaData* md = metadata();
    if (!md) return QVariant();
    // A first read can do more than read: in Insert mode refreshBuffer fills in defaults, serials
    // and counters and emits newBuffer.
    if (!d->buffer_) refreshBuffer();
    if (!d->buffer_) return QVariant();
    HXFieldMetaDataPtr f = md->field(fieldName);
    if (!f) {
        log().warning("valueBuffer(): No existe el campo %s:%s en la tabla %s", d->nameCursor_, fieldName, md->name());
        return QVariant();
    }
    QVariant v;
    if (isOutTransaction(f)) {
        const QString cond = pkCondition();
        if (cond.isEmpty()) {
            log().warning("No se puede obtener el campo fuera de transacción porque no existe clave primaria");
        } else {
            std::unique_ptr<XJSqlStatement> st = auxConnection()->cursor();
            if (st && st->execute(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(f->name(), md->name(), cond))) {
                const XJRow r = st->fetchOne();
                // No row leaves the value invalid, so the defaults by type below apply.
                v = r.isEmpty() ? QVariant() : r.first();
            }
        }
    } else {
        v = d->buffer_->value(f->name());
    }
    const QString& t = f->type();
    if (!v.isValid()) {
        // Missing text and dates become a null string and missing numbers become zero; other types
        // stay invalid.
        if (t == QLatin1String("string") || t == QLatin1String("stringlist") || t == QLatin1String("date")) return QString();
        if (t == QLatin1String("int") || t == QLatin1String("uint")) return qlonglong(0);
        if (t == QLatin1String("double")) return 0.0;
        return v;
    }
    // A date reaches scripts as its ISO text until the script Date wraps it.
    if (t == QLatin1String("date")) return v.toString().left(10);
    // The buffer holds a reference to the stored content. The caller gets what the reference leads
    // to, or the reference itself when nothing comes back.
    if (t == QLatin1String("pixmap") && !d->isSysTable_ && !v.toString().isEmpty()) {
        const QVariant path = fetchLargeValue(v.toString());
        if (path.isValid() && !path.toString().isEmpty()) return path;
    }
    return v;
}

// Unlike valueBuffer, this does not create a buffer: without one the call is ignored.
void HXSqlCursor::setValueBuffer(const QString& fieldName, const QVariant& value) {
    HXTableMetaData* md = metadata();
    if (!d->buffer_ || fieldName.isEmpty() || !md) return;
    HXFieldMetaDataPtr f = md->field(fieldName);
    if (!f) {
        log().warning("setValueBuffer(): No existe el campo %s:%s", d->nameCursor_, fieldName);
        return;
    }
    // Normalised first, so that the comparison sees the value in its stored form.
    QVariant v = XJBuffer::normalized(f->type(), value);
    // An unchanged value stops here without a signal. This also ends a chain of bufferChanged
    // handlers that keep setting the same value.
    if (!d->buffer_->hasChanged(f->name(), v)) return;
    if (f->type() == QLatin1String("pixmap") && !d->isSysTable_ && !v.toString().isEmpty()) {
        HXManager* mgr = manager();
        // The content goes to the manager's store and the buffer keeps the reference, which
        // valueBuffer resolves again.
        const QVariant ref = mgr ? mgr->storeLargeValue(d->metadata_, v.toString()) : QVariant();
        if (ref.isValid()) v = ref;
    }
    // A field outside the transaction is written straight to the table and not to the buffer;
    // valueBuffer reads it back from there.
    if (isOutTransaction(f)) {
        // Setting such a field can therefore commit a level of the parent cursor. Changes not yet
        // committed on the main connection cannot be seen from the auxiliary one.
        if (d->cursorRelation_ && d->modeAccess_ != Browse) d->cursorRelation_->commit(false);
        const QString cond = pkCondition();
        if (cond.isEmpty()) {
            log().warning("HXSqlCursor : No se puede actualizar el campo fuera de transaccion, porque no existe clave primaria");
        } else {
            // Not null here: pkCondition returns an empty text when there is no manager. The
            // auxiliary connection was tested by isOutTransaction.
            HXManager* mgr = manager();
            const QString lit = mgr->formatValue(f, v);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4;")
                                    .arg(md->name(), f->name(), lit.isNull() ? QStringLiteral("NULL") : lit, cond);
            std::unique_ptr<XJSqlStatement> st = auxConnection()->cursor();
            if (!st || !st->execute(sql)) {
                d->lastError_ = st ? st->lastError() : QString();
                log().warning("setValueBuffer(): %s", sql + QStringLiteral(": ") + d->lastError_);
            }
        }
    } else {
        d->buffer_->setValue(f->name(), v);
    }
    // Child cursors connected in initSteps refresh on this signal.
    emit bufferChanged(f->name());
    // Pending events run here, user input excepted, so other slots may change this cursor before
    // the call returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Computes a field with a script function and stores the result on the auxiliary connection, all
// within one transaction there. The buffer is updated last.
void HXSqlCursor::setAtomicValueBuffer(const QString& fieldName, const QString& functionName) {
    HXTableMetaData* md = metadata();
    XJConnection* aux = auxConnection();
    if (!d->buffer_ || fieldName.isEmpty() || !md || !aux) return;
    HXFieldMetaDataPtr f = md->field(fieldName);
    if (!f) {
        log().message("setAtomicValueBuffer(): No existe el campo %s:%s", d->nameCursor_, fieldName);
        return;
    }
    if (d->cursorRelation_ && d->modeAccess_ == Browse) d->cursorRelation_->commit(false);
    const QString cond = pkCondition();
    QVariant v;
    if (cond.isEmpty()) {
        log().warning("No se puede actualizar el campo de forma atómica, porque no existe clave primaria");
    } else {
        // Opened before the function is called. Each exit below has to commit or roll back, or the
        // shared auxiliary connection would stay inside the transaction.
        if (!aux->transaction()) return;
        HXCursorServices* s = HXCursorServices::instance();
        // Without installed services the result is empty and is treated like a function that
        // answered nothing.
        const HXCallResult r = s ? s->call(functionName, {f->name(), d->buffer_->value(f->name())}, context(), true)
                                 : HXCallResult();
        // A function that answers none or false writes nothing.
        if (r.raised || !r.value.isValid() || (r.value.userType() == QMetaType::Bool && !r.value.toBool())) {
            // Only a boolean false counts as a refusal; 0 or an empty text is a real value and is
            // written.
            aux->rollbackTransaction();
            return;
        }
        v = XJBuffer::normalized(f->type(), r.value);
        const QString lit = manager()->formatValue(f, v);
        const QString sql = QStringLiteral("UPDATE  %1 SET %2 = %3 WHERE %4")
                                .arg(md->name(), f->name(), lit.isNull() ? QStringLiteral("NULL") : lit, cond);
        std::unique_ptr<XJSqlStatement> st = aux->cursor();
        if (st && st->execute(sql)) {
            aux->commitTransaction();
        } else {
            d->lastError_ = st ? st->lastError() : QString();
            log().warning("setAtomicValueBuffer(): %s", sql + QStringLiteral(": ") + d->lastError_);
            aux->rollbackTransaction();
            return;
        }
    }
    // A refused function or a failed update has already returned, so the buffer keeps its old
    // value in those cases.
    d->buffer_->setValue(f->name(), v);
    emit bufferChanged(f->name());
}

// Reads the snapshot taken by updateBufferCopy, also for fields outside the transaction. A missing
// number gives integer 0, for doubles too, while missing text or dates stay invalid, unlike in
// valueBuffer.
QVariant HXSqlCursor::valueBufferCopy(const QString& fieldName) const {
    HXTableMetaData* md = metadata();
    if (!d->bufferCopy_ || !md) return QVariant();
    HXFieldMetaDataPtr f = md->field(fieldName);
    if (!f) return QVariant();
    QVariant v = d->bufferCopy_->value(f->name());
    const QString& t = f->type();
    if (!v.isValid() && (t == QLatin1String("double") || t == QLatin1String("int") || t == QLatin1String("uint")))
        return qlonglong(0);
    if (t == QLatin1String("pixmap") && v.isValid() && !d->isSysTable_) {
        const QVariant path = fetchLargeValue(v.toString());
        if (path.isValid()) return path;
    }
    return v;
}

// A missing buffer counts as null, here and in the two checks that follow.
bool HXSqlCursor::bufferIsNull(const QString& name) const { return !d->buffer_ || d->buffer_->isNull(name); }
bool HXSqlCursor::bufferIsNull(int pos) const { return !d->buffer_ || d->buffer_->isNull(pos); }
bool HXSqlCursor::bufferCopyIsNull(const QString& name) const { return !d->bufferCopy_ || d->bufferCopy_->isNull(name); }
void HXSqlCursor::bufferSetNull(const QString& name) {
    if (d->buffer_) d->buffer_->setNull(name);
}
void HXSqlCursor::bufferCopySetNull(const QString& name) {
    if (d->bufferCopy_) d->bufferCopy_->setNull(name);
}

bool HXSqlCursor::isModifiedBuffer() const { return d->buffer_ && !d->buffer_->modifiedFields().isEmpty(); }

// Takes a new snapshot of the buffer. The former copy is deleted, so pointers to it are no longer
// valid.
void HXSqlCursor::updateBufferCopy() {
    if (!d->buffer_) return;
    delete d->bufferCopy_;
    d->bufferCopy_ = new XJBuffer(this);
    d->bufferCopy_->copyValuesFrom(*d->buffer_);
}

void HXSqlCursor::primeInsert() {
    if (!d->buffer_) d->buffer_ = new XJBuffer(this);
    d->buffer_->primeInsert();
}

// An existing buffer is reused and refilled, so pointers to it stay valid.
XJBuffer* HXSqlCursor::primeUpdate() {
    if (!d->buffer_) d->buffer_ = new XJBuffer(this);
    d->buffer_->primeUpdate();
    return d->buffer_;
}

XJBuffer* HXSqlCursor::editBuffer() { return primeUpdate(); }

// For a cursor over a query no field is marked as generated, so refreshBuffer gives those fields
// no default, serial or counter in Insert mode.
void HXSqlCursor::setNotGenerateds() {
    if (!d->isQuery_ || !d->buffer_) return;
    for (XJBufferField& f : d->buffer_->fieldsList()) f.generated = false;
}

// Brings the buffer in line with the access mode: Insert builds a new row, Edit and Browse load
// the current one, and Del only takes a snapshot. The mode itself may change on the way, so read
// it again afterwards.
bool HXSqlCursor::refreshBuffer() {
    HXTableMetaData* md = metadata();
    if (!md) return false;
    // Insert is the one mode that needs no current row.
    if (!isValid() && d->modeAccess_ != Insert) return false;
    switch (d->modeAccess_) {
    case Insert: {
        // The parent's side comes first; if that fails, the buffer is left as it was.
        if (!commitBufferCursorRelation()) return false;
        if (!d->buffer_) d->buffer_ = new XJBuffer(this);
        // Has to come before the loop, which skips fields that are not generated.
        setNotGenerateds();
        for (XJBufferField& b : d->buffer_->fieldsList()) {
            // Cleared for every field, so nothing of the row shown before gets into the new one. A
            // default, a serial and a counter follow in that order, and a later one replaces an
            // earlier one.
            b.value = QVariant();
            if (!b.generated) continue;
            const HXFieldMetaDataPtr& f = b.metadata;
            const QVariant def = f->defaultValue();
            if (def.isValid()) d->buffer_->setValue(b.name, def);
            if (f->type() == HXFieldMetaData::Serial) {
                const QVariant s = d->db_ ? d->db_->nextSerialVal(md->name(), b.name) : QVariant();
                // Stored as text: 42 becomes "42". Without a connection or a value it is "0".
                d->buffer_->setValue(b.name, QString::number(s.isValid() ? s.toULongLong() : 0ULL));
            }
            if (f->isCounter()) {
                QVariant counter;
                HXCursorServices* s = HXCursorServices::instance();
                const QString script = _action ? _action->scriptFormRecord() : QString();
                HXCallResult r;
                // Stays true when there is no script to ask, which leads to nextCounter below.
                bool failed = true;
                if (s && !script.isEmpty()) {
                    // Cuts the last three characters, the extension, from the script name:
                    // "abc.py" gives "abc.widget.calculateCounter".
                    r = s->call(script.left(script.size() - 3) + QStringLiteral(".widget.calculateCounter"), {}, nullptr,
                                false);
                    // A script that answers false, 0 or an empty text also falls back to
                    // nextCounter.
                    failed = r.raised || !r.isTrue();
                }
                counter = failed ? HXUtil().nextCounter(b.name, this) : r.value;
                if (counter.isValid() && !counter.toString().isEmpty()) d->buffer_->setValue(b.name, counter);
            }
        }
        // The link to the parent is filled after the loop, which would otherwise clear it. It goes
        // through setValueBuffer, so bufferChanged is emitted if the value differs.
        HXSqlCursor* m = d->cursorRelation_;
        if (m && d->relation_ && m->metadata())
            setValueBuffer(d->relation_->field(), m->valueBuffer(d->relation_->foreignField()));
        undoAcl();
        // The snapshot is taken once defaults, counters and the link are in place, so
        // valueBufferCopy shows the new row as it started.
        updateBufferCopy();
        emit newBuffer();
        break;
    }
    case Edit:
        if (!commitBufferCursorRelation()) return false;
        primeUpdate();
        // A locked row is opened for reading instead, unless an access condition name is set. The
        // method still returns true, so the changed mode is the caller's only sign.
        if (isLocked() && d->acosCondName_.isEmpty()) d->modeAccess_ = Browse;
        setNotGenerateds();
        updateBufferCopy();
        emit newBuffer();
        break;
    case Del:
        // A locked row cannot be deleted: the mode goes back to Browse and the call fails.
        if (isLocked()) {
            msgBoxWarning(QCoreApplication::translate("HXSqlCursor", "Registro bloqueado, no se puede eliminar"));
            d->modeAccess_ = Browse;
            return false;
        }
        if (d->buffer_) {
            setNotGenerateds();
            updateBufferCopy();
        }
        break;
    case Browse:
        // No snapshot is taken in Browse, so a copy from an earlier mode stays as it was.
        editBuffer();
        setNotGenerateds();
        emit newBuffer();
        break;
    default:
        log().error("refreshBuffer(). No hay definido modeAccess()");
    }
    return true;
}

QVariant HXSqlCursor::fetchLargeValue(const QString& ref) const {
    HXManager* mgr = manager();
    return mgr ? mgr->fetchLargeValue(ref) : QVariant();
}

// The cursor's own error, such as that of a failed auxiliary update, goes before the connection's.
QString HXSqlCursor::lastError() const {
    if (!d->lastError_.isEmpty()) return d->lastError_;
    return d->db_ ? d->db_->lastError() : QString();
}

QString HXSqlCursor::primaryKey() const { return d->buffer_ ? d->buffer_->pK() : QString(); }

QVariant HXSqlCursor::fieldType(const QString& name) const {
    HXTableMetaData* md = metadata();
    if (name.isEmpty() || !md) return QVariant();
    return md->fieldType(name);
}

int HXSqlCursor::size() const { return d->_model ? d->_model->rowCount() : 0; }

void HXSqlCursor::msgBoxWarning(const QString& text, bool quiet) {
    // Logged in either case; quiet suppresses only the prompt.
    log().message("%s", text);
    if (!quiet) UserPrompt::get().warning(nullptr, QStringLiteral("Corvane"), text);
}

// Transactions

bool HXSqlCursor::transaction(bool) {
    if (!d->db_ || !d->db_->db()) {
        log().warning("transaction(): No hay conexión con la base de datos");
        return false;
    }
    return d->db_->doTransaction(this);
}

bool HXSqlCursor::commit(bool notify) {
    if (!d->db_ || !d->db_->db()) {
        log().warning("commit(): No hay conexión con la base de datos");
        return false;
    }
    const bool ok = d->db_->doCommit(this, notify);
    // The signal follows a successful commit only, so its listeners can count on the level being
    // closed.
    if (ok) emit commited();
    return ok;
}

bool HXSqlCursor::rollback() {
    if (!d->db_ || !d->db_->db()) {
        log().warning("rollback(): No hay conexión con la base de datos");
        return false;
    }
    return d->db_->doRollback(this);
}

// Asks the connection and not this cursor: a level opened by another cursor on the same connection
// counts too. The cursor's own levels are in transactionsOpened_.
bool HXSqlCursor::inTransaction() const { return d->db_ && d->db_->transactionLevel() > 0; }
int HXSqlCursor::transactionLevel() const { return d->db_ ? d->db_->transactionLevel() : 0; }

QStringList HXSqlCursor::transactionsOpenedTexts() const {
    QStringList out;
    for (int l : d->transactionsOpened_) out << QString::number(l);
    return out;
}

void HXSqlCursor::rollbackOpened(int count, const QString& msg) {
    CORVANE_MARK(BetaImplementation, [&] {
        // A negative count means every level this cursor has open. The number is fixed before the
        // loop because the list may change while levels are undone: -1 with levels 1 and 2 gives
        // two rollbacks.
        const int n = count < 0 ? d->transactionsOpened_.size() : count;
        if (n > 0 && !msg.isEmpty())
            msgBoxWarning(QStringLiteral("%1SqLCursor::rollbackOpened: %2 %3").arg(msg).arg(n).arg(table()));
        else if (n > 0)
            log().trace("SqLCursor::rollbackOpened: %s %s", n, table());
        for (int i = 0; i < n; ++i) rollback();
    }, this, count, msg);
}

// Counterpart of rollbackOpened with the same meaning of count. With a text the user is told;
// without one it is only logged.
void HXSqlCursor::commitOpened(int count, const QString& msg) {
    const int n = count < 0 ? d->transactionsOpened_.size() : count;
    if (n > 0 && !msg.isEmpty())
        msgBoxWarning(QStringLiteral("%1SqlCursor::commitOpened: %2 %3").arg(msg).arg(n).arg(table()));
    else if (n > 0)
        log().message("SqlCursor::commitOpened: %d %s", n, table());
    for (int i = 0; i < n; ++i) {
        // The number logged is the connection's level before this commit.
        log().message("Terminando transacción abierta %s", transactionLevel());
        commit();
    }
}

// Moves the cursor to another connection and keeps the buffer with its values. The definition and
// the model are loaded again there, the mode returns to Browse, and the integrity and commit
// action switches are on again.
void HXSqlCursor::changeConnection(const QString& connName) {
    XJConnection* base = defaultConnection();
    XJConnection* target = base ? base->useConn(connName) : nullptr;
    if (!target || connName == connectionName() || target == d->db_.data()) return;
    // Done while db_ is still the old connection, since the open levels belong to it.
    rollbackAllSilently(QStringLiteral("SqlCursor::changeConnection: %1\n").arg(connName));
    // Set aside so that the steps below cannot refill or delete it.
    XJBuffer* keep = d->buffer_;
    d->buffer_ = nullptr;
    d->db_ = target;
    HXActionPtr act = _action;
    // Without the reset, setAction would see the same action and return without loading anything.
    _action.reset();
    if (setAction(act)) initSteps(true);
    // Removes a buffer that initSteps may have built meanwhile, before the kept one is put back.
    delete d->buffer_;
    d->buffer_ = keep;
    emit connectionChanged();
}

void HXSqlCursor::select() {
    // After cancelled edits; never on a cursor that is going away.
    if (!d->dying_) select(QString(), QString());
}

// Sorted list of the names offered as members: those known to the meta object, joined with a fixed
// list.
QStringList HXSqlCursor::memberNames() {
    QStringList names;
    const QMetaObject* mo = &HXSqlCursor::staticMetaObject;
    // QObject's offset is 0, so its own signals and slots, such as destroyed and deleteLater, are
    // listed too.
    for (int i = QObject::staticMetaObject.methodOffset(); i < mo->methodCount(); ++i) {
        const QString n = QString::fromLatin1(mo->method(i).name());
        // Names with a leading underscore are left out, and overloads appear once.
        if (!n.startsWith(QLatin1Char('_')) && !names.contains(n)) names << n;
    }
    // The meta object knows signals, slots and invokable methods only. A plain method has to be
    // entered here to appear in the list.
    static const char* const extra[] = {
        "Browse", "Del", "Edit", "Insert", "Function", "RegExp", "Value", "valueBuffer", "setValueBuffer",
        "setAtomicValueBuffer", "valueBufferCopy", "isNull", "bufferIsNull", "bufferCopyIsNull", "setNull",
        "bufferSetNull", "bufferCopySetNull", "isModifiedBuffer", "updateBufferCopy", "primeInsert", "primeUpdate",
        "editBuffer", "refreshBuffer", "metadata", "table", "name", "setName", "curName", "action", "actionName",
        "db", "conn", "connectionName", "model", "selection", "buffer", "bufferCopy", "cursorRelation", "relation",
        "modeAccess", "setModeAccess", "context", "setContext", "currentRegister", "setAction", "transaction",
        "commit", "rollback", "inTransaction", "transactionLevel", "transactionsOpened", "rollbackOpened",
        "commitOpened", "changeConnection", "fetchLargeValue", "lastError", "primaryKey", "fieldType", "size",
        "clearMapCalcFields", "setNotGenerateds", "msgCheckIntegrity", "checkIntegrity", "commitBuffer",
        "commitBufferCursorRelation", "update", "mainFilter", "setMainFilter", "baseFilter", "curFilter", "filter",
        "setFilter", "select", "setSort", "sort", "setForwardOnly", "at", "isValid", "move", "moveby", "next",
        "prev", "first", "last", "seek", "atFrom", "atFromBinarySearch", "selection_pk", "refresh",
        "refreshDelayed", "isLocked", "setUnLock", "fieldDisabled", "filterAssoc", "openFormInMode",
        "insertRecord", "editRecord", "browseRecord", "deleteRecord", "copyRecord", "setEditMode", "chooseRecord",
        "setEdition", "setBrowse", "restoreEditionFlag", "restoreBrowseFlag", "setAcTable", "setAcosTable",
        "setAcosCondition", "setActivatedCheckIntegrity", "activatedCheckIntegrity", "setActivatedCommitActions",
        "activatedCommitActions", "setAskForCancelChanges", "exec_", "populateCursor", "setExtraFieldAttributes",
        "valueBufferRaw", "checkRisksLocks", "concurrencyFields", "calculateField", "kzWasDeleted", "list",
        "msgBoxWarning"};
    for (const char* e : extra)
        if (!names.contains(QLatin1String(e))) names << QLatin1String(e);
    // The sort is case-sensitive, so "Browse" comes before "action".
    names.sort();
    return names;
}

// Marked stubs

QVariant HXSqlCursor::exec_() { return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, this); }
QVariant HXSqlCursor::populateCursor() { return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, this); }
QVariant HXSqlCursor::setExtraFieldAttributes() {
    return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, this);
}
QVariant HXSqlCursor::valueBufferRaw(const QString& f) {
    return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, this, f);
}
bool HXSqlCursor::checkRisksLocks(bool terminate) {
    return CORVANE_MARK(NotImplementedWarn, [] { return true; }, this, terminate);
}
QStringList HXSqlCursor::concurrencyFields() {
    return CORVANE_MARK(NotImplementedWarn, [] { return QStringList(); }, this);
}
bool HXSqlCursor::calculateField(const QString& n) {
    return CORVANE_MARK(NotImplementedWarn, [] { return true; }, this, n);
}
bool HXSqlCursor::kzWasDeleted() { return CORVANE_MARK(BetaImplementation, [] { return false; }, this); }
QVariant HXSqlCursor::list() { return CORVANE_MARK(NotImplementedWarn, [] { return QVariant(); }, this); }

}  // namespace corvane
