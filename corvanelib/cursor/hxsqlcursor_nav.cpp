// The cursor's filters, navigation, master-detail wiring, record actions and
// access state.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include "core/hxsettings.h"
#include "core/logging.h"
#include "cursor/hxcursorservices.h"
#include "cursor/hxfilter.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/xjcursortablemodel.h"
#include "dgi/userprompt.h"
#include "metadata/hxmanager.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxsqlcursor")); }

// The cursor's texts in the catalogue context "HXSqlCursor", as the rest of the cursor uses.
QString cursorText(const char* text) { return QCoreApplication::translate("HXSqlCursor", text); }

}  // namespace

// The main filter has its own entry in the model's where_filters map, apart from the "filter"
// entry that setFilter writes, so replacing one leaves the other as it was. Without a model the
// result is a null string.
QString HXSqlCursor::mainFilter() const {
    return d->_model ? d->_model->where_filters().value(QStringLiteral("main-filter")) : QString();
}

// Without a model the text is dropped, not kept for later. With doRefresh false it waits in the
// map until something else refreshes the model.
void HXSqlCursor::setMainFilter(const QString& filter, bool doRefresh) {
    if (!d->_model) return;
    d->_model->where_filters().insert(QStringLiteral("main-filter"), filter);
    if (doRefresh) d->_model->refresh();
}

// Joins the main filter with the condition that ties this cursor to its master: the master's
// current value of foreignField, formatted as an assignment to this table's own field. A cursor
// without a relation, or one whose master value is invalid, gets the main filter alone.
QString HXSqlCursor::baseFilter() {
    QString relationFilter;
    HXSqlCursor* m = d->cursorRelation_;
    HXTableMetaData* md = metadata();
    HXManager* mgr = manager();
    if (m && d->relation_ && md && m->metadata() && mgr) {
        const QVariant fv = m->valueBuffer(d->relation_->foreignField());
        HXFieldMetaDataPtr field = md->field(d->relation_->field());
        if (fv.isValid() && field) {
            relationFilter = mgr->formatAssignValue(field, fv, true);
            // The master can narrow the relation further through an associated field. Passing md
            // makes filterAssoc look for the filter field in this cursor's table instead of the
            // table named by the master field's own relation.
            const QVariant assoc = m->filterAssoc(d->relation_->foreignField(), md);
            if (assoc.isValid() && !assoc.toString().isEmpty())
                relationFilter = hxfilter::addPart(relationFilter, assoc.toString());
        }
    }
    return hxfilter::addPart(mainFilter(), relationFilter);
}

// Stores the filter so that the base condition is present but not repeated. With the base "a = 1",
// an empty filter stores "a = 1", a filter in which containsPart already finds the base is stored
// unchanged, and "b = 2" is joined to it. The model is not refreshed here; select does that.
void HXSqlCursor::setFilter(const QString& filter) {
    if (!d->_model) return;
    const QString base = baseFilter();
    QString f = filter;
    if (!base.isEmpty()) {
        if (filter.trimmed().isEmpty() || hxfilter::containsPart(base, filter)) f = base;
        else if (hxfilter::containsPart(filter, base)) f = filter;
        else f = hxfilter::addPart(base, filter);
    }
    d->_model->where_filters().insert(QStringLiteral("filter"), f.isNull() ? QString("") : f);
}

// The order matters: filter and sort reach the model before it is refreshed, the position is reset
// afterwards, and the buffer is rebuilt before newBuffer is emitted, so listeners find the new
// record. True does not mean that rows were found; false means that the metadata or the model is
// missing.
bool HXSqlCursor::select(const QString& filter, const QString& sort) {
    if (!metadata() || !d->_model) return false;
    QString finalFilter = hxfilter::addPart(baseFilter(), filter);
    HXSqlCursor* m = d->cursorRelation_;
    // A master still being inserted has no stored details, so unless a current filter is set the
    // condition 1 = 0 yields an empty result.
    if (m && m->modeAccess() == Insert && curFilter().isEmpty()) finalFilter = QStringLiteral("1 = 0");
    // An empty final filter is not stored, so an earlier "filter" entry stays in the map.
    if (!finalFilter.isEmpty()) setFilter(finalFilter);
    if (!sort.isEmpty()) d->_model->setSortOrder(sort);
    d->_model->refresh();
    // The old row number has no meaning in the new result.
    d->_currentregister = -1;
    // A detail cursor in Browse mode returns to the record it was on. atFrom takes the key from
    // the buffer of before the refresh, so this must come ahead of refreshBuffer.
    if (m && d->relation_ && d->modeAccess_ == Browse) d->_currentregister = atFrom();
    refreshBuffer();
    emit newBuffer();
    return true;
}

