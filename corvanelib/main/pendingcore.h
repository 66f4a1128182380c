// Stand-ins for the core's command line, package state and deployed copy, with
// the core's names and signatures, until those land in corvanelib/core. Only
// the start sequence includes this header; it goes away with the merge.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct CorvaneOptions {
    QString project;
    QString connection;
    int verbose = 0;
    int quiet = 0;
    bool trace_debug = false;
    bool log_time = false;
    bool trace_signals = false;
    QString action;
    bool no_python_cache = false;
    bool preload = false;
    QString forceload;
    QString dgi = QStringLiteral("qt");
    QString dgi_parameter;
    bool test = false;
    QStringList positional;
    int loglevel = 30;
    int debug_level = 200;
};

struct CommandLineResult {
    CorvaneOptions options;
    bool exitRequested = false;
    int exitStatus = 0;
    QString out;
    QString err;
};

CommandLineResult parse_options(const QStringList& args, const QString& prog = QStringLiteral("corvane"));
void exitIfRequested(const CommandLineResult& result);

struct ConnectionParameters {
    QString user = QStringLiteral("postgres");
    QString password;
    QString driver_alias = QStringLiteral("");
    QString host = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("5432");
    QString dbname = QStringLiteral("");
};
ConnectionParameters translate_connstring(const QString& connstring);

struct PackageState {
    bool no_python_cache = false;
    std::optional<QString> base_dir;
    void* dgi = nullptr;
    bool frozen = true;
    QString packageDir = QStringLiteral(":/corvanelib");
};
PackageState& package();

QString filedir(const QStringList& parts);
template <class... P> QString filedir(const P&... parts) { return filedir(QStringList{QString(parts)...}); }

void download_files(bool isDeployed, const QString& workDir,
                    const QString& corvanelibSource = QStringLiteral(":/corvanelib"),
                    const QString& shareSource = QStringLiteral(":/share"));

}  // namespace corvane
