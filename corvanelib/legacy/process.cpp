/*
 * Instances run asynchronously and collect output through signals, while the static execute blocks
 * on a temporary QProcess and leaves its output in one store shared by the whole class.
 */
#include "legacy/process.h"

#include <QFile>

namespace corvane {
namespace legacy {

namespace {

struct ClassOutput {
    QString out;
    QString err;
};

ClassOutput& classOutput() {
    static ClassOutput o;
    return o;
}

}  // namespace

QString fromFileSystem(const QByteArray& bytes) { return QFile::decodeName(bytes); }

Process::Process(const QStringList& command, QObject* parent) : ::QProcess(parent), command_(command) {
    // Each read replaces the text of the one before.
    connect(this, &::QProcess::readyReadStandardOutput, this,
            [this] { stdout_ = fromFileSystem(readAllStandardOutput()); });
    connect(this, &::QProcess::readyReadStandardError, this,
            [this] { stderr_ = fromFileSystem(readAllStandardError()); });
}

void Process::start() {
    if (command_.isEmpty()) return;
    ::QProcess::start(command_.first(), command_.mid(1));
}

void Process::writeToStdin(const QString& text) { write(QFile::encodeName(text)); }

// Quotes are not interpreted, so an argument containing blanks needs the list form.
void Process::execute(const QString& command) { execute(command.split(QLatin1Char(' '), Qt::SkipEmptyParts)); }

void Process::execute(const QStringList& parts) {
    ClassOutput& o = classOutput();
    // Cleared first, so an empty command does not leave an earlier run's output.
    o = ClassOutput{};
    if (parts.isEmpty()) return;
    ::QProcess p;
    p.start(parts.first(), parts.mid(1));
    // A program that fails to start leaves both texts empty; after a timeout they hold what had
    // arrived.
    p.waitForFinished(30000);
    o.out = fromFileSystem(p.readAllStandardOutput());
    o.err = fromFileSystem(p.readAllStandardError());
}

QString Process::classStdout() { return classOutput().out; }
QString Process::classStderr() { return classOutput().err; }

}  // namespace legacy
}  // namespace corvane
