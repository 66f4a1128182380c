// One field of a table definition.
//
// Answers that scripts see as None are given as a null QString (texts), an
// invalid QVariant (mixed answers) or a null pointer (objects).
#pragma once

#include "metadata/hxrelationmetadata.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace corvane {

class HXTableMetaData;
class HXFieldMetaData;
using HXFieldMetaDataPtr = std::shared_ptr<HXFieldMetaData>;

class HXFieldMetaData {
public:
    static const QString Serial;  // "serial"
    static const QString Unlock;  // "unlock"
    static const QString Check;   // "check"

    // An empty type is inferred from the digits and the length.
    HXFieldMetaData(const QString& name, const QString& alias, bool allowNull, bool isPrimaryKey,
                    const QString& type, int length = 0, bool calculated = false,
                    bool visible = true, bool editable = true, int partInteger = 4,
                    int partDecimal = 0, bool isIndex = false, bool isUnique = false,
                    bool contador = false, const QVariant& defaultValue = QVariant(),
                    bool outTransaction = false, const QString& regExpValidator = QString(),
                    bool visibleGrid = true, bool generated = true, bool isCompoundKey = false);
    // An empty definition.
    HXFieldMetaData();
    // A copy without owner: the same many-to-one relation, a fresh list of the other's relations.
    explicit HXFieldMetaData(const HXFieldMetaData* other);

    const QString& name() const { return fieldName_; }
    void setName(const QString& n) { fieldName_ = n; }
    QString alias() const;
    bool allowNull() const { return allowNull_; }
    bool isPrimaryKey() const { return isPrimaryKey_; }
    void setIsPrimaryKey(bool b) { isPrimaryKey_ = b; }
    bool isCompoundKey() const { return isCompoundKey_; }
    bool calculated() const { return calculated_; }
    void setCalculated(bool b) { calculated_ = b; }
    bool editable() const { return editable_; }
    void setEditable(bool b) { editable_ = b; }
    bool visible() const { return visible_; }
    void setVisible(bool b) { visible_ = b; }
    bool visibleGrid() const { return visibleGrid_; }
    void setVisibleGrid(bool b) { visibleGrid_ = b; }
    bool generated() const { return generated_; }
    void setGenerated(bool b) { generated_ = b; }
    bool isCounter() const { return contador_; }
    bool isIndex() const { return isIndex_; }
    bool isUnique() const { return isUnique_; }
    bool outTransaction() const { return outTransaction_; }
    const QString& regExpValidator() const { return regExpValidator_; }
    bool trimed() const { return trimmed_; }
    void setTrimed(bool b) { trimmed_ = b; }
    bool fullyCalculated() const { return fullyCalculated_; }
    void setFullyCalculated(bool b);
    HXTableMetaData* metadata() const;
    void setMetadata(HXTableMetaData* mtd);
    const QStringList& searchOptions() const { return searchOptions_; }
    const QStringList& optionsList() const { return optionsList_; }
    bool hasOptionsList() const { return hasOptionsList_; }
    const QList<HXRelationMetaDataPtr>& relationList() const { return relationList_; }
    HXRelationMetaDataPtr relationM1() const { return relationM1_; }
    HXFieldMetaDataPtr associatedField() const { return associatedField_.lock(); }
    const QString& associatedFieldName() const { return associatedFieldName_; }
    const QString& associatedFieldFilterTo() const { return associatedFieldFilterTo_; }

    const QString& type() const { return type_; }
    int length() const { return length_; }
    int partInteger() const { return partInteger_; }
    int partDecimal() const { return partDecimal_; }
    bool isCheck() const { return type_ == Check; }

    // None, a bool (for "bool" and "unlock") or the stored value.
    QVariant defaultValue();

    void addRelationMD(const HXRelationMetaDataPtr& relation);
    void setAssociatedField(const HXFieldMetaDataPtr& field, const QString& filterTo);
    void setAssociatedField(const QString& fieldName, const QString& filterTo);
    void setOptionsList(const QString& text);
    // Position of the option equal to the value's text; invalid when absent or none.
    QVariant getIndexOptionsList(const QVariant& value) const;
    void setSearchOptions(const QString& text);

    // Storage kind of a type name; a null text for unknown names.
    static QString hxDecodeType(const QString& typeName);

    // A plain condition written without the driver.
    QString formatAssignValue(const QString& fieldName, const QVariant& value, bool upper) const;

private:
    friend class HXTableMetaData;
    void setAlias(const QString& a) { alias_ = a; }
    const QString& rawAlias() const { return alias_; }

    QString fieldName_;
    QString alias_;
    bool allowNull_ = true;
    bool isPrimaryKey_ = false;
    QString type_;
    int length_ = 0;
    bool calculated_ = false;
    bool visible_ = true;
    bool editable_ = true;
    int partInteger_ = 4;
    int partDecimal_ = 0;
    bool isIndex_ = false;
    bool isUnique_ = false;
    bool contador_ = false;
    QVariant defaultValue_;
    bool outTransaction_ = false;
    QString regExpValidator_;
    bool visibleGrid_ = true;
    bool generated_ = true;
    bool isCompoundKey_ = false;
    bool fullyCalculated_ = false;
    bool trimmed_ = false;
    HXRelationMetaDataPtr relationM1_;
    QList<HXRelationMetaDataPtr> relationList_;
    QString associatedFieldName_;
    QString associatedFieldFilterTo_;
    std::weak_ptr<HXFieldMetaData> associatedField_;
    QStringList optionsList_;
    bool hasOptionsList_ = false;
    QStringList searchOptions_;
    QPointer<HXTableMetaData> mtd_;
};

}  // namespace corvane
