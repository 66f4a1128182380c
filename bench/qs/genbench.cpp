// Converts a large QS script through every pass of the converter and prints the
// throughput of each pass (MB of script text per second) and of the whole run.
#include "qs/driverpython.h"
#include "qs/genelement.h"
#include "qs/generator.h"
#include "qs/qsfrontend.h"
#include "qs/writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

QString block(int n) {
    return QString(
               "class clase%1 extends base%1 {\n"
               "    var total%1: Number;\n"
               "    function clase%1(context) { base%1(context); }\n"
               "}\n"
               "function interna_calcular%1(cursor, lista) {\n"
               "    var total = 0, texto: String, i;\n"
               "    for (i = 0; i < lista.length; i++) {\n"
               "        if (lista[i] == null) continue;\n"
               "        total += parseFloat(lista[i]) * 2 - 1;\n"
               "    }\n"
               "    switch (cursor.modeAccess()) {\n"
               "        case cursor.Insert: texto = \"alta \" + total + \" de \" + lista.length; break;\n"
               "        case cursor.Edit: texto = \"cambio\"; break;\n"
               "        default: texto = \"otro\";\n"
               "    }\n"
               "    with (cursor) {\n"
               "        setModeAccess(Edit);\n"
               "        refreshBuffer();\n"
               "        setValueBuffer(\"total\", total);\n"
               "        commitBuffer();\n"
               "    }\n"
               "    try {\n"
               "        var q = new HXSqlQuery();\n"
               "        q.setSelect(\"codigo, nombre\");\n"
               "        q.setFrom(\"clientes\");\n"
               "        q.setWhere(\"codigo = '\" + cursor.valueBuffer(\"codigo\") + \"'\");\n"
               "        while (q.next()) texto += q.value(0) + \": \" + q.value(1).left(10) + \"\\n\";\n"
               "    } catch (e) {\n"
               "        debug(\"Error %1: \" + e);\n"
               "    }\n"
               "    return !texto.isEmpty() && total > 0 ? texto : util.translate(\"scripts\", \"%%1 de %%2\").arg(i).arg(total);\n"
               "}\n")
        .arg(n);
}

double mbps(qint64 bytes, qint64 ns) { return ns > 0 ? (bytes / 1e6) / (ns / 1e9) : 0; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString script = "/** @file */\nconst iface = new ifaceCtx(this);\n";
    for (int n = 0; script.size() < 2 * 1024 * 1024; ++n) script += block(n);
    const qint64 bytes = script.toLatin1().size();

    QElapsedTimer t;
    t.start();
    corvane::qs::ParseOutcome p = corvane::qs::parseToXml(script, "bench.qs");
    const qint64 pass1 = t.nsecsElapsed();
    if (!p.ok) {
        std::printf("pass 1 failed: %d errors\n", p.errorCount);
        return 1;
    }
    t.restart();
    corvane::qs::GenDocument doc;
    QString error;
    if (!doc.parse(p.xml.toLatin1(), &error)) {
        std::printf("reading the document failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 read = t.nsecsElapsed();
    t.restart();
    const QString module = corvane::qs::writePythonText(doc, doc.root);
    const qint64 generate = t.nsecsElapsed();
    t.restart();
    const bool compiles = corvane::qs::compilePythonModule(module, "bench.qs.py", &error);
    const qint64 check = t.nsecsElapsed();
    const qint64 pass2 = read + generate + check;

    std::printf("script: %.2f MB, document: %.2f MB, module: %.2f MB%s\n", bytes / 1e6, p.xml.size() / 1e6,
                module.toUtf8().size() / 1e6, compiles ? "" : " (does not compile)");
    std::printf("pass 1 (parse, .qs.xml):        %8.2f MB/s\n", mbps(bytes, pass1));
    std::printf("pass 2 read .qs.xml:            %8.2f MB/s\n", mbps(bytes, read));
    std::printf("pass 2 generate:                %8.2f MB/s\n", mbps(bytes, generate));
    std::printf("pass 2 compile check:           %8.2f MB/s\n", mbps(bytes, check));
    std::printf("pass 2 total:                   %8.2f MB/s\n", mbps(bytes, pass2));
    std::printf("end to end:                     %8.2f MB/s\n", mbps(bytes, pass1 + pass2));
    return compiles ? 0 : 1;
}
