// The record cursor: stands over one table (or query-backed table) of one
// connection, owns the table model that holds the fetched rows, knows a current
// row and keeps one edit buffer in one of four access modes.
//
// Contract:
// - Missing definition, buffer or field never fail by exception: operations log
//   and answer none (invalid QVariant) or false. The one refusal by exception is a
//   value of a kind the buffer cannot hold (HXBufferTypeError).
// - commitBuffer never opens or closes a transaction level; callers do.
// - Walking (next, move, seek, last) past the announced rows fetches more rows
//   synchronously, so loops see every row.
// - Dialogs go through the user prompt (dgi/userprompt.h); script hooks through
//   HXCursorServices (the project's call routine).
// - Links to the master cursor, the context and views are guarded pointers.
// - Access rules (locks, conditional rules) change this cursor's own copy of the
//   definition, never the manager's shared one.
#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <type_traits>

#include "cursor/kzboolflagstate.h"
#include "cursor/xjbuffer.h"
#include "metadata/hxaction.h"
#include "metadata/hxtablemetadata.h"
#include "sql/xjconnection.h"
#include "sql/xjtransactioncursor.h"

namespace corvane {

class HXManager;
class HXSqlCursor;
class XJCursorTableModel;

// The private record of a cursor (its state and the private row signal).
class HXSqlCursorPrivate : public QObject {
    Q_OBJECT
public:
    explicit HXSqlCursorPrivate(QObject* parent) : QObject(parent) {}

    XJBuffer* buffer_ = nullptr;
    XJBuffer* bufferCopy_ = nullptr;
    HXTableMetaDataPtr metadata_;       // the manager's shared definition
    HXTableMetaDataPtr aclMetadata_;    // this cursor's own copy while a rule applies
    int modeAccess_ = XJTransactionCursor::Browse;
    QPointer<HXSqlCursor> cursorRelation_;
    HXRelationMetaDataPtr relation_;
    bool edition_ = true, browse_ = true;
    KZBoolFlagStateList* edition_states_ = nullptr;
    KZBoolFlagStateList* browse_states_ = nullptr;
    bool askForCancelChanges_ = true;
    bool activatedCheckIntegrity_ = true;
    bool activatedCommitActions_ = true;
    QPointer<QObject> ctxt_;
    QString curName_;
    QString nameCursor_;
    QPointer<XJConnection> db_;
    QList<int> transactionsOpened_;
    bool isQuery_ = false, isSysTable_ = false;
    QStringList mapCalcFields_;
    XJCursorTableModel* _model = nullptr;
    int _currentregister = -1;
    // Access rules.
    QString acPermTable_, acPermBackupTable_;
    QStringList acosTable_, acosBackupTable_;
    QString acosCondName_;
    int acosCond_ = -1;
    QVariant acosCondVal_;
    bool aclDone_ = false;
    bool aclApplied_ = false;
    int idAc_ = 0, idAcos_ = 0, idCond_ = 0;
    QString id_ = QStringLiteral("000");
    QString lastError_;
    bool dying_ = false;
    bool moving_ = false;  // the selection follows a move: its signal is ours
    bool inRisksLocks_ = false;  // the lock-risk check reported locked records

signals:
    void _current_changed(int position);
};

class HXSqlCursor : public QObject, public XJTransactionCursor {
    Q_OBJECT
public:
    enum Mode { Insert = 0, Edit = 1, Del = 2, Browse = 3 };
    enum AcosCondition { Value = 0, RegExp = 1, Function = 2 };
    Q_ENUM(Mode)

    // conn: null for the project connection; connName names a sibling of it.
    HXSqlCursor(const QString& name, bool autopopulate = true, XJConnection* conn = nullptr,
                HXSqlCursor* cR = nullptr, const HXRelationMetaDataPtr& r = nullptr, QObject* parent = nullptr);
    HXSqlCursor(const QString& name, bool autopopulate, const QString& connName, HXSqlCursor* cR = nullptr,
                const HXRelationMetaDataPtr& r = nullptr, QObject* parent = nullptr);
    // Scripts' detail cursors: the relation is copied (null: none). A template, so a
    // nullptr argument never picks it.
    template <typename R, std::enable_if_t<std::is_same_v<std::remove_const_t<R>, HXRelationMetaData>, int> = 0>
    HXSqlCursor(const QString& name, bool autopopulate, const QString& connName, HXSqlCursor* cR, R* r,
                QObject* parent)
        : HXSqlCursor(name, autopopulate, connName, cR,
                      r ? std::make_shared<HXRelationMetaData>(*r) : HXRelationMetaDataPtr(), parent) {}
    // The form scripts use: a named connection, a master cursor and a parent.
    HXSqlCursor(const QString& name, bool autopopulate, const QString& connName, HXSqlCursor* cR, QObject* parent)
        : HXSqlCursor(name, autopopulate, connName, cR, nullptr, parent) {}
    ~HXSqlCursor() override;

