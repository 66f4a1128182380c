/*
 * Passes the command-line arguments without the program name to pytnyzerMain and returns its
 * status.
 */
#include "qs/pytnyzer.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return corvane::qs::pytnyzerMain(args);
}
