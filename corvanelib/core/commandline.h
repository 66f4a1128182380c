// The program's command line, its logging set-up and the connection string.
#pragma once

#include <QString>
#include <QStringList>

#include "core/optionparser.h"

namespace corvane {

// The parsed command line; field names are the option destinations. A null
// QString stands for "no value given".
struct CorvaneOptions {
    QString project;        // -l, --load
    QString connection;     // -c, --connect
    int verbose = 0;        // -v, counted
    int quiet = 0;          // -q, counted
    bool trace_debug = false;
    bool log_time = false;
    bool trace_signals = false;
    QString action;         // -a, --action
    bool no_python_cache = false;
    bool preload = false;
    QString forceload;      // --force-load
    QString dgi = QStringLiteral("qt");
    QString dgi_parameter;
    bool test = false;
    QStringList positional;  // accepted and ignored

    int loglevel = 30;       // 30 + 5 * (quiet - verbose)
    int debug_level = 200;
};

struct CommandLineResult {
    CorvaneOptions options;
    bool exitRequested = false;  // "-h" (status 0) or a malformed line (status 2)
    int exitStatus = 0;
    QString out;  // text for standard output
    QString err;  // text for standard error
};

// The option table of the program.
OptionParser corvaneOptionParser(const QString& prog = QStringLiteral("corvane"));

// Parses the arguments after the program name; no output, no logging set-up.
CommandLineResult parseCommandLine(const QStringList& args, const QString& prog = QStringLiteral("corvane"));

// The root handler's line format for the options (--log-time wins).
QString logFormatFor(const CorvaneOptions& options);

// parseCommandLine, then: on an exit request, writes out/err to standard output /
// standard error and returns (the start sequence turns it into SystemExit);
// otherwise sets up logging (root level loglevel, the chosen format), logs
// "LOG LEVEL: %s  DEBUG LEVEL: %s" at debug and puts the form reader's loggers
// at WARNING.
CommandLineResult parse_options(const QStringList& args, const QString& prog = QStringLiteral("corvane"));

// Throws SystemExit with the status when the result asks to end the program.
void exitIfRequested(const CommandLineResult& result);

struct ConnectionParameters {
    QString user = QStringLiteral("postgres");
    QString password;  // null: no password
    QString driver_alias = QStringLiteral("");
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("5432");
    QString dbname = QStringLiteral("");
};

// "user:passwd:driver_alias@host:port/database". Throws StartError{"ValueError", ...}
// for a malformed string. The user part is everything before the last "@", so a
// password may hold "@"; the password is masked in the debug line.
ConnectionParameters translate_connstring(const QString& connstring);

}  // namespace corvane
