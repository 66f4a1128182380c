// The cursor's integrity checks and commit pipeline.
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "core/logging.h"
#include "core/userprompt.h"
#include "cursor/hxcursorservices.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "cursor/xjcursortablemodel.h"
#include "metadata/hxmanager.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.hxlegacy.hxsqlcursor")); }

// Runs a check query; the first value of its first row, or nothing.
std::optional<QVariant> firstValue(XJConnection* db, const QString& table, const QString& select, const QString& where) {
    HXSqlQuery q(db);
    q.setTablesList(table);
    q.setSelect(select);
    q.setFrom(table);
    q.setWhere(where);
    q.setForwardOnly(true);
    if (!q.exec_() || !q.next()) return std::nullopt;
    return q.value(0);
}

template <class F> struct ScopeExit {
    F f;
    ~ScopeExit() { f(); }
};
template <class F> ScopeExit<F> onExit(F f) { return ScopeExit<F>{std::move(f)}; }

}  // namespace

QString HXSqlCursor::msgCheckIntegrity() {
    HXTableMetaData* md = metadata();
    HXManager* mgr = manager();
    if (!d->buffer_ || !md || !mgr) return QStringLiteral("\nBuffer vacío o no hay metadatos");
    QString msg;
    const int mode = d->modeAccess_;
    XJConnection* db = d->db_;
    if (mode == Insert || mode == Edit) {
        if (mode == Edit && !isModifiedBuffer()) return QString();
        bool ckChecked = false;
        const QString pk = md->primaryKey();
        for (const HXFieldMetaDataPtr& f : md->fieldList()) {
            const QString name = f->name();
            if (!d->buffer_->isGenerated(name)) continue;
            const QVariant s = d->buffer_->isNull(name) ? QVariant() : d->buffer_->value(name);
            const QString head = QLatin1Char('\n') + md->name() + QLatin1Char(':') + f->alias();
            HXFieldMetaDataPtr assoc = f->associatedField();
            if (assoc && s.isValid()) {
                HXRelationMetaDataPtr r = f->relationM1();
                if (!r) {
                    msg += QStringLiteral("\nHXSqlCursor : Error en metadatos, el campo %1 tiene un campo asociado pero "
                                          "no existe relación muchos a uno:%2")
                               .arg(md->name(), name);
                    continue;
                }
                HXTableMetaDataPtr fmd = mgr->metadata(r->foreignTable());
                if (!r->checkIn() || !fmd) continue;
                const QVariant ss = d->buffer_->isNull(assoc->name()) ? QVariant() : d->buffer_->value(assoc->name());
                if (!ss.isValid() || ss.toString().isEmpty()) {
                    msg += head + QStringLiteral(" : %1 no se puede asociar a un valor NULO").arg(pystr(s));
                    continue;
                }
                const QString where = mgr->formatAssignValue(f->associatedFieldFilterTo(), assoc, ss, true) +
                                      QStringLiteral(" AND ") +
                                      mgr->formatAssignValue(r->foreignField(), f, s, true);
                auto got = firstValue(db, r->foreignTable(), f->associatedFieldFilterTo(), where);
                if (!got) {
                    msg += head + QStringLiteral(" : %1 no pertenece a %2").arg(pystr(s), pystr(ss));
                    continue;
                }
                d->buffer_->setValue(assoc->name(), *got);
            }
            if (mode == Edit && d->bufferCopy_ && d->buffer_->value(name) == d->bufferCopy_->value(name) &&
                d->buffer_->isNull(name) == d->bufferCopy_->isNull(name))
                continue;
            if (!s.isValid() && !f->allowNull() && f->type() != HXFieldMetaData::Serial)
                msg += head + QStringLiteral(" : No puede ser nulo");
            if (f->isUnique() && s.isValid() && !pk.isEmpty() && !d->buffer_->isNull(pk)) {
                HXFieldMetaDataPtr pkf = md->field(pk);
                const QString pkName = d->isQuery_ ? md->name() + QLatin1Char('.') + pk : pk;
                const QString where = mgr->formatAssignValue(name, f, s, false) + QStringLiteral(" AND ") + pkName +
                                      QStringLiteral(" <> ") + mgr->formatValue(pkf, d->buffer_->value(pk));
                if (firstValue(db, md->name(), name, where))
                    msg += head + QStringLiteral(" : Requiere valores únicos, y ya hay otro registro con el valor %1 en "
                                                 "este campo").arg(pystr(s));
            }
            if (f->isPrimaryKey() && mode == Insert && s.isValid()) {
                if (firstValue(db, md->name(), name, mgr->formatAssignValue(name, f, s, false)))
                    msg += head + QStringLiteral(" : Es clave primaria y requiere valores únicos, y ya hay otro registro "
                                                 "con el valor %1 en este campo").arg(pystr(s));
            }
            HXRelationMetaDataPtr m1 = f->relationM1();
            if (m1 && m1->checkIn() && s.isValid() && !s.toString().isEmpty() &&
                m1->foreignTable() != md->name()) {
                HXTableMetaDataPtr fmd = mgr->metadata(m1->foreignTable());
                if (!fmd) continue;
                auto got = firstValue(db, m1->foreignTable(), m1->foreignField(),
                                      mgr->formatAssignValue(m1->foreignField(), f, s, true));
                if (!got)
                    msg += head + QStringLiteral(" : El valor %1 no existe en la tabla %2").arg(pystr(s), m1->foreignTable());
                else
                    d->buffer_->setValue(name, *got);
            }
            if (mode == Insert && !ckChecked) {
                auto members = md->fieldListOfCompoundKey(name);
                if (members && !members->isEmpty()) {
                    ckChecked = true;
                    QStringList conds, aliases, values;
                    for (const HXFieldMetaDataPtr& c : *members) {
                        const QVariant cv = d->buffer_->value(c->name());
                        conds << mgr->formatAssignValue(c->name(), c, cv, false);
                        aliases << c->alias();
                        values << pystr(cv);
                    }
                    if (firstValue(db, md->name(), name, conds.join(QStringLiteral(" AND "))))
                        msg += QStringLiteral("\n%1 : Requiere valor único, y ya hay otro registro con el valor %2")
                                   .arg(aliases.join(QLatin1Char('+')), values.join(QLatin1Char('+')));
                }
            }
        }
    } else if (mode == Del) {
        for (const HXFieldMetaDataPtr& f : md->fieldList()) {
            const QString name = f->name();
            if (!d->buffer_->isGenerated(name) || d->buffer_->isNull(name)) continue;
            const QVariant s = d->buffer_->value(name);
            for (const HXRelationMetaDataPtr& r : f->relationList()) {
                if (r->cardinality() != HXRelationMetaData::RELATION_1M || !r->checkIn()) continue;
                HXTableMetaDataPtr fmd = mgr->metadata(r->foreignTable());
                if (!fmd) continue;
                HXFieldMetaDataPtr ff = fmd->field(r->foreignField());
                if (!ff) {
                    msg += QStringLiteral("\nHXSqlCursor : Error en metadatos, %1.%2 no es válido.\nCampo relacionado con "
                                          "%3.%4.")
                               .arg(r->foreignTable(), r->foreignField(), md->name(), name);
                    continue;
                }
                HXRelationMetaDataPtr back = ff->relationM1();
                if (!back || back->deleteCascade() || !back->checkIn()) continue;
                if (firstValue(db, r->foreignTable(), r->foreignField(),
                               mgr->formatAssignValue(r->foreignField(), ff, s, false)))
                    msg += QLatin1Char('\n') + md->name() + QLatin1Char(':') + f->alias() +
                           QStringLiteral(" : Con el valor %1 hay registros en la tabla %2:%3")
                               .arg(pystr(s), r->foreignTable(), fmd->alias());
            }
        }
    }
    return msg;
}