void HXSqlCursor::setSort(const QString& sort) {
    if (!sort.isEmpty() && d->_model) d->_model->setSortOrder(sort);
}

QString HXSqlCursor::sort() const { return d->_model ? d->_model->getSortOrder() : QString(); }

void HXSqlCursor::setForwardOnly(bool on) {
    if (d->_model) d->_model->disable_refresh(on);
}

// -1 means before the first row and -2 past the last one. With 5 rows, a stored position of 4
// gives 4 and a stored position of 5 gives -2.
int HXSqlCursor::at() const {
    const int n = d->_model ? d->_model->rowCount() : 0;
    if (d->_currentregister < 0) return -1;
    if (d->_currentregister >= n) return -2;
    return d->_currentregister;
}

// Changes only the position and the selection; callers emit the signals and refresh the buffer.
// The row is limited to -1 .. n, where n is past the end: with 10 rows, move(25) stores 10 and
// returns false. False also comes back when the position does not change, so it does not prove
// that the row is invalid.
bool HXSqlCursor::move(int row) {
    XJCursorTableModel* model = d->_model;
    if (!model) return false;
    if (row < 0) row = -1;
    else model->fetchUpTo(row);
    // Counted after fetchUpTo, so that rows it has just brought in are within range.
    const int n = model->rowCount();
    if (row >= n) row = n;
    if (row == d->_currentregister) return false;
    d->_currentregister = row;
    if (_selection) {
        // While the flag is set, selection_currentRowChanged returns at once, so a selection
        // change made from here is not handled a second time. The former value is put back, not
        // false, so that an outer move keeps its guard.
        const bool was = d->moving_;
        d->moving_ = true;
        if (row >= 0 && row < n) {
            const QModelIndex idx = model->index(row, 0);
            _selection->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            _selection->clear();
        }
        d->moving_ = was;
    }
    return row >= 0 && row < n;
}

// From before the first row this goes to row 0. At the end it returns false but has moved past the
// last row, so a following prev lands on the last row again.
bool HXSqlCursor::next(bool emite) {
    if (!move(d->_currentregister < 0 ? 0 : d->_currentregister + 1)) return false;
    if (emite) emit d->_current_changed(at());
    return refreshBuffer();
}

// From row 0 the position becomes -1 and the result is false. The buffer is not refreshed in that
// case and keeps the values it had.
bool HXSqlCursor::prev(bool emite) {
    if (!move(d->_currentregister - 1)) return false;
    if (emite) emit d->_current_changed(at());
    return refreshBuffer();
}

// Being on row 0 already counts as success and is tested first, because move answers false when
// the position does not change.
bool HXSqlCursor::first(bool emite) {
    if (d->_currentregister == 0) return true;
    if (!move(0)) return false;
    if (emite) emit d->_current_changed(at());
    return refreshBuffer();
}

bool HXSqlCursor::last(bool emite) {
    if (!d->_model) return false;
    // rowCount counts the rows loaded so far, so the rest must be fetched before it can give the
    // last row.
    d->_model->fetchToEnd();
    if (!move(d->_model->rowCount() - 1)) return false;
    if (emite) emit d->_current_changed(at());
    return refreshBuffer();
}

