/*
 * Edits one record at a time inside a database transaction. showForm opens the transaction and
 * builds the buttons for the cursor's access mode; each saving action goes through commitRecord,
 * which validates, checks integrity and commits the buffer. accept then closes the form, while
 * acceptContinue and moveTo commit the transaction and open another for the next record. accepted_
 * links saving to closing: closeEvent commits when it is true and rolls back otherwise, and it
 * refuses to close if that step fails.
 */
#include "forms/hxformrecorddb.h"

#include "core/logging.h"
#include "core/userprompt.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/xjbuffer.h"
#include "cursor/xjcursortablemodel.h"
#include "dataaware/hxfielddb.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"
#include "script/pycall.h"
#include "sql/xjconnection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("HXFormRecordDB")); }

// Integrity checking off for the commit; on again on every way out.
class IntegrityOff {
public:
    // Used after checkIntegrity has already passed, so the commit does not repeat the check. The
    // destructor switches checking on whatever its state was before, and the guarded pointer skips
    // a cursor destroyed meanwhile.
    explicit IntegrityOff(HXSqlCursor* c) : c_(c) {
        if (c_) c_->setActivatedCheckIntegrity(false);
    }
    ~IntegrityOff() {
        if (c_) c_->setActivatedCheckIntegrity(true);
    }

private:
    QPointer<HXSqlCursor> c_;
};

// Clears a re-entry flag on leaving.
struct FlagScope {
    // A reference into the form, so the form must outlive the scope. accept closes the form inside
    // it, which works because closing only schedules the deletion.
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};

const char* const kLeakedLevels =
    "Se han detectado transacciones no finalizadas en la última operación.\n"
    "Se van a cancelar las transacciones pendientes.\n"
    "Los últimos datos introducidos no han sido guardados, por favor\n"
    "revise sus últimas acciones y repita las operaciones que no\n"
    "se han guardado.\n";

}  // namespace

// With a cursor the given parent is not passed on, and the base class then uses the application's
// main widget as parent.
HXFormRecordDB::HXFormRecordDB(HXSqlCursor* cursor, QWidget* parent, const HXActionPtr& action)
    : HXFormDB(cursor ? nullptr : parent, action) {
    cursor_ = cursor;  // taken properly (context, watch) in setup
}

// The argument is ignored; the form is loaded either way. setupModal leaves the load out, because
// the base constructor filled _uiName with the master form's description and it must be replaced
// before load reads it.
void HXFormRecordDB::setup(bool) {
    setupModal();
    if (_action) _uiName = _action->formRecord();
    // Kept so that moveTo can put each record it moves to in the mode the form was opened with.
    initialModeAccess = cursor_ ? cursor_->modeAccess() : HXSqlCursor::Browse;
    load();
    initForm();
    // This class's initForm does not call the base one, so the access rules are applied here, once
    // the form's widgets exist.
    applyAccessRules();
}

// Unlike the base version this creates neither cursor nor button bar; the bar waits for showForm,
// as its buttons depend on the cursor's mode.
void HXFormRecordDB::initForm() {
    if (cursor_ && cursor_->metadata()) {
        if (_action) cursor_->setAction(_action);
        if (_action && !_action->description().isEmpty()) setWhatsThis(_action->description());
        if (_action) idMDI_ = _action->name();
    } else {
        setCaptionWidget(QStringLiteral("No hay metadatos"));
    }
}

QString HXFormRecordDB::alias() const {
    return cursor_ && cursor_->metadata() ? cursor_->metadata()->alias() : QString();
}

// An empty text stands for the table's alias: in Edit mode with alias "Clientes" the title becomes
// "Editar Clientes". Other modes than the three listed leave the title alone.
void HXFormRecordDB::setCaptionWidget(const QString& text) {
    if (!cursor_) return;
    const QString t = text.isEmpty() ? alias() : text;
    switch (cursor_->modeAccess()) {
    case HXSqlCursor::Insert: setWindowTitle(QStringLiteral("Insertar ") + t); break;
    case HXSqlCursor::Edit: setWindowTitle(QStringLiteral("Editar ") + t); break;
    case HXSqlCursor::Browse: setWindowTitle(QStringLiteral("Visualizar ") + t); break;
    default: break;
    }
}

