// hxpatcher: replays the changes between two commits of one repository onto another.
#include "mergetools/cliutil.h"
#include "mergetools/patcher.h"

#include <QCoreApplication>

using namespace corvane::merge;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const OptParser parser(
        QStringLiteral("hxpatcher"), QStringLiteral("hxpatcher [options]"),
        {{QChar(), QStringLiteral("src"), true, QStringLiteral("source project folder"), QStringLiteral("FOLDER")},
         {QChar(), QStringLiteral("dst"), true, QStringLiteral("destination project folder"), QStringLiteral("FOLDER")},
         {QChar(), QStringLiteral("start"), true, QStringLiteral("first commit of the changes"), QStringLiteral("COMMIT")},
         {QChar(), QStringLiteral("end"), true, QStringLiteral("last commit of the changes"), QStringLiteral("COMMIT")},
         {QChar(), QStringLiteral("apply"), true, QStringLiteral("destination commit to apply them to"), QStringLiteral("COMMIT")},
         {QChar(), QStringLiteral("cs"), true, QStringLiteral("files created on both sides: (m)erge, (l)ocal, (r)emote"), QStringLiteral("(m,l,r)")},
         {QChar(), QStringLiteral("bl"), true, QStringLiteral("files deleted in the destination: (b)orrar, (i)ncluir"), QStringLiteral("(b,i)")}});
    QMap<QString, QString> v;
    parser.parse(app.arguments().mid(1), &v);
    PatchRequest r;
    // An option that was not given comes back as an empty string. For the two choices below, that
    // means runPatcher asks the user about each such file.
    r.src = v.value(QStringLiteral("src"));
    r.dst = v.value(QStringLiteral("dst"));
    r.start = v.value(QStringLiteral("start"));
    r.end = v.value(QStringLiteral("end"));
    r.apply = v.value(QStringLiteral("apply"));
    // Lower case first, so that "M" or "B" on the command line passes the test below and matches
    // the letters the patcher compares with.
    r.createdChoice = v.value(QStringLiteral("cs")).toLower();
    r.deletedChoice = v.value(QStringLiteral("bl")).toLower();
    // contains looks for a substring, so "ml" and "lr" would pass as parts of "mlr"; the size
    // tests turn them away. The choice must be one letter because the patcher compares it with
    // "m", "l", "r", "b" and "i" and takes it without asking again.
    if ((!r.createdChoice.isEmpty() && !QStringLiteral("mlr").contains(r.createdChoice)) || r.createdChoice.size() > 1 ||
        (!r.deletedChoice.isEmpty() && !QStringLiteral("bi").contains(r.deletedChoice)) || r.deletedChoice.size() > 1) {
        // Usage errors end with 2, which keeps them apart from the 1 that runPatcher answers for
        // invalid folders or failed files.
        printErr(QStringLiteral("Usage: hxpatcher [options]\n\nhxpatcher: error: --cs takes m, l or r and --bl takes b or i\n"));
        return 2;
    }
    return runPatcher(r);
}
