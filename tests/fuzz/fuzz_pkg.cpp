// Module packages as the package loader reads them: the version, then records
// until one does not read whole.
#include "fuzztarget.h"

#include "project/kzunpacker.h"

CORVANE_FUZZ_READER(pkg) {
    const auto file = corvane::fuzz::tempFile(data, size, QStringLiteral(".pkg"));
    if (!file) return 0;
    corvane::KZUnpacker unpacker(file->fileName());
    (void)unpacker.getVersion();
    // Each record takes at least its four length bytes.
    for (size_t i = 0; i <= size / 4 + 1; ++i) {
        (void)(i % 2 ? unpacker.getBinary() : QByteArray(unpacker.getText().toUtf8()));
        if (!unpacker.lastOk()) break;
    }
    (void)unpacker.errorMessages();
    return 0;
}
