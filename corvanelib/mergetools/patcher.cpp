/*
 * Replays a range of source commits on the destination by treating each changed path as a
 * three-way merge: source start is the base, source end the remote side, and the destination
 * commit the local side. run() checks both trees and all three commits before it touches a file,
 * then calls patchFile for each path. Which of the three versions could be extracted decides what
 * happens to the path. A choice the user marks as lasting is shared by the files that follow. A
 * file that fails does not stop the others, and the message is written at the end in either case.
 */
#include "mergetools/patcher.h"

#include "mergetools/cliutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::merge {

namespace {

// Failure and empty output both come back as an empty string; a caller that must tell them apart
// passes status.
QString git(const QString& repo, const QStringList& args, int* status = nullptr)
{
    QByteArray out;
    const int s = captureProgram(QStringLiteral("git"), QStringList{QStringLiteral("-C"), repo} + args, &out);
    if (status) *status = s;
    return s == 0 ? QString::fromUtf8(out.constData(), out.size()) : QString();  // NULs kept
}

bool validTree(const QString& repo)
{
    if (!QFileInfo(repo).isDir()) return false;
    if (git(repo, {QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")}).trimmed() != QLatin1String("true"))
        return false;
    // No output means no changes, but a failed call gives no output either, so the status has to
    // be checked too. Untracked files do not count as changes.
    int s = 0;
    const QString changes = git(repo, {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")}, &s);
    return s == 0 && changes.trimmed().isEmpty();
}

QString commitOf(const QString& repo, const QString& commit)
{
    // The "^{commit}" suffix resolves a tag to its commit and refuses other objects.
    // --end-of-options keeps a name that starts with "-" from being read as an option. The answer
    // is the full hash, or empty.
    return git(repo, {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                      QStringLiteral("--end-of-options"), commit + QStringLiteral("^{commit}")})
        .trimmed();
}

bool extract(const QString& repo, const QString& commit, const QString& path, const QString& target)
{
    QByteArray data;
    // Reads the stored bytes directly, with no checkout filters. It fails when the commit has no
    // such file, and then nothing is written; patchFile takes that as "absent on this side".
    if (captureProgram(QStringLiteral("git"), {QStringLiteral("-C"), repo, QStringLiteral("cat-file"), QStringLiteral("blob"),
                                               commit + ':' + path},
                       &data) != 0)
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return writeFile(target, data);
}

bool copyOver(const QString& from, const QString& to)
{
    QByteArray data;
    return readFile(from, &data) && writeFile(to, data);
}

// Asks until a listed answer comes; "x*" keeps x for the following files.
QString choose(const QString& prompt, const QString& allowed, QString* sticky)
{
    // Starts out as the command line choice, so giving one there means the question is never
    // asked.
    if (!sticky->isEmpty()) return *sticky;
    for (;;) {
        printOut(prompt);
        const QString a = readAnswer();
        // A null answer ends the questions instead of repeating them forever; the callers count it
        // as a failure.
        if (a.isNull()) return QString();
        QString t = a.trimmed().toLower();
        const bool keep = t.endsWith('*');
        if (keep) t.chop(1);
        // "m*" has become "m" here and is kept. The size test is needed because contains also
        // accepts an empty answer and pairs such as "ml".
        if (t.size() == 1 && allowed.contains(t)) {
            if (keep) *sticky = t;
            return t;
        }
    }
}

class Patcher {
public:
    explicit Patcher(const PatchRequest& r) : r_(r), created_(r.createdChoice), deleted_(r.deletedChoice) {}

    int run()
    {
        if (!validTree(r_.src)) return invalid(QStringLiteral("El proyecto de origen '%1' no es valido.").arg(r_.src));
        if (!validTree(r_.dst)) return invalid(QStringLiteral("El proyecto de destino '%1' no es valido.").arg(r_.dst));
        start_ = commitOf(r_.src, r_.start);
        if (start_.isEmpty()) return invalid(QStringLiteral("El commit inicial <%1> no es valido.").arg(r_.start));
        end_ = commitOf(r_.src, r_.end);
        if (end_.isEmpty()) return invalid(QStringLiteral("El commit final <%1> no es valido.").arg(r_.end));
        apply_ = commitOf(r_.dst, r_.apply);
        if (apply_.isEmpty()) return invalid(QStringLiteral("El commit a aplicar <%1> no es valido.").arg(r_.apply));

        // -z gives names unquoted and separated by NUL, so blanks and accents survive. With
        // --no-renames a moved file is listed as one path deleted and another created, which
        // patchFile can handle one by one.
        const QString list = git(r_.src, {QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("-z"),
                                          QStringLiteral("--no-renames"), start_, end_, QStringLiteral("--")});
        QStringList patched;
        bool allOk = true;
        for (const QString& path : list.split(QChar(0), Qt::SkipEmptyParts)) {
            // True means the path was dealt with, so the list also takes in files where nothing
            // had to change.
            if (patchFile(path)) patched << path;
            else allOk = false;
        }
        writeMessage(patched);
        return allOk ? 0 : 1;
    }

private:
    int invalid(const QString& message)
    {
        printOut(message + '\n');
        return 1;
    }

    bool stage(const QString& path) { return runProgram(QStringLiteral("git"), {QStringLiteral("-C"), r_.dst, QStringLiteral("add"), QStringLiteral("--"), path}) == 0; }

    bool patchFile(const QString& path)
    {
        const QString target = QDir(r_.dst).filePath(path);
        const QString suffix = QFileInfo(path).suffix();
        // The extension is repeated at the end so that tools still recognise the kind of file:
        // "a.qs" gives "a.qs.BASE.qs".
        const QString ext = suffix.isEmpty() ? QString() : '.' + suffix;
        const QString base = target + QStringLiteral(".BASE") + ext;
        const QString remote = target + QStringLiteral(".REMOTE") + ext;
        const QString local = target + QStringLiteral(".LOCAL") + ext;
        // The three results select the branch below. For a file created only in the source, b and
        // l are false and rm is true, printed as [--r].
        const bool b = extract(r_.src, start_, path, base);
        const bool rm = extract(r_.src, end_, path, remote);
        const bool l = extract(r_.dst, apply_, path, local);
        printOut(QStringLiteral("%1 [%2%3%4]\n").arg(path, QLatin1String(b ? "b" : "-"), QLatin1String(l ? "l" : "-"),
                                                     QLatin1String(rm ? "r" : "-")));
        bool ok = true;
        if (b && l && rm) {
            ok = mergeThree(path, target, base, local, remote);
        } else if (!b && !l && rm) {
            ok = copyOver(remote, target) && stage(path);
        } else if (b && l && !rm) {
            // git rm deletes the file and stages the deletion in one go, so stage() is not called.
            ok = runProgram(QStringLiteral("git"), {QStringLiteral("-C"), r_.dst, QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--"), path}) == 0;
        } else if (b && !l && !rm) {
            // Deleted on both sides: nothing to do.
        } else if (!b && l && rm) {
            const QString c = choose(QStringLiteral("Elija una opcion [(m)erge|(l)ocal|(r)emoto]: "), QStringLiteral("mlr"), &created_);
            if (c == QLatin1String("m")) ok = runProgram(QStringLiteral("kdiff3"), {QStringLiteral("--auto"), local, remote, QStringLiteral("-o"), target}) == 0;
            else if (c == QLatin1String("l")) ok = copyOver(local, target);
            else if (c == QLatin1String("r")) ok = copyOver(remote, target);
            else ok = false;
            // Without a valid choice or after a failed copy or merge, nothing is staged.
            ok = ok && stage(path);
        } else if (b && !l && rm) {
            const QString c = choose(QStringLiteral("Elija una opcion [(b)orrar|(i)ncluir]: "), QStringLiteral("bi"), &deleted_);
            if (c == QLatin1String("i")) ok = copyOver(remote, target) && stage(path);
            else ok = c == QLatin1String("b");
        } else {
            // Reached when neither source commit gave the file although the diff listed it, as
            // with a submodule, whose entry is not a blob.
            printOut(QStringLiteral("Ha ocurrido algun error anteriormente\n"));
            ok = false;
        }
        for (const QString& f : {base, remote, local}) QFile::remove(f);
        if (!ok && b && l && rm) printOut(QStringLiteral("Fallo en la mezcla\n"));
        return ok;
    }

    bool mergeThree(const QString& path, const QString& target, const QString& base, const QString& local,
                    const QString& remote)
    {
        // Stays at -1 when the copy for a ".ui" file fails, so the path is not staged.
        int s = -1;
        if (path.endsWith(QLatin1String(".qs"))) {
            s = runProgram(siblingProgram(QStringLiteral("hxmergetool")), {target, base, remote, local});
        } else if (path.endsWith(QLatin1String(".ui"))) {
            // hxdesigner is given no local version: the target must already hold it when the
            // program starts.
            if (copyOver(local, target)) s = runProgram(QStringLiteral("hxdesigner"), {base, remote, target});
        } else {
            s = runProgram(QStringLiteral("kdiff3"), {QStringLiteral("--auto"), base, local, remote, QStringLiteral("-o"), target});
        }
        return s == 0 && stage(path);
    }

    QString described(const QString& repo, const QString& commit)
    {
        return commit.left(8) + ' ' +
               git(repo, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), commit}).trimmed();
    }

    void writeMessage(const QStringList& patched)
    {
        // Asking git for the folder also works in a linked work tree, where ".git" is a file and
        // not a folder.
        QString gitDir = git(r_.dst, {QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")}).trimmed();
        if (gitDir.isEmpty()) return;
        // One arg call with all four values replaces the markers in a single pass, so a "%1"
        // inside the folder name is not taken for a marker.
        QString m = QStringLiteral("patch: %1..%2 > %3 -- %4\n\n").arg(start_.left(8), end_.left(8), apply_.left(8), r_.src);
        m += QStringLiteral("project: %1\n").arg(r_.src);
        m += QStringLiteral("start: %1\n").arg(described(r_.src, start_));
        m += QStringLiteral("end: %1\n").arg(described(r_.src, end_));
        m += QStringLiteral("applied: %1\n").arg(described(r_.dst, apply_));
        m += QStringLiteral("\n -- files patched: \n\n");
        for (const QString& p : patched) m += QStringLiteral("    %1\n").arg(p);
        QString error;
        // git gui offers the text of this file as the next commit message. A failed write is
        // printed but does not change the exit status.
        if (!writeFile(gitDir + QStringLiteral("/GITGUI_MSG"), m.toUtf8(), &error))
            printOut(QStringLiteral("ERROR: GITGUI_MSG: %1\n").arg(error));
    }

    // Refers to the caller's request, which must outlive the object; in runPatcher the object
    // lasts for one expression.
    const PatchRequest& r_;
    QString created_, deleted_;
    QString start_, end_, apply_;
};

}  // namespace

int runPatcher(const PatchRequest& r)
{
    return Patcher(r).run();
}

}  // namespace corvane::merge
