/*
 * Turns program arguments into CorvaneOptions, splits connection strings into their parts and
 * builds paths below the package's base directory. Parsing looks each option up in a static table
 * and stores it by its long name. Help and usage errors come back as a result that exitIfRequested
 * prints and turns into SystemExit, whereas a bad connection string throws StartError directly.
 * Paths depend on the shared state behind package(), so a change there affects later calls of
 * filedir.
 */
#include "main/pendingcore.h"

#include "core/logging.h"
#include "core/systemexit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace corvane {

namespace {

struct OptionSpec {
    const char* shortName;
    const char* longName;
    bool takesValue;
};

// Every row needs a long name, which findOption compares without a null test; the short name may
// be null. A new row also needs a branch in apply, which silently ignores names it does not know.
const OptionSpec kOptions[] = {
    {"-l", "--load", true},        {"-c", "--connect", true},      {"-v", "--verbose", false},
    {"-q", "--quiet", false},      {nullptr, "--trace-debug", false}, {nullptr, "--log-time", false},
    {nullptr, "--trace-signals", false}, {"-a", "--action", true}, {nullptr, "--no-python-cache", false},
    {nullptr, "--preload", false}, {nullptr, "--force-load", true}, {nullptr, "--dgi", true},
    {nullptr, "--dgi_parameter", true}, {nullptr, "--test", false}, {"-h", "--help", false},
};

// The result points into the static table and stays valid; null means the option is unknown.
const OptionSpec* findOption(const QString& name) {
    for (const OptionSpec& o : kOptions)
        if ((o.shortName && name == QLatin1String(o.shortName)) || name == QLatin1String(o.longName)) return &o;
    return nullptr;
}

// Flags ignore the value. Repeating -v or -q adds up, while a repeated value option keeps the last
// one: "-c a -c b" connects to b.
void apply(CorvaneOptions& o, const QString& longName, const QString& value) {
    if (longName == QLatin1String("--load")) o.project = value;
    else if (longName == QLatin1String("--connect")) o.connection = value;
    else if (longName == QLatin1String("--verbose")) ++o.verbose;
    else if (longName == QLatin1String("--quiet")) ++o.quiet;
    else if (longName == QLatin1String("--trace-debug")) o.trace_debug = true;
    else if (longName == QLatin1String("--log-time")) o.log_time = true;
    else if (longName == QLatin1String("--trace-signals")) o.trace_signals = true;
    else if (longName == QLatin1String("--action")) o.action = value;
    else if (longName == QLatin1String("--no-python-cache")) o.no_python_cache = true;
    else if (longName == QLatin1String("--preload")) o.preload = true;
    else if (longName == QLatin1String("--force-load")) o.forceload = value;
    else if (longName == QLatin1String("--dgi")) o.dgi = value;
    else if (longName == QLatin1String("--dgi_parameter")) o.dgi_parameter = value;
    else if (longName == QLatin1String("--test")) o.test = true;
}

}  // namespace

// Reads the arguments from left to right and stops at the first error or --help, so "--help
// --bogus" gives status 0 and "--bogus --help" gives 2. Logging is configured only when the whole
// list was accepted.
CommandLineResult parse_options(const QStringList& args, const QString& prog) {
    CommandLineResult r;
    const QString usage = QStringLiteral("Usage: %1 [options]\n").arg(prog);
    auto fail = [&](const QString& message) {
        r.exitRequested = true;
        r.exitStatus = 2;
        r.err = usage + QStringLiteral("\n%1: error: %2\n").arg(prog, message);
        return r;
    };
    for (int i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        QString value;
        bool inlineValue = false;
        if (arg.startsWith(QLatin1String("--"))) {
            int eq = arg.indexOf(QLatin1Char('='));
            // Splits at the first equals sign, so "--connect=a=b" gives the value "a=b".
            if (eq > 0) {
                value = arg.mid(eq + 1);
                arg = arg.left(eq);
                inlineValue = true;
            }
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 2) {
            // Takes the rest as an attached value: "-csales" is -c with "sales". If the letter
            // turns out to be a flag, the rest is read as more short options instead.
            value = arg.mid(2);
            arg = arg.left(2);
            inlineValue = true;
            if (const OptionSpec* o = findOption(arg); o && !o->takesValue) {  // "-vv"
                QStringList rest;
                for (QChar c : value) rest << QStringLiteral("-") + c;
                // "-vvq" is replaced by "-v", "-v", "-q" and the whole list is parsed afresh, so
                // what was gathered so far is dropped and not counted twice. Each new piece has
                // two characters and cannot be expanded again.
                QStringList expanded = args.mid(0, i) + QStringList{arg} + rest + args.mid(i + 1);
                CommandLineResult again = parse_options(expanded, prog);
                return again;
            }
        } else if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            r.options.positional << arg;
            continue;
        }
        const OptionSpec* o = findOption(arg);
        if (!o) return fail(QStringLiteral("no such option: %1").arg(arg));
        if (QLatin1String(o->longName) == QLatin1String("--help")) {
            r.exitRequested = true;
            r.exitStatus = 0;
            r.out = usage;
            return r;
        }
        if (o->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) return fail(QStringLiteral("%1 option requires 1 argument").arg(arg));
            // The next argument is taken as it stands, even with a leading dash, and the loop then
            // skips it: "-a -v" sets the action to "-v".
            value = args[++i];
        }
        apply(r.options, QLatin1String(o->longName), value);
    }
    CorvaneOptions& o = r.options;
    // Naming actions to force implies preloading them and doing without the cache.
    if (!o.forceload.isEmpty()) o.no_python_cache = o.preload = true;
    // Each -v lowers the threshold by 5 and each -q raises it: "-vv" gives 20, "-q" gives 35, and
    // one of each cancels out to 30.
    o.loglevel = 30 + 5 * (o.quiet - o.verbose);
    // --log-time decides first; without it, a level above 30 picks the named format and the rest
    // use the plain one.
    const QString format = o.log_time ? QLatin1String(kFormatTimed)
                           : o.loglevel > 30 ? QLatin1String(kFormatNamed) : QLatin1String(kFormatPlain);
    configureLogging(o.loglevel, format);
    Logger::get(QStringLiteral("corvane.__main__"))
        .debug(QStringLiteral("LOG LEVEL: %s  DEBUG LEVEL: %s"), o.loglevel, o.debug_level);
    return r;
}

