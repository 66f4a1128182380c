/*
 * Turns a script document into Python module text and, for the file-based entries, writes it out.
 * Each path fills a GenDocument, by parsing XML bytes or adopting an element tree, and hands it to
 * generate(), which produces the text and can refuse it if it does not compile. Failures are
 * thrown as GenError; convertText() returns them through its error argument, and pytnyzerMain()
 * prints them and goes on with the next file.
 */
#include "qs/pytnyzer.h"

#include "qs/driver.h"
#include "qs/driverpython.h"
#include "qs/generator.h"
#include "qs/writer.h"
#include "qs/qsfrontend.h"
#include "qs/qselements.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace corvane::qs {

namespace {

// Returns text only after the optional compile check passed, so callers that write it never store
// a module that failed the check.
QString generate(GenDocument& doc, const QString& moduleName, GenTrace* trace, bool compileCheck) {
    const QString text = writePythonText(doc, doc.root, trace);
    QString error;
    if (compileCheck && !compilePythonModule(text, moduleName, &error))
        throw GenError(QStringLiteral("The generated module does not compile:\n") + error);
    return text;
}

// The variant for XML bytes; it always checks that the module compiles. A document that does not
// parse is named through print, if given, before the error is thrown.
QString generate(const QByteArray& data, const QString& fileName, const QString& moduleName, GenTrace* trace,
                 const PrintFn& print) {
    GenDocument doc;
    QString error;
    if (!doc.parse(data, &error)) {
        if (print) print(QStringLiteral("filename: %1\n").arg(fileName));
        throw GenError(error);
    }
    return generate(doc, moduleName, trace, true);
}

// The trace file opened for writing, or nothing without a name.
std::unique_ptr<GenTrace> openTrace(QFile& file, const QString& debugName) {
    // A null trace is passed on to the generator as it is.
    if (debugName.isEmpty()) return nullptr;
    file.setFileName(debugName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw GenError(QStringLiteral("%1: %2").arg(debugName, file.errorString()));
    return std::make_unique<GenTrace>(&file);
}

void writeModule(const QString& destFileName, const QString& text) {
    QString error;
    if (!writeReplacing(destFileName, text.toUtf8(), &error))
        throw GenError(QStringLiteral("%1: %2").arg(destFileName, error));
}

}  // namespace

bool isCurrentConversion(const QString& modulePath) {
    QFile f(modulePath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    f.readLine(256);  // the coding line
    // The version is looked for on the second line. readLine keeps the newline, so the line is
    // trimmed before the comparison, and a file with a single line compares as empty text.
    return QString::fromUtf8(f.readLine(256)).trimmed() == converterVersionLine();
}

QString pythonizeText(const QByteArray& xml, const QString& fileName) {
    return generate(xml, fileName, fileName, nullptr, {});
}

std::optional<QString> convertText(const QString& source, const QString& fileName, bool compileCheck,
                                   QString* error) {
    const ParseOutcome parsed = parseToTree(source, fileName);
    if (!parsed.ok) {
        if (error) *error = parsed.errors.join(QLatin1Char('\n'));
        return std::nullopt;
    }
    try {
        GenDocument doc;
        doc.adopt(*parsed.document);
        return generate(doc, fileName, nullptr, compileCheck);
    } catch (const std::exception& e) {
        // Covers failures of both adopting and generating, so these do not leave this function as
        // std::exception.
        if (error) *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

void pythonize(const QString& fileName, const QString& destFileName, const QString& debugName,
               const PrintFn& print) {
    // The tracer is given the address of this file, so the file is declared first and destroyed
    // last.
    QFile trace;
    // The trace is opened, and truncated, before the input is read; a bad trace name therefore
    // fails before any conversion work.
    std::unique_ptr<GenTrace> tracer = openTrace(trace, debugName);
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        if (print) print(QStringLiteral("filename: %1\n").arg(fileName));
        throw GenError(QStringLiteral("%1: %2").arg(fileName, in.errorString()));
    }
    // The text is complete before writeModule() runs, so a failed generation leaves the
    // destination as it was.
    writeModule(destFileName, generate(in.readAll(), fileName, destFileName, tracer.get(), print));
}

void pythonizeTree(const XmlDocument& tree, const QString& destFileName, const QString& debugName) {
    QFile trace;
    std::unique_ptr<GenTrace> tracer = openTrace(trace, debugName);
    GenDocument doc;
    doc.adopt(tree);
    writeModule(destFileName, generate(doc, destFileName, tracer.get(), true));
}

int pytnyzerMain(const QStringList& arguments) {
    DriverOptions options;
    QStringList files;
    const int status = parseCommandLine(QStringLiteral("pytnyzer"), arguments, false, &options, &files);
    // A status of 0 or more means the command line is already dealt with and the tool ends; a
    // negative one means go on.
    if (status >= 0) return status;
    if (options.optdebug) printOut(describeOptions(options, files));
    int result = 0;
    for (const QString& f : files) {
        // The suffix is added, not exchanged: "a/b.qs.xml" gives "a/b.qs.xml.py", or
        // "out/b.qs.xml.py" with path "out".
        QString dest = f + QStringLiteral(".py");
        if (!options.path.isEmpty()) dest = QDir(options.path).filePath(QFileInfo(dest).fileName());
        try {
            pythonize(f, dest, QString(), printOut);
        } catch (const GenError& e) {
            printOut(QStringLiteral("Error al pythonificar %1:\n%2\n").arg(pyrepr(f), e.reason()));
            // Also removes a module left from an earlier run, so that a failed conversion leaves
            // no old result behind.
            QFile::remove(dest);
            result = 1;
        }
    }
    return result;
}

}  // namespace corvane::qs
