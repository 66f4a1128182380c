// hxalign: writes aligned copies (".aligned") of a QS script's base, local and remote versions.
#include "mergetools/align.h"
#include "mergetools/cliutil.h"
#include "mergetools/toolopts.h"

#include <QCoreApplication>

using namespace corvane::merge;

namespace {

// Reads the script and the ".blocks" file beside it, and fills the structure only after both reads
// succeed. A caller must drop the structure on false, since a bad line is found after the path,
// lines and blocks are set.
bool load(const QString& path, BlockedFile* f)
{
    QByteArray script, blocks;
    QString error;
    if (!readFile(path, &script, &error) || !readFile(path + QStringLiteral(".blocks"), &blocks, &error)) {
        printOut(QStringLiteral("ERROR: %1: %2\n").arg(path, error));
        return false;
    }
    f->path = path;
    // Latin-1 turns each byte into one character, so toLatin1 in main gives the same bytes back,
    // whatever the script's real encoding.
    f->lines = splitLinesKeepEnds(QString::fromLatin1(script));
    QString bad;
    f->blocks = parseBlocks(QString::fromUtf8(blocks), &bad);
    // The test is isNull, not isEmpty, so an empty but non-null bad line still counts as an error.
    if (!bad.isNull()) {
        printOut(QStringLiteral("ERROR: %1.blocks: bad line: %2\n").arg(path, bad));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ToolOptions o = parseToolOptions(QStringLiteral("hxalign"), app.arguments().mid(1));
    if (o.files.size() != 3) {
        printOut(QStringLiteral("MUST have exactly 3 files to align.\n"));
        return 1;
    }
    BlockedFile base, local, remote;
    if (!load(o.files[0], &base) || !load(o.files[1], &local) || !load(o.files[2], &remote)) return 1;
    QStringList messages;
    const AlignedSet s = alignAll(base, local, remote, o.debug, &messages);
    printLines(messages);
    int status = 0;
    const std::pair<const QString*, const QString*> outputs[] = {
        {&o.files[0], &s.base}, {&o.files[1], &s.local}, {&o.files[2], &s.remote}};
    // A failed write sets the status to 1 but the remaining copies are still attempted.
    for (const auto& [path, text] : outputs) {
        QString error;
        if (!writeFile(*path + QStringLiteral(".aligned"), text->toLatin1(), &error)) {
            printOut(QStringLiteral("ERROR: %1.aligned: %2\n").arg(*path, error));
            status = 1;
        }
    }
    return status;
}
