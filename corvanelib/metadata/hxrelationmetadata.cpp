#include "metadata/hxrelationmetadata.h"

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

}  // namespace corvane
