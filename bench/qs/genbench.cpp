// Throughput of the script converter on a synthetic corpus (about 6 MB of script text
// covering the grammar: classes with inheritance chains, switch, for/for-in/while/do,
// try/catch, string building, regular expressions, with). Prints MB of script text per
// second for every stage (scan, parse, tree, XML, read, tree to generator, generate,
// compile, write), for the program's road (text in, the tree handed to the generator,
// module compiled once and written) and for `postparse --full` over a file.
#include "qs/driver.h"
#include "qs/driverpython.h"
#include "qs/genelement.h"
#include "qs/generator.h"
#include "qs/hxscriptparse.h"
#include "qs/pytnyzer.h"
#include "qs/qselements.h"
#include "qs/qsfrontend.h"
#include "qs/qsscanner.h"
#include "qs/writer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace corvane::qs;

namespace {

// The number goes into the three class names (base7, medio7, oficial7), so repeated chains do not
// collide. Each chain has two steps of inheritance, constructors that call the parent's, and an
// overridden method.
QString classChain(int n) {
    return QString(
               "class base%1 {\n"
               "    var ctx;\n"
               "    var lista = [];\n"
               "    function base%1(context) { this.ctx = context; }\n"
               "    function texto(v) { return \"base \" + v; }\n"
               "}\n"
               "class medio%1 extends base%1 {\n"
               "    function medio%1(context) { base%1(context); }\n"
               "    function texto(v) { return \"medio \" + this.ctx + v; }\n"
               "}\n"
               "class oficial%1 extends medio%1 {\n"
               "    function oficial%1(context) { medio%1(context); }\n"
               "}\n")
        .arg(n);
}

// One function that mixes the loop forms, a switch whose Edit case falls through into Del, a with
// block, try/catch and a regular expression. The number in its name keeps the functions of the
// corpus distinct.
QString functions(int n) {
    return QString(
               "function interna_calcular%1(cursor, lista) {\n"
               "    var total = 0, texto: String, i, k;\n"
               "    for (i = 0; i < lista.length; i++) {\n"
               "        if (lista[i] == null) continue;\n"
               "        total += parseFloat(lista[i]) * 2 - 1;\n"
               "    }\n"
               "    for (k in lista) { texto += k + \",\"; }\n"
               "    var j = 10;\n"
               "    while (j-- > 0) { if (j % 3 == 0) break; }\n"
               "    do { j++; } while (j < 5 && total != 0);\n"
               "    switch (cursor.modeAccess()) {\n"
               "        case cursor.Insert: texto = \"alta \" + total + \" de \" + lista.length; break;\n"
               "        case cursor.Edit: texto = \"cambio\";\n"
               "        case cursor.Del: texto += \" y baja\"; break;\n"
               "        default: texto = \"otro\";\n"
               "    }\n"
               "    with (cursor) {\n"
               "        setModeAccess(Edit);\n"
               "        refreshBuffer();\n"
               "        setValueBuffer(\"total\", parseFloat(valueBuffer(\"base\")) * this.factor);\n"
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
               "    var limpio = texto.replace(/[ ']+/g, \" \").right(40);\n"
               "    return !texto.isEmpty() && total > 0 ? limpio : "
               "util.translate(\"scripts\", \"%%1 de %%2\").arg(i).arg(total);\n"
               "}\n")
        .arg(n);
}

// Whole chunks are added until the limit is reached, so the result runs slightly over. The text is
// plain ASCII, so a character is a byte in Latin-1 and 6 gives just over 6,000,000 bytes.
QString corpus(int megabytes) {
    QString script = "/** @file */\nconst iface = new ifaceCtx(this);\n";
    for (int n = 0; script.size() < megabytes * 1000 * 1000; ++n) script += classChain(n) + functions(n);
    return script;
}

// Decimal megabytes: 6,000,000 bytes in 500,000,000 ns give 12 MB/s. A time of zero gives 0
// instead of a division by zero.
double mbps(qint64 bytes, qint64 ns) { return ns > 0 ? (double(bytes) / 1e6) / (double(ns) / 1e9) : 0; }

// lap returns the time since the previous lap and starts the next one, so anything placed between
// two laps is charged to the later stage.
struct Timer {
    QElapsedTimer t;
    Timer() { t.start(); }
    qint64 lap() {
        const qint64 ns = t.nsecsElapsed();
        t.restart();
        return ns;
    }
};

// True when the file opened and write accepted the full length; an existing file is truncated, and
// the destructor closes it on return.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString script = corpus(6);
    // The rates below all use this size, even for stages that read XML or Python text, so the
    // figures can be compared with one another.
    const qint64 bytes = script.toLatin1().size();
    QTemporaryDir dir;
    QString error;

