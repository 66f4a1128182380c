// hxmergetool: git merge driver for module files ("INSTALL" sets it up).
#include "mergetools/cliutil.h"
#include "mergetools/mergetool.h"

#include <QCoreApplication>

using namespace corvane::merge;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // With no arguments value(0) is a null string, so the run falls through to the usage text.
    if (args.value(0) == QLatin1String("INSTALL")) return installMergeTool(QCoreApplication::applicationFilePath());
    MergeRequest r;
    // The flag counts only in first place, and is removed so that the size check below sees just
    // the four paths.
    if (args.value(0) == QLatin1String("--debug")) {
        r.debug = true;
        args.removeFirst();
    }
    if (args.size() != 4) {
        printOut(QStringLiteral("Usage: hxmergetool INSTALL | hxmergetool [--debug] merged base remote local\n"));
        return 1;
    }
    r.merged = args[0];
    r.base = args[1];
    r.remote = args[2];
    r.local = args[3];
    return runMerge(r);
}
