// The converter's use of the embedded interpreter: compile checks and load tests.
#pragma once

#include <QString>

namespace corvane::qs {

// Compiles module text without running it; false with the error text in *error.
bool compilePythonModule(const QString& text, const QString& fileName, QString* error);

enum class LoadResult { Loaded, NotFound, Failed };
// Loads a generated module as a source module named after its file name up to the
// first point; *trace gets the error's traceback when it fails.
LoadResult loadPythonModule(const QString& path, QString* trace);

}  // namespace corvane::qs
