// The conversion driver: runs the converter's passes over files.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace corvane::qs {

struct DriverOptions {
    bool verbose = true;
    bool optdebug = false;
    bool debug = false;
    QString path;  // folder for the results; empty: beside the input
    bool topython = false;
    bool execPy = false;
    bool toxml = false;
    bool full = false;
    bool cache = false;
};

using DriverOutput = std::function<void(const QString&)>;

// Writes data to path through a file beside it renamed over path, so a reader sees the old
// file or the new one whole; no sync to disk (converted files can always be made again).
bool writeReplacing(const QString& path, const QByteArray& data, QString* error);

// Writes text to standard output at once.
void printOut(const QString& text);

// Runs the mode the options select over the files; failures are reported on out
// (standard output by default) and never thrown.
void execute(const DriverOptions& options, const QStringList& args, const DriverOutput& out = {});
// Passes 1 and 2 over one or more scripts, messages off unless verbose.
void pythonify(const QStringList& files, bool verbose = false, const DriverOutput& out = {});

// Parses a command line of postparse (withModes) or pytnyzer; -1 to go on, else the
// exit status (0 after --help, 2 for a malformed line, with its message on stderr).
int parseCommandLine(const QString& prog, const QStringList& arguments, bool withModes, DriverOptions* options,
                     QStringList* files);
QString describeOptions(const DriverOptions& options, const QStringList& files);

int postparseMain(const QStringList& arguments);

}  // namespace corvane::qs