// The result of move is ignored on purpose of the flow below: the buffer is refreshed even if the
// row stays the same, which is how refresh rereads the current record. A relative seek adds row to
// the position, so from row 4 seek(-2, true) goes to row 2. Without a buffer nothing moves.
bool HXSqlCursor::seek(int row, bool relative, bool emite) {
    if (!d->buffer_) return false;
    move(relative ? d->_currentregister + row : row);
    if (emite) emit currentChanged(at());
    return refreshBuffer();
}

// Handles a row chosen through the selection, so the position is stored directly and move is not
// needed. If the row is already the current one, only its permissions are worked out again.
void HXSqlCursor::selection_currentRowChanged(const QModelIndex& current, const QModelIndex&) {
    if (d->moving_ || !current.isValid()) return;
    if (current.row() == d->_currentregister) {
        doAcl();
        return;
    }
    d->_currentregister = current.row();
    emit d->_current_changed(at());
    refreshBuffer();
    // Comes after refreshBuffer because the access condition may read a field of the new record
    // from the buffer.
    doAcl();
    log().debug("cursor %s: fila %s", table(), current.row());
}

// Finds the row of the buffer's record by primary key, so that a position can survive a refresh
// that moves rows. Without a usable key, or when the key is not in the result, it gives the
// current row if that is valid and 0 otherwise.
int HXSqlCursor::atFrom() {
    HXTableMetaData* md = metadata();
    XJCursorTableModel* model = d->_model;
    if (!d->buffer_ || !md || !model) return 0;
    const QString pk = md->primaryKey();
    const QVariant key = pk.isEmpty() ? QVariant() : d->buffer_->value(pk);
    const int fallback = isValid() ? at() : 0;
    if (!key.isValid()) return fallback;
    // The key's row in the cursor's own result, fetching as far as needed.
    QVariant row = model->findPKRow({key});
    while (!row.isValid() && model->canFetchMore()) {
        const int before = model->rows();
        model->fetchMore(QModelIndex());
        row = model->findPKRow({key});
        if (model->rows() == before && !model->canFetchMore()) break;
    }
    return row.isValid() ? row.toInt() : fallback;
}

// The rows must already be ordered by fieldName in the given direction, compared as text, where
// "10" comes before "9". A missing value gives the row where it would belong: for a, c, e and the
// value "d", the search looks at c, then e, and returns 2. Past the end that is the row count.
// With duplicates the match found need not be the first one. -1 means no model or no rows.
int HXSqlCursor::atFromBinarySearch(const QString& fieldName, const QString& value, bool ascending) {
    XJCursorTableModel* model = d->_model;
    if (!model) return -1;
    model->fetchToEnd();
    int lo = 0, hi = model->rowCount() - 1;
    if (hi < 0) return -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const QString v = pystr(model->value(mid, fieldName));
        if (v == value) return mid;
        const bool before = ascending ? value < v : value > v;
        if (before) hi = mid - 1;
        else lo = mid + 1;
    }
    return lo;
}

// Fetches further rows until the key is found or the result ends. True means that the key was
// found, even if the cursor was already on that row. The buffer is not refreshed here.
bool HXSqlCursor::selection_pk(const QVariant& value) {
    if (!value.isValid() || !d->_model) return false;
    QVariant row = d->_model->findPKRow({value});
    while (!row.isValid() && d->_model->canFetchMore()) {
        d->_model->fetchMore(QModelIndex());
        row = d->_model->findPKRow({value});
        if (!d->_model->canFetchMore()) break;
    }
    if (!row.isValid()) return false;
    move(row.toInt());
    return true;
}

