// hxscriptparse: parses QS scripts and prints their simplified tree (developer tool).
#include "qs/hxscriptparse.h"
#include "qs/qsdevoutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

using namespace corvane::qs;

namespace {

struct Options {
    // A null start means the option was not given; "--start=" gives an empty string that is not
    // null, and main() still reports it.
    QString output = QStringLiteral("none");
    QString start;
    bool quiet = false;
    bool optdebug = false;
    bool debug = false;
};

// Flushes on each call, so that the prompt shows at once and the output keeps its order relative
// to the status text on stderr.
void out(const QString& s)
{
    QByteArray b = s.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

void err(const QString& s)
{
    QByteArray b = s.toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}

const char* const kUsage = "Usage: hxscriptparse [options] [files]\n";

const char* const kHelp =
    "Usage: hxscriptparse [options] [files]\n\n"
    "Options:\n"
    "  -h, --help            show this help message and exit\n"
    "  -O TYPE, --output=TYPE\n"
    "                        Set output TYPE: xml|hash|file|yaml|none\n"
    "  --start=STMT          Set start block\n"
    "  -q, --quiet           don't print status messages to stdout\n"
    "  --optdebug            debug optparse module\n"
    "  --debug               prints lots of useless messages\n";

// Ends the process with status 2. Being noreturn, it lets matchLong() and the value lambda end on
// it without a return value.
[[noreturn]] void usageError(const QString& message)
{
    err(QString::fromLatin1(kUsage) + QStringLiteral("\nhxscriptparse: error: %1\n").arg(message));
    std::exit(2);
}

// Long options may be abbreviated to any unambiguous prefix.
QString matchLong(const QString& given)
{
    static const QStringList longs{QStringLiteral("--help"),     QStringLiteral("--output"), QStringLiteral("--start"),
                                   QStringLiteral("--quiet"),    QStringLiteral("--optdebug"),
                                   QStringLiteral("--debug")};
    if (longs.contains(given)) return given;
    // "--ou" finds only --output, while "--o" finds --output and --optdebug and is refused as
    // ambiguous.
    QStringList hits;
    for (const QString& l : longs)
        if (l.startsWith(given)) hits << l;
    if (hits.size() == 1) return hits.first();
    if (hits.isEmpty()) usageError(QStringLiteral("no such option: %1").arg(given));
    usageError(QStringLiteral("ambiguous option: %1 (%2?)").arg(given, hits.join(QStringLiteral(", "))));
}

// Fills the options and returns the file names, which may stand between options. Everything after
// "--" is a file name, even with a leading dash. Help and usage errors end the process from here.
QStringList parseArgs(const QStringList& argv, Options& o)
{
    QStringList files;
    for (int i = 1; i < argv.size(); ++i) {
        QString a = argv[i];
        if (a == QLatin1String("--")) {
            files += argv.mid(i + 1);
            break;
        }
        // An inline value wins even if empty, hence the test for null. Otherwise the next argument
        // is taken and i moves on, so the loop does not see it again as an option or file.
        auto value = [&](const QString& opt, const QString& inlineValue) -> QString {
            if (!inlineValue.isNull()) return inlineValue;
            if (i + 1 >= argv.size()) usageError(QStringLiteral("%1 option requires an argument").arg(opt));
            return argv[++i];
        };
        if (a.startsWith(QLatin1String("--"))) {
            QString inlineValue;
            // The value is split off before the name is matched, so "--out=xml" becomes "--out"
            // and "xml" and the abbreviation still resolves.
            int eq = a.indexOf('=');
            if (eq > 0) {
                inlineValue = a.mid(eq + 1);
                a = a.left(eq);
            }
            const QString opt = matchLong(a);
            if (opt == QLatin1String("--help")) { out(QString::fromLatin1(kHelp)); std::exit(0); }
            if (opt == QLatin1String("--output")) o.output = value(opt, inlineValue);
            else if (opt == QLatin1String("--start")) o.start = value(opt, inlineValue);
            else {
                if (!inlineValue.isNull()) usageError(QStringLiteral("%1 option does not take a value").arg(opt));
                if (opt == QLatin1String("--quiet")) o.quiet = true;
                else if (opt == QLatin1String("--optdebug")) o.optdebug = true;
                else o.debug = true;
            }
            continue;
        }
        // A lone "-" has size 1 and is kept as a file name.
        if (a.startsWith('-') && a.size() > 1) {
            for (int k = 1; k < a.size(); ++k) {
                QChar c = a[k];
                if (c == 'h') { out(QString::fromLatin1(kHelp)); std::exit(0); }
                if (c == 'q') { o.quiet = true; continue; }
                if (c == 'O') {
                    // The rest of the word is the value, or the next argument if nothing is left:
                    // "-qOxml" and "-qO xml" both set quiet and output "xml".
                    o.output = k + 1 < a.size() ? a.mid(k + 1) : value(QStringLiteral("-O"), QString());
                    break;
                }
                usageError(QStringLiteral("no such option: -%1").arg(c));
            }
            continue;
        }
        files << a;
    }
    return files;
}

// Latin-1 maps each byte to one character, so no input is rejected for its encoding. Callers must
// look at *error, because an empty file also returns an empty text.
QString readLatin1(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return QString();
    }
    return QString::fromLatin1(f.readAll());
}

// A failure to open is reported on stderr; a failed flush only shows in the return value.
bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err(QStringLiteral("Error: %1: %2\n").arg(path, f.errorString()));
        return false;
    }
    f.write(text.toUtf8());
    return f.flush();
}

