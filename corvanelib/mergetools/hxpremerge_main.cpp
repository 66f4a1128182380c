// hxpremerge: cuts QS scripts into named blocks (".blocks") from their block listing (".hash").
#include "mergetools/blocks.h"
#include "mergetools/cliutil.h"
#include "mergetools/toolopts.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace corvane::merge;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const ToolOptions o = parseToolOptions(QStringLiteral("hxpremerge"), app.arguments().mid(1));
    // Names that are not files are gathered first and reported in one warning. They set the status
    // to 1, but the other scripts are still cut.
    QStringList notFiles;
    for (const QString& f : o.files)
        if (!QFileInfo(f).isFile()) notFiles << f;
    if (!notFiles.isEmpty()) printOut(QStringLiteral("WARNING: Not a file: %1\n").arg(notFiles.join(' ')));
    int status = notFiles.isEmpty() ? 0 : 1;
    for (const QString& f : o.files) {
        // A script without a ".hash" listing is passed over silently and leaves the status alone.
        // No ".blocks" file is written for it, so hxalign fails later when it tries to read one.
        if (notFiles.contains(f) || !QFileInfo(f + QStringLiteral(".hash")).isFile()) continue;
        QByteArray script, listing;
        QString error;
        if (!readFile(f, &script, &error) || !readFile(f + QStringLiteral(".hash"), &listing, &error)) {
            printOut(QStringLiteral("ERROR: %1: %2\n").arg(f, error));
            status = 1;
            // One unreadable script does not stop the rest; the status remembers the failure.
            continue;
        }
        QStringList messages;
        const QList<Block> blocks =
            premergeBlocks(QString::fromLatin1(script), QString::fromUtf8(listing), &messages);
        printLines(messages);
        if (o.debug) printOut(formatBlocks(blocks));
        // The blocks are written even when premergeBlocks left messages, which do not change the
        // status.
        if (!writeFile(f + QStringLiteral(".blocks"), formatBlocks(blocks).toUtf8(), &error)) {
            printOut(QStringLiteral("ERROR: %1.blocks: %2\n").arg(f, error));
            status = 1;
        }
    }
    return status;
}
