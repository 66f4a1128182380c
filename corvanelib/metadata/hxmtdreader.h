// Reader of table definitions (".mtd" documents, root TMD).
#pragma once

#include "metadata/hxtablemetadata.h"

#include <QDomElement>
#include <QStringList>
#include <optional>

namespace corvane {

class HXAccessRules;

// What reading a definition needs from its surroundings.
class HXMtdReaderContext {
public:
    virtual ~HXMtdReaderContext() = default;
    // Another table's definition (for the fields of query-backed tables).
    virtual HXTableMetaDataPtr metadata(const QString& name, bool quick) = 0;
    // The select entries of a query definition; nothing when it cannot be read.
    virtual std::optional<QStringList> queryFieldList(const QString& queryName) = 0;
    // The rules to apply to a new definition, or none.
    virtual HXAccessRules* accessRules() = 0;
};

namespace mtd {

// A definition from a document element; none when the element is null, has no name
// or holds a length or digit count that is not an integer.
HXTableMetaDataPtr readTable(const QDomElement& root, bool quick, HXMtdReaderContext& ctx);
// One field; none for a null element or a bad integer.
HXFieldMetaDataPtr readField(const QDomElement& e, bool visibleDefault = true, bool editableDefault = true);
HXRelationMetaDataPtr readRelation(const QDomElement& e);

// The select entries of a query definition text (blanks removed, split at ","); nothing
// when the text is not XML or lacks select, from or tables.
std::optional<QStringList> parseQueryFieldList(const QString& text);

// The alias as definitions show it: wrapper stripped and translated in "Metadata".
QString translatedAlias(const QString& text);

}  // namespace mtd
}  // namespace corvane