bool HXSqlCursor::checkIntegrity(bool showError) {
    if (!d->buffer_ || !metadata()) return false;
    if (!d->activatedCheckIntegrity_) return true;
    const QString msg = msgCheckIntegrity();
    if (msg.isEmpty()) return true;
    if (showError) {
        if (d->modeAccess_ == Insert || d->modeAccess_ == Edit)
            msgBoxWarning(QCoreApplication::translate("HXSqlCursor", "No se puede validad el registro actual:") +
                          QLatin1Char('\n') + msg);
        else if (d->modeAccess_ == Del)
            msgBoxWarning(QCoreApplication::translate("HXSqlCursor", "No se puede borrar registro:") + QLatin1Char('\n') +
                          msg);
    }
    return false;
}

// True when the hook refuses the commit (a true value that is not a boolean).
bool HXSqlCursor::runHook(const QString& function, bool onContext) {
    HXCursorServices* s = HXCursorServices::instance();
    if (!s) return false;
    const HXCallResult r = s->call(function, {QVariant::fromValue<QObject*>(this)}, onContext ? context() : nullptr, true);
    return r.isTrueNonBool();
}

bool HXSqlCursor::cascadeDelete() {
    HXTableMetaData* md = metadata();
    HXManager* mgr = manager();
    for (const HXFieldMetaDataPtr& f : md->fieldList()) {
        const QString name = f->name();
        if (!d->buffer_->isGenerated(name) || d->buffer_->isNull(name)) continue;
        const QVariant s = d->buffer_->value(name);
        for (const HXRelationMetaDataPtr& r : f->relationList()) {
            if (r->cardinality() != HXRelationMetaData::RELATION_1M) continue;
            HXSqlCursor child(r->foreignTable(), true, d->db_.data());
            HXTableMetaData* cmd = child.metadata();
            HXFieldMetaDataPtr ff = cmd ? cmd->field(r->foreignField()) : nullptr;
            if (!ff || !ff->relationM1() || !ff->relationM1()->deleteCascade()) continue;
            child.setForwardOnly(true);
            child.select(mgr->formatAssignValue(r->foreignField(), ff, s, false));
            while (child.next()) {
                child.setModeAccess(Del);
                if (!child.refreshBuffer() || !child.commitBuffer(false)) return false;
            }
        }
    }
    return true;
}

