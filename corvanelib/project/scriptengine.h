// The project's use of the embedded interpreter: the glue module, the script
// namespace the lazily built entries go into, loading script files as modules,
// the empty script, converting QS scripts, and values between Qt and Python.
// Main thread only, with the interpreter started.
#pragma once

#include "core/pyinterp.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace corvane {

class Project;

// QS text in, module text out; nothing with *error set when it cannot convert.
using ScriptConverter = std::function<std::optional<QString>(const QString& qsText, QString* error)>;
void setScriptConverter(ScriptConverter converter);
// The same converter without its compile check: the engine compiles the module once
// itself and runs that code when the module is loaded.
void setUncheckedScriptConverter(ScriptConverter converter);
// The installed converter's module text; nothing with *error set without one.
std::optional<QString> convertScript(const QString& qsText, QString* error);
// Whether a generated module was written by the converter in use (true without a check).
using ConversionCheck = std::function<bool(const QString& modulePath)>;
void setConversionCheck(ConversionCheck check);
bool isCurrentConversion(const QString& modulePath);

class ScriptEngine {
public:
    explicit ScriptEngine(Project& project) : project_(project) {}

    // True when the interpreter runs and the glue module is in place (it needs
    // PyQt5 and the _corvane binding).
    bool ready();
    void shutdown();

    // The namespace every script sees. Without one set, corvanelib.qsa's, or a
    // private dictionary when that module cannot be imported. It always holds
    // FormDBWidget (the binding's class when it brings none).
    void setNamespace(PyObject* dict);
    PyObject* nameSpace();
    bool nsHas(const QString& name);
    void nsSet(const QString& name, PyObject* value);
    // Removes every lazily built entry.
    void dropLazyEntries();

    PyObject* glue() { return glue_.get(); }
    PyRef emptyScript();
    // The action as scripts see it: a QObject named like the action, owned by Python.
    PyRef newActionHolder(const QString& name);
    PyRef newFormHolder(PyObject* action);
    // The project as scripts see it (a QObject with call by dotted name); borrowed.
    PyObject* projectObject();
    // A lazily built entry named `name` over a loader.
    PyRef newLoader(std::function<PyRef()> loader, const QString& name);
    // Runs the file as the module `name`; null with *error (the trace) on failure. A
    // module this engine converted runs the code compiled then, while the file still
    // holds the text it was compiled from.
    PyRef loadModule(const QString& name, const QString& path, QString* error);

    // Converts a QS file into the module file `target` (UTF-8, written in place
    // atomically); a module that does not compile is not written. False with the reason.
    bool convert(const QString& qsPath, const QString& target, QString* error);

    // The pending Python error as text with its trace (cleared); empty without
    // one. An exit request or a keyboard interrupt ends the program instead, as
    // the launcher's exit table says.
    static QString takeError();
    // A Python callable running the function (null result with an error set = raise).
    static PyRef cfunction(std::function<PyObject*(PyObject* args)> fn);

    // The program's one conversion (script/pycall.h); a list becomes a tuple.
    PyRef toPython(const QVariantList& list);
    static PyRef toPython(const QVariant& v);
    static QVariant toVariant(PyObject* o);

private:
    Project& project_;
    PyRef glue_;
    PyRef ns_;
    PyRef projectObject_;
    struct Compiled {
        QByteArray text;
        PyRef code;
    };
    QHash<QString, Compiled> compiled_;  // modules converted here, by path

    void seedNamespace();
};

}  // namespace corvane

