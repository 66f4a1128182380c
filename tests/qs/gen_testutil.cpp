/*
 * Turns XML fragments into Python text for the generator tests, and can run that text in a
 * separate interpreter. Convert resets the process-wide counters, parses the document and writes
 * the module, so names such as s01 start afresh in each call. The helpers for statements build on
 * it by cutting one method's body out of the module.
 */
#include "gen_testutil.h"

#include "qs/genelement.h"
#include "qs/generator.h"
#include "qs/writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace gentest {

using namespace corvane::qs;

QString convert(const QString& xml) {
    genCounters() = GenCounters{};
    GenDocument doc;
    QString error;
    // The parse error is returned as text, so it shows up in the caller's failed comparison.
    if (!doc.parse(xml.toUtf8(), &error)) return "BAD XML: " + error;
    return writePythonText(doc, doc.root);
}

QString initBody(const QString& statementsXml) {
    const QStringList lines = convert(source(statementsXml)).split('\n');
    QStringList body;
    bool in = false;
    for (const QString& l : lines) {
        if (l == "    def _class_init(self):") {
            in = true;
            continue;
        }
        if (!in) continue;
        // The body ends at the first non-empty line indented by fewer than eight spaces, or at a
        // second empty line in a row. Single empty lines inside it are kept, and trailing ones are
        // dropped after the loop.
        if (!l.startsWith("        ") && !l.trimmed().isEmpty()) break;
        if (l.trimmed().isEmpty()) {
            if (!body.isEmpty() && body.last().isEmpty()) break;
            body << QString();
            continue;
        }
        body << l.mid(8);
    }
    while (!body.isEmpty() && body.last().isEmpty()) body.removeLast();
    return body.join('\n');
}

QString statementLine(const QString& statementXml) { return initBody(statementXml); }

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QString fixture(const QString& name) {
    QString data = qEnvironmentVariable("CORVANE_TEST_DATA");
    if (data.isEmpty()) data = QStringLiteral(GEN_TEST_DATA);
    return QDir(data).filePath("gen_fixtures/" + name);
}

QString standinPath() {
    // the stand-in namespace takes the generated modules' helpers from the converter's sources
    return fixture("standin") + QDir::listSeparator() + QStringLiteral(QS_HELPERS_DIR);
}

QString runPython(const QString& moduleText, const QString& driverCode) {
    // Lives until the function returns, after the process has ended. Python puts the script's own
    // directory on its path, so run.py finds converted.py here while PYTHONPATH serves the
    // helpers.
    QTemporaryDir dir;
    QFile m(dir.filePath("converted.py"));
    m.open(QIODevice::WriteOnly);
    m.write(moduleText.toUtf8());
    m.close();
    QFile d(dir.filePath("run.py"));
    d.open(QIODevice::WriteOnly);
    d.write(("import converted\nform = converted.FormInternalObj()\n" + driverCode).toUtf8());
    d.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PYTHONPATH", standinPath());
    env.insert("PYTHONDONTWRITEBYTECODE", "1");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start("/usr/bin/python3.11", {"run.py"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "FAILED " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace gentest