bool HXSqlCursor::commitBuffer(bool emite, bool checkLocks) {
    HXTableMetaData* md = metadata();
    if (!d->buffer_ || !md) return false;
    d->lastError_.clear();
    // The lock-risk check (a marked stub that reports no risk); a reported risk asks.
    if (d->db_ && d->db_->interactiveGUI() && d->db_->canDetectLocks() && (checkLocks || md->detectLocks())) {
        checkRisksLocks();
        if (d->inRisksLocks_ &&
            UserPrompt::get().question(
                nullptr, QCoreApplication::translate("HXSqlCursor", "Bloqueo inminente"),
                QCoreApplication::translate("HXSqlCursor",
                                            "Los registros que va a modificar están bloqueados actualmente.\n"
                                            "Si continua hay riesgo de que su conexión quede congelada hasta "
                                            "finalizar el bloqueo.\n\n"
                                            "¿ Desa continuar aunque exista riesgo de bloqueo ?"),
                QMessageBox::Ok | QMessageBox::No, QMessageBox::No, QMessageBox::Warning) != QMessageBox::Ok) {
            checkRisksLocks(true);
            return false;
        }
    }
    if (!checkIntegrity()) return false;
    const int mode = d->modeAccess_;
    XJBuffer* b = d->buffer_;
    if (mode == Insert || mode == Edit) {
        for (const HXFieldMetaDataPtr& f : md->fieldList()) {
            if (f->isCheck()) {
                b->setGenerated(f->name(), false);
                if (d->bufferCopy_) d->bufferCopy_->setGenerated(f->name(), false);
                continue;
            }
            if (!b->isGenerated(f->name()) || !f->calculated() || !d->ctxt_) continue;
            QVariant v;
            const bool ok = QMetaObject::invokeMethod(d->ctxt_, "calculateField", Qt::DirectConnection,
                                                      Q_RETURN_ARG(QVariant, v), Q_ARG(QVariant, f->name()));
            if (!ok) {
                HXCursorServices* s = HXCursorServices::instance();
                const HXCallResult r =
                    s ? s->call(QStringLiteral("calculateField"), {f->name()}, d->ctxt_, true) : HXCallResult();
                v = r.raised ? QVariant() : r.value;
                if (r.raised) log().error("commitBuffer(): Campo calculado %s, pero no se ha calculado nada", f->name());
            }
            if (v.isValid() && !v.toString().isEmpty()) setValueBuffer(f->name(), v);
        }
    }
    QString before, after;
    if (mode != Browse && d->activatedCommitActions_) {
        HXCursorServices* s = HXCursorServices::instance();
        const std::optional<QString> mod = s ? s->idModuleOfFile(md->name() + QStringLiteral(".mtd")) : std::nullopt;
        const QString owner = mod && !mod->isEmpty() ? *mod : QStringLiteral("sys");
        before = QStringLiteral("%1.iface.beforeCommit_%2").arg(owner, md->name());
        after = QStringLiteral("%1.iface.afterCommit_%2").arg(owner, md->name());
        if (runHook(before, false)) return false;
    }
    bool written = false;
    HXSqlCursor* master = d->cursorRelation_;
    XJCursorTableModel* model = d->_model;
    switch (mode) {
    case Insert: {
        if (master && d->relation_) {
            const QVariant mv = master->valueBuffer(d->relation_->foreignField());
            if (mv.isValid() && !mv.toString().isEmpty()) {
                setValueBuffer(d->relation_->field(), mv);
                master->setAskForCancelChanges(true);
            }
        }
        const QVariant r = model->Insert(this);
        if (r.isValid() && !r.toBool()) {
            d->lastError_ = d->db_ ? d->db_->lastError() : QString();
            return false;
        }
        written = r.isValid();
        model->refresh();
        const QString pk = md->primaryKey();
        if (!pk.isEmpty() && !b->isNull(pk)) {
            QVariant row = model->findPKRow({b->value(pk)});
            while (!row.isValid() && model->canFetchMore()) {
                model->fetchMore(QModelIndex());
                row = model->findPKRow({b->value(pk)});
            }
            if (row.isValid()) move(row.toInt());
        }
        break;
    }
    case Edit:
        if (master) master->setAskForCancelChanges(true);
        if (isModifiedBuffer()) {
            if (!update(false)) return false;
            written = true;
            setNotGenerateds();
        }
        break;
    case Del: {
        if (master) master->setAskForCancelChanges(true);
        if (runHook(QStringLiteral("recordDelBefore%1").arg(md->name()), true)) return false;
        if (!cascadeDelete()) return false;
        if (!model->Delete(this)) {
            d->lastError_ = d->db_ ? d->db_->lastError() : QString();
            return false;
        }
        runHook(QStringLiteral("recordDelAfter%1").arg(md->name()), true);
        written = true;
        break;
    }
    default:
        break;
    }
    if (!after.isEmpty() && runHook(after, false)) return false;
    if (mode == Del || mode == Edit) d->modeAccess_ = Browse;
    else if (mode == Insert) d->modeAccess_ = Edit;
    if (written) {
        for (const HXFieldMetaDataPtr& f : md->fieldList()) {
            if (!f->isCheck()) continue;
            b->setGenerated(f->name(), true);
            if (d->bufferCopy_) d->bufferCopy_->setGenerated(f->name(), true);
        }
        setFilter(QString());
        clearMapCalcFields();
        if (emite) emit cursorUpdated();
    }
    emit bufferCommited();
    return true;
}

