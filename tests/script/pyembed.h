// The embedded interpreter for the binding tests, started the way the program
// starts it: our binding modules in the built-in table, Debian's PyQt5 on the
// search path, the traceback-printing hook, and the QApplication made by C++.
#pragma once

// Qt's "slots" macro breaks CPython's headers: keep it out of them whatever
// was included before.
#pragma push_macro("slots")
#undef slots
#include "core/pyinterp.h"
#pragma pop_macro("slots")

#include <QString>

namespace corvane {
namespace test {

// Starts the interpreter once per process (idempotent).
void startInterpreter();
// Runs source as the module name (replacing an earlier one); null on error,
// which is printed.
PyRef defineModule(const QString& name, const QString& source);
// Runs statements in __main__; false on error, which is printed.
bool exec(const QString& source);
// Evaluates an expression in __main__; null on error, which is printed.
PyRef eval(const QString& expression);

}  // namespace test
}  // namespace corvane