// Parses one text and writes the developer output; `fileName` names the ".hash"/".xml" files.
bool process(const QString& text, const QString& fileName, const Options& o)
{
    if (!o.quiet) err(QStringLiteral(" parsing ..."));
    // The parser sees the cleaned text, so the offsets and lines in messages and tree count in
    // that text.
    ParseResult r = parse(cleanNoPython(text));
    for (const QString& m : r.messages) out(m + '\n');
    // Only a missing tree stops here. A parse that recovered from syntax errors is still printed,
    // and the final r.ok() then returns false.
    if (!r.tree) return false;
    if (!o.quiet) err(QStringLiteral(" formatting ..."));
    SimpleTree tree = calctree(r.tree, 1);
    if (o.output == QLatin1String("xml")) out(printTreeXml(tree));
    else if (o.output == QLatin1String("hash")) out(printTreeHash(tree));
    else if (o.output == QLatin1String("yaml")) out(printTreeYaml(tree));
    else if (o.output == QLatin1String("file")) {
        // The "file" output derives its names from the input file, and text typed at the prompt
        // has none.
        if (fileName.isEmpty()) {
            out(QStringLiteral("Unknown outputmode file\n"));
            return false;
        }
        if (!writeFile(fileName + QStringLiteral(".hash"), printTreeHash(tree))) return false;
        if (!writeFile(fileName + QStringLiteral(".xml"), printTreeXml(tree))) return false;
    } else if (o.output != QLatin1String("none")) {
        // An unknown type is only reported; the return value still depends on the parse alone.
        out(QStringLiteral("Unknown outputmode %1\n").arg(o.output));
    }
    return r.ok();
}

}  // namespace

// With file names, handles each in turn and returns 1 if any failed. Without them, reads lines
// from standard input at a prompt and parses what has been gathered on "#parse" or at the end of
// input.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList files = parseArgs(app.arguments(), o);
    if (o.optdebug) {
        out(QStringLiteral("{'output': %1, 'start': %2, 'quiet': %3, 'optdebug': True, 'debug': %4} %5\n")
                .arg(pythonRepr(o.output), o.start.isNull() ? QStringLiteral("None") : pythonRepr(o.start),
                     o.quiet ? QStringLiteral("True") : QStringLiteral("False"),
                     o.debug ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(QStringLiteral("[") + [&] {
                    QStringList q;
                    for (const QString& f : files) q << pythonRepr(f);
                    return q.join(QStringLiteral(", "));
                }() + ']'));
    }
    if (!o.start.isNull()) out(QStringLiteral("Start setted to: %1\n").arg(o.start));

    int status = 0;
    if (!files.isEmpty()) {
        for (const QString& path : files) {
            if (!o.quiet) err(QStringLiteral("Loading %1 ...").arg(QFileInfo(path).fileName()));
            QString error;
            QString text = readLatin1(path, &error);
            // An unreadable file sets the status and the loop goes on with the next one.
            if (!error.isEmpty()) {
                err(QStringLiteral("\nError: %1: %2\n").arg(path, error));
                status = 1;
                continue;
            }
            if (!process(text, path, o)) status = 1;
            if (!o.quiet) err(QStringLiteral(" Done.\n"));
        }
        return status;
    }

    QString gathered;
    std::string line;
    for (;;) {
        out(QStringLiteral("hxscript> "));
        if (!std::getline(std::cin, line)) break;
        const QString l = QString::fromLocal8Bit(line.c_str());
        // Commands need the '#' in the first column. A '#' line that matches neither command falls
        // through and becomes part of the script text.
        if (l.startsWith('#')) {
            const QStringList words = l.mid(1).split(' ', Qt::SkipEmptyParts);
            if (!words.isEmpty() && words[0] == QLatin1String("setstart")) {
                out(QStringLiteral("Start setted to: %1\n").arg(words.value(1)));
                continue;
            }
            if (l.trimmed() == QLatin1String("#parse")) {
                // The result is dropped here, so a failed "#parse" does not change the exit
                // status; only text left over at the end of input can.
                process(gathered, QString(), o);
                gathered.clear();
                continue;
            }
        }
        // getline removed the newline; it is put back so that the parser can count lines.
        gathered += l + '\n';
    }
    out(QStringLiteral("\n"));
    if (!gathered.isEmpty() && !process(gathered, QString(), o)) status = 1;
    return status;
}
