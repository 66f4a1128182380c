// A demo database in a fresh working folder, and a run of the real program
// that is ended by its process id once it has said what the test waits for.
#pragma once

#include "../main/programrun.h"

#include <QElapsedTimer>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace corvane::test {

// Logged right before the window is shown and the event loop starts.
const QString kShown = QStringLiteral("Abriendo interfaz ...");

// A demo database in a fresh working folder.
struct Demo {
    QTemporaryDir work;
    bool ok = false;
    Demo() {
        ok = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(CORVANE_DEMO_DIR),
                                                      work.filePath(QStringLiteral("agenda"))}) == 0 &&
             loadModule(work.path(), QStringLiteral("demo.sqlite3"), QStringLiteral("agenda"));
    }
};

// Runs corvane until its standard error holds `until`, then ends it by its id.
struct LiveRun {
    QProcess p;
    QString err;
    bool reached = false;
    LiveRun(const QString& folder, const QStringList& args, const QProcessEnvironment& env, const QString& until) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(CORVANE_EXE), args);
        // A program that never says it is not waited for past three minutes.
        QElapsedTimer clock;
        clock.start();
        while ((p.waitForReadyRead(60000) || p.state() == QProcess::Running) && clock.elapsed() < 180000) {
            err += QString::fromUtf8(p.readAllStandardError());
            if (err.contains(until)) {
                reached = true;
                break;
            }
            if (p.state() != QProcess::Running) break;
        }
    }
    // Lets the event loop run the queued start-up work, then ends the program.
    void finish() {
        p.waitForReadyRead(500);
        err += QString::fromUtf8(p.readAllStandardError());
        if (p.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
            if (!p.waitForFinished(10000)) p.kill();
        }
        p.waitForFinished();
        err += QString::fromUtf8(p.readAllStandardError());
    }
    ~LiveRun() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
    }
};

inline QProcessEnvironment baseEnv(const QString& folder) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

inline void expectCleanStart(const QString& err) {
    for (const char* never : {"sys.xml", "sys.ui", "No existe la función", "Traceback", "ERROR", "CRITICAL",
                              "The main-window style", "No main window"})
        EXPECT_FALSE(err.contains(QLatin1String(never))) << never << "\n" << err.toStdString();
}

}  // namespace corvane::test
