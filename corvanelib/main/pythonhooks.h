// The start sequence's dealings with the embedded interpreter; each does nothing
// when no interpreter runs (tests, tools).
#pragma once

#include "core/utils.h"

#include <QStringList>

namespace corvane {

// sys.argv, else the process's command line.
QStringList startArguments();
// Uncaught errors of event handlers go to the plain traceback printer.
void installPlainExceptHook();
// "--trace-debug": the line tracer.
void installTraceit();
// Probe of the Qt core binding for the dependency check (version: Qt's).
DependencyProbe probeQtBinding();
void collectGarbage();

}  // namespace corvane
