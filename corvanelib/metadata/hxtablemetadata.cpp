/*
 * Keeps the fields of one table or query in the order they were added, with name lists and alias
 * hashes that addFieldMD fills beside them. The queries about a field's properties go through
 * field(), a linear search that ignores case, and then ask the object it finds. The state sits in
 * one Data value, so a copy is a single assignment that shares the field objects. The QVariant
 * property answers can tell an absent field from a real false or zero, while the plain bool ones
 * say false for both.
 */
#include "metadata/hxtablemetadata.h"

#include "core/decorators.h"
#include "core/logging.h"

namespace corvane {

namespace {
const Logger& log() { return Logger::get(QStringLiteral("CursorTableModel")); }
}  // namespace

QVariant hxFieldTypeCode(const QString& type) {
    // Matching is exact: "string" and "counter" both give 3, while "String" is not found and ends
    // in the warning and an invalid value.
    static const QHash<QString, int> codes{
        {QStringLiteral("string"), 3},  {QStringLiteral("counter"), 3}, {QStringLiteral("uint"), 17},
        {QStringLiteral("bool"), 18},   {QStringLiteral("double"), 19}, {QStringLiteral("date"), 26},
        {QStringLiteral("time"), 27},   {QStringLiteral("serial"), 100}, {QStringLiteral("unlock"), 200},
        {QStringLiteral("check"), 300},
    };
    const auto it = codes.constFind(type);
    if (it != codes.constEnd())
        return *it;
    log().warning(QStringLiteral("FIXME:: No hay definido un valor numérico para el tipo %s"), type);
    return QVariant();
}

HXTableMetaData::HXTableMetaData(const QString& name, const QString& alias, const QString& query) {
    // Null and empty differ here: an empty but non-null alias still takes this branch, which
    // lower-cases the name and leaves the compound key null.
    if (!alias.isNull() || !query.isNull()) {
        d.name_ = name.toLower();
        d.alias_ = alias;
        d.query_ = query;
    } else {
        d.name_ = name;
        d.alias_ = name;
        d.compoundKey_ = std::make_shared<HXCompoundKey>();
    }
}

// A QObject cannot be copied, so only Data is taken over; the parent and the signal connections
// stay with the other object. A null pointer leaves the defaults: empty texts, no fields and no
// compound key.
HXTableMetaData::HXTableMetaData(const HXTableMetaData* other) {
    if (other)
        d = other->d;
}

bool HXTableMetaData::detectLocks() const {
    return CORVANE_MARK(BetaImplementation, [&] { return d.detectLocks_; }, this);
}

void HXTableMetaData::copy(const HXTableMetaData* other) {
    if (!other || other == this)
        return;
    // The fields are shared, not cloned, and their metadata() still names the earlier owner. An
    // alias changed on one of them shows in both tables.
    d = other->d;
}

void HXTableMetaData::addFieldMD(const HXFieldMetaDataPtr& given) {
    if (!given)
        return;
    HXFieldMetaDataPtr f = given;
    // The first table to receive an ownerless field becomes its owner. The tests against this
    // further down rely on it to decide whether the field may be renamed.
    if (!f->metadata())
        f->setMetadata(this);
    QString alias = f->alias();
    if (d.aliasFieldMap_.contains(alias)) {
        // Aliases are hash keys, so a repeated one would overwrite the earlier entry. With three
        // aliases stored, "Code" among them, a second "Code" becomes "Code(4)": the number comes
        // from the size of the map, not from how often the alias occurs.
        alias = QStringLiteral("%1(%2)").arg(alias).arg(d.aliasFieldMap_.size() + 1);
        // A field owned by another definition (a query-backed table shares its base
        // tables' fields) is not renamed: this table gets its own copy.
        if (f->metadata() != this) {
            f = std::make_shared<HXFieldMetaData>(given.get());
            f->setMetadata(this);
        }
    }
    // Only a field this table owns gets the alias written back; for a shared one just the maps
    // below record it. The test uses the raw alias, so a text that alias() gives differently from
    // the stored one is written back too.
    if (f->rawAlias() != alias && f->metadata() == this)
        f->setAlias(alias);
    d.fieldList_.append(f);
    // This list is lower-cased, while the two hashes keep the name as the field gives it, so a
    // hash lookup must use that same case.
    d.fieldsNames_.append(f->name().toLower());
    d.aliasFieldMap_.insert(alias, f->name());
    d.fieldAliasMap_.insert(f->name(), alias);
    if (f->type() == HXFieldMetaData::Unlock)
        d.fieldsNamesUnlock_.append(f->name());
    // When several fields are marked as primary key, the last one added wins.
    if (f->isPrimaryKey())
        d.primaryKey_ = f->name().toLower();
}

void HXTableMetaData::removeFieldMD(const QString& name) {
    if (name.isEmpty())
        return;
    const QString n = name.toLower();
    // Only the first match is taken out, and the positions of the fields after it drop by one. The
    // loop must stop here because the list has just changed under its index.
    for (int i = 0; i < d.fieldList_.size(); ++i) {
        if (d.fieldList_[i]->name().toLower() == n) {
            d.fieldList_.removeAt(i);
            break;
        }
    }
    d.fieldsNames_.removeOne(n);
}

QString HXTableMetaData::primaryKey(bool prefixTable) const {
    if (d.primaryKey_.isEmpty())
        return QString();
    // A key that already carries a prefix is returned as it is, whatever prefixTable says.
    // Otherwise key "id" of table "orders" gives "orders.id" with the prefix and "id" without it.
    if (d.primaryKey_.contains(QLatin1Char('.')))
        return d.primaryKey_;
    if (prefixTable)
        return d.name_ + QLatin1Char('.') + d.primaryKey_;
    return d.primaryKey_;
}

HXFieldMetaDataPtr HXTableMetaData::field(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    const QString n = name.toLower();
    // If two fields share a name, the one added first is found.
    for (const auto& f : d.fieldList_)
        if (f->name().toLower() == n)
            return f;
    return nullptr;
}

QString HXTableMetaData::fieldNameToAlias(const QString& name) const {
    // An empty name comes back unchanged, while an absent field gives a null text.
    if (name.isEmpty())
        return name;
    const auto f = field(name);
    return f ? f->alias() : QString();
}

QString HXTableMetaData::fieldAliasToName(const QString& alias) const {
    if (alias.isEmpty())
        return alias;
    const QString a = alias.toLower();
    // The alias hash is case-sensitive and may hold both "Code" and "code"; this search ignores
    // case and gives the field added first.
    for (const auto& f : d.fieldList_)
        if (f->alias().toLower() == a)
            return f->name();
    return QString();
}

QVariant HXTableMetaData::fieldType(const QString& name) const {
    const auto f = field(name);
    return f ? hxFieldTypeCode(f->type()) : QVariant();
}

QVariant HXTableMetaData::fieldIsPrimaryKey(const QString& name) const {
    const auto f = field(name);
    return f ? QVariant(f->isPrimaryKey()) : QVariant();
}

bool HXTableMetaData::fieldIsCounter(const QString& name) const {
    const auto f = field(name);
    return f && f->isCounter();
}

bool HXTableMetaData::fieldAllowNull(const QString& name) const {
    const auto f = field(name);
    return f && f->allowNull();
}

bool HXTableMetaData::fieldIsUnique(const QString& name) const {
    const auto f = field(name);
    return f && f->isUnique();
}

QVariant HXTableMetaData::fieldIsIndex(const QString& name) const {
    const auto f = field(name);
    // The position counts from zero. indexOf compares the pointers, so it finds the very object
    // that field() returned.
    return f ? QVariant(d.fieldList_.indexOf(f)) : QVariant();
}

QVariant HXTableMetaData::fieldTableM1(const QString& name) const {
    // False stands for an empty name only; an absent field and a field without a many-to-one
    // relation both give an invalid value.
    if (name.isEmpty())
        return false;
    const auto f = field(name);
    return f && f->relationM1() ? QVariant(f->relationM1()->foreignTable()) : QVariant();
}

QVariant HXTableMetaData::fieldForeignFieldM1(const QString& name) const {
    if (name.isEmpty())
        return false;
    const auto f = field(name);
    return f && f->relationM1() ? QVariant(f->relationM1()->foreignField()) : QVariant();
}

QVariant HXTableMetaData::relation(const QString& name, const QString& foreignField,
                                   const QString& foreignTable) const {
    if (name.isEmpty())
        return false;
    const auto f = field(name);
    if (!f)
        return QVariant();
    // Relations store their foreign names in lower case, so the arguments have to be lowered
    // before the comparison.
    const QString ff = foreignField.toLower();
    const QString ft = foreignTable.toLower();
    auto matches = [&](const HXRelationMetaDataPtr& r) {
        return r && r->foreignField() == ff && r->foreignTable() == ft;
    };
    // The many-to-one relation is tried first and wins over an equal entry in the list. A field
    // that exists but has no matching relation gives false, unlike the invalid value for an absent
    // field.
    if (matches(f->relationM1()))
        return QVariant::fromValue(f->relationM1());
    for (const auto& r : f->relationList())
        if (matches(r))
            return QVariant::fromValue(r);
    return false;
}

QVariant HXTableMetaData::fieldLength(const QString& name) const {
    const auto f = field(name);
    return f ? QVariant(f->length()) : QVariant();
}

QVariant HXTableMetaData::fieldPartInteger(const QString& name) const {
    const auto f = field(name);
    return f ? QVariant(f->partInteger()) : QVariant();
}

QVariant HXTableMetaData::fieldPartDecimal(const QString& name) const {
    const auto f = field(name);
    return f ? QVariant(f->partDecimal()) : QVariant();
}

QVariant HXTableMetaData::fieldCalculated(const QString& name) const {
    const auto f = field(name);
    return f ? QVariant(f->calculated()) : QVariant();
}

QVariant HXTableMetaData::fieldVisible(const QString& name) const {
    const auto f = field(name);
    return f ? QVariant(f->visible()) : QVariant();
}

QStringList HXTableMetaData::fieldListPrefixed() const {
    QStringList out;
    for (const auto& f : d.fieldList_)
        out.append(d.name_ + QLatin1Char('.') + f->name());
    return out;
}

QVariant HXTableMetaData::indexPos(const QString& name) const {
    // Unlike field(), this comparison respects case: "Code" does not find a field named "code".
    for (int i = 0; i < d.fieldList_.size(); ++i)
        if (d.fieldList_[i]->name() == name)
            return i;
    log().warning("HXTableMetaData.indexPos(%s) No encontrado", name);
    return QVariant();
}

std::optional<QList<HXFieldMetaDataPtr>> HXTableMetaData::fieldListOfCompoundKey(const QString& name) const {
    // A match gives the whole field list of the key, not just the named field. A null key counts
    // as one that lacks the field.
    if (d.compoundKey_ && d.compoundKey_->hasField(name))
        return d.compoundKey_->fieldList();
    return std::nullopt;
}

HXFieldMetaDataPtr HXTableMetaData::indexFieldObject(int position, bool show_exception) const {
    // Valid positions run from 0 to size - 1, so a negative one or an empty list ends in null,
    // with the warning only if show_exception is set.
    if (position >= 0 && position < d.fieldList_.size())
        return d.fieldList_[position];
    if (show_exception)
        log().warning("HXTableMetadata(%s).indexField() Posicion %s no encontrado", d.name_, position);
    return nullptr;
}

}  // namespace corvane
