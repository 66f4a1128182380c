/*
 * Checks Python-style text formatting, then the logger tree that uses it. A logger without a level
 * of its own takes one from its nearest ancestor that has one, ending at the root. Loggers and
 * their configuration are process-wide, so each Logger test records through a temporary sink and
 * puts the levels back at the end.
 */
#include <gtest/gtest.h>

#include "core/logging.h"

using namespace corvane;

TEST(PyFormat, Directives) {
    // When arguments run out, the remaining directives stay as text, as in "one and %s". As in
    // Python, %r switches to double quotes when the text holds an apostrophe.
    struct Case { const char* fmt; QVariantList args; const char* want; } cases[] = {
        {"No existe la función %s en %s", {QString("f"), QString("a")}, "No existe la función f en a"},
        {"%d rows", {42}, "42 rows"},
        {"%r", {QString("it's")}, "\"it's\""},
        {"%r", {QString("x")}, "'x'"},
        {"%s", {QVariant()}, "None"},
        {"%s %s", {true, 2.5}, "True 2.5"},
        {"100%%", {}, "100%"},
        {"%s and %s", {QString("one")}, "one and %s"},
        {"%5s|%-3d|", {QString("ab"), 7}, "   ab|7  |"},
        {"%.2f", {3.14159}, "3.14"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyformat(c.fmt, c.args), QString::fromUtf8(c.want)) << c.fmt;
}

// Floats read as the interpreter writes them: fixed notation from 1e-4 up to
// below 1e16, with ".0" on integral values; scientific notation outside.
TEST(PyFormat, FloatsAsTheInterpreterWritesThem) {
    // The sum 0.1 + 0.2 needs 17 significant digits to read back as the same double. Exponents
    // have at least two digits, so 0.00001 gives 1e-05.
    struct Case { double value; const char* want; } cases[] = {
        {100.0, "100.0"}, {-100.0, "-100.0"}, {0.0, "0.0"}, {2.5, "2.5"}, {1e15, "1000000000000000.0"},
        {1234567.125, "1234567.125"}, {0.0001, "0.0001"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e16, "1e+16"}, {1.5e17, "1.5e+17"}, {0.00001, "1e-05"}, {1.25e-7, "1.25e-07"}, {1e100, "1e+100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pystr(c.value), QString::fromLatin1(c.want)) << c.want;
        EXPECT_EQ(pyformat("%s", {c.value}), QString::fromLatin1(c.want)) << c.want;
    }
}

TEST(Logger, LevelsFormatsAndHierarchy) {
    setStderrLogging(false);
    QList<LogRecord> seen;
    int id = addLogSink([&](const LogRecord& r) { seen << r; });
    configureLogging(30, kFormatNamed);
    Logger& l = Logger::get("corvane.test.child");
    // The child inherits 30 from the root, and info lies below that.
    l.info("hidden");
    l.warning("shown %s", "x");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].formatted, "corvane.test.child:WARNING: shown x");
    // The middle logger now decides for its child, so the trace passes although the root still
    // stands at 30.
    Logger::get("corvane.test").setLevel(Level::Trace);
    l.trace("t");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].formatted, "corvane.test.child:TRACE: t");
    configureLogging(30, kFormatPlain);
    // The Trace level set on corvane.test does not reach upwards: the root still filters by its
    // own 30.
    Logger::root().message("below the root level");
    EXPECT_EQ(seen.size(), 2);
    Logger::root().error("m");
    EXPECT_EQ(seen.last().formatted, "ERROR: m");
    EXPECT_TRUE(formatLogLine(kFormatTimed, "n", 40, "e").contains(QRegExp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - n:ERROR: e$")));
    removeLogSink(id);
    // Named loggers outlive the test. Left at Trace, this one would hand its level to
    // corvane.test.zero in the next test, whose effective level must equal the root's.
    Logger::get("corvane.test").setLevel(Level::NotSet);
}

// Six -v give the root level 0: nothing is filtered, as a root logger without a
// level passes every record; a negative level (seven -v) does the same.
TEST(Logger, RootLevelZeroOrBelowPassesEverything) {
    setStderrLogging(false);
    QList<LogRecord> seen;
    int id = addLogSink([&](const LogRecord& r) { seen << r; });
    for (int level : {0, -5}) {
        seen.clear();
        configureLogging(level, kFormatPlain);
        Logger::get("corvane.test.zero").trace("t");
        Logger::root().debug("d");
        ASSERT_EQ(seen.size(), 2) << level;
        EXPECT_EQ(seen[0].formatted, "TRACE: t");
        // The negative level is reported as it was set, not raised to 0.
        EXPECT_EQ(Logger::get("corvane.test.zero").effectiveLevel(), level);
    }
    configureLogging(30, kFormatPlain);
    // The sink refers to the local list, so it must go before the list does.
    removeLogSink(id);
}