    // stage by stage
    Timer t;
    {
        // Runs the scanner alone up to its end token and throws the tokens away; parse starts
        // again from the text.
        Scanner s(script);
        while (s.next().type != TokEnd) {
        }
    }
    const qint64 scan = t.lap();
    ParseResult parsed = parse(script);
    const qint64 parseNs = t.lap();
    if (!parsed.ok()) {
        std::printf("parse failed: %s\n", qPrintable(parsed.messages.join('\n')));
        return 1;
    }
    PostParseResult built = post_parse(calctree(parsed.tree, 0));
    const qint64 tree = t.lap();
    QString xml;
    if (!built.document || !built.document->write(&xml, &error)) {
        std::printf("tree failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 xmlNs = t.lap();
    {
        // The direct way from the built tree to the generator, without XML text in between. This
        // copy is discarded at the end of the block, and its destruction counts in the lap.
        GenDocument adopted;
        adopted.adopt(*built.document);
    }
    const qint64 adoptNs = t.lap();
    // The generate stages below work on this document, read back from the XML text, rather than on
    // the adopted one.
    GenDocument doc;
    if (!doc.parse(xml.toLatin1(), &error)) {
        std::printf("reading the document failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 read = t.lap();
    // The text is discarded; this call gives the time without a trace, to set beside the traced
    // one.
    writePythonText(doc, doc.root);
    const qint64 generatePlain = t.lap();
    // The trace is collected in memory so that disk speed stays out of the generate figure; it
    // goes to disk in the write stage.
    QBuffer traceBuffer;
    traceBuffer.open(QIODevice::WriteOnly);
    GenTrace trace(&traceBuffer);
    const QString module = writePythonText(doc, doc.root, &trace);
    const qint64 generate = t.lap();
    // A module that does not compile does not stop the run: it is noted on the first line printed
    // and makes the exit status 1.
    const bool compiles = compilePythonModule(module, "bench.qs.py", &error);
    const qint64 compile = t.lap();
    // The three files are the document, the module and the trace. Encoding the text counts in this
    // lap as well.
    writeFile(dir.filePath("s.qs.xml"), xml.toLatin1());
    writeFile(dir.filePath("s.qs.py"), module.toUtf8());
    writeFile(dir.filePath("s.qs.py.debug"), traceBuffer.data());
    const qint64 write = t.lap();

    // the program's road: text in, the tree straight to the generator, compiled once (the
    // code object the load runs), module written; then postparse --full over a file.
    // Each is run `runs` times (first argument, 3 by default) and the median is shown.
    const int runs = argc > 1 ? qMax(1, QString(argv[1]).toInt()) : 3;
    const QString file = dir.filePath("full.qs");
    writeFile(file, script.toLatin1());
    DriverOptions o;
    o.full = true;
    o.verbose = false;
    QVector<qint64> roads, fulls;
    for (int i = 0; i < runs; ++i) {
        // Discards the time since the last lap, which in the first pass covers writing full.qs and
        // setting the options, so the road is timed from here.
        t.lap();
        // Starts from the script already in memory. The module is written only if it compiles, so
        // a complete pass is convert, compile, write.
        const std::optional<QString> road = convertText(script, "bench.qs", false, &error);
        if (!road) std::printf("conversion failed: %s\n", qPrintable(error));
        else if (compilePythonModule(*road, "bench.qs.py", &error)) writeReplacing(dir.filePath("road.qs.py"), road->toUtf8(), &error);
        roads << t.lap();
        // Given the path of full.qs rather than its text, unlike the road above.
        execute(o, {file}, [](const QString&) {});
        fulls << t.lap();
    }
    std::sort(roads.begin(), roads.end());
    std::sort(fulls.begin(), fulls.end());
    // Index runs / 2 of the sorted times: the second of 3, or with 4 runs the third, the upper of
    // the middle pair.
    const qint64 roadNs = roads[runs / 2], fullNs = fulls[runs / 2];

    // xml.size() counts characters, which are bytes in the Latin-1 form written above; the module
    // is encoded first because its file is UTF-8.
    std::printf("script: %.2f MB, document: %.2f MB, module: %.2f MB, trace: %.2f MB%s\n", bytes / 1e6,
                xml.size() / 1e6, module.toUtf8().size() / 1e6, traceBuffer.data().size() / 1e6,
                compiles ? "" : " (does not compile)");
    // Listed in reading order, not in the order they ran. The parse row contains a scan of its
    // own, so the rows are not separate parts of one total.
    const std::pair<const char*, qint64> stages[] = {{"scan", scan},         {"parse (scan included)", parseNs},
                                                     {"tree", tree},         {"XML text", xmlNs},
                                                     {"read XML", read},     {"tree to generator", adoptNs},     {"generate", generatePlain}, {"generate (with trace)", generate},
                                                     {"compile", compile},   {"write 3 files", write}};
    for (const auto& s : stages) std::printf("  %-24s %8.2f MB/s\n", s.first, mbps(bytes, s.second));
    std::printf("(a) program's road:        %8.2f MB/s (median of %d)\n", mbps(bytes, roadNs), runs);
    std::printf("(b) postparse --full:      %8.2f MB/s (median of %d)\n", mbps(bytes, fullNs), runs);
    return compiles ? 0 : 1;
}
