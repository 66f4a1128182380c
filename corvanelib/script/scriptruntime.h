// What the script runtime's Python side asks of the program: the display
// interface's class names and the signal-tracing switch.
#pragma once

#include <QString>

class QTextCodec;

namespace corvane {
namespace script {

// The C++ class name of the object the active display interface supplies under
// name; a null text when it supplies none (or no interface is loaded).
QString resolveObjectClass(const QString& name);
// The active display interface's alias ("Qt5"); a null text without one.
QString dgiAlias();
// Whether the active display interface uses a desktop (true without one).
bool dgiUseDesktop();

// QS text converted to module text by the script converter (the run-time
// compiler of Function); throws with the reasons when it does not convert.
QString convertScript(const QString& source);

// The text encoding of that name ("iso-8859-15", "utf-8" ...); throws
// std::invalid_argument for a name Qt does not know.
QTextCodec* codecNamed(const QString& name);

// "--trace-signals": script connections then report a raising slot with the
// connection that fired it.
void setSignalTracing(bool on);
bool signalTracing();

}  // namespace script
}  // namespace corvane
