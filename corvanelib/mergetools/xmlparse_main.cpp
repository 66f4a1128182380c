// xmlparse: Designer forms to their path-line form (".map") and back.
#include "mergetools/cliutil.h"
#include "mergetools/xmlmap.h"

#include <QCoreApplication>

using namespace corvane::merge;

// Files are handled one at a time: a failure to read, convert or write prints a message, sets the
// exit status to 1 and leaves the remaining files to be processed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        printOut(QStringLiteral("Se necesita al menos una accion y un argumento extra.\nxmlparse (map|unmap) file1 [file2] [file3]\n"));
        return 1;
    }
    const QString action = args[0];
    if (action != QLatin1String("map") && action != QLatin1String("unmap")) {
        printOut(QStringLiteral("Unkown action '%1'\n").arg(action));
        return 1;
    }
    int status = 0;
    for (const QString& file : args.mid(1)) {
        QByteArray in;
        QString error;
        if (!readFile(file, &in, &error)) {
            printOut(QStringLiteral("ERROR: %1: %2\n").arg(file, error));
            status = 1;
            continue;
        }
        const bool map = action == QLatin1String("map");
        const QByteArray out = map ? xmlToMap(in, &error) : mapToXml(in, &error);
        // A failed conversion is told by the error text, not by the returned bytes. The string is
        // declared inside the loop, so one file's error cannot leak into the next.
        if (!error.isEmpty()) {
            printOut(error + '\n');
            status = 1;
            continue;
        }
        // The suffix is appended, not swapped: "a.ui" maps to "a.ui.map", and unmapping that
        // writes "a.ui.map.ui", not "a.ui".
        const QString target = file + (map ? QStringLiteral(".map") : QStringLiteral(".ui"));
        if (!writeFile(target, out, &error)) {
            printOut(QStringLiteral("ERROR: %1: %2\n").arg(target, error));
            status = 1;
        }
    }
    return status;
}
