// Module descriptions (".mod", XML or the older line form) as a folder load reads them.
#include "fuzztarget.h"

#include "project/hxmodulefolders.h"

CORVANE_FUZZ_READER(mod) {
    const auto file = corvane::fuzz::tempFile(data, size, QStringLiteral(".mod"));
    if (!file) return 0;
    corvane::HXModuleFolders folders;
    (void)folders.readModDescription(file->fileName());
    return 0;
}
