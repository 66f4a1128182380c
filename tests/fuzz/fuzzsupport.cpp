#include "fuzztarget.h"

#include "core/logging.h"

#include <QtGlobal>

namespace corvane::fuzz {

std::map<std::string, Reader>& readers() {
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

}  // namespace corvane::fuzz
