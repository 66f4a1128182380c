// Readers take time linear in their input: an input ten times larger may take about
// ten times longer, never a hundred. The fuzzers see only one input at a time, so
// these pairs check the growth they cannot.
#include "core/logging.h"
#include "core/xmltree.h"
#include "qs/qsfrontend.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace {

// CPU time of this thread, so other work on the machine does not count.
qint64 threadNs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Best of five runs, in nanoseconds.
qint64 bestTime(const std::function<void()>& run) {
    qint64 best = -1;
    for (int i = 0; i < 5; ++i) {
        const qint64 start = threadNs();
        run();
        const qint64 ns = threadNs() - start;
        if (best < 0 || ns < best) best = ns;
    }
    return best;
}

// Ten times the input within thirty times the time (linear gives ten, quadratic a hundred).
void expectLinear(const std::function<QString(int)>& make, const std::function<void(const QString&)>& read, int n) {
    const QString small = make(n), large = make(10 * n);
    const qint64 ts = bestTime([&] { read(small); });
    const qint64 tl = bestTime([&] { read(large); });
    EXPECT_LT(tl, 30 * ts + 2000000) << "n: " << ts << " ns, 10n: " << tl << " ns";
}

class ReaderScaling : public ::testing::Test {
protected:
    void SetUp() override { corvane::setStderrLogging(false); }
    void TearDown() override { corvane::setStderrLogging(true); }
};

TEST_F(ReaderScaling, QsNestedParentheses) {
    expectLinear([](int n) { return QStringLiteral("var x = ") + QString(n, '(') + '1' + QString(n, ')') + ';'; },
                 [](const QString& s) { (void)corvane::qs::parseToXml(s, QStringLiteral("p.qs")); }, 10000);
}

TEST_F(ReaderScaling, QsLongStatementList) {
    expectLinear([](int n) { return QStringLiteral("var a = 1;\n").repeated(n); },
                 [](const QString& s) { (void)corvane::qs::parseToXml(s, QStringLiteral("s.qs")); }, 2000);
}

TEST_F(ReaderScaling, QsUnterminatedComments) {
    expectLinear([](int n) { return QStringLiteral("/* ").repeated(n); },
                 [](const QString& s) { (void)corvane::qs::parseToXml(s, QStringLiteral("c.qs")); }, 2000);
}

TEST_F(ReaderScaling, QsUnclosedStrings) {
    expectLinear([](int n) { return QStringLiteral("\"\\\"'\\'").repeated(n); },
                 [](const QString& s) { (void)corvane::qs::parseToXml(s, QStringLiteral("q.qs")); }, 2000);
}

TEST_F(ReaderScaling, XmlNestedElements) {
    expectLinear([](int n) { return QStringLiteral("<a>").repeated(n) + QStringLiteral("</a>").repeated(n); },
                 [](const QString& s) { (void)corvane::parseXml(s); }, 10000);
}

}  // namespace
