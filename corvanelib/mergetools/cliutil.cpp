/*
 * Gives command-line tools their option parsing, console and file access, and the running of other
 * programs. OptParser::parse() looks long names up through byLong() and short letters in the table
 * itself; a bad option or a help request ends the process there, so callers regain control only
 * with a command line that parsed. Both program runners find their target through resolve() and
 * return its exit code or -1. The file functions return a bool and fill an optional error text.
 */
#include "mergetools/cliutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstdio>
#include <iostream>
#include <string>

namespace corvane::merge {

OptParser::OptParser(QString prog, QString usage, QList<OptSpec> specs)
    : prog_(std::move(prog)), usage_(std::move(usage)), specs_(std::move(specs))
{
}

QString OptParser::help() const
{
    QString out = QStringLiteral("Usage: %1\n\nOptions:\n  -h, --help            show this help message and exit\n").arg(usage_);
    for (const OptSpec& s : specs_) {
        QStringList forms;
        const QString mv = s.metavar.isEmpty() ? s.longName.toUpper() : s.metavar;
        if (!s.shortName.isNull()) forms << (s.takesValue ? QStringLiteral("-%1 %2").arg(s.shortName).arg(mv) : QStringLiteral("-%1").arg(s.shortName));
        if (!s.longName.isEmpty()) forms << (s.takesValue ? QStringLiteral("--%1=%2").arg(s.longName, mv) : QStringLiteral("--%1").arg(s.longName));
        QString left = QStringLiteral("  ") + forms.join(QStringLiteral(", "));
        // A left part longer than 22 characters gets its own line, so at least two blanks separate
        // the columns. "  -d, --debug" has 13 characters and is padded to 24.
        if (left.size() > 22) out += left + '\n' + QString(24, ' ') + s.help + '\n';
        else out += left.leftJustified(24) + s.help + '\n';
    }
    return out;
}

void OptParser::fail(const QString& message) const
{
    printErr(QStringLiteral("Usage: %1\n\n%2: error: %3\n").arg(usage_, prog_, message));
    std::exit(2);
}

// An exact name wins at once, even if it also begins a longer one; otherwise just one option may
// start with the given text. With options debug and dry, "de" finds debug and "d" is ambiguous.
// Since fail() does not return, the result is never null and parse() uses it unchecked.
const OptSpec* OptParser::byLong(const QString& given) const
{
    QList<const OptSpec*> hits;
    for (const OptSpec& s : specs_) {
        if (s.longName.isEmpty()) continue;
        if (s.longName == given) return &s;
        if (s.longName.startsWith(given)) hits << &s;
    }
    // Help is chosen only when no option in the table fits, so a table entry that starts with the
    // same letters goes first.
    if (QStringLiteral("help").startsWith(given) && !given.isEmpty()) {
        if (hits.isEmpty()) {
            printOut(help());
            std::exit(0);
        }
    }
    if (hits.size() == 1) return hits.first();
    if (hits.isEmpty()) fail(QStringLiteral("no such option: --%1").arg(given));
    QStringList names;
    for (const OptSpec* s : hits) names << QStringLiteral("--") + s->longName;
    fail(QStringLiteral("ambiguous option: --%1 (%2?)").arg(given, names.join(QStringLiteral(", "))));
}

QStringList OptParser::parse(const QStringList& args, QMap<QString, QString>* values) const
{
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--")) {
            positional += args.mid(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--"))) {
            // Splits at the first '=', so the value may contain further ones or be empty.
            const int eq = a.indexOf('=');
            const QString name = eq > 0 ? a.mid(2, eq - 2) : a.mid(2);
            const OptSpec* s = byLong(name);
            if (s->takesValue) {
                // A repeated option overwrites its earlier value. The next argument is taken as
                // the value even if it starts with '-'.
                if (eq > 0) values->insert(key(*s), a.mid(eq + 1));
                else if (i + 1 < args.size()) values->insert(key(*s), args[++i]);
                else fail(QStringLiteral("--%1 option requires an argument").arg(s->longName));
            } else {
                if (eq > 0) fail(QStringLiteral("--%1 option does not take a value").arg(s->longName));
                values->insert(key(*s), QStringLiteral("1"));
            }
            continue;
        }
        // A lone '-' counts as a positional argument.
        if (a.startsWith('-') && a.size() > 1) {
            for (int k = 1; k < a.size(); ++k) {
                const QChar c = a[k];
                if (c == 'h') {
                    printOut(help());
                    std::exit(0);
                }
                const OptSpec* s = nullptr;
                for (const OptSpec& o : specs_)
                    if (o.shortName == c) s = &o;
                if (!s) fail(QStringLiteral("no such option: -%1").arg(c));
                // With v a flag and o taking a value, "-vofile" sets v to 1 and o to "file", while
                // "-vo" takes the next argument. The value uses up the cluster, so the loop over
                // its letters ends here.
                if (s->takesValue) {
                    if (k + 1 < a.size()) values->insert(key(*s), a.mid(k + 1));
                    else if (i + 1 < args.size()) values->insert(key(*s), args[++i]);
                    else fail(QStringLiteral("-%1 option requires an argument").arg(c));
                    break;
                }
                values->insert(key(*s), QStringLiteral("1"));
            }
            continue;
        }
        positional << a;
    }
    return positional;
}

