// Runs the launcher probe as a child process.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct ProbeRun {
    int status = -1;
    QString out;
    QString err;
};

struct ProbeOptions {
    QMap<QString, QString> env;  // added to a UTF-8 environment
    QStringList args;
    QString program;     // default: the probe's absolute path
    QString workingDir;  // default: the test's own
};

// The probe's absolute path and folder.
QString probePath();
QString probeDir();

ProbeRun runProbe(const ProbeOptions& options);
ProbeRun runCode(const QString& code, QMap<QString, QString> env = {});
