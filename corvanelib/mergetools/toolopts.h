// The options hxpremerge and hxalign share: [-q] [--debug] [--optdebug] files.
#pragma once

#include <QStringList>

namespace corvane::merge {

struct ToolOptions {
    bool quiet = false;
    bool debug = false;
    bool optdebug = false;
    QStringList files;
};

// Parses the command line (exits 2 on a bad one) and prints the options with --optdebug.
ToolOptions parseToolOptions(const QString& prog, const QStringList& args);

// Python's repr of a text, as the developer tools print option values.
QString pyRepr(const QString& s);

}  // namespace corvane::merge
