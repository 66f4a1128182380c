// The script language's process: output read into stdout/stderr as it comes,
// and execute(), which runs a command to its end (30 s at most) and leaves its
// whole output in the class-wide fields.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QVariant>

namespace corvane {
namespace legacy {

class Process : public ::QProcess {
    Q_OBJECT
public:
    // Nothing, or the program followed by its arguments.
    Q_INVOKABLE explicit Process(const QStringList& command = QStringList(), QObject* parent = nullptr);

    void start();
    void writeToStdin(const QString& text);
    // The instance's output read so far; invalid before any was read.
    QVariant stdoutText() const { return stdout_; }
    QVariant stderrText() const { return stderr_; }
    bool running() const { return state() != NotRunning; }
    int exitcode() const { return exitCode(); }

    // A text is split at blanks into program and arguments, a list is taken as
    // they are; waits at most 30000 ms. Sets the class-wide output.
    static void execute(const QString& command);
    static void execute(const QStringList& programAndArguments);
    static QString classStdout();
    static QString classStderr();

private:
    QStringList command_;
    QVariant stdout_;
    QVariant stderr_;
};

// Text as the file system encodes it.
QString fromFileSystem(const QByteArray& bytes);

}  // namespace legacy
}  // namespace corvane
