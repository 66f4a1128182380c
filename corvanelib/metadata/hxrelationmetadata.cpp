/*
 * Holds one link to a field of another table and decides which of its flags count. Foreign names
 * are lower-cased on entry, so HXTableMetaData::relation can compare them by plain equality after
 * lowering its own arguments.
 */
#include "metadata/hxrelationmetadata.h"

#include "core/decorators.h"

namespace corvane {

const QString HXRelationMetaData::RELATION_1M = QStringLiteral("1M");
const QString HXRelationMetaData::RELATION_M1 = QStringLiteral("M1");

HXRelationMetaData::HXRelationMetaData(const QString& foreignTable, const QString& foreignField,
                                       const QString& cardinality, bool deleteCascade,
                                       bool updateCascade, bool checkIn)
    : foreignTable_(foreignTable.toLower()),
      foreignField_(foreignField.toLower()),
      cardinality_(cardinality),
      deleteCascade_(deleteCascade),
      updateCascade_(updateCascade),
      checkIn_(checkIn) {}

bool HXRelationMetaData::deleteCascade() const {
    // The cardinality test is exact: a relation built with "1M" and deleteCascade true still
    // answers false here, and so does one with "m1".
    return CORVANE_MARK(BetaImplementation, [&] { return deleteCascade_ && cardinality_ == RELATION_M1; }, this);
}

bool HXRelationMetaData::updateCascade() const {
    return CORVANE_MARK(BetaImplementation, [&] { return updateCascade_ && cardinality_ == RELATION_M1; }, this);
}

bool HXRelationMetaData::checkIn() const {
    return CORVANE_MARK(BetaImplementation, [&] { return checkIn_; }, this);
}

}  // namespace corvane
