/*
 * Checks how arguments become options, which log level and format follow from them, and how a
 * connection string is split into its values. Parsing returns a result with either the options or
 * the text and status of a requested exit; nothing ends until exitIfRequested() turns that request
 * into a SystemExit. parseCommandLine() serves the tests of pure parsing, and parse_options() the
 * one that also expects the logging to be set up. Logging is shared by the whole process, so the
 * tests that change it return it to the default level and format.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/commandline.h"
#include "core/logging.h"
#include "core/systemexit.h"

using namespace corvane;

namespace {

QString fixture(const char* name) {
    QFile f(qEnvironmentVariable("CORVANE_TEST_DATA") + "/data/" + name);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. If the
    // file is missing, the text is empty and the caller's comparison fails as well.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

const char* const kUsage = "Usage: corvane [options]\n\n";

// Collects log records while it exists. The sink holds this, so the object must stay where it was
// created and has to remove the sink in its destructor.
struct LogCapture {
    QList<LogRecord> records;
    int id;
    LogCapture() {
        setStderrLogging(false);
        id = addLogSink([this](const LogRecord& r) { records << r; });
    }
    ~LogCapture() { removeLogSink(id); }
    // Gives the text as formatted when logged, so the expected lines depend on the format set at
    // that moment.
    QStringList lines() const {
        QStringList out;
        for (const LogRecord& r : records) out << r.formatted;
        return out;
    }
};

}  // namespace

// The level starts at 30, falls by 5 for each -v and rises by 5 for each -q: three quiet and one
// verbose give 30 + 15 - 5 = 40. In these cases a quiet option selects the format with names, and
// --log-time overrides either one.
TEST(CommandLine, VerbosityGivesLevelAndFormat) {
    struct Case { QStringList args; int level; const char* format; } cases[] = {
        {{}, 30, kFormatPlain},
        {{"-q"}, 35, kFormatNamed},
        {{"-v", "-v"}, 20, kFormatPlain},
        {{"-vvvvv"}, 5, kFormatPlain},
        {{"--quiet", "-qq", "-v"}, 40, kFormatNamed},
        {{"-q", "--log-time"}, 35, kFormatTimed},
        {{"-vv", "--log-time"}, 20, kFormatTimed},
    };
    for (const Case& c : cases) {
        CommandLineResult r = parseCommandLine(c.args);
        ASSERT_FALSE(r.exitRequested) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.options.loglevel, c.level) << c.args.join(' ').toStdString();
        EXPECT_EQ(logFormatFor(r.options), QString(c.format)) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.options.debug_level, 200);
    }
}

TEST(CommandLine, FiveVerboseShowTraceLinesAndTheLevelLine) {
    LogCapture cap;
    CommandLineResult r = parse_options({"-vvvvv"});
    ASSERT_FALSE(r.exitRequested);
    Logger::get("corvane.test").trace("deep");
    // Five times -v gives 30 - 25 = 5, the level at which trace lines appear. The level line is
    // itself logged as DEBUG.
    EXPECT_TRUE(cap.lines().contains("DEBUG: LOG LEVEL: 5  DEBUG LEVEL: 200")) << cap.lines().join('\n').toStdString();
    EXPECT_TRUE(cap.lines().contains("TRACE: deep"));
    // These two loggers stay at Warning even at the most verbose setting, so they do not follow
    // the general level.
    EXPECT_EQ(Logger::get("PyQt5.uic.uiparser").level(), Level::Warning);
    EXPECT_EQ(Logger::get("PyQt5.uic.properties").level(), Level::Warning);
    // Without arguments the level returns to 30 and the plain format. The records are cleared
    // afterwards, so the exact comparison sees only the two lines logged next.
    parse_options({});
    cap.records.clear();
    Logger::get("corvane.test").trace("hidden");
    Logger::get("corvane.test").warning("plain");
    EXPECT_EQ(cap.lines(), QStringList{"WARNING: plain"});
}

TEST(CommandLine, DefaultsAndValues) {
    CommandLineResult r = parseCommandLine({});
    const CorvaneOptions& o = r.options;
    EXPECT_EQ(o.dgi, "qt");
    // Null and not just empty: an option that was never given can be told from one given with an
    // empty value.
    EXPECT_TRUE(o.connection.isNull());
    EXPECT_TRUE(o.project.isNull());
    EXPECT_FALSE(o.no_python_cache || o.preload || o.test || o.trace_debug || o.trace_signals || o.log_time);

    r = parseCommandLine({"--connect=u:p@h/db", "-lproj", "-a", "act", "--dgi", "fcgi", "--dgi_parameter=x=y",
                          "--trace-debug", "--trace-signals", "--test", "extra", "--", "-v"});
    ASSERT_FALSE(r.exitRequested) << r.err.toStdString();
    EXPECT_EQ(r.options.connection, "u:p@h/db");
    EXPECT_EQ(r.options.project, "proj");
    EXPECT_EQ(r.options.action, "act");
    EXPECT_EQ(r.options.dgi, "fcgi");
    // Only the first equals sign separates name and value, so the rest of the word, x=y, is kept
    // whole.
    EXPECT_EQ(r.options.dgi_parameter, "x=y");
    EXPECT_TRUE(r.options.trace_debug && r.options.trace_signals && r.options.test);
    EXPECT_EQ(r.options.verbose, 0);  // after "--" everything is positional
    EXPECT_EQ(r.options.positional, (QStringList{"extra", "-v"}));
}

TEST(CommandLine, ClusteringPrefixesAndAttachedValues) {
    // A word with one dash is read letter by letter, -vvq as twice verbose and once quiet. With -c
    // the rest of the word is its value.
    CommandLineResult r = parseCommandLine({"-vvq", "-cuser@host/db", "x"});
    ASSERT_FALSE(r.exitRequested);
    EXPECT_EQ(r.options.verbose, 2);
    EXPECT_EQ(r.options.quiet, 1);
    EXPECT_EQ(r.options.connection, "user@host/db");
    EXPECT_EQ(r.options.positional, QStringList{"x"});

    // a value option inside a cluster takes the rest of the word
    r = parseCommandLine({"-vcdb"});
    EXPECT_EQ(r.options.verbose, 1);
    EXPECT_EQ(r.options.connection, "db");

    // A long name may be shortened as long as one option alone matches it, and a shortened name
    // takes a value after the equals sign as well.
    r = parseCommandLine({"--no-py", "--conn=a/b", "--pre"});
    EXPECT_TRUE(r.options.no_python_cache);
    EXPECT_EQ(r.options.connection, "a/b");
    EXPECT_TRUE(r.options.preload);

    r = parseCommandLine({"--connect", "--verbose"});  // the next word is the value
    EXPECT_EQ(r.options.connection, "--verbose");
    EXPECT_EQ(r.options.verbose, 0);
}

// The option sets two further flags without their being on the command line, so code that reads
// preload or no_python_cache need not look at forceload.
TEST(CommandLine, ForceLoadImpliesPreloadAndNoCache) {
    CommandLineResult r = parseCommandLine({"--force-load", "flfactppal"});
    EXPECT_EQ(r.options.forceload, "flfactppal");
    EXPECT_TRUE(r.options.preload);
    EXPECT_TRUE(r.options.no_python_cache);
}

// Messages name the option by its full name when a prefix was resolved, so --conn is reported as
// --connect, and by the single letter at fault inside a cluster, so -vx is reported as -x. A
// prefix shared by several options lists them. An exact name is not ambiguous: --dgi is accepted
// although --dgi_parameter begins with it.
TEST(CommandLine, ErrorsGiveUsageAndStatusTwo) {
    struct Case { QStringList args; const char* message; } cases[] = {
        {{"--bogus"}, "no such option: --bogus"},
        {{"--bogus=1"}, "no such option: --bogus"},
        {{"-x"}, "no such option: -x"},
        {{"-vx"}, "no such option: -x"},
        {{"--d"}, "ambiguous option: --d (--dgi, --dgi_parameter?)"},
        {{"--trace"}, "ambiguous option: --trace (--trace-debug, --trace-signals?)"},
        {{"--connect"}, "--connect option requires 1 argument"},
        {{"--conn"}, "--connect option requires 1 argument"},
        {{"-c"}, "-c option requires 1 argument"},
        {{"-v", "-a"}, "-a option requires 1 argument"},
        {{"--help=1"}, "--help option does not take a value"},
        {{"--test=yes"}, "--test option does not take a value"},
    };
    for (const Case& c : cases) {
        CommandLineResult r = parseCommandLine(c.args);
        EXPECT_TRUE(r.exitRequested);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err, QString(kUsage) + "corvane: error: " + c.message + "\n") << c.args.join(' ').toStdString();
    }
}

TEST(CommandLine, HelpListsEveryOptionAndEndsWithZero) {
    // Help wraps to this width, so it is fixed to match the stored text whatever terminal runs the
    // test.
    qputenv("COLUMNS", "80");
    // Parsing stops at the first help option, so in the third case --bogus is never reached. The
    // reverse order, checked further down, ends with the error.
    for (const QStringList& args : {QStringList{"-h"}, QStringList{"--help"}, QStringList{"--he", "--bogus"},
                                    QStringList{"-vh"}}) {
        CommandLineResult r = parseCommandLine(args);
        EXPECT_TRUE(r.exitRequested);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_TRUE(r.err.isEmpty());
        EXPECT_EQ(r.out, fixture("help80.txt")) << r.out.toStdString();
    }
    // an error before the help wins
    EXPECT_EQ(parseCommandLine({"--bogus", "-h"}).exitStatus, 2);
    EXPECT_EQ(corvaneOptionParser().formatHelp(60), fixture("help60.txt"));
    // "-h" wraps to the terminal's columns
    qputenv("COLUMNS", "60");
    EXPECT_EQ(parseCommandLine({"-h"}).out, fixture("help60.txt"));
    qputenv("COLUMNS", "80");

    // every option of the table appears with its help text
    const OptionParser parser = corvaneOptionParser();
    // Wide enough that no help text is wrapped; a line break inside one would make the search for
    // it fail.
    const QString help = parser.formatHelp(1000);
    for (const auto& o : parser.options()) {
        for (const QString& n : o.shortNames + o.longNames) EXPECT_TRUE(help.contains(n)) << n.toStdString();
        EXPECT_TRUE(help.contains(o.help)) << o.help.toStdString();
    }
}

TEST(CommandLine, ExitRequestBecomesSystemExit) {
    try {
        exitIfRequested(parseCommandLine({"--bogus"}));
        // Reached only when nothing was thrown, and then reports the failure.
        FAIL();
    } catch (const SystemExit& e) {
        EXPECT_EQ(e.code, QVariant(2));
    }
    EXPECT_NO_THROW(exitIfRequested(parseCommandLine({"-v"})));
}

TEST(ConnString, SixValues) {
    struct Case { const char* text; const char* user; const char* password; const char* driver; const char* host;
                  const char* port; const char* db; } cases[] = {
        {"corvane", "postgres", nullptr, "", "127.0.0.1", "5432", "corvane"},
        {"ana@dbhost/ventas", "ana", nullptr, "", "dbhost", "5432", "ventas"},
        {"ana:secreto:HXQPSQL@dbhost:5433/ventas", "ana", "secreto", "HXQPSQL", "dbhost", "5433", "ventas"},
        {"ana::SQLite3@/tmp/x/demo", "ana", nullptr, "SQLite3", "/tmp/x", "5432", "demo"},
        {"dbhost:6000/ventas", "postgres", nullptr, "", "dbhost", "6000", "ventas"},
        {"ana:pa@ss@w@dbhost/ventas", "ana", "pa@ss@w", "", "dbhost", "5432", "ventas"},
        {"ana:p:d:@h/db", "ana", "p", "d", "h", "5432", "db"},
        {"h:/db", "postgres", nullptr, "", "h", "5432", "db"},
        {"ana:p/w@h/db", "ana", "p/w", "", "h", "5432", "db"},
    };
    for (const Case& c : cases) {
        ConnectionParameters p = translate_connstring(c.text);
        EXPECT_EQ(p.user, c.user) << c.text;
        // QString treats null and empty as equal, so this does not tell an absent password from an
        // empty one.
        EXPECT_EQ(p.password, c.password ? QString(c.password) : QString()) << c.text;
        EXPECT_EQ(p.driver_alias, c.driver) << c.text;
        EXPECT_EQ(p.host, c.host) << c.text;
        EXPECT_EQ(p.port, c.port) << c.text;
        EXPECT_EQ(p.dbname, c.db) << c.text;
    }
}

// Four user parts are refused here, while the table above accepts "ana:p:d:" because its fourth
// part is empty. The database name may be neither empty nor begin with a hyphen, and a user part
// that is present must name a user.
TEST(ConnString, Errors) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"a:b:c:d@h/db", "La cadena de usuario debe tener el formato user:pass:driver."},
        {"u@h:1:2/db", "La cadena de host debe ser host:port."},
        {"u@h:x5432/db", "puerto no valido"},
        {"u@h/-db", "base de datos no valida"},
        {"-db", "base de datos no valida"},
        {"", "base de datos no valida"},
        {":pw@h/db", "Usuario no valido"},
    };
    for (const Case& c : cases) {
        try {
            translate_connstring(c.text);
            // Reached when the string was accepted. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.text;
        } catch (const StartError& e) {
            EXPECT_EQ(e.type, "ValueError");
            EXPECT_EQ(e.message, c.message) << c.text;
        }
    }
}

TEST(ConnString, PasswordNeverLogged) {
    LogCapture cap;
    // The lowest level lets every line through to the sink, so no message that might hold the
    // password is filtered out before the check.
    configureLogging(Level::Trace, kFormatNamed);
    translate_connstring("ana:s3cr@to:HXQPSQL@dbhost:5433/ventas");
    try {
        // Has four user parts and therefore fails, which brings the lines logged on the error path
        // into the check as well.
        translate_connstring("ana:s3cr@to:x:y@h/db");
    } catch (const StartError&) {
    }
    configureLogging(Level::Warning, kFormatPlain);
    // Without any record the loop at the end would pass without checking anything, and first()
    // needs at least one.
    ASSERT_FALSE(cap.records.isEmpty());
    EXPECT_EQ(cap.records.first().message,
              "user:ana, passwd:*******, driver_alias:HXQPSQL, host:dbhost, port:5433, dbname:ventas");
    EXPECT_EQ(cap.records.first().name, "corvane.__main__");
    // Searches for the part before the @ of the password, so a password cut at the wrong @ would
    // be noticed too.
    for (const LogRecord& r : cap.records) EXPECT_FALSE(r.formatted.contains("s3cr")) << r.formatted.toStdString();
}