// A detail cursor drops its buffer and reloads later, but only if the changed master field is the
// one it depends on or no field is named. A cursor without a relation rereads its own record at
// once and tries to stay on it.
void HXSqlCursor::refresh(const QString& fieldName) {
    if (!metadata()) return;
    HXSqlCursor* m = d->cursorRelation_;
    if (m && d->relation_) {
        if (!m->metadata()) return;
        // The primary key of a master that is not yet stored can have no details to load.
        if (fieldName == m->metadata()->primaryKey() && m->modeAccess() == Insert && !fieldName.isEmpty()) return;
        if (fieldName.isEmpty() || fieldName == d->relation_->foreignField()) {
            // refreshDelayed does nothing while a buffer exists, so the buffer has to go first.
            delete d->buffer_;
            d->buffer_ = nullptr;
            refreshDelayed();
        }
        return;
    }
    QVariant key;
    const QString pk = metadata()->primaryKey();
    // Taken before seek, which refills the buffer and would hide a change of record.
    if (d->buffer_ && !pk.isEmpty()) key = d->buffer_->value(pk);
    int pos = atFrom();
    if (d->_model) {
        d->_model->fetchUpTo(pos);
        // atFrom can give a row beyond the loaded result, for instance 0 for an empty one; the
        // limit then makes it -1.
        pos = qMin(pos, d->_model->rowCount() - 1);
    }
    const bool ok = seek(pos, false, true);
    // Never another record in place of the one asked for.
    const bool same = !key.isValid() || (d->buffer_ && pystr(d->buffer_->value(pk)) == pystr(key));
    if (!ok || !same) {
        delete d->buffer_;
        d->buffer_ = nullptr;
        emit newBuffer();
    }
}

// Works in two rounds: the first call sets refreshPending_ and starts the timer, and a call that
// finds the flag set, such as the timer's own, does the loading. A buffer created in between makes
// the reload unnecessary and only clears the flag.
void HXSqlCursor::refreshDelayed(int msec) {
    if (d->buffer_) return;
    if (!refreshPending_) {
        refreshPending_ = true;
        // With this as the context object, Qt drops the call if the cursor is destroyed before the
        // time is up.
        QTimer::singleShot(msec, this, [this, msec] {
            if (d->buffer_) {
                refreshPending_ = false;
                return;
            }
            refreshDelayed(msec);
        });
        return;
    }
    refreshPending_ = false;
    // The empty filter still lets select rebuild the relation condition from the master's value at
    // this moment.
    select(QString(), QString());
    const int pos = atFrom();
    if (!seek(pos, false, true)) {
        emit newBuffer();
        return;
    }
    HXSqlCursor* m = d->cursorRelation_;
    if (m && d->relation_) {
        // After a successful seek the master's field takes the value of the detail record found,
        // so both sides agree. The values are compared as text, and equal ones are not written
        // again.
        const QVariant mv = m->valueBuffer(d->relation_->foreignField());
        const QVariant own = valueBuffer(d->relation_->field());
        if (mv.isValid() && pystr(mv) != pystr(own)) m->setValueBuffer(d->relation_->foreignField(), own);
    }
}

// A record is locked when one of its unlock fields is false. The values come from the model's row,
// not the buffer, so an unsaved change does not count. A record being inserted has no row to
// check, but it still inherits a lock from its master, and so on up the chain.
bool HXSqlCursor::isLocked() {
    HXTableMetaData* md = metadata();
    if (!md || !d->_model) return false;
    if (d->modeAccess_ != Insert && isValid()) {
        for (const QString& f : md->fieldsNamesUnlock())
            if (!hxTruthy(d->_model->value(d->_currentregister, f))) return true;
    }
    HXSqlCursor* m = d->cursorRelation_;
    return m && d->relation_ && m->isLocked();
}

// Works only from Browse mode and stores the change at once: the mode becomes Edit, the value goes
// into the buffer, and update is called before the buffer is reread. A field of another type is
// logged and left alone.
void HXSqlCursor::setUnLock(const QString& fieldName, bool value) {
    HXTableMetaData* md = metadata();
    if (!md || d->modeAccess_ != Browse) return;
    HXFieldMetaDataPtr f = md->field(fieldName);
    if (!f || f->type() != HXFieldMetaData::Unlock) {
        log().warning("setUnLock sólo permite modificar campos del tipo Unlock");
        return;
    }
    primeUpdate();
    d->modeAccess_ = Edit;
    d->buffer_->setValue(f->name(), value);
    update();
    refreshBuffer();
}

// The field that links a detail to its master gets its value from the relation, so it is disabled
// while inserting or editing. Names are compared without regard to case.
bool HXSqlCursor::fieldDisabled(const QString& fieldName) const {
    if ((d->modeAccess_ == Insert || d->modeAccess_ == Edit) && d->cursorRelation_ && d->relation_)
        return d->relation_->field().toLower() == fieldName.toLower();
    return false;
}

