// The field editor's relation: the search form and the related record.
#include "dataaware/hxfielddb.h"

#include "core/logging.h"
#include "core/userprompt.h"
#include "cursor/hxsqlcursor.h"
#include "dataaware/hxfielddbhost.h"
#include "metadata/hxaction.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"

#include <QApplication>

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.dataaware.hxfielddb")); }

// Cuts the suffix only at the very end and with matching case: form.ui gives form, while
// form.ui.bak stays whole.
QString withoutSuffix(const QString& text, const char* suffix) {
    return text.endsWith(QLatin1String(suffix)) ? text.chopped(int(qstrlen(suffix))) : text;
}

// A copy of a cached action: changing it never reaches the forms opened later.
HXActionPtr actionCopy(const HXAction& a) {
    // Only the attributes set below reach the copy; one that the search needs must be added here
    // too.
    auto copy = std::make_shared<HXAction>(a.name());
    copy->setTable(a.table());
    copy->setCaption(a.caption());
    copy->setDescription(a.description());
    if (!a.scriptForm().isEmpty()) copy->setScriptForm(withoutSuffix(a.scriptForm(), ".qs"));
    if (!a.scriptFormRecord().isEmpty()) copy->setScriptFormRecord(withoutSuffix(a.scriptFormRecord(), ".qs"));
    if (!a.form().isEmpty()) copy->setForm(withoutSuffix(a.form(), ".ui"));
    if (!a.formRecord().isEmpty()) copy->setFormRecord(withoutSuffix(a.formRecord(), ".ui"));
    return copy;
}

// The field's many-to-one relation; logged when there is none.
HXRelationMetaDataPtr searchRelation(HXSqlCursor* cursor, const HXFieldMetaDataPtr& field) {
    // A missing cursor or field returns null silently; only a field without the relation is
    // logged. A non-null result therefore also proves cursor and field to its callers.
    if (!cursor || !field) return nullptr;
    if (!field->relationM1()) log().info(QStringLiteral("HXFieldDB : El campo de búsqueda debe tener una relación M1"));
    return field->relationM1();
}

void askForValue(QWidget* parent, const QString& alias) {
    UserPrompt::get().warning(parent, QStringLiteral("Aviso"), QStringLiteral("Debe indicar un valor para %1").arg(alias));
}

}  // namespace

// Builds a cursor on the related table, lets the host run the search form over it and stores the
// chosen key through setValue. An associated field narrows the search by its current value;
// otherwise an action supplies the forms.
void HXFieldDB::searchValue() {
    const HXFieldMetaDataPtr field = fieldMD();
    const HXRelationMetaDataPtr m1 = searchRelation(cursor_, field);
    if (!m1) return;
    HXManager* mgr = cursor_->manager();
    if (!mgr) return;
    const QString connName = cursor_->connectionName();
    QString filter = filter_;
    std::unique_ptr<HXSqlCursor> c;
    if (const HXFieldMetaDataPtr assoc = field->associatedField()) {
        if (!assoc->relationM1()) {
            log().info(QStringLiteral("HXFieldDB : El campo asociado debe tener una relación M1"));
            return;
        }
        // The search depends on the associated field's value, so the user is asked for it before
        // any cursor is made.
        if (cursor_->bufferIsNull(assoc->name())) {
            askForValue(QApplication::focusWidget(), assoc->alias());
            return;
        }
        const HXTableMetaDataPtr rt = mgr->metadata(m1->foreignTable());
        const QString to = field->associatedFieldFilterTo();
        const HXFieldMetaDataPtr toField = rt ? rt->field(to) : nullptr;
        if (!toField) return;
        // The value comes from this form's buffer but is formatted for the related table's field,
        // which it is compared with. A filter_ that is set is joined to this condition by AND.
        const QString cond = mgr->formatAssignValue(toField, cursor_->valueBuffer(assoc->name()), true);
        c = std::make_unique<HXSqlCursor>(m1->foreignTable(), true, connName, nullptr, nullptr, nullptr);
        filter = filter.isEmpty() ? cond : QStringLiteral("%1 AND %2").arg(cond, filter);
    } else {
        const HXActionPtr cached = mgr->action(actionName_.isEmpty() ? m1->foreignTable() : actionName_);
        if (!cached) return;
        HXActionPtr action = actionCopy(*cached);
        // A named action may belong to another table, yet the search must run where foreignField
        // is found. Changing the table is harmless to the cache because this is the copy.
        if (!actionName_.isEmpty()) action->setTable(m1->foreignTable());
        c = std::make_unique<HXSqlCursor>(action->table(), true, connName, nullptr, nullptr, nullptr);
        c->setAction(action);
    }
    const std::optional<QVariant> chosen = HXFieldDBHost::get()->search(c.get(), m1->foreignField(), filter, topWidget_);
    // The search cursor is gone before setValue sets off the form's own updates. No choice or an
    // invalid one leaves the field unchanged.
    c.reset();
    if (chosen && chosen->isValid()) setValue(*chosen);
}

// Opens the one record the field points to, found by its key in the related table. An empty key
// stops early with a prompt.
void HXFieldDB::openFormRecordRelation() {
    const HXFieldMetaDataPtr field = fieldMD();
    const HXRelationMetaDataPtr m1 = searchRelation(cursor_, field);
    if (!m1) return;
    const HXFieldMetaDataPtr assoc = field->associatedField();
    const QVariant v = cursor_->valueBuffer(fieldName_);
    if (cursor_->bufferIsNull(fieldName_) || v.toString().isEmpty() || (assoc && cursor_->bufferIsNull(assoc->name()))) {
        askForValue(this, field->alias());
        return;
    }
    HXManager* mgr = cursor_->manager();
    const HXTableMetaDataPtr rt = mgr ? mgr->metadata(m1->foreignTable()) : nullptr;
    const HXFieldMetaDataPtr key = rt ? rt->field(m1->foreignField()) : nullptr;
    // A missing manager or table also ends here, because each lookup above passes null on; mgr is
    // therefore valid below.
    if (!key) return;
    // Parented to this widget and not deleted after opening the form, so it lives on until the
    // widget goes; only the path without a record disposes of it early.
    auto* c = new HXSqlCursor(m1->foreignTable(), true, cursor_->connectionName(), nullptr, nullptr, this);
    c->select(mgr->formatAssignValue(key, v, true));
    if (!c->first()) {
        c->deleteLater();
        return;
    }
    if (!actionName_.isEmpty()) c->setAction(actionName_);
    int mode = cursor_->modeAccess();
    // The related record already exists, so inserting or deleting on this form means editing
    // there; other modes carry over, so browsing stays browsing.
    if (mode == HXSqlCursor::Insert || mode == HXSqlCursor::Del) mode = HXSqlCursor::Edit;
    c->openFormInMode(mode, false);
}

}  // namespace corvane
