// Shared pieces of the merge tools' command lines: optparse-style options
// (long options by unambiguous prefix, clustered short flags, "--" ends the
// options, a bad command line exits 2, -h/--help prints the help and exits 0),
// console output, whole-file reads and writes that never leave a half-written
// file, and external programs run from an argument list (never a shell line).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace corvane::merge {

struct OptSpec {
    QChar shortName;      // null when none
    QString longName;     // without "--"
    bool takesValue = false;
    QString help;
    QString metavar;
};

class OptParser {
public:
    OptParser(QString prog, QString usage, QList<OptSpec> specs);
    // Positional arguments; `values` maps each given option's long name (or
    // short letter) to its value ("1" for a flag).
    QStringList parse(const QStringList& args, QMap<QString, QString>* values) const;
    QString help() const;

private:
    [[noreturn]] void fail(const QString& message) const;
    const OptSpec* byLong(const QString& given) const;
    QString key(const OptSpec& s) const { return s.longName.isEmpty() ? QString(s.shortName) : s.longName; }

    QString prog_, usage_;
    QList<OptSpec> specs_;
};

void printOut(const QString& text);  // no line break added
void printErr(const QString& text);
void printLines(const QStringList& lines);

bool readFile(const QString& path, QByteArray* data, QString* error = nullptr);
// Writes through a temporary file renamed into place.
bool writeFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// Runs a program found on PATH (or a path) with the console inherited;
// answers its exit status, or -1 when it could not be started.
int runProgram(const QString& program, const QStringList& args, const QString& workDir = QString());
// Runs a program and captures its standard output (its errors are dropped:
// callers report the failure); answers the exit status or -1.
int captureProgram(const QString& program, const QStringList& args, QByteArray* output,
                   const QString& workDir = QString());
// The path of a program on PATH, empty when none.
QString findProgram(const QString& name);
// A program of this suite: the one beside the running executable.
QString siblingProgram(const QString& name);

// One line typed by the user (without its line break); null at end of input.
QString readAnswer();

}  // namespace corvane::merge