void HXFormRecordDB::setMainWidget(QWidget*) { log().warning("Not yet impl.: HXFormRecordDB.setMainWidget"); }

void HXFormRecordDB::disablePushButtonCancel() {
    if (pushButtonCancel) pushButtonCancel->setDisabled(true);
}

// Deferred to the event loop because loadControls calls this before the form is shown. Fields that
// have loaded by then are skipped.
void HXFormRecordDB::inicializeControls() {
    QTimer::singleShot(0, this, [this] {
        for (HXFieldDB* f : findChildren<HXFieldDB*>())
            if (!f->loaded()) f->load();
    });
}

namespace {

// The stored values of the record's fields, read again on the cursor's connection.
std::unique_ptr<HXSqlQuery> storedValues(HXSqlCursor* c, const QStringList& fields) {
    HXTableMetaData* md = c->metadata();
    auto* mgr = c->manager();
    const QString pk = md->primaryKey();
    if (!mgr || pk.isEmpty() || fields.isEmpty()) return nullptr;
    auto q = std::make_unique<HXSqlQuery>(QString(), c->connectionName());
    q->setTablesList(md->name());
    q->setSelect(fields);
    q->setFrom(md->name());
    q->setWhere(mgr->formatAssignValue(md->field(pk), c->valueBuffer(pk), true));
    q->setForwardOnly(true);
    if (!q->exec_() || !q->next()) return nullptr;
    return q;
}

bool sameValue(const QString& type, const QVariant& stored, const QVariant& loaded) {
    const bool storedNull = !stored.isValid() || stored.isNull();
    const bool loadedNull = !loaded.isValid() || loaded.isNull();
    // Null equals only null, so a stored null against a loaded empty text or zero counts as a
    // change.
    if (storedNull || loadedNull) return storedNull == loadedNull;
    try {
        // Both sides are brought to the field's type first, so a mere difference in representation
        // is not a change. A value that cannot be converted counts as unchanged.
        return XJBuffer::normalized(type, stored) == XJBuffer::normalized(type, loaded);
    } catch (const HXBufferTypeError&) {
        return true;
    }
}

// The fields whose stored value another connection changed since the buffer was
// read, with those stored values, in one read: the fields the cursor answers, else
// the stored record's fields that differ from the buffer's copy.
QList<QPair<QString, QVariant>> concurrentChanges(HXSqlCursor* c) {
    QList<QPair<QString, QVariant>> changes;
    const QStringList answered = c->concurrencyFields();
    XJBuffer* copy = c->bufferCopy();
    QStringList names = answered;
    if (names.isEmpty()) {
        if (!copy) return changes;
        // With no answer from the cursor the generated, non-calculated fields are candidates,
        // since only these are compared with the buffer's copy.
        for (const HXFieldMetaDataPtr& f : c->metadata()->fieldList())
            if (f->generated() && !f->calculated()) names << f->name();
    }
    std::unique_ptr<HXSqlQuery> q = storedValues(c, names);
    if (!q) return changes;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // Fields named by the cursor are taken without comparing. Otherwise the test is against
        // the value first read, not the one typed: read 10, stored now 20, typed 30 reports the
        // field with 20.
        if (answered.isEmpty() && sameValue(c->metadata()->field(name)->type(), q->value(i), copy->value(name))) continue;
        changes << qMakePair(name, q->value(i));
    }
    return changes;
}

}  // namespace