// Builds a condition from the field associated with fieldName: its value in this buffer, applied
// to the field of tableMD named by associatedFieldFilterTo. Without tableMD, the table is the one
// the field's M1 relation points to. A missing piece or an empty value gives an invalid variant,
// which baseFilter takes as no extra condition.
QVariant HXSqlCursor::filterAssoc(const QString& fieldName, HXTableMetaData* tableMD) {
    HXTableMetaData* md = metadata();
    HXManager* mgr = manager();
    if (!md || !mgr) return QVariant();
    HXFieldMetaDataPtr f = md->field(fieldName);
    if (!f) return QVariant();
    // Keeps the looked-up definition alive while tableMD points into it.
    HXTableMetaDataPtr keep;
    if (!tableMD && f->relationM1()) {
        keep = mgr->metadata(f->relationM1()->foreignTable());
        tableMD = keep.get();
    }
    HXFieldMetaDataPtr assoc = f->associatedField();
    if (!tableMD || !assoc || !d->buffer_) return QVariant();
    HXFieldMetaDataPtr filterField = tableMD->field(f->associatedFieldFilterTo());
    if (!filterField || d->buffer_->isNull(assoc->name())) return QVariant();
    const QVariant v = d->buffer_->value(assoc->name());
    if (v.toString().isEmpty()) return QVariant();
    return mgr->formatAssignValue(filterField->name(), assoc, v, true);
}

// Record actions

void HXSqlCursor::openFormInMode(int mode, bool) {
    if (!metadata() || !d->_model) return;
    UserPrompt& prompt = UserPrompt::get();
    // Modes other than Insert need a record. An empty result ends with a warning, while rows
    // without a valid position lead to the first one.
    if (mode != Insert && (!isValid() || size() == 0)) {
        if (size() == 0) {
            prompt.warning(nullptr, cursorText("Aviso"), cursorText("No hay ningún registro seleccionado"));
            return;
        }
        first();
    }
    if (mode == Del) {
        const auto answer = prompt.question(nullptr, cursorText("Aviso"), cursorText("El registro activo será borrado. ¿ Está seguro ?"),
                                            QMessageBox::Ok | QMessageBox::No, QMessageBox::No, QMessageBox::Warning);
        if (answer != QMessageBox::Ok) return;
        // The deletion has a transaction of its own. If commitBuffer fails it is rolled back; if
        // refreshBuffer fails, commitBuffer has not run and commit only closes the transaction.
        if (!transaction()) return;
        d->modeAccess_ = Del;
        if (!refreshBuffer()) commit();
        else if (commitBuffer()) commit();
        else rollback();
        return;
    }
    d->modeAccess_ = mode;
    if (d->buffer_) d->buffer_->clearValues(true);
    if (!_action) {
        log().warning("Para poder abrir un registro de edición se necesita una acción asociada al cursor, o una acción "
                      "definida con el mismo nombre que la tabla de la que procede el cursor.");
        return;
    }
    if (_action->formRecord().isEmpty()) {
        prompt.warning(nullptr, cursorText("Aviso"),
                       cursorText("No hay definido ningún formulario para manejar\nregistros de esta tabla : %1").arg(d->curName_));
        return;
    }
    if (refreshBuffer()) {
        if (mode != Insert) updateBufferCopy();
        if (HXCursorServices* s = HXCursorServices::instance()) s->openDefaultFormRecord(_action->name(), this);
    }
}

void HXSqlCursor::copyRecord() {
    if (!metadata() || !d->buffer_) return;
    if (!isValid() || size() == 0) {
        UserPrompt::get().warning(nullptr, cursorText("Aviso"), cursorText("No hay ningún registro seleccionado"));
        return;
    }
    // Set aside before insertRecord, which prepares the buffer for a new record.
    QList<XJBufferField> aside = d->buffer_->fieldsList();
    insertRecord();
    if (!d->buffer_) return;
    for (const XJBufferField& o : aside) {
        const HXFieldMetaDataPtr& f = o.metadata;
        // A field that already has a value in the new record keeps it. Keys are left out because
        // they must identify the new record, and calculated fields because their values are not
        // entered.
        if (!f || !d->buffer_->isNull(o.name) || f->isPrimaryKey() || f->isCompoundKey() || f->calculated()) continue;
        d->buffer_->setValue(o.name, o.value);
    }
    emit newBuffer();
}

