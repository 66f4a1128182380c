// Runs the merge tools (built beside the main executable) in tests: a scratch
// folder, stub programs first on PATH, a fake HOME and per-user cache.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ToolResult {
    int status = -1;
    QString out;  // standard output and error together
};

class ToolSandbox {
public:
    ToolSandbox();
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString home() const { return path(QStringLiteral("home")); }
    // Writes a text file (folders made as needed); answers its path.
    QString write(const QString& name, const QByteArray& data) const;
    QByteArray read(const QString& name) const;
    // A shell-script stub named `name` first on PATH.
    void stub(const QString& name, const QByteArray& script) const;
    // Runs a tool of the suite (or any program) in `workDir` (the sandbox by default).
    ToolResult run(const QString& program, const QStringList& args, const QByteArray& input = QByteArray(),
                   const QString& workDir = QString()) const;
    // A git command in a folder; fails the test on error.
    QString git(const QString& repo, const QStringList& args) const;

    QProcessEnvironment env;

private:
    QTemporaryDir dir_;
};

QString toolPath(const QString& name);
// The kdiff3 stand-in: three-way merges with git merge-file, two-way copies the first.
extern const char* const kKdiff3Stub;
