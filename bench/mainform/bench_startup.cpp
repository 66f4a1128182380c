// Start-up time of the real program on the demo database (warm cache): from
// process start to the line logged as the main window is shown ("Abriendo
// interfaz ..."), median of N runs (default 10), offscreen.
// Usage: build/tests/mainform/bench_mainform_startup [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <vector>

namespace {

// Returns the milliseconds from starting the process until the log line is seen, or -1 if it does
// not appear. The process is ended in both cases.
qint64 oneRun(const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // waitForReadyRead watches the current read channel, which is standard output by default,
    // while the awaited line comes on standard error.
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(CORVANE_EXE), {QStringLiteral("-c"), QStringLiteral("demo.sqlite3"), QStringLiteral("-vv")});
    QByteArray err;
    qint64 shown = -1;
    // The 60 seconds limit each wait for new output, not the whole run. The wait also fails when
    // the process exits, which leaves shown at -1.
    while (p.waitForReadyRead(60000)) {
        // Collected in one buffer, because the line may arrive split between two reads.
        err += p.readAllStandardError();
        if (err.contains("Abriendo interfaz ...")) {
            shown = t.elapsed();
            break;
        }
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    // The program gets ten seconds to close after SIGTERM before it is killed; the second wait
    // then collects it.
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished();
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir work;
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(CORVANE_DEMO_DIR), work.filePath(QStringLiteral("agenda"))}) != 0)
        return 1;
    QProcess load;
    load.setWorkingDirectory(work.path());
    load.start(QStringLiteral(CORVANE_LOADMOD), {QStringLiteral("demo.sqlite3"), QStringLiteral("agenda")});
    if (!load.waitForFinished(60000) || load.exitCode() != 0) return 1;
    oneRun(work.path());  // fills the cache
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        const qint64 ms = oneRun(work.path());
        if (ms < 0) {
            std::fprintf(stderr, "run %d did not reach the main window\n", i + 1);
            return 1;
        }
        times.push_back(ms);
        std::printf("run %2d: %lld ms\n", i + 1, static_cast<long long>(ms));
    }
    // Sorted so that the middle element is the median; with 10 runs that is index 5, the upper of
    // the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("median of %d warm starts to the main window: %lld ms\n", runs,
                static_cast<long long>(times[times.size() / 2]));
    return 0;
}
