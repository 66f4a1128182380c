// Runs the real program in a working folder, for the tests that start it as a
// user would.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace corvane::test {


struct Outcome {
    int status = -1;
    bool finished = false;
    QString out, err;
};

// Starts corvane with the arguments; env entries with an empty value are unset.
inline Outcome runCorvane(const QString& folder, const QStringList& args, const QMap<QString, QString>& env = {},
               int timeoutMs = 60000) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto it = env.begin(); it != env.end(); ++it) {
        if (it.value().isEmpty())
            e.remove(it.key());
        else
            e.insert(it.key(), it.value());
    }
    QProcess corvane;
    corvane.setProcessEnvironment(e);
    corvane.setWorkingDirectory(folder);
    corvane.start(QStringLiteral(CORVANE_EXE), args);
    Outcome r;
    r.finished = corvane.waitForFinished(timeoutMs);
    if (!r.finished) {
        corvane.kill();
        corvane.waitForFinished();
    }
    r.status = corvane.exitStatus() == QProcess::NormalExit ? corvane.exitCode() : 128 + corvane.exitCode();
    r.out = QString::fromUtf8(corvane.readAllStandardOutput());
    r.err = QString::fromUtf8(corvane.readAllStandardError());
    return r;
}

// Stores a module folder in a SQLite database through the program's loader.
inline bool loadModule(const QString& folder, const QString& database, const QString& module) {
    QProcess load;
    load.setWorkingDirectory(folder);
    load.start(QStringLiteral(CORVANE_LOADMOD), {database, module});
    return load.waitForFinished(60000) && load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0;
}

inline bool writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

}  // namespace corvane::test
