/*
 * Gives a test a scratch folder in which command line tools run with stub programs and settings of
 * their own. The constructor makes the folders and prepares env; write() and stub() then place
 * files, and run() starts a program with that environment and returns its status and output, which
 * git() checks as well. env is read at each run(), so a change to it counts from the next call on.
 */
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

// Three files are taken as base, local and remote, in that order. The second is copied first,
// because the output may be that same file and the redirection would empty it before git reads it.
// The exit status is that of git merge-file, 0 without conflicts. Names are split at blanks, so
// they must hold none.
const char* const kKdiff3Stub = R"(#!/bin/sh
# kdiff3 --auto FILES... -o OUT
[ "$1" = "--auto" ] && shift
files=""
while [ $# -gt 0 ]; do
  if [ "$1" = "-o" ]; then out=$2; shift 2; continue; fi
  files="$files
$1"; shift
done
echo "kdiff3$files" | tr '\n' ' ' >> "$HOME/kdiff3.log"; echo >> "$HOME/kdiff3.log"
set -- $(echo "$files")
if [ $# -eq 3 ]; then
  cp "$2" "$out.tmp" && git merge-file -p "$out.tmp" "$1" "$3" > "$out"; s=$?; rm -f "$out.tmp"; exit $s
fi
cp "$1" "$out"
)";

QString toolPath(const QString& name)
{
    return QStringLiteral(TOOLS_DIR) + '/' + name;
}

ToolSandbox::ToolSandbox()
{
    QDir().mkpath(path(QStringLiteral("bin")));
    QDir().mkpath(home());
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")) + ':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), home());
    // Without this variable the per-user cache falls under the fake HOME. That new HOME holds no
    // git configuration either, so the identity set below is what commits use.
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Test"));
    env.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("test@example.org"));
    env.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Test"));
    env.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("test@example.org"));
    env.insert(QStringLiteral("HXMERGETOOL_PREFIX"), path(QStringLiteral("prefix")));
}

QString ToolSandbox::write(const QString& name, const QByteArray& data) const
{
    const QString p = QDir(dir_.path()).filePath(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << p.toStdString();
    f.write(data);
    return p;
}

QByteArray ToolSandbox::read(const QString& name) const
{
    QFile f(QDir(dir_.path()).filePath(name));
    // A missing file reads as empty, so a test for absence needs QFileInfo::exists.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

void ToolSandbox::stub(const QString& name, const QByteArray& script) const
{
    const QString p = write(QStringLiteral("bin/") + name, script);
    QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

ToolResult ToolSandbox::run(const QString& program, const QStringList& args, const QByteArray& input,
                            const QString& workDir) const
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(workDir.isEmpty() ? dir_.path() : workDir);
    // A bare name means the built tool if there is one, otherwise a program such as git that
    // QProcess looks up.
    const QString exe = program.contains('/') ? program : (QFileInfo::exists(toolPath(program)) ? toolPath(program) : program);
    p.start(exe, args);
    ToolResult r;
    if (!p.waitForStarted()) return r;
    p.write(input);
    // End of input lets a program that still reads go on, instead of waiting until the 120 seconds
    // are over.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

QString ToolSandbox::git(const QString& repo, const QStringList& args) const
{
    const ToolResult r = run(QStringLiteral("git"), QStringList{QStringLiteral("-C"), repo} + args);
    EXPECT_EQ(r.status, 0) << "git " << args.join(' ').toStdString() << "\n" << r.out.toStdString();
    return r.out;
}
