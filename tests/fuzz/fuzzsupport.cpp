/*
 * Keeps the table that harnesses register their readers in, and the set-up helpers they share.
 */
#include "fuzztarget.h"

#include "core/logging.h"

#include <QDir>
#include <QtGlobal>

namespace corvane::fuzz {

std::map<std::string, Reader>& readers() {
    // Built on the first call, so Registration objects in other source files can use it during
    // static initialization, whatever their order.
    static std::map<std::string, Reader> table;
    return table;
}

void quietOnce() {
    static const bool done = [] {
        setStderrLogging(false);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)done;
}

std::unique_ptr<QTemporaryFile> tempFile(const uint8_t* data, size_t size, const QString& suffix) {
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/fuzzXXXXXX") + suffix);
    if (!file->open() || file->write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) return nullptr;
    // Closing flushes the bytes for readers that reopen the path.
    file->close();
    return file;
}

}  // namespace corvane::fuzz
