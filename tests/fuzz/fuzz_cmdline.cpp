// The command line (arguments split at NUL) and the connection string of -c.
#include "fuzztarget.h"

#include "core/commandline.h"
#include "core/systemexit.h"

CORVANE_FUZZ_READER(cmdline) {
    const QStringList args = QString::fromUtf8(corvane::fuzz::bytes(data, size)).split(QChar(0));
    const corvane::CommandLineResult r = corvane::parseCommandLine(args);
    if (r.exitRequested || r.options.connection.isEmpty()) return 0;
    try {
        (void)corvane::translate_connstring(r.options.connection);
    } catch (const corvane::StartError&) {
        // The start sequence's documented refusal of a malformed string.
    }
    return 0;
}
