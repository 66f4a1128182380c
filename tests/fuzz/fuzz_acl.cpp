// The access-control document ("acl.xml") as the lists read it at start.
#include "fuzztarget.h"

#include "acl/hxaccesscontrollists.h"

CORVANE_FUZZ_READER(acl) {
    corvane::HXAccessControlLists lists;
    lists.init_(QString::fromUtf8(corvane::fuzz::bytes(data, size)));
    return 0;
}