// Returns true when saving may go on. A form without cursor or metadata has nothing to check, and
// outside Insert and Edit the script hook is not asked.
bool HXFormRecordDB::validateForm() {
    HXSqlCursor* c = cursor_;
    if (!c || !c->metadata()) return true;
    HXTableMetaData* md = c->metadata();
    if (c->modeAccess() == HXSqlCursor::Edit && md->concurWarn()) {
        for (const auto& change : concurrentChanges(c)) {
            const auto b = UserPrompt::get().question(
                QApplication::focusWidget(), QStringLiteral("Aviso de concurrencia"),
                QStringLiteral("\n\n ¿ Desea realmente modificar este campo ?\n\n"
                               "Sí : Ignora el cambio del otro usuario y utiliza el valor que acaba de "
                               "introducir\nNo : Respeta el cambio del otro usuario e ignora el valor que ha "
                               "introducido\nCancelar : Cancela el guardado del registro y vuelve a la "
                               "edición del registro\n\n"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Warning);
            // One question is asked per changed field. Yes leaves the buffer as it is, No puts the
            // stored value into it, and Cancel stops the save; values replaced by earlier No
            // answers stay in the buffer.
            if (b == QMessageBox::Cancel) return false;
            if (b == QMessageBox::No) c->setValueBuffer(change.first, change.second);
        }
    }
    const int mode = c->modeAccess();
    if (mode != HXSqlCursor::Insert && mode != HXSqlCursor::Edit) return true;
    bool present = false;
    PyRef r = callHook("validateForm", &present, false);
    // No hook means no objection. A hook that raised has its error printed and returns null, which
    // refuses the save below.
    if (!present) return true;
    script::GilLock lock;
    // Only the Python object True accepts. A hook that returns None, for example by ending without
    // a return, or a truthy value such as 1, blocks the save.
    return r && r.get() == Py_True;
}

bool HXFormRecordDB::commitRecord() {
    if (!validateForm()) return false;
    if (!cursor_ || !cursor_->checkIntegrity()) return false;
    // Runs after both checks have passed and before the buffer is committed. The cursor is tested
    // again afterwards because it may have been destroyed in this call.
    acceptedForm();
    IntegrityOff off(cursor_);
    return cursor_ && cursor_->commitBuffer();
}

void HXFormRecordDB::accept() {
    // A second click or a call from a script hook while a save is running is dropped.
    if (accepting) return;
    FlagScope guard(accepting);
    if (!cursor_) {
        close();
        return;
    }
    // A refused or failed save leaves the form open with accepted_ unchanged, so the user can
    // correct the record.
    if (!commitRecord()) return;
    afterCommitBuffer();
    // Has to be set before close, because closeEvent reads it to choose between commit and
    // rollback.
    accepted_ = true;
    close();
}

void HXFormRecordDB::acceptContinue() {
    if (accepting) return;
    FlagScope guard(accepting);
    if (!cursor_ || !commitRecord()) return;
    // The saved record's transaction ends here and a new one opens below for the next record. With
    // accepted_ back to false, cancelling that next record rolls back only the new transaction.
    cursor_->commit();
    cursor_->setModeAccess(HXSqlCursor::Insert);
    accepted_ = false;
    cursor_->transaction();
    setCaptionWidget(_action ? _action->name() : QString());
    if (initFocusWidget_) initFocusWidget_->setFocus();
    cursor_->refreshBuffer();
    // Runs the script's init hook again for the new record; it is queued, so it sees the refreshed
    // buffer.
    initScript();
}

// Only marks the form as not accepted and closes it; the rollback itself happens in closeEvent.
void HXFormRecordDB::reject() {
    accepted_ = false;
    canceledForm();
    close();
}

void HXFormRecordDB::moveTo(Move m) {
    if (!cursor_) return;
    const int at = cursor_->at();
    const int last = cursor_->size() - 1;
    // Previous and next need a valid current position; first and last do not.
    if ((m == Move::Prev || m == Move::Next) && !cursor_->isValid()) return;
    if (m == Move::First && at == 0) return;
    if (m == Move::Last && at == last) return;
    // Moving wraps round: with three records, next at position 2 goes to the first. With a single
    // record, previous turns into last, which is already the current position, so nothing is saved
    // or moved.
    if (m == Move::Prev && at == 0) return moveTo(Move::Last);
    if (m == Move::Next && at == last) return moveTo(Move::First);
    // The current record is saved before the cursor moves; if that fails the form stays on it.
    if (!commitRecord()) return;
    cursor_->commit();
    cursor_->setModeAccess(initialModeAccess);
    accepted_ = false;
    cursor_->transaction();
    switch (m) {
    case Move::First: cursor_->first(); break;
    case Move::Prev: cursor_->prev(); break;
    case Move::Next: cursor_->next(); break;
    case Move::Last: cursor_->last(); break;
    }
    setCaptionWidget();
    initScript();
}

void HXFormRecordDB::firstRecord() { moveTo(Move::First); }
void HXFormRecordDB::previousRecord() { moveTo(Move::Prev); }
void HXFormRecordDB::nextRecord() { moveTo(Move::Next); }
void HXFormRecordDB::lastRecord() { moveTo(Move::Last); }

void HXFormRecordDB::showForm() {
    // A form that has been shown gives a notice instead of showing again, so its transaction is
    // not opened twice.
    if (showed) {
        UserPrompt::get().question(QApplication::activeWindow(), QStringLiteral("Aviso"),
                                   QStringLiteral("Ya hay abierto un formulario de edición de resgistro para esta "
                                                  "tabla.\nNo se abrirán mas para evitar ciclos repetitivos de "
                                                  "edición de registros."),
                                   QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Information);
        return;
    }
    const QString caption = _action ? _action->caption() : QString();
    if (cursor_ && !cursor_->isValid() && cursor_->model()) cursor_->model()->refresh();
    const int mode = cursor_ ? cursor_->modeAccess() : -1;
    if (cursor_ && (mode == HXSqlCursor::Insert || mode == HXSqlCursor::Edit || mode == HXSqlCursor::Browse)) {
        cursor_->transaction();
        // Read after opening the form's own transaction, so closeEvent counts only levels opened
        // later: 1 here and 3 on closing means two unfinished levels.
        initTransLevel_ = cursor_->transactionLevel();
        setCaptionWidget(caption);
        if (QObject* ctx = contextObject()) cursor_->setContext(ctx);
    }
    // Built now rather than in initForm because the choice of buttons follows the cursor's mode at
    // the time of showing.
    loadControls();
    HXFormDB::showForm();
}

void HXFormRecordDB::loadControls() {
    for (QToolButton* b : {pushButtonAccept, pushButtonAcceptContinue, pushButtonFirst, pushButtonPrevious,
                           pushButtonNext, pushButtonLast}) {
        if (b) b->hide();
    }
    QFrame* oldBar = bottomToolbar;
    buildBar();
    if (oldBar) {
        // Moved before the old bar is scheduled for deletion, since a Qt parent deletes its
        // children. Reparenting also hides the button, which is why it is shown again further
        // down.
        if (pushButtonCancel) pushButtonCancel->setParent(bottomToolbar);
        oldBar->hide();
        oldBar->deleteLater();
    }
    // No cursor is treated as Browse. Edit gets navigation and accept, Insert gets accept and
    // continue plus accept, and Browse gets navigation only; the cancel button is there in each
    // case and in Browse reads as accept and close.
    const int mode = cursor_ ? cursor_->modeAccess() : HXSqlCursor::Browse;
    const bool nav = mode == HXSqlCursor::Edit || mode == HXSqlCursor::Browse;
    auto add = [this](QToolButton*& b, const char* name, const char* icon, const char* key, const QString& text,
                      void (HXFormRecordDB::*slot)()) {
        b = barButton(QString::fromLatin1(name), QString::fromLatin1(icon), QString::fromLatin1(key), text);
        connect(b, &QToolButton::clicked, this, slot);
    };
    if (nav) {
        add(pushButtonFirst, "pushButtonFirst", "gtk-goto-first-ltr.png", "F5",
            QStringLiteral("Aceptar los cambios e ir al primer registro (F5)"), &HXFormRecordDB::firstRecord);
        add(pushButtonPrevious, "pushButtonPrevious", "gtk-go-back-ltr.png", "F6",
            QStringLiteral("Aceptar los cambios e ir al registro anterior (F6)"), &HXFormRecordDB::previousRecord);
        add(pushButtonNext, "pushButtonNext", "gtk-go-back-rtl.png", "F7",
            QStringLiteral("Aceptar los cambios e ir al registro siguiente (F7)"), &HXFormRecordDB::nextRecord);
        add(pushButtonLast, "pushButtonLast", "gtk-goto-last-ltr.png", "F8",
            QStringLiteral("Aceptar los cambios e ir al último registro (F8)"), &HXFormRecordDB::lastRecord);
    }
    if (mode == HXSqlCursor::Insert)
        add(pushButtonAcceptContinue, "pushButtonAcceptContinue", "gtk-refresh.png", "F9",
            QStringLiteral("Aceptar los cambios y continuar con la edición de un nuevo registro (F9)"),
            &HXFormRecordDB::acceptContinue);
    if (mode != HXSqlCursor::Browse)
        add(pushButtonAccept, "pushButtonAccept", "gtk-save.png", "F10",
            QStringLiteral("Aceptar los cambios y cerrar formulario (F10)"), &HXFormRecordDB::accept);
    static_cast<QHBoxLayout*>(bottomToolbar->layout())->addSpacing(20);
    const QString cancelText = mode == HXSqlCursor::Browse ? QStringLiteral("Aceptar y cerrar formulario (Esc)")
                                                           : QStringLiteral("Cancelar los cambios y cerrar formulario (Esc)");
    if (!pushButtonCancel) {
        pushButtonCancel = barButton(QStringLiteral("pushButtonCancel"), QStringLiteral("gtk-stop.png"),
                                     QStringLiteral("Esc"), cancelText);
        connect(pushButtonCancel, &QToolButton::clicked, this, &HXFormRecordDB::reject);
        // Connected only when the button is created, so a reused button is not connected twice.
        if (cursor_) connect(cursor_, &HXSqlCursor::autoCommit, this, &HXFormRecordDB::disablePushButtonCancel);
    } else {
        bottomToolbar->layout()->addWidget(pushButtonCancel);
        pushButtonCancel->setToolTip(cancelText);
        pushButtonCancel->setWhatsThis(cancelText);
        pushButtonCancel->setText(cancelText);
        // Set again because setText replaces a button's shortcut with the mnemonic of its text,
        // and this text has none.
        pushButtonCancel->setShortcut(QKeySequence(QStringLiteral("Esc")));
        pushButtonCancel->show();
    }
    if (mode == HXSqlCursor::Browse) {
        // In Browse the closing button takes the keyboard focus; in the other modes it takes none,
        // so tabbing stays among the fields.
        pushButtonCancel->setFocusPolicy(Qt::StrongFocus);
        pushButtonCancel->setFocus();
    } else {
        pushButtonCancel->setFocusPolicy(Qt::NoFocus);
    }
    setFocusPolicy(Qt::NoFocus);
    inicializeControls();
}

void HXFormRecordDB::closeEvent(QCloseEvent* e) {
    // An open autocompletion pop-up is hidden and the form stays open.
    bool popupHidden = false;
    // The call stands before the || so that it is made for every field; the other way round, the
    // first hidden pop-up would leave the rest open.
    for (HXFieldDB* f : findChildren<HXFieldDB*>()) popupHidden = f->hideAutoCompletion() || popupHidden;
    if (popupHidden) {
        e->ignore();
        return;
    }
    if (cursor_) {
        const int levels = cursor_->transactionLevel() - initTransLevel_;
        // Levels opened since showForm and never closed are rolled back with a message first,
        // leaving the form's own transaction for the commit or rollback that follows.
        if (levels > 0)
            cursor_->rollbackOpened(levels, QString::fromUtf8(kLeakedLevels) +
                                                QStringLiteral("HXFormRecordDB::closeEvent: %1 %2")
                                                    .arg(levels)
                                                    .arg(formName()));
        if (accepted_) {
            // On failure the event is ignored and the form stays open with cursor, script and
            // widget intact, since none of the release steps has run yet.
            if (!cursor_->commit()) {
                e->ignore();
                return;
            }
            afterCommitTransaction();
        } else if (!cursor_->rollback()) {
            e->ignore();
            return;
        }
        emit closed();
        setCursor(nullptr);
    } else {
        emit closed();
    }
    // Reached only once the transaction has ended or there was no cursor. From here the close can
    // no longer be refused.
    closeSteps(e);
}

}  // namespace corvane