// Flushed at once, so the text appears before the output of a program that runProgram then starts
// on the same console.
void printOut(const QString& text)
{
    const QByteArray b = text.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

void printErr(const QString& text)
{
    const QByteArray b = text.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

void printLines(const QStringList& lines)
{
    for (const QString& l : lines) printOut(l + '\n');
}

// On failure data is left as it was; an empty file counts as success.
bool readFile(const QString& path, QByteArray* data, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    *data = f.readAll();
    return true;
}

bool writeFile(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    // The order matters: commit() puts the new content in place and is reached only after a full
    // write, so an earlier failure leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

namespace {

// A name with a slash is used as a path without a lookup; any other is searched for and gives an
// empty string when not found.
QString resolve(const QString& program)
{
    if (program.contains('/')) return program;
    return findProgram(program);
}

}  // namespace

// Besides a program that cannot be found or started, -1 also stands for one that crashed.
int runProgram(const QString& program, const QStringList& args, const QString& workDir)
{
    const QString path = resolve(program);
    if (path.isEmpty()) return -1;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(path, args);
    if (!p.waitForStarted(-1)) return -1;
    // No time limit: with Qt's default of 30 seconds the exit code could be read while the program
    // is still running.
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

int captureProgram(const QString& program, const QStringList& args, QByteArray* output, const QString& workDir)
{
    const QString path = resolve(program);
    if (path.isEmpty()) return -1;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardOutput);
    // The program sees end of input at once, so it cannot stop to wait for the console.
    p.setStandardInputFile(QProcess::nullDevice());
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(path, args);
    if (!p.waitForStarted(-1)) return -1;
    // QProcess collects the output while waiting, so a large output does not block the program.
    // What it wrote is handed over even when it crashed and the answer is -1.
    p.waitForFinished(-1);
    *output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

QString findProgram(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// Needs an existing QCoreApplication for the directory. Without an executable there it falls back
// to PATH, so the result can be empty.
QString siblingProgram(const QString& name)
{
    const QString here = QCoreApplication::applicationDirPath() + '/' + name;
    if (QFileInfo(here).isExecutable()) return here;
    return findProgram(name);
}

QString readAnswer()
{
    std::string line;
    if (!std::getline(std::cin, line)) return QString();
    QString s = QString::fromLocal8Bit(line.c_str());
    // Null is kept for end of input, so a blank answer must come back as an empty string that is
    // not null.
    if (s.isNull()) s = QLatin1String("");
    return s;
}

}  // namespace corvane::merge
