/*
 * Turns a command line into a ToolOptions value and formats texts as Python literals. The two meet
 * in the debug output, where each file name is quoted by the same function that other code can
 * call for its own literals.
 */
#include "mergetools/toolopts.h"

#include "mergetools/cliutil.h"

namespace corvane::merge {

QString pyRepr(const QString& s)
{
    // Double quotes are chosen when the text has an apostrophe and no double quote: it's becomes
    // "it's". With both kinds present, apostrophes are the delimiter and get escaped.
    const QChar q = s.contains('\'') && !s.contains('"') ? QChar('"') : QChar('\'');
    QString out(q);
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == '\\' || c == q) out += QStringLiteral("\\") + c;
        else if (c == '\n') out += QLatin1String("\\n");
        else if (c == '\r') out += QLatin1String("\\r");
        else if (c == '\t') out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f) out += QStringLiteral("\\x%1").arg(u, 2, 16, QChar('0'));
        else out += c;
    }
    return out + q;
}

ToolOptions parseToolOptions(const QString& prog, const QStringList& args)
{
    const OptParser parser(prog, prog + QStringLiteral(" [options] files"),
                           {{'q', QStringLiteral("quiet"), false, QStringLiteral("don't print status messages to stdout"), {}},
                            {QChar(), QStringLiteral("optdebug"), false, QStringLiteral("debug optparse module"), {}},
                            {QChar(), QStringLiteral("debug"), false, QStringLiteral("prints lots of useless messages"), {}}});
    QMap<QString, QString> v;
    ToolOptions o;
    o.files = parser.parse(args, &v);
    // These options take no value, so their presence in the map is what counts.
    o.quiet = v.contains(QStringLiteral("quiet"));
    o.debug = v.contains(QStringLiteral("debug"));
    o.optdebug = v.contains(QStringLiteral("optdebug"));
    if (o.optdebug) {
        auto b = [](bool x) { return x ? QStringLiteral("True") : QStringLiteral("False"); };
        QStringList files;
        for (const QString& f : o.files) files << pyRepr(f);
        // The multi-argument arg() fills the markers in one pass, so a "%1" inside a file name
        // stays as it is.
        printOut(QStringLiteral("{'quiet': %1, 'optdebug': %2, 'debug': %3} [%4]\n")
                     .arg(b(o.quiet), b(o.optdebug), b(o.debug), files.join(QStringLiteral(", "))));
    }
    return o;
}

}  // namespace corvane::merge
