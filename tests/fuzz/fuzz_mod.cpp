// Module descriptions (".mod", XML or the older line form) as a folder load reads them.
#include "fuzztarget.h"

#include "project/hxmodulefolders.h"

#include <QDir>
#include <QTemporaryFile>

CORVANE_FUZZ_READER(mod) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fuzzXXXXXX.mod"));
    if (!file.open()) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    corvane::HXModuleFolders folders;
    (void)folders.readModDescription(file.fileName());
    return 0;
}