    // The connection a cursor made without one uses (the project's).
    static void setDefaultConnection(XJConnection* conn);
    static XJConnection* defaultConnection();

    // Accessors.
    HXTableMetaData* metadata() const;
    HXTableMetaDataPtr sharedMetadata() const { return d->metadata_; }
    QString table() const;
    QString name() const { return d->nameCursor_; }
    void setName(const QString& n) { d->nameCursor_ = n; }
    QString curName() const { return d->curName_; }
    HXActionPtr action() const { return _action; }
    QString actionName() const { return _action ? _action->name() : QString(); }
    XJConnection* db() const { return d->db_; }
    // The metadata manager of the cursor's connection; null without one.
    HXManager* manager() const;
    XJConnection* conn() const { return d->db_; }
    QString connectionName() const { return d->db_ ? d->db_->connectionName() : QString(); }
    XJCursorTableModel* model() const { return d->_model; }
    QItemSelectionModel* selection() const { return _selection; }
    XJBuffer* buffer() const { return d->buffer_; }
    XJBuffer* bufferCopy() const { return d->bufferCopy_; }
    HXSqlCursor* cursorRelation() const { return d->cursorRelation_; }
    HXRelationMetaDataPtr relation() const { return d->relation_; }
    int modeAccess() const override { return d->modeAccess_; }
    void setModeAccess(int mode) override { d->modeAccess_ = mode; }
    QObject* context() const;
    void setContext(QObject* c);
    int currentRegister() const { return d->_currentregister; }
    HXSqlCursorPrivate* d_() const { return d; }
    bool isUsable() const { return d->_model != nullptr; }

    bool setAction(const QString& name);
    bool setAction(const HXActionPtr& action);
    // Works on the given definition instead of the manager's (a rebuild's new table,
    // whose cached definition may still be the old one). The buffers go; false
    // without an action or definition.
    bool useDefinition(const HXTableMetaDataPtr& md);

    // Values.
    QVariant valueBuffer(const QString& fieldName);
    void setValueBuffer(const QString& fieldName, const QVariant& value);
    void setAtomicValueBuffer(const QString& fieldName, const QString& functionName);
    QVariant valueBufferCopy(const QString& fieldName) const;
    bool isNull(const QString& name) const { return bufferIsNull(name); }
    bool bufferIsNull(const QString& name) const;
    bool bufferIsNull(int pos) const;
    bool bufferCopyIsNull(const QString& name) const;
    void setNull(const QString& name) { setValueBuffer(name, QVariant()); }
    void bufferSetNull(const QString& name);
    void bufferCopySetNull(const QString& name);
    bool isModifiedBuffer() const override;
    void updateBufferCopy();
    void primeInsert();
    XJBuffer* primeUpdate();
    XJBuffer* editBuffer();
    bool refreshBuffer();
    QVariant fetchLargeValue(const QString& ref) const;
    QString lastError() const;
    QString primaryKey() const;
    QVariant fieldType(const QString& name) const;
    int size() const;
    void clearMapCalcFields() { d->mapCalcFields_.clear(); }
    void setNotGenerateds();
    // Names of the members scripts see, in name order.
    static QStringList memberNames();

    // Flags.
    void setActivatedCheckIntegrity(bool on) { d->activatedCheckIntegrity_ = on; }
    bool activatedCheckIntegrity() const { return d->activatedCheckIntegrity_; }
    void setActivatedCommitActions(bool on) { d->activatedCommitActions_ = on; }
    bool activatedCommitActions() const { return d->activatedCommitActions_; }
    void setAskForCancelChanges(bool on) { d->askForCancelChanges_ = on; }
    bool askForCancelChanges() const override { return d->askForCancelChanges_; }

    // Transactions.
    bool transaction(bool lock = false);
    bool commit(bool notify = true);
    bool rollback();
    bool inTransaction() const;
    int transactionLevel() const;
    QStringList transactionsOpenedTexts() const;
    QList<int>& transactionsOpened() override { return d->transactionsOpened_; }
    void rollbackOpened(int count = -1, const QString& msg = QString());
    void commitOpened(int count = -1, const QString& msg = QString());
    void changeConnection(const QString& connName);

