// The script runtime in the test interpreter: the namespace's Python side from
// the source tree, a local Qt display interface, the logging bridge, and a
// table runner for Python-side cases.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "core/logging.h"
#include "pyembed.h"

namespace corvane {
namespace test {

// Starts the interpreter and imports corvanelib.qsa once per process, with a
// local Qt display interface loaded (unless one already is).
void startRuntime();

// Runs source in a fresh namespace holding every name of corvanelib.qsa. The
// source defines `cases`, a list of (label, callable, expected); a callable
// that raises gives ("raises", exception class name). Answers one line per
// case whose result differs (an empty list when all hold), or the error.
QStringList failingCases(const QString& source);

// Runs statements in a fresh namespace holding every name of corvanelib.qsa;
// false on error (printed). The namespace stays as `ns` in __main__.
bool runInNamespace(const QString& source);

// Log lines of one logger (or of every logger with an empty name) while alive.
class LogCapture {
public:
    explicit LogCapture(const QString& logger = QString(), int level = Level::Debug);
    ~LogCapture();
    QStringList lines;
    QStringList matching(const QString& part) const;

private:
    int sink_ = 0;
    QString name_;
    int previousLevel_ = 0;
};

}  // namespace test
}  // namespace corvane
