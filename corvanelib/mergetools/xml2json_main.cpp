// xml2json: XML files to their line form (".json") and back, for line-based merges.
#include "mergetools/cliutil.h"
#include "mergetools/xmljson.h"

#include <QCoreApplication>

using namespace corvane::merge;

// Returns 1 if any file failed, else 0. A failure is reported and the loop moves on, so the other
// files are still handled.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const OptParser parser(QStringLiteral("xml2json"), QStringLiteral("xml2json [-E encoding] (revert|convert) file1 [file2] [file3]"),
                           {{'E', QStringLiteral("encoding"), true, QStringLiteral("encoding of the files (auto)"), QStringLiteral("ENCODING")}});
    QMap<QString, QString> v;
    const QStringList args = parser.parse(app.arguments().mid(1), &v);
    // The action itself is the first argument, hence two at least.
    if (args.size() < 2) {
        printOut(QStringLiteral("xml2json needs at least an action and a file.\nxml2json (revert|convert) file1 [file2] [file3]\n"));
        return 1;
    }
    const QString action = args[0];
    // Checked before the loop, so a wrong action touches no file.
    if (action != QLatin1String("convert") && action != QLatin1String("revert")) {
        printOut(QStringLiteral("Unkown action '%1'\n").arg(action));
        return 1;
    }
    const QString encoding = v.value(QStringLiteral("encoding"), QStringLiteral("auto"));
    int status = 0;
    for (const QString& file : args.mid(1)) {
        QByteArray in;
        QString error;
        if (!readFile(file, &in, &error)) {
            printOut(QStringLiteral("ERROR: %1: %2\n").arg(file, error));
            status = 1;
            continue;
        }
        // Declared inside the loop, so nothing carries over from one file to the next.
        QStringList messages;
        QByteArray out;
        QString target;
        if (action == QLatin1String("convert")) {
            out = xmlToLines(in, encoding, &messages, &error);
            target = file + QStringLiteral(".json");
        } else {
            // "auto" is passed as an empty name here, which lets the "!encoding" line decide;
            // xmlToLines() takes "auto" itself and detects.
            out = linesToXml(in, encoding.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0 ? QString() : encoding,
                             &messages, &error);
            target = revertedName(file);
        }
        printLines(messages);
        // Messages may be mere warnings; a filled `error` is what marks failure. The `continue`
        // comes before writeFile(), so an existing target is left untouched.
        if (!error.isEmpty()) {
            printOut(QStringLiteral("%1: %2\n").arg(file, error));
            status = 1;
            continue;
        }
        if (!writeFile(target, out, &error)) {
            printOut(QStringLiteral("ERROR: %1: %2\n").arg(target, error));
            status = 1;
        }
    }
    return status;
}
