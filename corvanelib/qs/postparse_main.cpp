/*
 * Passes the command-line arguments without the program name to postparseMain and returns its
 * status.
 */
#include "qs/driver.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return corvane::qs::postparseMain(args);
}
