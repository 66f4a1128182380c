// The writer's layout rules over hand-made item streams.
#include <gtest/gtest.h>

#include "gen_testutil.h"
#include "qs/writer.h"

#include <QBuffer>

using namespace corvane::qs;

namespace {

QString write(const std::vector<GenItem>& items) {
    PythonWriter w;
    for (const GenItem& it : items) w.consume(it);
    return w.text();
}
GenItem L(const QString& t) { return {ItemKind::Line, t, 0}; }
GenItem B(const QString& t) { return {ItemKind::Begin, t, 0}; }
GenItem E(const QString& t) { return {ItemKind::End, t, 0}; }

}  // namespace

TEST(GenWriter, EmptyBlockGetsPass) {
    EXPECT_EQ(write({L("if a:"), B("block-if"), E("block-if")}), "if a:\n    pass\n");
    // a block holding only comments still needs a statement
    EXPECT_EQ(write({L("if a:"), B("block-if"), {ItemKind::Debug, "x", 0}, {ItemKind::Expr, "del", 0}, E("block-if")}),
              "if a:\n    # DEBUG:: x\n    # EXPR??:: del\n    pass\n");
}

TEST(GenWriter, EndOfDefClassElseExceptIsFollowedByAnIndentedEmptyLine) {
    for (const char* id : {"block-def-f", "block-class-C", "block-else", "block-except"}) {
        EXPECT_EQ(write({B("block-class-X"), L("h:"), B(id), L("a"), E(id), L("b"), E("block-class-X")}),
                  QString("    h:\n        a\n    \n    b\n\n"))
            << id;
    }
    EXPECT_EQ(write({L("if a:"), B("block-if"), L("f()"), E("block-if"), L("g()")}), "if a:\n    f()\ng()\n");
}

TEST(GenWriter, BlankLineAfterANestedBlockOfFourLines) {
    std::vector<GenItem> items{L("if a:"), B("block-if")};
    for (int i = 0; i < 4; ++i) items.push_back(L(QString("f%1()").arg(i)));
    items.push_back(E("block-if"));
    items.push_back(L("g()"));
    EXPECT_EQ(write(items), "if a:\n    f0()\n    f1()\n    f2()\n    f3()\n\ng()\n");
    // three nested lines: no blank line; consecutive lines at one level: never
    items = {L("if a:"), B("block-if"), L("x"), L("y"), L("z"), E("block-if"), L("g()"), L("h()"), L("i()"),
             L("j()"), L("k()"), L("l()")};
    EXPECT_EQ(write(items), "if a:\n    x\n    y\n    z\ng()\nh()\ni()\nj()\nk()\nl()\n");
}

TEST(GenWriter, MismatchedEndLeavesAMarker) {
    const QString got = write({B("block-class-A"), L("if a:"), B("block-if"), L("x"), E("block-while")});
    EXPECT_TRUE(got.contains("    # END-ERROR!! was block-if but block-while found. (['block-class-A'])\n")) << got;
}

TEST(GenWriter, StrayItemsBecomeComments) {
    EXPECT_EQ(write({{ItemKind::LinePlus1, "i += 1", 0}, {ItemKind::Break, "break ", 0}, L("x")}),
              "# LINE+1??:: i += 1\nx\n");
}

namespace {

// Module and trace sizes of a function holding n nested ifs.
std::pair<int, int> nestedIfSizes(int n) {
    QString body = gentest::callStmt(gentest::call("f"));
    for (int i = 0; i < n; ++i)
        body = gentest::el("If", "", gentest::cond(gentest::val(gentest::id("a"))) + gentest::source(body));
    genCounters() = GenCounters{};
    GenDocument doc;
    QString error;
    if (!doc.parse(gentest::source(gentest::function("g", {"a"}, body)).toUtf8(), &error)) return {0, 0};
    QBuffer trace;
    trace.open(QIODevice::WriteOnly);
    GenTrace tracer(&trace);
    const QString module = writePythonText(doc, doc.root, &tracer);
    return {int(module.toUtf8().size()), int(trace.data().size())};
}

}  // namespace

// Each item is traced where it is made and where its caller takes it: the trace keeps
// a size proportional to the module however deep the nesting.
TEST(GenWriter, TraceGrowsWithTheModuleNotWithTheNesting) {
    for (int n : {10, 40, 80}) {
        const auto [module, trace] = nestedIfSizes(n);
        ASSERT_GT(module, 0);
        EXPECT_LT(trace, 25 * module) << n << " nested ifs: module " << module << ", trace " << trace;
    }
}
