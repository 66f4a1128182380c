/*
 * Does no work: logs one error and returns 1 for failure.
 */
#include "launcher/mainscript_fallback.h"

#include "core/logging.h"

namespace corvane {

int mainScript() {
    Logger::get(QStringLiteral("corvane.__main__")).error("This build has no start sequence.");
    return 1;
}

}  // namespace corvane
