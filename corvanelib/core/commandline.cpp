/*
 * Turns the program's arguments into CorvaneOptions and a connection string into
 * ConnectionParameters. The option table drives the parser, and parseCommandLine copies the parsed
 * values by destination name into the result without touching streams or logging. parse_options
 * adds those effects. Its result needs to go through exitIfRequested before the options are used,
 * since on an exit request they hold only their defaults. translate_connstring works apart from
 * the options and reports bad input by throwing.
 */
#include "core/commandline.h"

#include <QTextStream>
#include <cstdio>

#include "core/logging.h"
#include "core/systemexit.h"

namespace corvane {

namespace {

const Logger& mainLog() { return Logger::get(QStringLiteral("corvane.__main__")); }

// Without a default the value stays an invalid QVariant, which parseCommandLine turns into a null
// QString, the sign that no value was given.
OptionParser::Option valueOption(QStringList shorts, QStringList longs, const char* dest, const char* metavar,
                                 const char* help, QVariant def = QVariant()) {
    OptionParser::Option o;
    o.shortNames = std::move(shorts);
    o.longNames = std::move(longs);
    o.dest = QString::fromLatin1(dest);
    o.metavar = QString::fromLatin1(metavar);
    o.help = QString::fromUtf8(help);
    o.defaultValue = std::move(def);
    return o;
}

OptionParser::Option flagOption(QStringList shorts, QStringList longs, const char* dest, const char* help,
                                OptionParser::Action action = OptionParser::Action::StoreTrue) {
    OptionParser::Option o;
    o.shortNames = std::move(shorts);
    o.longNames = std::move(longs);
    o.dest = QString::fromLatin1(dest);
    o.action = action;
    o.help = QString::fromUtf8(help);
    // A counted flag needs a number to start from, so it begins at 0 and "-v -v" arrives as 2; the
    // others begin at false.
    o.defaultValue = action == OptionParser::Action::Count ? QVariant(0) : QVariant(false);
    return o;
}

// Encodes in the locale's 8-bit form and flushes at once, so the text is out before any SystemExit
// thrown afterwards.
void writeTo(FILE* f, const QString& text) {
    if (text.isEmpty()) return;
    QByteArray bytes = text.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    fflush(f);
}

bool beginsWithWordChar(const QString& s) {
    return !s.isEmpty() && (s.at(0).isLetterOrNumber() || s.at(0) == '_');
}

[[noreturn]] void valueError(const char* text) { throw StartError{QStringLiteral("ValueError"), QString::fromUtf8(text)}; }

}  // namespace

OptionParser corvaneOptionParser(const QString& prog) {
    using A = OptionParser::Action;
    OptionParser p(prog);
    p.addOption(valueOption({"-l"}, {"--load"}, "project", "PROJECT", "load projects/PROJECT.xml and run it"));
    p.addOption(valueOption({"-c"}, {"--connect"}, "connection", "user:passwd:driver_alias@host:port/database",
                            "connect to database with user and password."));
    p.addOption(flagOption({"-v"}, {"--verbose"}, "verbose", "increase verbosity level", A::Count));
    p.addOption(flagOption({"-q"}, {"--quiet"}, "quiet", "decrease verbosity level", A::Count));
    p.addOption(flagOption({}, {"--trace-debug"}, "trace_debug", "Write lots of trace information to stdout"));
    p.addOption(flagOption({}, {"--log-time"}, "log_time", "Add timestamp to logs"));
    p.addOption(flagOption({}, {"--trace-signals"}, "trace_signals",
                           "Wrap up every signal, connect and emit, and give useful tracebacks"));
    p.addOption(valueOption({"-a"}, {"--action"}, "action", "ACTION", "load action"));
    p.addOption(flagOption({}, {"--no-python-cache"}, "no_python_cache", "Always translate QS to Python"));
    p.addOption(flagOption({}, {"--preload"}, "preload", "Load everything. Then exit. (Populates Corvane cache)"));
    p.addOption(valueOption({}, {"--force-load"}, "forceload", "ACTION",
                            "Preload actions containing string ACTION without caching. Useful to debug pythonyzer"));
    p.addOption(valueOption({}, {"--dgi"}, "dgi", "DGI", "Change the gdi mode by default", QStringLiteral("qt")));
    p.addOption(valueOption({}, {"--dgi_parameter"}, "dgi_parameter", "DGIPARAMETER", "Change the gdi mode by default"));
    p.addOption(flagOption({}, {"--test"}, "test", "Launch all test"));
    return p;
}

CommandLineResult parseCommandLine(const QStringList& args, const QString& prog) {
    OptionParser::Result r = corvaneOptionParser(prog).parse(args);
    CommandLineResult out;
    out.exitRequested = r.exitRequested;
    out.exitStatus = r.exitStatus;
    out.out = r.out;
    out.err = r.err;
    if (r.exitRequested) return out;

    CorvaneOptions& o = out.options;
    auto text = [&](const char* dest) {
        QVariant v = r.values.value(QString::fromLatin1(dest));
        return v.isValid() ? v.toString() : QString();
    };
    auto flag = [&](const char* dest) { return r.values.value(QString::fromLatin1(dest)).toBool(); };
    auto count = [&](const char* dest) { return r.values.value(QString::fromLatin1(dest)).toInt(); };
    o.project = text("project");
    o.connection = text("connection");
    o.verbose = count("verbose");
    o.quiet = count("quiet");
    o.trace_debug = flag("trace_debug");
    o.log_time = flag("log_time");
    o.trace_signals = flag("trace_signals");
    o.action = text("action");
    o.no_python_cache = flag("no_python_cache");
    o.preload = flag("preload");
    o.forceload = text("forceload");
    o.dgi = text("dgi");
    o.dgi_parameter = text("dgi_parameter");
    o.test = flag("test");
    o.positional = r.positional;
    // Force loading needs a fresh translation and a full load, so --force-load switches on both
    // flags even when neither was given.
    if (!o.forceload.isEmpty()) {
        o.no_python_cache = true;
        o.preload = true;
    }
    // Each -q adds 5 and each -v takes 5 away: "-v -v" gives 20, "-q" gives 35. A lower level lets
    // more lines through.
    o.loglevel = 30 + 5 * (o.quiet - o.verbose);
    o.debug_level = 200;
    return out;
}

// With no options the level is 30 and the plain format applies; a single -q makes it 35 and picks
// the named one.
QString logFormatFor(const CorvaneOptions& options) {
    if (options.log_time) return QString::fromLatin1(kFormatTimed);
    if (options.loglevel <= 30) return QString::fromLatin1(kFormatPlain);
    return QString::fromLatin1(kFormatNamed);
}

CommandLineResult parse_options(const QStringList& args, const QString& prog) {
    CommandLineResult r = parseCommandLine(args, prog);
    if (r.exitRequested) {
        writeTo(stdout, r.out);
        writeTo(stderr, r.err);
        return r;
    }
    configureLogging(r.options.loglevel, logFormatFor(r.options));
    mainLog().debug("LOG LEVEL: %s  DEBUG LEVEL: %s", r.options.loglevel, r.options.debug_level);
    // Set on the named loggers themselves, so raising the verbosity with -v leaves these two at
    // WARNING.
    Logger::get(QStringLiteral("PyQt5.uic.uiparser")).setLevel(Level::Warning);
    Logger::get(QStringLiteral("PyQt5.uic.properties")).setLevel(Level::Warning);
    return r;
}

void exitIfRequested(const CommandLineResult& result) {
    if (result.exitRequested) throw SystemExit{QVariant(result.exitStatus)};
}

// Cuts at the last slash, then at the last "@", then at colons. "ana:p@w:drv@db1:5433/shop" gives
// database "shop", host part "db1:5433" and user part "ana:p@w:drv", hence user "ana", password
// "p@w" and driver alias "drv".
ConnectionParameters translate_connstring(const QString& connstring) {
    ConnectionParameters p;
    // The last slash counts, so a password may hold one while a database name can't.
    int slash = connstring.lastIndexOf('/');
    // Without a slash the whole text is the database name, and user, host and port keep their
    // defaults.
    if (slash < 0) {
        p.dbname = connstring;
        if (!beginsWithWordChar(p.dbname)) valueError("base de datos no valida");
        return p;
    }
    p.dbname = connstring.mid(slash + 1);
    const QString before = connstring.left(slash);
    const int at = before.lastIndexOf('@');
    // Without "@" the text before the slash is the host: "db1/shop" keeps the default user.
    const QString hostPart = at < 0 ? before : before.mid(at + 1);
    const QString userPart = at < 0 ? QString() : before.left(at);

    if (!userPart.isEmpty()) {
        const QStringList pieces = userPart.split(':');
        // The user is taken even when empty, so ":pw@db1/shop" replaces the default and is refused
        // below. Empty later pieces change nothing: in "ana::drv" the password stays null.
        p.user = pieces.at(0);
        if (pieces.size() > 1 && !pieces.at(1).isEmpty()) p.password = pieces.at(1);
        if (pieces.size() > 2 && !pieces.at(2).isEmpty()) p.driver_alias = pieces.at(2);
        if (pieces.size() > 3 && !pieces.at(3).isEmpty())
            valueError("La cadena de usuario debe tener el formato user:pass:driver.");
    }
    if (!hostPart.isEmpty()) {
        const QStringList pieces = hostPart.split(':');
        p.host = pieces.at(0);
        if (pieces.size() > 1 && !pieces.at(1).isEmpty()) p.port = pieces.at(1);
        if (pieces.size() > 2 && !pieces.at(2).isEmpty()) valueError("La cadena de host debe ser host:port.");
    }
    if (!beginsWithWordChar(p.user)) valueError("Usuario no valido");
    if (!beginsWithWordChar(p.dbname)) valueError("base de datos no valida");
    if (p.port.isEmpty() || !p.port.at(0).isDigit()) valueError("puerto no valido");

    // One star for each character; a null password gives an empty text.
    const QString masked(p.password.size(), '*');
    mainLog().debug("user:%s, passwd:%s, driver_alias:%s, host:%s, port:%s, dbname:%s", p.user, masked,
                    p.driver_alias, p.host, p.port, p.dbname);
    return p;
}

}  // namespace corvane
