/*
 * Merges the versions of a file by turning them into forms that a line merge handles well and
 * leaving the merge itself to kdiff3. runMerge picks the path: scripts are parsed, cut into blocks
 * and aligned before kdiff3 sees them, XML kinds pass through a JSON form and back, and the
 * remaining known kinds go to kdiff3 directly. The steps hand data on through files named after
 * the inputs, so their order matters. Those names are registered with a Helpers object, whose
 * destructor deletes them on every return. Scripts that do not parse can be repaired by stored
 * patches or by the user, whose edits become new stored patches.
 */
#include "mergetools/mergetool.h"

#include "mergetools/cliutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace corvane::merge {

namespace {

// Removes the helper files of a merge when it ends, however it ends.
class Helpers {
public:
    // Removing a name that was never created just fails, so names can be registered before the
    // step that writes them, and a step that dies halfway leaves nothing behind.
    ~Helpers()
    {
        for (const QString& f : files_) QFile::remove(f);
    }
    void add(const QString& f) { files_ << f; }

private:
    QStringList files_;
};

int step(const MergeRequest& r, const QString& program, const QStringList& args)
{
    if (r.debug) printOut(QStringLiteral("DEBUG: %1 %2\n").arg(program, args.join(' ')));
    return runProgram(program, args);
}

// Answers 1 so that a caller can report and return in one expression.
int failed(const QString& what)
{
    printOut(what + QStringLiteral(" FAILED\n"));
    return 1;
}

// Two inputs give a two-way merge; with three, the first is the common base. Whatever nonzero
// status kdiff3 ends with becomes 1.
int kdiff3(const MergeRequest& r, const QStringList& inputs, const QString& output)
{
    QStringList args{QStringLiteral("--auto")};
    args += inputs;
    args << QStringLiteral("-o") << output;
    return step(r, QStringLiteral("kdiff3"), args) == 0 ? 0 : failed(QStringLiteral("KDIFF3"));
}

// Tries the stored patches in name order, each on the result of the ones before. True means at
// least one was applied, not that the script now parses.
bool applyKnownPatches(const MergeRequest& r, const QString& file)
{
    const QDir dir(knownPatchFolder());
    bool applied = false;
    for (const QFileInfo& p : dir.entryInfoList({QStringLiteral("knownpatch.*.patch")}, QDir::Files, QDir::Name)) {
        const QStringList args{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-i"), p.absoluteFilePath(), file};
        QByteArray ignored;
        // The dry run keeps a patch that does not fit from changing the file halfway or leaving
        // reject files.
        if (captureProgram(QStringLiteral("patch"), QStringList{QStringLiteral("--dry-run")} + args, &ignored) != 0) continue;
        if (step(r, QStringLiteral("patch"), args) == 0) applied = true;
    }
    return applied;
}

QString findEditor()
{
    for (const char* e : {"medit", "kate", "gedit", "kwrite", "nano", "vim", "vi"}) {
        const QString path = findProgram(QString::fromLatin1(e));
        if (!path.isEmpty()) return path;
    }
    return QString();
}

// Keeps the user's fix as a known patch for later runs.
void keepPatch(const QString& before, const QString& after, const QString& name)
{
    QByteArray diff;
    // diff ends with 0 for equal files, 1 for different ones and more for trouble, so an unchanged
    // file or a failed diff stores no patch.
    if (captureProgram(QStringLiteral("diff"), {QStringLiteral("-u"), before, after}, &diff) != 1) return;
    QDir().mkpath(knownPatchFolder());
    QFile::setPermissions(knownPatchFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString path = knownPatchFolder() + QStringLiteral("/knownpatch.%1.patch").arg(name);
    // Looks for a free name so that an older fix is not overwritten: for "ventas.qs",
    // knownpatch.ventas.qs.patch, then knownpatch.ventas.qs.1.patch. Both forms match the filter
    // in applyKnownPatches.
    for (int n = 1; QFileInfo::exists(path); ++n) path = knownPatchFolder() + QStringLiteral("/knownpatch.%1.%2.patch").arg(name).arg(n);
    writeFile(path, diff);
}

// Parses one version until it parses, with the known fixes and the user's help.
bool parseScript(const MergeRequest& r, const QString& file, Helpers& helpers)
{
    helpers.add(file + QStringLiteral(".hash"));
    helpers.add(file + QStringLiteral(".xml"));
    const QString parser = siblingProgram(QStringLiteral("hxscriptparse"));
    const QStringList args{QStringLiteral("-q"), QStringLiteral("-O"), QStringLiteral("file"), file};
    bool patched = false;
    while (step(r, parser, args) != 0) {
        // Stored patches get one try per version; after that, every further failure goes to the
        // user.
        if (!patched) {
            patched = true;
            if (applyKnownPatches(r, file)) continue;
        }
        printOut(QStringLiteral("Fallo en el parseo del fichero, desea abrir un editor para corregirlo manualmente? [Y/n]:"));
        const QString answer = readAnswer();
        // A null answer ends the loop like "n", so it cannot spin when no answer can be read. An
        // empty answer means yes, as the capital Y in the prompt says.
        if (answer.isNull() || answer.trimmed().compare(QLatin1String("n"), Qt::CaseInsensitive) == 0) return false;
        const QString editor = findEditor();
        if (editor.isEmpty()) {
            printOut(QStringLiteral("No editor found (medit, kate, gedit, kwrite, nano, vim, vi).\n"));
            return false;
        }
        // Holds the text as it was before the edit, for the diff in keepPatch. The folder goes
        // away at the end of this round.
        QTemporaryDir keep;
        const QString before = keep.filePath(QStringLiteral("before"));
        if (!keep.isValid() || !QFile::copy(file, before)) return false;
        runProgram(editor, {file});
        // The wait is needed because a graphical editor may return at once, handing the file to a
        // window that is already open.
        printOut(QStringLiteral("Pulse Intro si ha terminado."));
        readAnswer();
        keepPatch(before, file, QFileInfo(r.merged).fileName());
    }
    return true;
}

int mergeScript(const MergeRequest& r)
{
    Helpers helpers;
    const QStringList versions{r.base, r.local, r.remote};
    // All three versions must parse before anything is cut: the ".hash" files are the input of
    // hxpremerge, its ".blocks" files the input of hxalign.
    for (const QString& f : versions)
        if (!parseScript(r, f, helpers)) return failed(QStringLiteral("HXScriptParse"));
    for (const QString& f : versions) {
        helpers.add(f + QStringLiteral(".blocks"));
        helpers.add(f + QStringLiteral(".aligned"));
    }
    if (step(r, siblingProgram(QStringLiteral("hxpremerge")), versions) != 0) return failed(QStringLiteral("HXPreMerge"));
    // hxalign tells the versions apart by position, so the order base, local, remote must stay.
    if (step(r, siblingProgram(QStringLiteral("hxalign")), versions) != 0) return failed(QStringLiteral("HXAlign"));
    QStringList aligned;
    for (const QString& f : versions) {
        if (!QFileInfo::exists(f + QStringLiteral(".aligned"))) return failed(QStringLiteral("HXAlign"));
        aligned << f + QStringLiteral(".aligned");
    }
    return kdiff3(r, aligned, r.merged);
}

int mergeXml(const MergeRequest& r)
{
    Helpers helpers;
    const QString tool = siblingProgram(QStringLiteral("xml2json"));
    const QStringList versions{r.base, r.local, r.remote};
    QStringList lines;
    for (const QString& f : versions) {
        lines << f + QStringLiteral(".json");
        helpers.add(lines.last());
    }
    if (step(r, tool, QStringList{QStringLiteral("convert")} + versions) != 0) return failed(QStringLiteral("XML2JSON"));
    const QString mergedLines = r.merged + QStringLiteral(".json");
    helpers.add(mergedLines);
    // kdiff3() has already printed the failure, so its status is passed on without a second
    // message.
    if (const int s = kdiff3(r, lines, mergedLines)) return s;
    if (step(r, tool, {QStringLiteral("revert"), mergedLines}) != 0) return failed(QStringLiteral("XML2JSON"));
    // The reverted file carries the original extension after the JSON name: "clientes.mtd" is
    // merged as "clientes.mtd.json" and comes back as "clientes.mtd.json.mtd".
    const QString reverted = mergedLines + '.' + QFileInfo(r.merged).suffix();
    helpers.add(reverted);
    QByteArray xml;
    // The merged file is written last, so a failure in an earlier step leaves it as it was.
    if (!readFile(reverted, &xml) || !writeFile(r.merged, xml)) return failed(QStringLiteral("XML2JSON"));
    return 0;
}

}  // namespace

QString knownPatchFolder()
{
    QString cache = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CACHE_HOME"));
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/hxmergetool");
}

int runMerge(const MergeRequest& r)
{
    for (const QString& f : {r.remote, r.local}) {
        if (!QFileInfo(f).isFile()) {
            printOut(QStringLiteral("File %1 does not exist.\n").arg(f));
            return 1;
        }
    }
    // Without a base, as when both sides added the file, there is nothing to align against. This
    // comes before the extension tests, so here an unknown extension is merged too.
    if (r.base.isEmpty() || !QFileInfo(r.base).isFile()) return kdiff3(r, {r.local, r.remote}, r.merged);
    const QString ext = QFileInfo(r.merged).suffix();
    // The comparison is case-sensitive: "QS" ends as an unknown extension.
    if (ext == QLatin1String("qs")) return mergeScript(r);
    if (ext == QLatin1String("xml") || ext == QLatin1String("mtd") || ext == QLatin1String("ui")) return mergeXml(r);
    if (ext == QLatin1String("kut") || ext == QLatin1String("qry")) return kdiff3(r, {r.base, r.local, r.remote}, r.merged);
    printOut(QStringLiteral("Unknown extension.\n"));
    return 3;
}

int installMergeTool(const QString& program)
{
    QString prefix = QProcessEnvironment::systemEnvironment().value(QStringLiteral("HXMERGETOOL_PREFIX"));
    if (prefix.isEmpty()) prefix = QStringLiteral("/usr/local");
    const QString bin = prefix + QStringLiteral("/bin");
    const QString link = bin + QStringLiteral("/hxmergetool");
    if (!QDir().mkpath(bin)) {
        printOut(QStringLiteral("Cannot create %1\n").arg(bin));
        return 1;
    }
    // exists() follows links and answers false for one whose target is gone, so isSymLink is asked
    // as well; otherwise a dangling link would stay and make QFile::link fail.
    if (QFileInfo(link).isSymLink() || QFileInfo::exists(link)) QFile::remove(link);
    if (!QFile::link(program, link)) {
        printOut(QStringLiteral("Cannot link %1 to %2\n").arg(link, program));
        return 1;
    }
    // git runs the command through its shell: the path goes in single quotes.
    QString quoted = link;
    // A quote cannot stand inside single quotes, so each one closes the string, adds an escaped
    // quote and opens it again: o'x becomes o'\''x.
    quoted.replace('\'', QLatin1String("'\\''"));
    const QString cmd = QStringLiteral("'%1' \"$MERGED\" \"$BASE\" \"$LOCAL\" \"$REMOTE\"").arg(quoted);
    // trustExitCode makes git take the program's exit status as the outcome of the merge. It is
    // set only once the command itself is stored.
    if (runProgram(QStringLiteral("git"), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("mergetool.hxmergetool.cmd"), cmd}) != 0 ||
        runProgram(QStringLiteral("git"), {QStringLiteral("config"), QStringLiteral("--global"), QStringLiteral("mergetool.hxmergetool.trustExitCode"), QStringLiteral("true")}) != 0) {
        printOut(QStringLiteral("git config FAILED\n"));
        return 1;
    }
    return 0;
}

}  // namespace corvane::merge
