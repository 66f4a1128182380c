/*
 * Turns scripts into XML documents and those into Python modules, and can load the modules as a
 * test. The options select one mode; in the full mode the passes run in order, the per-script
 * results of pass 1 decide which documents go on, and element trees pass between them in memory
 * where the budget allows. Messages go through one output callback, and a standard exception ends
 * its pass with a message instead of reaching the caller. The command line is read against a table
 * of options, and only a line that parses fully leads to a run.
 */
#include "qs/driver.h"

#include "core/logging.h"
#include "qs/driverpython.h"
#include "qs/generator.h"
#include "qs/pytnyzer.h"

#include <QDateTime>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#if __has_include("qs/qsfrontend.h")
#include "qs/qselements.h"
#include "qs/qsfrontend.h"
// Set only when the front end's header is present; without it parseScript still compiles and
// reports an error for each script.
#define CORVANE_HAVE_QSFRONTEND 1
#endif

namespace corvane::qs {

class XmlDocument;

namespace {

// The defaults describe a failure, so a build without the parser only has to add its message.
struct FrontResult {
    bool ok = false;
    bool hasTree = false;
    int errorCount = 0;
    QStringList errors;
    QString xml;
    std::shared_ptr<XmlDocument> document;
};

FrontResult parseScript(const QString& source, const QString& fileName) {
    FrontResult r;
#ifdef CORVANE_HAVE_QSFRONTEND
    ParseOutcome p = parseToXml(source, fileName);
    r.ok = p.ok;
    r.errorCount = p.errorCount;
    r.errors = p.errors;
    r.xml = p.xml;
    r.hasTree = p.hasTree;
    r.document = std::move(p.document);
#else
    Q_UNUSED(source);
    Q_UNUSED(fileName);
    r.errors << QStringLiteral("The script parser is not part of this build.");
#endif
    return r;
}

// Element trees pass 1 wrote, handed to pass 2 instead of reading their documents back;
// kept up to a bound on the script text they stand for (the rest is read back).
struct KeptTrees {
    // 67,108,864 bytes of script text, not of tree memory. With 60 MiB used, a 5 MiB script is
    // declined, but a later one of 4 MiB still fits, because reaching the bound exactly is
    // allowed.
    static constexpr qint64 kBudget = 64 * 1024 * 1024;
    QHash<QString, std::shared_ptr<XmlDocument>> trees;  // by document name
    // Only grows: taking a tree out in pass 2 gives nothing back to the budget.
    qint64 used = 0;
    void keep(const QString& xmlName, std::shared_ptr<XmlDocument> tree, qint64 scriptSize) {
        if (!tree || used + scriptSize > kBudget) return;
        used += scriptSize;
        trees.insert(xmlName, std::move(tree));
    }
};

QString baseName(const QString& f) { return QFileInfo(f).fileName(); }

// With a path, only the last component of the name survives: path "out" and name "a/b.qs.xml" give
// "out/b.qs.xml". Without one, the result stays beside the input.
QString placeIn(const QString& path, const QString& name) {
    return path.isEmpty() ? name : QDir(path).filePath(baseName(name));
}

QString moduleNameFor(const QString& xmlName, const QString& path) {
    QString name = xmlName + QStringLiteral(".py");
    // The suffix cut off has 10 characters: "a.qs.xml" becomes "a.qs.xml.py" and then "a.qs.py".
    // Other names just gain ".py", so "a.xml" gives "a.xml.py".
    if (name.endsWith(QLatin1String(".qs.xml.py"))) name = name.left(name.size() - 10) + QStringLiteral(".qs.py");
    return placeIn(path, name);
}

// An output that is newer than its input (by the output's status change).
bool upToDate(const QString& input, const QString& output) {
    QFileInfo out(output);
    if (!out.exists()) return false;
    // Equal times count as up to date; only a strictly later input forces the work again.
    return !(QFileInfo(input).lastModified() > out.metadataChangeTime());
}

}  // namespace

bool writeReplacing(const QString& path, const QByteArray& data, QString* error) {
    // The process id keeps two processes writing the same result from sharing a temporary file.
    // Staying in the target's folder lets the rename remain within one file system.
    const QString temp = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QFile f(temp);
    // A short write counts as a failure, and the flush below brings out errors of buffered data
    // before the old file is replaced.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
    if (ok) ok = f.flush();
    // Taken before close(), which resets the device's error text.
    if (!ok && error) *error = f.errorString();
    f.close();
    // std::rename replaces an existing target on POSIX systems, where QFile::rename would refuse.
    if (ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // After any failure the temporary file goes and the file at path is left as it was.
    if (!ok) QFile::remove(temp);
    return ok;
}

namespace {

void removeOutputs(const QStringList& names) {
    for (const QString& n : names) QFile::remove(n);
}

// Kept means the cache test skipped the script, Failed that it was read but gave no stored
// document, Unread that it could not be opened. Written also stands for a successful parse when
// nothing is to be written.
enum class Pass1 { Written, Kept, Failed, Unread };

// Pass 1 (or parse only when !write) over the scripts; the result per script.
QVector<Pass1> xmlMode(const DriverOptions& o, const QStringList& files, bool write, const DriverOutput& out,
                       KeptTrees* kept = nullptr) {
    // Gets exactly one entry per script, in input order, because execute matches results to
    // arguments by index. Each path through the loop must add one before it continues.
    QVector<Pass1> results;
    const int nfs = files.size();
    for (int nf = 0; nf < nfs; ++nf) {
        const QString& f = files[nf];
        // Also the key under which the tree is kept; execute builds the same string again, so
        // codeMode can find the tree by it.
        const QString xmlName = placeIn(o.path, f + QStringLiteral(".xml"));
        // A script that was read but gives no document leaves no older one to be
        // converted in its place; an unreadable one touches nothing.
        auto fail = [&](bool read = true) {
            results << (read ? Pass1::Failed : Pass1::Unread);
            if (write && read) removeOutputs({xmlName});
        };
        // Tested only when writing, so a parse-only run parses each script. A skipped script
        // leaves no tree, and pass 2 reads its document from disk if the module is out of date.
        if (write && o.cache && upToDate(f, xmlName)) {
            results << Pass1::Kept;
            continue;
        }
        // No line end here: the later carriage return lets the next message overwrite the progress
        // text. The third of 8 files shows 37.5%.
        if (o.verbose)
            out(pyformat(QStringLiteral("Parsing File: %-35s . . . .        (%.1f%%)    "),
                         {baseName(f), 100.0 * (nf + 1) / nfs}));
        QFile in(f);
        if (!in.open(QIODevice::ReadOnly)) {
            out(pyformat(QStringLiteral("Error: No se pudo abrir fichero %-35s          \n"), {pyrepr(f)}));
            out(in.errorString() + QLatin1Char('\n'));
            fail(false);
            continue;
        }
        const QByteArray bytes = in.readAll();
        // Latin-1 maps each byte to one character, so decoding cannot fail; the document itself is
        // written as UTF-8.
        const QString source = QString::fromLatin1(bytes);
        FrontResult r = parseScript(source, f);
        if (o.verbose) out(QStringLiteral("\r"));
        // what the parser reported (also skipped characters of a script that converts)
        for (const QString& e : r.errors) out(e.endsWith(QLatin1Char('\n')) ? e : e + QLatin1Char('\n'));
        if (!r.ok) {
            // The error count is given only when the parser still produced a tree; otherwise the
            // general message is used.
            if (r.hasTree && r.errorCount > 0)
                out(pyformat(QStringLiteral("Encontramos %d errores parseando: %-35s          \n"),
                             {r.errorCount, pyrepr(f)}));
            else
                out(pyformat(QStringLiteral("Error: No se pudo abrir %-35s          \n"), {pyrepr(f)}));
            fail();
            continue;
        }
        if (!write) {
            results << Pass1::Written;
            continue;
        }
        // A parse that succeeds but yields no text is treated as a failure, so an older document
        // is removed too.
        if (r.xml.isEmpty()) {
            out(pyformat(QStringLiteral("No se pudo analizar %-35s          \n"), {pyrepr(f)}));
            fail();
            continue;
        }
        QString writeError;
        if (!writeReplacing(xmlName, r.xml.toUtf8(), &writeError)) {
            out(pyformat(QStringLiteral("Error: No se pudo escribir %-35s          \n"), {pyrepr(xmlName)}));
            out(writeError + QLatin1Char('\n'));
            fail();
            continue;
        }
        // The budget is charged with the script's byte count. The tree is moved out, so r.document
        // must not be used after this.
        if (kept) kept->keep(xmlName, std::move(r.document), bytes.size());
        results << Pass1::Written;
    }
    return results;
}

// Converts each document on its own: a missing one or a generator error is reported and the loop
// goes on. Without kept trees, as in the --topython mode, each document is read from its file.
void codeMode(const DriverOptions& o, const QStringList& docs, const DriverOutput& out, KeptTrees* kept = nullptr) {
    const int nfs = docs.size();
    for (int nf = 0; nf < nfs; ++nf) {
        const QString& f = docs[nf];
        // Applying the path again to a name already placed there changes nothing: "out/a.qs.xml"
        // with path "out" gives "out/a.qs.py", the name execute gives to pass 3.
        const QString module = moduleNameFor(f, o.path);
        if (!QFileInfo::exists(f)) {
            out(pyformat(QStringLiteral("Fichero %r no encontrado\n"), {f}));
            continue;
        }
        if (o.cache && upToDate(f, module)) continue;
        if (o.verbose)
            out(pyformat(QStringLiteral("Pythonizing File: %-35s . . . .        (%.1f%%)        "),
                         {baseName(f), 100.0 * (nf + 1) / nfs}));
        QString captured;
        try {
            // take() removes the entry, so the table no longer holds the tree while later
            // documents are converted.
            const std::shared_ptr<XmlDocument> tree = kept ? kept->trees.take(f) : nullptr;
            if (tree)
                pythonizeTree(*tree, module, module + QStringLiteral(".debug"));
            else
                pythonize(f, module, module + QStringLiteral(".debug"), [&](const QString& t) { captured += t; });
        } catch (const GenError& e) {
            // Only GenError is handled per document; another exception leaves the loop and ends
            // the pass for the remaining documents.
            captured += pyformat(QStringLiteral("Error al pythonificar %r:\n"), {f}) + e.reason() + QLatin1Char('\n');
            QFile::remove(module);  // an older module must not pass for this conversion
        }
        if (o.verbose) out(QStringLiteral("\r"));
        // Text of one or two characters is dropped as empty. Longer text is split so that each
        // non-empty line carries the document's name.
        if (captured.size() > 2) {
            const QString prefix = baseName(f) + QStringLiteral(": ");
            for (const QString& l : captured.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                out(prefix + l + QLatin1Char('\n'));
        }
    }
}

// Loading runs the module's top-level code, so its side effects happen here. One failing module
// does not stop the others.
void loadMode(const QStringList& modules, const DriverOutput& out) {
    for (const QString& m : modules) {
        if (!QFileInfo::exists(m)) {
            out(QStringLiteral("Fichero no existe: %1\n").arg(m));
            continue;
        }
        QString trace;
        const LoadResult r = loadPythonModule(QFileInfo(m).absoluteFilePath(), &trace);
        if (r == LoadResult::Loaded) continue;
        // The file existed a moment ago, so this mostly means a FileNotFoundError raised during
        // the load, possibly by the module's own code; its traceback is not printed.
        if (r == LoadResult::NotFound)
            out(pyformat(QStringLiteral("Fichero %r no encontrado\n"), {m}));
        else
            out(trace + QLatin1Char('\n'));
        out(QStringLiteral("Error cargando modulo %1\n").arg(m));
    }
}

// Work the pass finished before the exception stays on disk; the caller continues with its next
// step.
template <class F> void guarded(const DriverOutput& out, const char* message, F&& pass) {
    try {
        pass();
    } catch (const std::exception& e) {
        out(QLatin1String(message) + QLatin1Char('\n') + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
    }
}

}  // namespace

void printOut(const QString& text) {
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

void execute(const DriverOptions& o, const QStringList& args, const DriverOutput& outArg) {
    // An empty callback falls back to standard output, so the passes can call out without testing
    // it.
    const DriverOutput out = outArg ? outArg : DriverOutput(printOut);
    if (o.optdebug) out(describeOptions(o, args));
    // The modes exclude each other in this order: full, topython, execPy, then parsing. Inside the
    // full mode execPy adds pass 3 instead.
    if (o.full) {
        if (o.verbose) out(QStringLiteral("Pass 1 - Parse and write XML file . . .\n"));
        QVector<Pass1> results;
        KeptTrees kept;
        // The assignment happens only if xmlMode returns. After an exception results stays empty,
        // which is why the index is tested below; all documents are then offered to pass 2.
        guarded(out, "Error parseando:", [&] { results = xmlMode(o, args, true, out, &kept); });
        QStringList docs, modules;
        for (int i = 0; i < args.size(); ++i) {
            const QString xmlName = placeIn(o.path, args[i] + QStringLiteral(".xml"));
            const QString module = moduleNameFor(xmlName, o.path);
            if (i < results.size() && results[i] == Pass1::Unread) continue;
            if (i < results.size() && results[i] == Pass1::Failed) {
                // The module and its debug file go too, so pass 3 cannot load a result of an
                // earlier script. An unread script keeps its old results but is left out of the
                // later passes.
                removeOutputs({module, module + QStringLiteral(".debug")});
                continue;
            }
            docs << xmlName;
            modules << module;
        }
        if (o.verbose) out(QStringLiteral("Pass 2 - Pythonize and write PY file . . .\n"));
        guarded(out, "Error convirtiendo:", [&] { codeMode(o, docs, out, &kept); });
        // The list still names modules whose conversion failed in pass 2; those were removed, so
        // they are reported as missing.
        if (o.execPy) {
            if (o.verbose) out(QStringLiteral("Pass 3 - Test PY file load . . .\n"));
            guarded(out, "Error al ejecutar Python:", [&] { loadMode(modules, out); });
        }
        if (o.verbose) out(QStringLiteral("Done.\n"));
    } else if (o.topython) {
        guarded(out, "Error convirtiendo:", [&] { codeMode(o, args, out); });
    } else if (o.execPy) {
        guarded(out, "Error al ejecutar Python:", [&] { loadMode(args, out); });
    } else {
        // Without --toxml this only parses and reports errors, writing nothing.
        guarded(out, "Error parseando:", [&] { xmlMode(o, args, o.toxml, out); });
    }
}

// Cache and load test stay off, so each script is converted anew and no module is run.
void pythonify(const QStringList& files, bool verbose, const DriverOutput& out) {
    DriverOptions o;
    o.full = true;
    o.verbose = verbose;
    execute(o, files, out);
    if (verbose) {
        QStringList quoted;
        for (const QString& f : files) quoted << pyrepr(f);
        (out ? out : DriverOutput(printOut))(QLatin1Char('[') + quoted.join(QStringLiteral(", ")) +
                                              QStringLiteral("]\n"));
    }
}

// ---------------------------------------------------------------------------
// command line

namespace {

// A null flag marks the option that takes a value, so help and parsing both branch on it.
struct OptionDef {
    const char* shortName;
    const char* longName;
    const char* help;
    bool DriverOptions::*flag;  // null for --path
    bool value;                 // the value the flag gets
    bool modeOption;            // postparse only
};

// Table order is also the order in the help. The row for --quiet is the one that stores false,
// since verbose starts as true.
const OptionDef kOptions[] = {
    {"-q", "--quiet", "don't print status messages", &DriverOptions::verbose, false, false},
    {nullptr, "--optdebug", "print the options and arguments", &DriverOptions::optdebug, true, false},
    {nullptr, "--debug", "accepted for compatibility", &DriverOptions::debug, true, false},
    {nullptr, "--path", nullptr, nullptr, true, false},
    {nullptr, "--topython", "generate modules from .qs.xml files", &DriverOptions::topython, true, true},
    {nullptr, "--exec-py", "load test of generated modules", &DriverOptions::execPy, true, true},
    {nullptr, "--toxml", "write .qs.xml files from scripts", &DriverOptions::toxml, true, true},
    {nullptr, "--full", "write .qs.xml and .qs.py files from scripts", &DriverOptions::full, true, true},
    {nullptr, "--cache", "skip files whose result is newer", &DriverOptions::cache, true, true},
};

void printErr(const QString& text) {
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
    fflush(stderr);
}

QString usage(const QString& prog) { return QStringLiteral("Usage: %1 [options] files\n").arg(prog); }

QString helpText(const QString& prog, bool withModes) {
    QString h = usage(prog) + QStringLiteral("\nOptions:\n");
    auto row = [&](const QString& names, const QString& text) {
        // Names are padded to 22 characters to align the texts; a longer name just pushes its text
        // to the right.
        h += QStringLiteral("  ") + names.leftJustified(22) + QLatin1Char(' ') + text + QLatin1Char('\n');
    };
    row(QStringLiteral("-h, --help"), QStringLiteral("show this help message and exit"));
    for (const OptionDef& d : kOptions) {
        if (d.modeOption && !withModes) continue;
        if (!d.flag) {
            row(QStringLiteral("--path=PATH"), withModes ? QStringLiteral("store the results in PATH")
                                                         : QStringLiteral("store PY results in PATH"));
            continue;
        }
        row(d.shortName ? QStringLiteral("%1, %2").arg(QLatin1String(d.shortName), QLatin1String(d.longName))
                        : QLatin1String(d.longName),
            QLatin1String(d.help));
    }
    return h;
}

}  // namespace

// Options and files are filled while reading, so after a result of 0 or 2 they may hold part of
// the line. Long options may be shortened to a unique prefix: "--ex" selects --exec-py, while
// "--to" is ambiguous between --topython and --toxml.
int parseCommandLine(const QString& prog, const QStringList& arguments, bool withModes, DriverOptions* options,
                     QStringList* files) {
    auto error = [&](const QString& message) {
        printErr(usage(prog) + QStringLiteral("\n%1: error: %2\n").arg(prog, message));
        return 2;
    };
    QVector<const OptionDef*> defs;
    for (const OptionDef& d : kOptions)
        if (withModes || !d.modeOption) defs << &d;
    bool onlyFiles = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        // A lone "-" counts as a file, as does everything after "--".
        if (onlyFiles || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            *files << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        const OptionDef* def = nullptr;
        QString value;
        bool hasValue = false;
        if (a.startsWith(QLatin1String("--"))) {
            // Splits at the first equals sign, so "--path=a=b" gives the value "a=b". hasValue is
            // kept apart from the text because "--path=" supplies an empty value and must not
            // consume the next argument.
            QString name = a.section(QLatin1Char('='), 0, 0);
            hasValue = a.contains(QLatin1Char('='));
            value = a.section(QLatin1Char('='), 1);
            if (name == QLatin1String("--help")) {
                printOut(helpText(prog, withModes));
                return 0;
            }
            QStringList candidates;
            QVector<const OptionDef*> matches;
            for (const OptionDef* d : defs) {
                const QString ln = QLatin1String(d->longName);
                // An exact name beats prefixes and discards matches collected so far.
                if (ln == name) {
                    matches = {d};
                    candidates = QStringList{ln};
                    break;
                }
                if (ln.startsWith(name)) {
                    matches << d;
                    candidates << ln;
                }
            }
            // --help is not in the table, so its short forms are handled here: "--h" matches no
            // row and prints the help. The length test keeps a bare "--" before an equals sign
            // from counting.
            if (QStringLiteral("--help").startsWith(name) && matches.size() != 1 && name.size() > 2) {
                if (matches.isEmpty()) {
                    printOut(helpText(prog, withModes));
                    return 0;
                }
                candidates << QStringLiteral("--help");
            }
            if (matches.isEmpty()) return error(QStringLiteral("no such option: %1").arg(name));
            if (matches.size() > 1)
                return error(QStringLiteral("ambiguous option: %1 (%2?)").arg(name, candidates.join(QStringLiteral(", "))));
            def = matches.front();
            if (def->flag && hasValue)
                return error(QStringLiteral("%1 option does not take a value").arg(QLatin1String(def->longName)));
        } else {
            // a cluster of short options
            for (int k = 1; k < a.size(); ++k) {
                const QString s = QStringLiteral("-") + a[k];
                if (s == QLatin1String("-h")) {
                    printOut(helpText(prog, withModes));
                    return 0;
                }
                const OptionDef* found = nullptr;
                for (const OptionDef* d : defs)
                    if (d->shortName && s == QLatin1String(d->shortName)) found = d;
                if (!found) return error(QStringLiteral("no such option: %1").arg(s));
                // Letters take effect as they are read, so in "-qh" the first is applied before
                // the help ends parsing. Only rows with a short name get here, and those must have
                // a flag, as this line does not test for null.
                options->*(found->flag) = found->value;
            }
            continue;
        }
        if (def->flag) {
            options->*(def->flag) = def->value;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                return error(QStringLiteral("%1 option requires 1 argument").arg(QLatin1String(def->longName)));
            // The next argument is taken whatever it looks like: "--path --full" stores "--full"
            // as the folder. A repeated --path replaces the earlier value.
            value = arguments[++i];
        }
        options->path = value;
    }
    return -1;
}

QString describeOptions(const DriverOptions& o, const QStringList& files) {
    // Spells booleans the Python way, to match the dictionary form of the text; an empty path
    // appears as None.
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    QStringList quoted;
    for (const QString& f : files) quoted << pyrepr(f);
    return QStringLiteral("{'verbose': %1, 'optdebug': %2, 'debug': %3, 'storepath': %4, 'topython': %5, "
                          "'exec_python': %6, 'toxml': %7, 'full': %8, 'cache': %9} [%10]\n")
        .arg(b(o.verbose), b(o.optdebug), b(o.debug), o.path.isEmpty() ? QStringLiteral("None") : pyrepr(o.path),
             b(o.topython), b(o.execPy), b(o.toxml), b(o.full), b(o.cache))
        .arg(quoted.join(QStringLiteral(", ")));
}

int postparseMain(const QStringList& arguments) {
    DriverOptions options;
    QStringList files;
    const int status = parseCommandLine(QStringLiteral("postparse"), arguments, true, &options, &files);
    // Help and malformed lines end here. After a run the status is 0 even if files failed, since
    // execute reports failures only through its output.
    if (status >= 0) return status;
    execute(options, files);
    return 0;
}

}  // namespace corvane::qs