// True means that the cursor was already in Edit mode. An insertion is first saved and reread, and
// then the mode becomes Edit, but that call still returns false; the next one returns true.
bool HXSqlCursor::setEditMode() {
    if (d->modeAccess_ == Insert) {
        if (!commitBuffer()) return false;
        refresh();
        d->modeAccess_ = Edit;
        return false;
    }
    return d->modeAccess_ == Edit;
}

void HXSqlCursor::chooseRecord() {
    // With the setting off, editing comes first and browsing is the fallback. With it on, only
    // browsing is possible. recordChoosed is emitted even if neither is permitted.
    if (!HXSettings().readBoolEntry(QStringLiteral("rucomportamiento/HXTableDoubleClick"), false).toBool()) {
        if (d->edition_) editRecord();
        else if (d->browse_) browseRecord();
    } else if (d->browse_) {
        browseRecord();
    }
    emit recordChoosed();
}

// Sets a flag on behalf of the object m and remembers the value it replaces. A modifier has one
// entry in the list: a repeated call overwrites its saved value and moves the entry to the top.
// Without m the flag changes and there is nothing to restore later. The list pointer is a
// reference because the list is created on first use.
void HXSqlCursor::setFlag(bool& flag, KZBoolFlagStateList*& states, bool b, QObject* m) {
    if (m) {
        if (!states) states = new KZBoolFlagStateList(d);
        KZBoolFlagState* s = states->find(m);
        if (!s) {
            s = new KZBoolFlagState;
            s->setModifier_(m);
            s->setPrevValue_(flag);
            states->append(s);
        } else {
            s->setPrevValue_(flag);
            states->pushOnTop(s);
        }
    }
    flag = b;
}

// The flag goes back only if m's entry is the list's current one. Otherwise the entry is just
// removed, so that m does not undo a change made by another modifier.
void HXSqlCursor::restoreFlag(bool& flag, KZBoolFlagStateList* states, QObject* m) {
    KZBoolFlagState* s = states ? states->find(m) : nullptr;
    if (!s) return;
    if (states->current() == s) flag = s->prevValue_().toBool();
    states->erase(s);
}

void HXSqlCursor::setEdition(bool b, QObject* m) { setFlag(d->edition_, d->edition_states_, b, m); }
void HXSqlCursor::setBrowse(bool b, QObject* m) { setFlag(d->browse_, d->browse_states_, b, m); }
void HXSqlCursor::restoreEditionFlag(QObject* m) { restoreFlag(d->edition_, d->edition_states_, m); }
void HXSqlCursor::restoreBrowseFlag(QObject* m) { restoreFlag(d->browse_, d->browse_states_, m); }

// Access state

void HXSqlCursor::setAcTable(const QString& perm) {
    // id_ is made of the three counters, so it changes with each new setting: counters 2, 0 and 1
    // give "201", and this call turns that into "301". The permissions take effect when doAcl
    // runs.
    ++d->idAc_;
    d->id_ = QStringLiteral("%1%2%3").arg(d->idAc_).arg(d->idAcos_).arg(d->idCond_);
    d->acPermTable_ = perm;
}

// The list is flat, a field name followed by its permission, as in {"price", "r-", "notes", "--"}.
void HXSqlCursor::setAcosTable(const QStringList& acos) {
    ++d->idAcos_;
    d->id_ = QStringLiteral("%1%2%3").arg(d->idAc_).arg(d->idAcos_).arg(d->idCond_);
    d->acosTable_ = acos;
}