// Returns quietly after a normal parse. Otherwise it prints before throwing, with status 0 for
// help and 2 for a usage error.
void exitIfRequested(const CommandLineResult& result) {
    if (!result.exitRequested) return;
    std::fputs(result.out.toUtf8().constData(), stdout);
    std::fputs(result.err.toUtf8().constData(), stderr);
    std::fflush(stdout);
    throw SystemExit{result.exitStatus};
}

// Accepts "dbname" or "user:pass:driver@host:port/dbname". "ana:pw:drv@db1:5433/sales" fills all
// six fields, while "ana@db1/sales" keeps the default port 5432 and an empty password. Parts left
// out keep the defaults of ConnectionParameters, and a bad part throws StartError.
ConnectionParameters translate_connstring(const QString& connstring) {
    ConnectionParameters p;
    static const QRegularExpression word(QStringLiteral("^\\w"));
    auto bad = [](const char* text) { return StartError{QStringLiteral("ValueError"), QString::fromUtf8(text)}; };
    // The last slash, and below it the last at sign, are the separators, so a password may contain
    // either character. It cannot contain a colon, which divides the fields.
    const int slash = connstring.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        if (!word.match(connstring).hasMatch()) throw bad("base de datos no valida");
        p.dbname = connstring;
        return p;
    }
    p.dbname = connstring.mid(slash + 1);
    const QString before = connstring.left(slash);
    const int at = before.lastIndexOf(QLatin1Char('@'));
    const QString userPart = at < 0 ? QString() : before.left(at);
    const QString hostPart = at < 0 ? before : before.mid(at + 1);
    if (!userPart.isEmpty()) {
        const QStringList u = userPart.split(QLatin1Char(':'));
        // Assigned even when empty, so ":pw@db1/sales" loses the default user and is refused by
        // the check below. An empty password or driver leaves its default alone.
        p.user = u.value(0);
        if (!u.value(1).isEmpty()) p.password = u.value(1);
        if (!u.value(2).isEmpty()) p.driver_alias = u.value(2);
        if (!u.value(3).isEmpty()) throw bad("La cadena de usuario debe tener el formato user:pass:driver.");
    }
    if (!hostPart.isEmpty()) {
        const QStringList h = hostPart.split(QLatin1Char(':'));
        p.host = h.value(0);
        if (!h.value(1).isEmpty()) p.port = h.value(1);
        if (!h.value(2).isEmpty()) throw bad("La cadena de host debe ser host:port.");
    }
    if (!word.match(p.user).hasMatch()) throw bad("Usuario no valido");
    if (!word.match(p.dbname).hasMatch()) throw bad("base de datos no valida");
    if (p.port.isEmpty() || !p.port.at(0).isDigit()) throw bad("puerto no valido");
    return p;
}

// One instance for the process, created on first use and returned by reference, so callers read
// and change the same state.
PackageState& package() {
    static PackageState s;
    return s;
}

// Joins the parts below base_dir, or below packageDir when base_dir is unset or empty. An existing
// file comes back with its links resolved, a missing one as a cleaned absolute path, so a result
// does not prove that the file exists.
QString filedir(const QStringList& parts) {
    const PackageState& s = package();
    QString base = s.base_dir && !s.base_dir->isEmpty() ? *s.base_dir : s.packageDir;
    // With the default state ":/corvanelib" becomes "./corvanelib", a folder relative to the
    // working directory. Setting base_dir, even to an empty text, keeps the resource path.
    if (!s.base_dir && base.startsWith(QLatin1Char(':')) && s.frozen) base[0] = QLatin1Char('.');
    QString path = base;
    for (const QString& part : parts) path += QLatin1Char('/') + part;
    // Resource paths are only tidied; making them absolute or canonical is left to paths on disk.
    if (path.startsWith(QLatin1Char(':'))) return QDir::cleanPath(path);
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Writes a warning for a deployed copy and does nothing otherwise; in neither case is the disk
// touched.
void download_files(bool isDeployed, const QString&, const QString&, const QString&) {
    if (isDeployed)
        Logger::get(QStringLiteral("corvane.__main__"))
            .warning(QStringLiteral("The embedded folders are not copied into the working directory in this build"));
}

}  // namespace corvane
