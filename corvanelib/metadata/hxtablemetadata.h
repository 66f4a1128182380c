// One table, or query-backed table, as the rest of the system sees it.
//
// Answers that scripts see as None are given as a null QString (texts), an
// invalid QVariant (mixed answers such as none-or-false) or a null pointer.
#pragma once

#include "metadata/hxcompoundkey.h"
#include "metadata/hxfieldmetadata.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace corvane {

class HXTableMetaData;
using HXTableMetaDataPtr = std::shared_ptr<HXTableMetaData>;

class HXTableMetaData : public QObject {
    Q_OBJECT
public:
    // With an alias and/or a query (non-null texts): the name is lower-cased and no
    // compound key is set. A name alone keeps its case, is its own alias and gets an
    // empty compound key.
    explicit HXTableMetaData(const QString& name, const QString& alias = QString(),
                             const QString& query = QString());
    // A member-wise copy: the same field objects, compound key and relations.
    explicit HXTableMetaData(const HXTableMetaData* other);

    const QString& name() const { return d.name_; }
    void setName(const QString& n) { d.name_ = n; }
    const QString& alias() const { return d.alias_; }
    void setAlias(const QString& a) { d.alias_ = a; }
    const QString& query() const { return d.query_; }
    void setQuery(const QString& q) { d.query_ = q; }
    bool isQuery() const { return !d.query_.isEmpty(); }

    void addFieldMD(const HXFieldMetaDataPtr& field);
    void removeFieldMD(const QString& name);
    void setCompoundKey(const HXCompoundKeyPtr& key) { d.compoundKey_ = key; }
    HXCompoundKeyPtr compoundKey() const { return d.compoundKey_; }

    // Null text when the table has no primary key.
    QString primaryKey(bool prefixTable = false) const;
    QString fieldNameToAlias(const QString& name) const;
    QString fieldAliasToName(const QString& alias) const;
    // Numeric type code; invalid for an empty name, an absent field or a type without code.
    QVariant fieldType(const QString& name) const;
    QVariant fieldIsPrimaryKey(const QString& name) const;  // invalid for empty/absent
    bool fieldIsCounter(const QString& name) const;
    bool fieldAllowNull(const QString& name) const;
    bool fieldIsUnique(const QString& name) const;
    QVariant fieldIsIndex(const QString& name) const;         // position or invalid
    QVariant fieldTableM1(const QString& name) const;         // false, invalid or text
    QVariant fieldForeignFieldM1(const QString& name) const;  // false, invalid or text
    // false, invalid or a HXRelationMetaDataPtr.
    QVariant relation(const QString& name, const QString& foreignField, const QString& foreignTable) const;
    QVariant fieldLength(const QString& name) const;
    QVariant fieldPartInteger(const QString& name) const;
    QVariant fieldPartDecimal(const QString& name) const;
    QVariant fieldCalculated(const QString& name) const;
    QVariant fieldVisible(const QString& name) const;
    HXFieldMetaDataPtr field(const QString& name) const;
    // fieldList(prefix_table=False) gives the objects, fieldList(True) the "table.field" texts.
    const QList<HXFieldMetaDataPtr>& fieldList() const { return d.fieldList_; }
    QStringList fieldListPrefixed() const;
    QVariant indexPos(const QString& name) const;
    std::optional<QList<HXFieldMetaDataPtr>> fieldListOfCompoundKey(const QString& name) const;
    const QStringList& fieldsNames() const { return d.fieldsNames_; }
    const QStringList& fieldsNamesUnlock() const { return d.fieldsNamesUnlock_; }
    const QHash<QString, QString>& aliasFieldMap() const { return d.aliasFieldMap_; }
    const QHash<QString, QString>& fieldAliasMap() const { return d.fieldAliasMap_; }

    bool concurWarn() const { return d.concurWarn_; }
    void setConcurWarn(bool b = true) { d.concurWarn_ = b; }
    bool detectLocks() const;  // marked "WARN: Beta impl."
    void setDetectLocks(bool b = true) { d.detectLocks_ = b; }
    bool FTSFunction() const { return d.ftsfun_; }
    void setFTSFunction(bool b) { d.ftsfun_ = b; }
    bool inCache() const { return d.inCache_; }
    void setInCache(bool b = true) { d.inCache_ = b; }

    void copy(const HXTableMetaData* other);
    HXFieldMetaDataPtr indexFieldObject(int position, bool show_exception = true) const;

private:
    struct Data {
        QString name_;
        QString alias_;
        QList<HXFieldMetaDataPtr> fieldList_;
        HXCompoundKeyPtr compoundKey_;
        QString query_;
        QStringList fieldsNames_;
        QHash<QString, QString> aliasFieldMap_;
        QHash<QString, QString> fieldAliasMap_;
        QStringList fieldsNamesUnlock_;
        QString primaryKey_;
        bool concurWarn_ = false;
        bool detectLocks_ = false;
        bool ftsfun_ = false;
        bool inCache_ = false;
    };
    Data d;
};

// Numeric code of a type name as fieldType gives it; invalid (with its warning) when there is none.
QVariant hxFieldTypeCode(const QString& type);

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::HXRelationMetaDataPtr)
