// How the start sequence ends, shared by the launcher and the start sequence.
//
// The start sequence is a plain C++ function registered in the launcher's
// frozen-module table under "__main__": `int mainScript()`. Returning n is the
// exit request with code n. Throwing SystemExit is an exit request with any code
// (none gives status 0, an integer that status, anything else 1). Throwing
// StartError is an uncaught error: the launcher raises it as that Python
// exception type, it is printed through sys.excepthook, and the status is 1.
// A Python error left pending when the function returns is handled the same way.
//
// Where an exit request cannot be thrown up to the launcher (an error hook, a
// script hook running under the event loop), endProgram ends the process the
// launcher's way: the interpreter finalised once, buffered output flushed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <exception>

namespace corvane {

struct SystemExit {
    QVariant code;  // invalid QVariant = none

    // The launcher's status for it: none 0, an integer that integer, else 1.
    int status() const {
        if (!code.isValid() || code.isNull()) return 0;
        bool ok = false;
        const int n = code.toInt(&ok);
        return ok && (code.userType() == QMetaType::Int || code.userType() == QMetaType::LongLong) ? n : 1;
    }
};

struct StartError : std::exception {
    StartError(QString type_, QString message_)
        : type(std::move(type_)), message(std::move(message_)), what_((type + QStringLiteral(": ") + message).toUtf8()) {}
    const char* what() const noexcept override { return what_.constData(); }

    QString type;  // a Python built-in exception name: "ValueError", "ImportError", ...
    QString message;

private:
    QByteArray what_;
};

using MainScriptFunction = int (*)();

// The launcher's way of ending the process with a status; set once by the launcher.
using ProgramEnd = void (*)(int status);
void setProgramEnd(ProgramEnd end);
// Ends the process through the launcher's routine; without one (a library used
// on its own) throws SystemExit{status}.
[[noreturn]] void endProgram(int status);

}  // namespace corvane
