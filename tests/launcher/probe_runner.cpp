/*
 * Starts the probe as a child process, waits for its end and hands back its status and both output
 * streams decoded as UTF-8. runCode puts the Python text in PROBE_CODE and goes through runProbe.
 * A status of -1 means the probe did not start or finish in time, and -2 that it crashed.
 */
#include "probe_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

QString probePath() { return QFileInfo(QStringLiteral(LAUNCHER_PROBE)).canonicalFilePath(); }
QString probeDir() { return QFileInfo(probePath()).absolutePath(); }

ProbeRun runProbe(const ProbeOptions& o) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Inserted last, so a caller's value replaces the inherited one and even LC_ALL.
    for (auto it = o.env.begin(); it != o.env.end(); ++it) env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    if (!o.workingDir.isEmpty()) p.setWorkingDirectory(o.workingDir);
    p.start(o.program.isEmpty() ? probePath() : o.program, o.args);
    ProbeRun r;
    if (!p.waitForFinished(120000)) {
        r.err = QStringLiteral("probe did not finish: ") + p.errorString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ProbeRun runCode(const QString& code, QMap<QString, QString> env) {
    env.insert(QStringLiteral("PROBE_CODE"), code);
    return runProbe(ProbeOptions{env, {}, {}, {}});
}
