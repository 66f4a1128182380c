/*
 * Keeps saved flag states in a list with the current one in front, and takes over as QObject
 * parent of each state added.
 */
#include "cursor/kzboolflagstate.h"

namespace corvane {

KZBoolFlagStateList::~KZBoolFlagStateList() { qDeleteAll(data_list__); }

void KZBoolFlagStateList::append(KZBoolFlagState* data) {
    if (!data) return;
    data->setParent(this);
    data_list__.append(data);
}

void KZBoolFlagStateList::pushOnTop(KZBoolFlagState* data) {
    if (!data) return;
    data->setParent(this);
    // Removing it first moves a state that is pushed again, instead of listing it twice and
    // deleting it twice in the destructor.
    data_list__.removeAll(data);
    data_list__.prepend(data);
}

void KZBoolFlagStateList::erase(KZBoolFlagState* data) {
    const int i = data_list__.indexOf(data);
    if (i < 0) return;
    delete data_list__.takeAt(i);
}

KZBoolFlagState* KZBoolFlagStateList::find(QObject* data) const {
    for (KZBoolFlagState* s : data_list__)
        if (s->modifier_() == data) return s;
    return nullptr;
}

KZBoolFlagState* KZBoolFlagStateList::current() const { return data_list__.isEmpty() ? nullptr : data_list__.first(); }

}  // namespace corvane
