/*
 * Registers the mainScript chosen at build time as "__main__" before calling start_application,
 * which runs it from that table; the result becomes the process exit status.
 */
#include "launcher/launcher.h"

#ifdef CORVANE_HAVE_MAIN
#include "main/mainscript.h"
#else
#include "launcher/mainscript_fallback.h"
#endif

namespace {

const corvane::FrozenScript frozenScripts[] = {
    {"__main__", corvane::mainScript},
    {nullptr, nullptr},
};

// Relative to the executable's folder.
const char* const pathList[] = {"./", "./libs", nullptr};

}  // namespace

int main(int argc, char** argv) {
    corvane::setFrozenScripts(frozenScripts);
    return corvane::start_application(argc, argv, corvane::builtinModules, "__main__", pathList);
}
