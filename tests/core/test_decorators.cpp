/*
 * Drives the marker wrappers through a small QObject class and direct calls, and checks the log
 * records they produce. The fixture catches records with a log sink and feeds the throttle a fake
 * clock that tests move by hand, so the 300 second window is tried without waiting. Log settings,
 * throttle memory, clock and stack provider are process-wide, which is why SetUp and TearDown set
 * them around each fixture test.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "core/decorators.h"
#include "core/logging.h"

using namespace corvane;

namespace {

// Seconds. At namespace scope, so the captureless clock lambda can read it.
double fakeNow = 1000;

class Widget : public QObject {
public:
    int calls = 0;
    int size(const QString& what) {
        // The counter sits inside the operation, so a test can tell whether the operation ran
        // apart from whether a line was logged. Passing this first is what puts <Widget> in the
        // message.
        return CORVANE_MARK(BetaImplementation, [&] { ++calls; return what.size(); }, this, what);
    }
    void clear(int n) { CORVANE_MARK(Empty, [&] { ++calls; }, this, n); }
    // Without this among the arguments the message shows only the number, as in name(4).
    QString name(int n) { return CORVANE_MARK(NotImplementedWarn, [&] { return QString("n%1").arg(n); }, n); }
};

struct MarkerTest : ::testing::Test {
    QList<LogRecord> records;
    int id = 0;
    void SetUp() override {
        setStderrLogging(false);
        configureLogging(Level::Info, kFormatNamed);
        // The fake time starts at 1000 for each test, so a key remembered from an earlier test
        // would still look recent and silence this one's first line.
        resetMarkerThrottle();
        fakeNow = 1000;
        setMarkerClock([] { return fakeNow; });
        id = addLogSink([this](const LogRecord& r) { records << r; });
    }
    void TearDown() override {
        // The sink's lambda holds this, so it must go before the fixture is destroyed.
        removeLogSink(id);
        setMarkerClock(nullptr);
        setMarkerStackProvider(nullptr);
        configureLogging(Level::Warning, kFormatPlain);
    }
    QStringList messages() const {
        QStringList out;
        for (const LogRecord& r : records) out << r.message;
        return out;
    }
};

}  // namespace

TEST(Markers, CleanRepr) {
    // The words "object at" and the address are both cut, leaving the closing bracket; text
    // without an address passes unchanged.
    EXPECT_EQ(clean_repr("<corvanelib.x.Widget object at 0x7f3a2b1c9d40>"), "<corvanelib.x.Widget>");
    EXPECT_EQ(clean_repr("'plain'"), "'plain'");
    EXPECT_EQ(clean_repr("<A object at 0x12345>"), "<A object at 0x12345>");  // fewer than 6 digits
}

TEST_F(MarkerTest, SameCallOnceIn300Seconds) {
    Widget w;
    EXPECT_EQ(w.size("abc"), 3);
    EXPECT_EQ(w.size("abc"), 3);
    EXPECT_EQ(w.calls, 2);  // the operation always runs
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].name, "corvanelib.decorators");
    EXPECT_EQ(records[0].level, Level::Info);
    EXPECT_EQ(records[0].message, "WARN: Beta impl.: size(<Widget>, 'abc') -> 3");

    w.size("de");  // other arguments: a line of their own
    EXPECT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].message, "WARN: Beta impl.: size(<Widget>, 'de') -> 2");

    // The first line was logged at 1000. At 1300 the age is exactly 300 and the call stays quiet;
    // at 1301 it is over 300 and logs again. The quiet call at 1300 must not renew the window, or
    // the one at 1301 would be silent too.
    fakeNow += 300;  // exactly 300 s later: still quiet
    w.size("abc");
    EXPECT_EQ(records.size(), 2);
    fakeNow += 1;
    w.size("abc");
    EXPECT_EQ(records.size(), 3);
}

// Both objects are written as <Widget> without an address, so the second call repeats the first
// one's signature.
TEST_F(MarkerTest, TwoObjectsOfOneClassShareAKey) {
    Widget a, b;
    a.size("x");
    b.size("x");
    EXPECT_EQ(records.size(), 1);
}

TEST_F(MarkerTest, EmptyOncePer300SecondsWhateverTheArguments) {
    Widget w;
    w.clear(1);
    // Same operation with another argument: still quiet, unlike size(), where new arguments get a
    // new line.
    w.clear(2);
    EXPECT_EQ(w.calls, 2);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].message, "WARN: Empty: clear(<Widget>, 1) -> None");
    fakeNow += 301;
    w.clear(3);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].message, "WARN: Empty: clear(<Widget>, 3) -> None");
}

TEST_F(MarkerTest, NotImplementedWarnAlsoAtTraceWithStack) {
    Widget w;
    setMarkerStackProvider([] { return QString("  File \"x.qs.py\", line 3, in init"); });
    EXPECT_EQ(w.name(4), "n4");
    ASSERT_EQ(records.size(), 1);  // TRACE is below the root level
    EXPECT_EQ(records[0].level, Level::Warning);
    EXPECT_EQ(records[0].message, "Not yet impl.: name(4) -> 'n4'");

    // With the root at Trace one call yields two records: the warning at index 1 and the trace
    // with the stack at index 2. The argument changes to 5 because the clock has not moved since
    // name(4).
    configureLogging(Level::Trace, kFormatNamed);
    w.name(5);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[2].level, Level::Trace);
    EXPECT_EQ(records[2].message, "Not yet impl.: name(5) -> 'n5'\nStack (most recent call last):\n"
                                  "  File \"x.qs.py\", line 3, in init");
}

TEST_F(MarkerTest, ResultAndMarkerTexts) {
    struct Case { Marker m; const char* text; int level; } cases[] = {
        {Marker::NotImplementedDebug, "Not yet impl.", Level::Debug},
        {Marker::WorkingOnThis, "WARN: In Progress", Level::Info},
        {Marker::Incomplete, "WARN: Incomplete", Level::Info},
        {Marker::needRevision, "WARN: Needs help", Level::Info},
        {Marker::Deprecated, "WARN: Deprecated", Level::Info},
    };
    // At the fixture's Info level the NotImplementedDebug case would be filtered out.
    configureLogging(Level::Debug, kFormatNamed);
    for (const Case& c : cases) {
        records.clear();
        resetMarkerThrottle();  // the key is the operation's name, whatever the marker
        // The arguments cover the Python-style spellings: quoted text, a float, True, and None for
        // nullptr. The list result must come back unchanged.
        QVariant r = marked(c.m, "op", [] { return QVariant(QStringList{"a"}); }, QString("k"), 2.5, true, nullptr);
        EXPECT_EQ(r, QVariant(QStringList{"a"}));
        ASSERT_EQ(records.size(), 1) << c.text;
        EXPECT_EQ(records[0].level, c.level);
        EXPECT_EQ(records[0].message, QString(c.text) + ": op('k', 2.5, True, None) -> ['a']");
    }
}

TEST_F(MarkerTest, ThrottleMapStaysBounded) {
    for (int i = 0; i < 20000; ++i) {
        // Only about 300 signatures are inside the window at a time, so older ones can be dropped
        // without letting a repeat through, and the map can stay far below 20000.
        fakeNow += 1;  // one new signature per second
        markerReport(Marker::BetaImplementation, "f", {QString::number(i)}, "None");
    }
    EXPECT_EQ(records.size(), 20000);
    EXPECT_LE(markerThrottleSize(), 8192);
    // a recent signature is still remembered
    markerReport(Marker::BetaImplementation, "f", {QString::number(19999)}, "None");
    EXPECT_EQ(records.size(), 20000);
}