    // Integrity and commit.
    QString msgCheckIntegrity();
    bool checkIntegrity(bool showError = true);
    bool commitBuffer(bool emite = true, bool checkLocks = false);
    bool commitBufferCursorRelation();
    bool update(bool notify = true);

    // Filters and navigation.
    QString mainFilter() const;
    void setMainFilter(const QString& filter, bool doRefresh = true);
    QString baseFilter();
    QString curFilter() { return baseFilter(); }
    QVariant filter() const { return QVariant(); }
    void setFilter(const QString& filter);
    bool select(const QString& filter, const QString& sort = QString());
    void setSort(const QString& sort);
    QString sort() const;
    void setForwardOnly(bool on);
    int at() const;
    bool isValid() const { return at() >= 0; }
    bool move(int row);
    bool moveby(int offset) { return move(d->_currentregister + offset); }
    bool next(bool emite = true);
    bool prev(bool emite = true);
    bool first(bool emite = true);
    bool last(bool emite = true);
    bool seek(int row, bool relative = false, bool emite = false);
    int atFrom();
    int atFromBinarySearch(const QString& fieldName, const QString& value, bool ascending = true);
    bool selection_pk(const QVariant& value);
    void refresh(const QString& fieldName = QString());
    void refreshDelayed(int msec = 50);
    bool isLocked();
    void setUnLock(const QString& fieldName, bool value);
    bool fieldDisabled(const QString& fieldName) const;
    QVariant filterAssoc(const QString& fieldName, HXTableMetaData* tableMD = nullptr);

    // Record actions.
    void openFormInMode(int mode, bool cont = true);
    void insertRecord() { openFormInMode(Insert); }
    void editRecord() { openFormInMode(Edit); }
    void browseRecord() { openFormInMode(Browse); }
    void deleteRecord() { openFormInMode(Del); }
    void copyRecord();
    bool setEditMode();
    void chooseRecord();
    void setEdition(bool b, QObject* m = nullptr);
    void setBrowse(bool b, QObject* m = nullptr);
    void restoreEditionFlag(QObject* m);
    void restoreBrowseFlag(QObject* m);
    bool edition() const { return d->edition_; }
    bool browse() const { return d->browse_; }
    void setAcTable(const QString& perm);
    void setAcosTable(const QStringList& acos);
    void setAcosCondition(const QString& condName, int cond, const QVariant& condVal);
    void doAcl();
    void undoAcl();

    // Marked stubs.
    QVariant exec_();
    QVariant populateCursor();
    QVariant setExtraFieldAttributes();
    QVariant valueBufferRaw(const QString& fieldName);
    // The lock-risk check: a marked stub that reports no risk (inRisksLocks_ stays
    // false); terminate ends the checks. Virtual so a check can be supplied.
    virtual bool checkRisksLocks(bool terminate = false);
    QStringList concurrencyFields();
    bool calculateField(const QString& name);
    bool kzWasDeleted();
    QVariant list();

    // XJTransactionCursor
    void select() override;
    void emitAutoCommit() override { emit autoCommit(); }

    // Warnings to the user (logged at the MESSAGE level; shown unless quiet).
    void msgBoxWarning(const QString& text, bool quiet = false);

signals:
    void newBuffer();
    void bufferChanged(const QString& fieldName);
    void cursorUpdated();
    void recordChoosed();
    void currentChanged(int position);
    void autoCommit();
    void bufferCommited();
    void connectionChanged();
    void commited();
    void clearPersistentFilter();

private slots:
    void selection_currentRowChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    void init(const QString& name, bool autopopulate, HXSqlCursor* cR, const HXRelationMetaDataPtr& r);
    bool adoptDefinition(const HXTableMetaDataPtr& md);
    void initSteps(bool autopopulate);
    XJConnection* auxConnection() const;
    bool isOutTransaction(const HXFieldMetaDataPtr& f) const;
    QString pkCondition();
    void applyAcl(const QString& perm, const QStringList& acos, const QString& name);
    void setFlag(bool& flag, KZBoolFlagStateList*& states, bool b, QObject* m);
    void restoreFlag(bool& flag, KZBoolFlagStateList* states, QObject* m);
    bool runHook(const QString& function, bool onContext);
    bool cascadeDelete();
    void rollbackAllSilently(const QString& suffix);
    QString pendingTransactionsText() const;

    HXSqlCursorPrivate* d;
    HXActionPtr _action;
    QItemSelectionModel* _selection = nullptr;
    bool refreshPending_ = false;
};

}  // namespace corvane
