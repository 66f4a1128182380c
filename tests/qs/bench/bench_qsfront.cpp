// Throughput of the QS front end on a large script of repeated realistic code.
// Prints MB/s for scanning, parsing, tree building and XML writing at three sizes; the
// per-MB figures staying level as the size doubles shows the work is linear in the input.
#include "qs/hxscriptparse.h"
#include "qs/qselements.h"
#include "qs/qsparsetables.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace corvane::qs;

namespace {

// Returns one class and one function as script text. The single arg call puts n in place of every
// %1, so the copies carry different names, calc0 and proc0_save, then calc1 and proc1_save, and
// the whole text is one valid script.
QString unit(int n)
{
    return QStringLiteral(
               "class calc%1 extends base {\n"
               "    var total: Number = 0;\n"
               "    function calc%1(ctx) { base(ctx); }\n"
               "    function sum(list) {\n"
               "        for (var i = 0; i < list.length; i++) {\n"
               "            switch (list[i].kind) {\n"
               "                case \"a\": this.total += list[i].value * 2; break;\n"
               "                case \"b\": this.total -= list[i].value; break;\n"
               "                default: debug(\"unknown kind \" + list[i].kind + \" at \" + i);\n"
               "            }\n"
               "        }\n"
               "        return this.total;\n"
               "    }\n"
               "}\n"
               "function proc%1_save(cursor) {\n"
               "    var util = new HXUtil();\n"
               "    with (cursor) {\n"
               "        setValueBuffer(\"code\", util.nextCounter(\"code\", cursor) + \"-\" + %1);\n"
               "    }\n"
               "    try {\n"
               "        var q = \"SELECT a, b FROM t WHERE c = '\" + cursor.valueBuffer(\"c\") + \"' AND d > \" + %1;\n"
               "        if (!util.sqlSelect(\"t\", \"a\", q)) { return false; } else { cursor.commit(); }\n"
               "    } catch (e) {\n"
               "        sys.errorMsgBox(\"Error: \" + e);\n"
               "    }\n"
               "    return true;\n"
               "}\n")
        .arg(n);
}

// A megabyte is 1e6 bytes here: 2,000,000 bytes in 500,000,000 ns is 2 / 0.5 = 4 MB/s. A time of
// zero gives 0 and avoids a division by zero.
double mbps(qint64 bytes, qint64 ns) { return ns > 0 ? (double(bytes) / 1e6) / (double(ns) / 1e9) : 0.0; }

}  // namespace

int main()
{
    QElapsedTimer once;
    once.start();
    // Requested before the loop so that building the tables is timed apart and not charged to the
    // first size.
    ParseTables::instance();
    std::printf("tables built in %.1f ms (once per process)\n", double(once.nsecsElapsed()) / 1e6);
    for (int scale : {1, 2, 4}) {
        QString text;
        // Whole units are added until the length reaches 2, 4 or 8 times 1024 * 1024 characters,
        // so a text ends slightly above its target and never in the middle of a function.
        for (int n = 0; text.size() < scale * 2 * 1024 * 1024; ++n) text += unit(n);
        // size() counts UTF-16 units; it equals the byte count of the script because the generated
        // text is plain ASCII.
        const qint64 bytes = text.size();
        QElapsedTimer t;

        t.start();
        Scanner s(text);
        // The end token stops the loop and is not counted.
        qint64 tokens = 0;
        while (s.next().type != TokEnd) ++tokens;
        const qint64 scanNs = t.nsecsElapsed();

        t.restart();
        // parse() starts from the text again and does not reuse the scanner above, so its time
        // contains a second scan.
        ParseResult r = parse(text);
        const qint64 parseNs = t.nsecsElapsed();
        if (!r.ok()) {
            std::printf("parse failed: %s\n", qPrintable(r.messages.join('\n')));
            return 1;
        }

        t.restart();
        // From here each stage works on the result of the one before, and its timer covers that
        // stage alone.
        SimpleTree simple = calctree(r.tree, 0);
        const qint64 simplifyNs = t.nsecsElapsed();

        t.restart();
        PostParseResult built = post_parse(simple);
        const qint64 treeNs = t.nsecsElapsed();

        t.restart();
        // Written to a string in memory, so no disk time enters the figure.
        QString xml;
        built.document->write(&xml);
        const qint64 writeNs = t.nsecsElapsed();

        // Every rate divides by the size of the script, also for the later stages, which makes the
        // columns comparable. The size of the XML is reported separately.
        std::printf("%5.2f MB, %lld tokens: scan %.1f MB/s, parse (scan included) %.1f MB/s, "
                    "simplify %.1f MB/s, elements %.1f MB/s, XML writing %.1f MB/s (%.1f MB written)\n",
                    double(bytes) / 1e6, static_cast<long long>(tokens), mbps(bytes, scanNs), mbps(bytes, parseNs),
                    mbps(bytes, simplifyNs), mbps(bytes, treeNs), mbps(bytes, writeNs), double(xml.size()) / 1e6);
    }
    return 0;
}
