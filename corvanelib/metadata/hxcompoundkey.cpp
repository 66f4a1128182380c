/*
 * Keeps the ordered fields of a key as shared pointers, so copies of a key refer to the same field
 * objects. Null fields are refused on entry, which lets hasField dereference without checking.
 */
#include "metadata/hxcompoundkey.h"

#include "metadata/hxfieldmetadata.h"

namespace corvane {

HXCompoundKey::HXCompoundKey(const HXCompoundKey* other) {
    if (other)
        fieldList_ = other->fieldList_;
}

void HXCompoundKey::addFieldMD(const HXFieldMetaDataPtr& field) {
    if (field)
        fieldList_.append(field);
}

bool HXCompoundKey::hasField(const QString& name) const {
    for (const auto& f : fieldList_)
        if (f->name() == name)
            return true;
    return false;
}

void HXCompoundKey::copy(const HXCompoundKey* other) {
    if (!other || other == this)
        return;
    fieldList_ = other->fieldList_;
}

}  // namespace corvane
