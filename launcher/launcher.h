// Process entry of the program: configures and starts the embedded interpreter,
// runs the start sequence registered as "__main__" and turns the way it ended
// into the exit status.
#pragma once

#include "core/pyinterp.h"
#include "core/systemexit.h"

#include <QString>

class QTextCodec;

namespace corvane {

// A built-in module: name and initialisation function; a table ends with {nullptr, nullptr}.
using ExtensionModule = struct _inittab;

// The program's own built-in modules (generated from CORVANE_BUILTIN_MODULES).
extern ExtensionModule builtinModules[];

// Start functions by module name; a table ends with {nullptr, nullptr}.
struct FrozenScript {
    const char* name;
    MainScriptFunction run;
};
// Installs the table start_application runs the main module from (kept, not copied).
void setFrozenScripts(const FrozenScript* table);

// Runs the whole start: interpreter, search path, main module, exit status.
// `extensions` and `pathList` (ends with nullptr) may be null.
int start_application(int argc, char** argv, ExtensionModule* extensions, const char* mainName,
                      const char* const* pathList);

// Exit status for the error the interpreter holds; finalises the interpreter.
int handle_exception();

// Records the executable folder from sys.executable, else from `argv0`.
void launchtools_init_executable_dir(const QString& argv0);
// The recorded folder, or a null text before it is recorded.
QString launchtools_get_executable_dir();

// One entry of the path list as it goes into sys.path: "$NAME" references
// replaced by the environment (decoded with `codec`), a relative path resolved
// against `executableDir`, the path cleaned.
QString expandPathEntry(const QString& entry, const QString& executableDir, QTextCodec* codec);

// The built-in module launchtools with its importer type qrcimporter.
extern "C" PyObject* PyInit_launchtools();

}  // namespace corvane
