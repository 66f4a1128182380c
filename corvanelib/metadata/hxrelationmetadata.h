// One link from a field to a field of another table.
#pragma once

#include <QString>
#include <memory>

namespace corvane {

class HXRelationMetaData {
public:
    static const QString RELATION_1M;  // "1M": the foreign table holds many rows per value
    static const QString RELATION_M1;  // "M1": this field refers to one foreign row

    HXRelationMetaData(const QString& foreignTable, const QString& foreignField,
                       const QString& cardinality, bool deleteCascade = false,
                       bool updateCascade = false, bool checkIn = true);

    const QString& field() const { return field_; }
    void setField(const QString& name) { field_ = name.toLower(); }
    const QString& foreignTable() const { return foreignTable_; }
    const QString& foreignField() const { return foreignField_; }
    const QString& cardinality() const { return cardinality_; }
    // The cascade flags count only for a many-to-one relation. The three flags are
    // marked "WARN: Beta impl.".
    bool deleteCascade() const;
    bool updateCascade() const;
    bool checkIn() const;

private:
    QString field_;
    QString foreignTable_;
    QString foreignField_;
    QString cardinality_;
    bool deleteCascade_;
    bool updateCascade_;
    bool checkIn_;
};

using HXRelationMetaDataPtr = std::shared_ptr<HXRelationMetaData>;

}  // namespace corvane