// For Value and RegExp, condName is a field of the buffer; for Function it is the function to
// call. condVal is the expected value or the pattern.
void HXSqlCursor::setAcosCondition(const QString& condName, int cond, const QVariant& condVal) {
    ++d->idCond_;
    d->id_ = QStringLiteral("%1%2%3").arg(d->idAc_).arg(d->idAcos_).arg(d->idCond_);
    d->acosCondName_ = condName;
    d->acosCond_ = cond;
    d->acosCondVal_ = condVal;
}

// This cursor's own copy of the definition with the permissions applied.
void HXSqlCursor::applyAcl(const QString& perm, const QStringList& acos, const QString&) {
    if (!d->metadata_) return;
    auto own = std::make_shared<HXTableMetaData>(d->metadata_.get());
    // The list holds the original fields while they are removed from the new table and replaced by
    // copies, so the definition in metadata_ keeps its own settings.
    const QList<HXFieldMetaDataPtr> fields = own->fieldList();
    for (const HXFieldMetaDataPtr& f : fields) own->removeFieldMD(f->name());
    // The first place of a permission is for seeing and the second for editing; "-" or a missing
    // place refuses. Thus "r-" and "r" both show a field without letting it be edited.
    auto allow = [](const QString& p, int i) { return p.size() > i && p.at(i) != QLatin1Char('-'); };
    for (const HXFieldMetaDataPtr& f : fields) {
        auto copy = std::make_shared<HXFieldMetaData>(f.get());
        if (!perm.isEmpty()) {
            copy->setVisible(f->visible() && allow(perm, 0));
            copy->setEditable(f->editable() && allow(perm, 1));
        }
        const int i = acos.indexOf(f->name());
        // A field's own entry replaces the general permission because it starts again from f, not
        // from the copy: with "r-" for the table and "rw" for the field, the field can be edited
        // if its definition allows it. A name without a following permission is ignored.
        if (i >= 0 && i + 1 < acos.size()) {
            copy->setVisible(f->visible() && allow(acos[i + 1], 0));
            copy->setEditable(f->editable() && allow(acos[i + 1], 1));
        }
        own->addFieldMD(copy);
    }
    d->aclMetadata_ = own;
    d->aclApplied_ = true;
}

// Chooses the permissions for the current record. If a condition is set, it alone decides and the
// lock is not looked at; otherwise a locked record becomes read-only. When neither applies the
// copy is dropped, so one record's restrictions do not stay for the next. During an insertion the
// present state is kept.
void HXSqlCursor::doAcl() {
    if (!d->metadata_) return;
    d->aclDone_ = true;
    if (d->modeAccess_ == Insert) return;
    if (!d->acosCondName_.isEmpty()) {
        bool holds = false;
        const QVariant v = d->buffer_ ? d->buffer_->value(d->acosCondName_) : QVariant();
        if (d->acosCond_ == Value) {
            holds = pystr(v) == pystr(d->acosCondVal_);
        } else if (d->acosCond_ == RegExp) {
            // The pattern must match the whole value: "A" holds for "A" but not for "AB".
            const QRegularExpression re(QRegularExpression::anchoredPattern(d->acosCondVal_.toString()));
            holds = re.match(pystr(v)).hasMatch();
        } else if (d->acosCond_ == Function) {
            HXCursorServices* s = HXCursorServices::instance();
            // The function receives this cursor as its argument, and its result is compared as
            // text with the expected value.
            const HXCallResult r =
                s ? s->call(d->acosCondName_, {QVariant::fromValue<QObject*>(this)}, nullptr, true) : HXCallResult();
            holds = pystr(r.value) == pystr(d->acosCondVal_);
        }
        if (holds) applyAcl(d->acPermTable_, d->acosTable_, d->id_);
        else undoAcl();
        return;
    }
    if (isLocked()) applyAcl(QStringLiteral("r-"), QStringList(), d->id_);
    else undoAcl();
}

// Nothing has to be put back, because applyAcl changed only the copy.
void HXSqlCursor::undoAcl() {
    if (!d->aclApplied_) return;
    d->aclMetadata_.reset();
    d->aclApplied_ = false;
}

}  // namespace corvane
