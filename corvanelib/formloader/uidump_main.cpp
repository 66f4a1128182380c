// corvane-uidump FORM.ui: the form built offscreen by the module manager's form
// building, printed as its widget tree. Exit 0; 1 when the file does not read; 2
// for a wrong command line.
#include "core/logging.h"
#include "formloader/createui.h"
#include "formloader/uidump.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: corvane-uidump FORM.ui\n";
        return args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    corvane::configureLogging(corvane::Level::Warning, QString::fromLatin1(corvane::kFormatNamed));
    const QString path = args.first();
    if (!QFileInfo(path).isFile()) {
        err << "corvane-uidump: " << path << ": no such file\n";
        return 1;
    }
    corvane::formloader::registerFormLoader();
    QString error;
    QWidget* form = corvane::formloader::createUI(path, nullptr, &error);
    if (!form) {
        err << "corvane-uidump: " << path << ": " << (error.isEmpty() ? QStringLiteral("the form does not read") : error) << "\n";
        return 1;
    }
    QTextStream(stdout) << corvane::formloader::dumpWidgetTree(form);
    delete form;
    return 0;
}
