// The field editor's value flow: buffer -> editor (full and quick refresh),
// editor -> buffer (updateValue), setValue/value and the related fetch.
#include "dataaware/hxfielddb.h"

#include "core/logging.h"
#include "cursor/hxsqlcursor.h"
#include "cursor/hxsqlquery.h"
#include "legacy/hxdateedit.h"
#include "legacy/hxlineedit.h"
#include "legacy/hxpixmapview.h"
#include "legacy/hxtimeedit.h"
#include "metadata/hxmanager.h"
#include "metadata/hxtablemetadata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTime>

namespace corvane {

using legacy::HXLineEdit;

namespace {

const Logger& log() { return Logger::get(QStringLiteral("corvanelib.dataaware.hxfielddb")); }

// The value rounded to d decimals, as plain text with d digits after the point.
QString fixedText(double v, int d) { return QString::number(v, 'f', qMax(0, d)); }

// The empty date of a date editor is its minimum.
bool emptyDate(const QDateEdit* de) { return de->date() == de->minimumDate() || !de->date().isValid(); }

// The first row of select from table under the condition, the relation's own
// filter (assoc) and the editor's filter; false when there is none.
bool firstRow(HXSqlQuery& q, const QString& table, const QString& select, QString where, const QString& assoc,
              const QString& filter) {
    // Assoc goes behind the condition and the editor's filter in front: where "a = 1", assoc "b =
    // 2" and filter "c = 3" give "c = 3 AND a = 1 AND b = 2". An empty part adds no AND.
    if (!assoc.isEmpty()) where += QStringLiteral(" AND ") + assoc;
    // Both texts go into one arg call, which fills the places in a single pass, so a %1 or %2
    // inside the filter, as in a LIKE pattern, is left as it stands.
    if (!filter.isEmpty()) where = QStringLiteral("%1 AND %2").arg(filter, where);
    q.setTablesList(table);
    q.setSelect(select);
    q.setFrom(table);
    q.setWhere(where);
    return q.exec_() && q.next();
}

}  // namespace

// Tells refresh whether a null buffer is shown as empty instead of as the field's default: so it
// is without a relation field, without a cursor, or while the relation field itself is null.
bool HXFieldDB::absentNull() const {
    return fieldRelation_.isEmpty() || !cursor_ || cursor_->bufferIsNull(fieldRelation_);
}

// An empty name refreshes the whole editor. The name of the relation field looks up the related
// row through fetchRelated instead, and other names do nothing. The cursor is tested here because
// fetchRelated uses it unchecked.
void HXFieldDB::refresh(const QString& name) {
    if (!name.isEmpty()) {
        if (name == fieldRelation_ && !cursor_.isNull()) fetchRelated();
        return;
    }
    if (!cursor_) {
        log().debug(QStringLiteral("HXField.refresh() Cancelado"));
        return;
    }
    const HXFieldMetaDataPtr field = fieldMD();
    if (!tableMD() || !field) return;
    const QString type = field->type();
    if (!editor_ && type != QLatin1String("pixmap")) {
        _refreshLaterEditor = true;
        return;
    }
    refreshEnabled(field);
    const QVariant v = cursor_->valueBuffer(fieldName_);
    const bool null = cursor_->bufferIsNull(fieldName_);
    // While guard_ is true, editorEdited ignores the editors' changes, so filling the editor does
    // not write back into the buffer. The rollback restores the earlier value on each way out,
    // which also keeps an outer refresh guarded.
    const QScopedValueRollback<bool> guard(guard_, true);
    auto* le = qobject_cast<HXLineEdit*>(editor_);
    auto* combo = qobject_cast<QComboBox*>(editor_);
    if (combo) {
        const int at = combo->findText(v.toString());
        combo->setCurrentIndex(at >= 0 ? at : 0);
    } else if (type == QLatin1String("double")) {
        const int d = decimals(field);
        if (!null) {
            le->setDisplayText(fixedText(v.toDouble(), d), false);
        } else if (!absentNull() && field->defaultValue().isValid()) {
            le->setDisplayText(field->defaultValue());
        } else {
            // A null buffer clears what the previous record left.
            le->setDisplayText(QVariant());
        }
    } else if (type == QLatin1String("string") || type == QLatin1String("uint") || type == QLatin1String("int")) {
        // Null and empty text share the fallbacks below: cleared when absentNull holds or there is
        // no default, otherwise the default. A number 0 reads as "0", is not empty and is shown.
        if (!null && !v.toString().isEmpty()) le->setDisplayText(v, false);
        else if (absentNull() || !field->defaultValue().isValid()) le->setDisplayText(QVariant());
        else le->setDisplayText(field->defaultValue());
    } else if (type == HXFieldMetaData::Serial) {
        le->setDisplayText(null ? QStringLiteral("0") : v.toString(), false);
    } else if (type == QLatin1String("pixmap")) {
        showImageValue(v);
    } else if (type == QLatin1String("date") || type == QLatin1String("time")) {
        auto* de = qobject_cast<legacy::HXDateEdit*>(editor_);
        auto* te = qobject_cast<legacy::HXTimeEdit*>(editor_);
        if (cursor_->modeAccess() == HXSqlCursor::Insert && null && !field->allowNull()) {
            // A mandatory date or time of a new record starts at its default or now, written at once.
            QVariant start = field->defaultValue();
            if (!start.isValid()) start = de ? QVariant(QDate::currentDate()) : QVariant(QTime::currentTime());
            if (de) de->setDateText(start);
            else te->setTimeValue(start);
            // updateValue does not test the guard itself; lowering it lets changes signalled
            // during this write pass editorEdited as well. The rollback above still restores the
            // old value on return.
            guard_ = false;
            updateValue();
        } else if (de) {
            de->setDateText(null ? QVariant() : v);
        } else if (!null) {
            te->setTimeValue(v);
        }
    } else if (type == QLatin1String("stringlist")) {
        auto* te = qobject_cast<QTextEdit*>(editor_);
        te->setPlainText(null ? field->defaultValue().toString() : v.toString());
    } else if (type == QLatin1String("bool")) {
        auto* cb = qobject_cast<QCheckBox*>(editor_);
        if (!null) cb->setChecked(v.toBool());
        else if (field->defaultValue().isValid()) cb->setChecked(field->defaultValue().toBool());
    }
    if (!field->visible()) {
        if (editor_) editor_->hide();
        if (editorImg_) editorImg_->hide();
        setEnabled(false);
    }
}

// Follows a change of this one field and, unlike refresh, ignores an empty name. Apart from
// pixmaps, the branches first compare what is shown with the buffer and return when they agree, so
// an editor the user is typing in is not rewritten by its own change.
void HXFieldDB::refreshQuick(const QString& name) {
    if (name.isEmpty() || name != fieldName_ || !cursor_) return;
    const HXFieldMetaDataPtr field = fieldMD();
    if (!field || field->outTransaction()) return;
    const QString type = field->type();
    if (!editor_ && type != QLatin1String("pixmap")) return;
    const QVariant v = cursor_->valueBuffer(fieldName_);
    const bool null = cursor_->bufferIsNull(fieldName_);
    const QScopedValueRollback<bool> guard(guard_, true);
    auto* le = qobject_cast<HXLineEdit*>(editor_);
    if (auto* combo = qobject_cast<QComboBox*>(editor_)) {
        if (combo->currentText() == v.toString()) return;
        const int at = combo->findText(v.toString());
        combo->setCurrentIndex(at >= 0 ? at : 0);
    } else if (type == QLatin1String("double")) {
        const double shown = le->valueText().toDouble();
        // Numbers are compared by value: a shown 1.50 against a buffer of 1.5 stays as typed. A
        // null buffer also reads as 0, so a shown 0 would count as equal; the second half of the
        // test lets it be cleared.
        if (shown == v.toDouble() && !(null && !le->text().isEmpty())) return;
        if (null) le->setDisplayText(QVariant(), false);
        else le->setDisplayText(fixedText(v.toDouble(), decimals(field)), false);
    } else if (type == QLatin1String("string")) {
        if (le->valueText() == v.toString()) return;
        const bool wasEmpty = le->text().isEmpty();
        le->setDisplayText(null ? QVariant() : v, false);
        if (wasEmpty) le->setCursorPosition(0);
    } else if (type == QLatin1String("uint") || type == QLatin1String("int") || type == HXFieldMetaData::Serial) {
        if (null || le->valueText() == v.toString()) return;
        le->setDisplayText(v, false);
    } else if (type == QLatin1String("pixmap")) {
        showImageValue(v);
    } else if (type == QLatin1String("date")) {
        auto* de = qobject_cast<legacy::HXDateEdit*>(editor_);
        // The minimum date stands for no date and becomes an empty string, so a cleared editor
        // equals a null buffer. Other dates compare as ISO text, such as 2024-03-05.
        const QString shown = emptyDate(de) ? QString() : de->date().toString(Qt::ISODate);
        if (shown == v.toString()) return;
        de->setDateText(null ? QVariant() : v);
    } else if (type == QLatin1String("time")) {
        auto* te = qobject_cast<legacy::HXTimeEdit*>(editor_);
        if (te->time().toString(QStringLiteral("hh:mm:ss")) == v.toString()) return;
        te->setTimeValue(v);
    } else if (type == QLatin1String("stringlist")) {
        auto* te = qobject_cast<QTextEdit*>(editor_);
        if (te->toPlainText() == v.toString()) return;
        te->setPlainText(v.toString());
    } else if (type == QLatin1String("bool")) {
        auto* cb = qobject_cast<QCheckBox*>(editor_);
        if (cb->isChecked() == v.toBool()) return;
        cb->setChecked(v.toBool());
    }
}

// Changes of the editors are dropped here while refresh or refreshQuick holds the guard. setValue
// raises no guard, so changes it causes can pass on to updateValue.
void HXFieldDB::editorEdited() {
    if (!guard_) updateValue();
}

// Takes the value from whichever editor exists, found by casting, and writes it to the buffer only
// when it differs. The data argument counts only in the image branch at the end; the others read
// their widget.
void HXFieldDB::updateValue(const QVariant& data) {
    if (!cursor_ || fieldName_.isEmpty() || !fieldMD()) return;
    const bool null = cursor_->bufferIsNull(fieldName_);
    const QVariant buffer = cursor_->valueBuffer(fieldName_);
    // A null buffer also reads as an empty string, so null is tested apart: an empty text over a
    // null buffer is written, while over an empty string it is skipped.
    auto write = [&](const QVariant& v) {
        if (!null && buffer.toString() == v.toString()) return;
        cursor_->setValueBuffer(fieldName_, v);
    };
    if (auto* de = qobject_cast<QDateEdit*>(editor_)) {
        const QString text = emptyDate(de) ? QString() : de->date().toString(Qt::ISODate);
        // An empty date over a null or empty buffer is not written, so a null date stays null;
        // clearing a date that was set writes an empty string.
        if (text.isEmpty() && buffer.toString().isEmpty()) return;
        write(text.isEmpty() ? QStringLiteral("") : text);
    } else if (auto* te = qobject_cast<QTimeEdit*>(editor_)) {
        const QString text = te->time().toString(QStringLiteral("hh:mm:ss"));
        if (buffer.toString() == text) return;
        cursor_->setValueBuffer(fieldName_, text);
    } else if (auto* cb = qobject_cast<QCheckBox*>(editor_)) {
        // A null reads as false, so without the null test an unchecked box could not replace null
        // by a real false.
        if (!null && buffer.toBool() == cb->isChecked()) return;
        cursor_->setValueBuffer(fieldName_, cb->isChecked());
    } else if (auto* te = qobject_cast<QTextEdit*>(editor_)) {
        write(te->toPlainText());
    } else if (auto* le = qobject_cast<HXLineEdit*>(editor_)) {
        const QString text = le->valueText();
        const QString type = le->_tipo;
        if (type == QLatin1String("double") || type == QLatin1String("int") || type == QLatin1String("uint")) {
            bool ok = false;
            const double n = text.toDouble(&ok);
            if (!ok) {
                // Empty, or a sign waiting for its digits: a null buffer.
                if (!null) cursor_->setValueBuffer(fieldName_, QVariant());
                return;
            }
            // A null buffer converts to 0, so a typed 0 is written only thanks to the null test.
            // The comparison is numeric: 5.0 over a stored 5 changes nothing.
            if (!null && buffer.toDouble() == n) return;
            // Integer fields drop the fraction: 7.9 is written as 7.
            cursor_->setValueBuffer(fieldName_, type == QLatin1String("double") ? QVariant(n) : QVariant(qlonglong(n)));
            return;
        }
        write(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor_)) {
        write(combo->currentText());
    } else if (editorImg_) {
        if (data.toString() == buffer.toString() && data.isNull() == null) return;
        cursor_->setValueBuffer(fieldName_, data);
    }
}

// Puts a value into the editor. The combo and date branches then call updateValue themselves and
// the pixmap branch hands it the value; the remaining branches only set the widget and do not
// touch the buffer here.
void HXFieldDB::setValue(const QVariant& value) {
    if (!cursor_) {
        log().error(QStringLiteral("HXFieldDB(%s):ERROR: El control no tiene cursor todavía. (%s)"), fieldName_,
                    objectName());
        return;
    }
    QVariant v = value;
    // An empty string counts as no value from here on, so the isNull tests below treat both alike.
    if (v.type() == QVariant::String && v.toString().isEmpty()) v = QVariant();
    const HXFieldMetaDataPtr field = fieldMD();
    if (!field) {
        log().warning(QStringLiteral("HXFieldDB::setValue(%s) : No existe el campo "), fieldName_);
        return;
    }
    const QString type = field->type();
    auto* le = qobject_cast<HXLineEdit*>(editor_);
    if (auto* combo = qobject_cast<QComboBox*>(editor_)) {
        const int at = combo->findText(v.toString());
        if (at >= 0) combo->setCurrentIndex(at);
        updateValue();
    } else if (le && (type == QLatin1String("uint") || type == QLatin1String("int") || type == QLatin1String("string"))) {
        const bool wasEmpty = le->text().isEmpty();
        le->setDisplayText(v);
        if (wasEmpty) le->setCursorPosition(0);
    } else if (type == QLatin1String("stringlist")) {
        if (auto* te = qobject_cast<QTextEdit*>(editor_)) te->setPlainText(v.toString());
    } else if (le && type == QLatin1String("double")) {
        le->setDisplayText(v.isNull() ? QVariant() : QVariant(fixedText(v.toDouble(), decimals(field))));
    } else if (le && type == HXFieldMetaData::Serial) {
        le->setDisplayText(v.isNull() ? QStringLiteral("0") : v.toString());
    } else if (type == QLatin1String("pixmap")) {
        showImageValue(v);
        if (v.isNull()) updateValue(QVariant());
        else if (editorImg_) updateValue(v);
    } else if (auto* de = qobject_cast<legacy::HXDateEdit*>(editor_)) {
        // Text may carry a time: of 2024-03-05T10:30:00 only the part before the T is read as a
        // date. An empty string was made an invalid variant above and so goes to setDateText.
        if (v.type() == QVariant::String) {
            const QString text = v.toString().section(QLatin1Char('T'), 0, 0);
            de->setDate(QDate::fromString(text, Qt::ISODate));
        } else {
            de->setDateText(v);
        }
        updateValue();
    } else if (auto* te = qobject_cast<legacy::HXTimeEdit*>(editor_)) {
        te->setTimeValue(v.isNull() ? QVariant(QStringLiteral("0:0:0")) : v);
    } else if (auto* cb = qobject_cast<QCheckBox*>(editor_)) {
        if (v.isValid()) cb->setChecked(v.toBool());
    }
}

QVariant HXFieldDB::value() const {
    if (!cursor_ || !tableMD()) return QVariant();
    const HXFieldMetaDataPtr field = fieldMD();
    if (!field) {
        log().warning(tr("HXFieldDB::value() : No existe el campo %1").arg(fieldName_));
        return QVariant();
    }
    // A combo answers the index of its entry, while setValue looks an entry up by its text.
    if (auto* combo = qobject_cast<QComboBox*>(editor_)) return combo->currentIndex();
    const QString type = field->type();
    // Null numbers answer 0, not the editor's text, so this test must stand before the line edit
    // is read.
    if (cursor_->bufferIsNull(fieldName_) &&
        (type == QLatin1String("double") || type == QLatin1String("int") || type == QLatin1String("uint")))
        return 0;
    if (auto* le = qobject_cast<HXLineEdit*>(editor_)) return le->valueText();
    if (auto* te = qobject_cast<QTextEdit*>(editor_)) return te->toPlainText();
    if (type == QLatin1String("pixmap")) return cursor_->valueBuffer(fieldName_);
    if (auto* de = qobject_cast<QDateEdit*>(editor_))
        return emptyDate(de) ? QVariant() : QVariant(de->date().toString(Qt::ISODate));
    if (auto* te = qobject_cast<QTimeEdit*>(editor_)) return te->time().toString(QStringLiteral("hh:mm:ss"));
    if (auto* cb = qobject_cast<QCheckBox*>(editor_)) return cb->isChecked();
    return QVariant();
}

void HXFieldDB::setNoShowed() {
    if (foreignField_.isEmpty() || fieldRelation_.isEmpty()) return;
    showAgain();
}

// Fills this field from the value of another field editor. Sender and value are remembered, so a
// call with an invalid value repeats the last mapping. The query searches the table this field
// points to by M1 for the row whose sender column holds the value, and passes that row's M1
// foreign field to setValue.
void HXFieldDB::setMapValue(const QVariant& value) {
    if (value.isValid()) {
        // sender() is set only while a signal is being delivered; after a direct call mapSender_
        // is null and the method ends at the next test.
        mapSender_ = qobject_cast<HXFieldDB*>(sender());
        mapValue_ = value;
    }
    if (!mapSender_ || !cursor_) return;
    HXTableMetaData* md = tableMD();
    const HXFieldMetaDataPtr field = fieldMD();
    const HXFieldMetaDataPtr senderField = md ? md->field(mapSender_->fieldName()) : nullptr;
    if (!field || !senderField) return;
    const HXRelationMetaDataPtr m1 = field->relationM1();
    if (!m1 || m1->foreignTable() == md->name()) return;
    HXManager* mgr = cursor_->manager();
    const HXTableMetaDataPtr rt = mgr ? mgr->metadata(m1->foreignTable()) : nullptr;
    const QString senderForeign = mapSender_->foreignField();
    const HXFieldMetaDataPtr rtField = rt ? rt->field(senderForeign) : nullptr;
    if (!rtField) return;
    const QString where = mgr->formatAssignValue(rtField, mapValue_, true);
    const QString assoc = cursor_->filterAssoc(senderForeign, rt.get()).toString();
    HXSqlQuery q(QString(), cursor_->connectionName());
    if (firstRow(q, rt->name(), m1->foreignField() + QLatin1Char(',') + senderForeign, where, assoc, filter_))
        setValue(q.value(0));
}

// Fills a still null field of cursor_ from the row of tableName_ whose relation field equals the
// foreign field of cursorAux. A null on that side leaves nothing to search for, and a value
// already in the buffer is kept.
void HXFieldDB::fetchDetail() {
    if (!cursor_ || !cursorAux || !cursor_->bufferIsNull(fieldName_) || cursorAux->bufferIsNull(foreignField_)) return;
    HXManager* mgr = cursor_->manager();
    HXTableMetaData* detail = tableMD();
    const HXFieldMetaDataPtr rel = detail ? detail->field(fieldRelation_) : nullptr;
    if (!mgr || !rel || !fieldMD()) return;
    const QString where = mgr->formatAssignValue(rel, cursorAux->valueBuffer(foreignField_), true);
    const QString assoc = cursorAux->filterAssoc(foreignField_).toString();
    HXSqlQuery q(QString(), cursor_->connectionName());
    if (!firstRow(q, tableName_, fieldName_, where, assoc, filter_)) return;
    QVariant v = q.value(0);
    // A text beginning with RK@ is a reference, not the value; the cursor fetches the value behind
    // it before it reaches the editor.
    if (v.toString().startsWith(QLatin1String("RK@"))) v = cursor_->fetchLargeValue(v.toString());
    // Dates go as ISO text, the order setValue reads.
    if (v.type() == QVariant::Date || v.type() == QVariant::DateTime) v = v.toDate().toString(Qt::ISODate);
    setValue(v);
}

// Reads the row the relation field points to and shows its foreignField_. It needs an M1 relation
// on fieldRelation_; without a key, a relation or a matching row the editor keeps what it shows.
void HXFieldDB::fetchRelated() {
    HXTableMetaData* md = tableMD();
    if (!md || cursor_->bufferIsNull(fieldRelation_)) return;
    const HXFieldMetaDataPtr rel = md->field(fieldRelation_);
    const HXRelationMetaDataPtr m1 = rel ? rel->relationM1() : nullptr;
    if (!m1) {
        log().info(QStringLiteral("HXFieldDB :El campo de la relación debe estar relacionado en M1"));
        return;
    }
    HXManager* mgr = cursor_->manager();
    const HXTableMetaDataPtr ft = mgr ? mgr->metadata(m1->foreignTable()) : nullptr;
    if (!ft || !ft->field(m1->foreignField())) return;
    const QVariant key = cursor_->valueBuffer(fieldRelation_);
    const QString where = mgr->formatAssignValue(ft->field(m1->foreignField()), key, true);
    const QString assoc = cursor_->filterAssoc(fieldRelation_, ft.get()).toString();
    HXSqlQuery q(QString(), cursor_->connectionName());
    if (!firstRow(q, ft->name(), foreignField_ + QLatin1Char(',') + m1->foreignField(), where, assoc, filter_)) return;
    const QVariant shown = q.value(0), code = q.value(1);
    if (shown.toString() != value().toString()) setValue(shown);
    // If the key in the row reads differently from the one in the buffer, the row's form replaces
    // it.
    if (code.toString() != key.toString()) cursor_->setValueBuffer(fieldRelation_, code);
}

}  // namespace corvane
