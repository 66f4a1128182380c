// The fields that together form a table's key (shared with the table, not copied).
#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace corvane {

class HXFieldMetaData;
using HXFieldMetaDataPtr = std::shared_ptr<HXFieldMetaData>;

class HXCompoundKey {
public:
    HXCompoundKey() = default;
    explicit HXCompoundKey(const HXCompoundKey* other);

    void addFieldMD(const HXFieldMetaDataPtr& field);
    // Exact comparison of names.
    bool hasField(const QString& name) const;
    const QList<HXFieldMetaDataPtr>& fieldList() const { return fieldList_; }
    void copy(const HXCompoundKey* other);

private:
    QList<HXFieldMetaDataPtr> fieldList_;
};

using HXCompoundKeyPtr = std::shared_ptr<HXCompoundKey>;

}  // namespace corvane
