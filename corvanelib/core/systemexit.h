// How the start sequence ends, shared by the launcher and the start sequence.
//
// The start sequence is a plain C++ function registered in the launcher's
// frozen-module table under "__main__": `int mainScript()`. Returning n is the
// exit request with code n. Throwing SystemExit is an exit request with any code
// (none gives status 0, an integer that status, anything else 1). Throwing
// StartError is an uncaught error: the launcher raises it as that Python
// exception type, it is printed through sys.excepthook, and the status is 1.
// A Python error left pending when the function returns is handled the same way.
#pragma once

#include <QString>
#include <QVariant>

namespace corvane {

struct SystemExit {
    QVariant code;  // invalid QVariant = none
};

struct StartError {
    QString type;  // a Python built-in exception name: "ValueError", "ImportError", ...
    QString message;
};

using MainScriptFunction = int (*)();

}  // namespace corvane
