#include "qs/pytnyzer.h"

#include "qs/driver.h"
#include "qs/driverpython.h"
#include "qs/generator.h"
#include "qs/writer.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace corvane::qs {

namespace {

QString generate(const QByteArray& data, const QString& fileName, const QString& moduleName, GenTrace* trace,
                 const PrintFn& print) {
    GenDocument doc;
    QString error;
    if (!doc.parse(data, &error)) {
        if (print) print(QStringLiteral("filename: %1\n").arg(fileName));
        throw GenError(error);
    }
    const QString text = writePythonText(doc, doc.root, trace);
    if (!compilePythonModule(text, moduleName, &error))
        throw GenError(QStringLiteral("The generated module does not compile:\n") + error);
    return text;
}

}  // namespace

bool isCurrentConversion(const QString& modulePath) {
    QFile f(modulePath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    f.readLine(256);  // the coding line
    return QString::fromUtf8(f.readLine(256)).trimmed() == converterVersionLine();
}

QString pythonizeText(const QByteArray& xml, const QString& fileName) {
    return generate(xml, fileName, fileName, nullptr, {});
}

void pythonize(const QString& fileName, const QString& destFileName, const QString& debugName,
               const PrintFn& print) {
    QFile trace(debugName);
    std::unique_ptr<GenTrace> tracer;
    if (!debugName.isEmpty()) {
        if (!trace.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw GenError(QStringLiteral("%1: %2").arg(debugName, trace.errorString()));
        tracer = std::make_unique<GenTrace>(&trace);
    }
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        if (print) print(QStringLiteral("filename: %1\n").arg(fileName));
        throw GenError(QStringLiteral("%1: %2").arg(fileName, in.errorString()));
    }
    const QString text = generate(in.readAll(), fileName, destFileName, tracer.get(), print);
    QString error;
    if (!writeReplacing(destFileName, text.toUtf8(), &error))
        throw GenError(QStringLiteral("%1: %2").arg(destFileName, error));
}

int pytnyzerMain(const QStringList& arguments) {
    DriverOptions options;
    QStringList files;
    const int status = parseCommandLine(QStringLiteral("pytnyzer"), arguments, false, &options, &files);
    if (status >= 0) return status;
    if (options.optdebug) printOut(describeOptions(options, files));
    int result = 0;
    for (const QString& f : files) {
        QString dest = f + QStringLiteral(".py");
        if (!options.path.isEmpty()) dest = QDir(options.path).filePath(QFileInfo(dest).fileName());
        try {
            pythonize(f, dest, QString(), printOut);
        } catch (const GenError& e) {
            printOut(QStringLiteral("Error al pythonificar %1:\n%2\n").arg(pyrepr(f), e.reason()));
            QFile::remove(dest);
            result = 1;
        }
    }
    return result;
}

}  // namespace corvane::qs