bool HXSqlCursor::commitBufferCursorRelation() {
    HXSqlCursor* master = d->cursorRelation_;
    const int mode = d->modeAccess_;
    if (!master || !d->relation_ || master->modeAccess() != Insert || mode == Del) return true;
    QWidget* win = QApplication::activeModalWidget();
    if (!win) win = QApplication::activePopupWidget();
    if (!win) win = QApplication::activeWindow();
    QPointer<QWidget> guarded = win;
    const bool wasEnabled = win && win->isEnabled();
    if (wasEnabled) win->setEnabled(false);
    auto restore = onExit([&] {
        if (wasEnabled && guarded) guarded->setEnabled(true);
    });
    if (!master->commitBuffer()) {
        d->modeAccess_ = Browse;
        return false;
    }
    if (mode == Insert) setFilter(QString());
    master->refresh();
    master->setModeAccess(Edit);
    master->refreshBuffer();
    return true;
}

bool HXSqlCursor::update(bool notify) {
    if (d->modeAccess_ != Edit || !d->buffer_ || !d->_model) return false;
    HXTableMetaData* md = metadata();
    const QString pk = md ? md->primaryKey() : QString();
    const QVariant key = pk.isEmpty() ? QVariant() : d->buffer_->value(pk);
    // A missing key never updates a row.
    if (!key.isValid()) {
        log().warning("HXSqlCursor.update:: Unhandled error on model updateRowDB:: %s", QStringLiteral("sin clave primaria"));
        return false;
    }
    QVariantMap changes;
    for (const QString& n : d->buffer_->modifiedFields())
        if (d->buffer_->isGenerated(n)) changes.insert(n, d->buffer_->isNull(n) ? QVariant() : d->buffer_->value(n));
    bool ok = false;
    if (changes.isEmpty()) {
        ok = true;
    } else {
        QVariant r;
        try {
            d->_model->fetchUpTo(-1);
            r = d->_model->updateValuesDB(key, changes);
        } catch (const std::exception& e) {
            log().error("HXSqlCursor.update:: Unhandled error on model updateRowDB:: %s", QString::fromUtf8(e.what()));
        }
        ok = r.isValid() && r.toBool();
        if (!ok) d->lastError_ = d->db_ ? d->db_->lastError() : QString();
    }
    if (!ok) return false;
    d->buffer_->setNoModifiedFields();
    if (notify) emit bufferCommited();
    return true;
}

}  // namespace corvane
