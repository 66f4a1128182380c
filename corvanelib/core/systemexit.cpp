#include "core/systemexit.h"

#include <cstdlib>

namespace corvane {

namespace {
ProgramEnd g_end = nullptr;
}

void setProgramEnd(ProgramEnd end) { g_end = end; }

void endProgram(int status) {
    if (g_end) g_end(status);
    // A routine that returns did not end the process: the caller's stack unwinds.
    throw SystemExit{status};
}

}  // namespace corvane
