// Generated modules run against a stand-in script namespace.
#include <gtest/gtest.h>

#include "gen_testutil.h"

using namespace gentest;

// The module is converted once and a single Python run prints all results, so the expected text
// must keep the order of the print calls. It is compared as a whole: an exception in one call also
// loses the lines after it.
TEST(GenBehaviour, LoopsSwitchesAndConcatenationRunAsScripted) {
    const QString module = convert(readFile(fixture("behaviour.qs.xml")));
    const QString got = runPython(module,
                                  "print(form.forContinue())\n"
                                  "print(form.nestedFor())\n"
                                  "print(form.testOnce())\n"
                                  "print(','.join(form.switchBreak(x) for x in (1, 2, 3, 4, 5, 9)))\n"
                                  "print(form.doWhile())\n"
                                  "print(form.strMode(1), form.strMode2(1))\n"
                                  "print(form.eqq('a', 'a'), form.eqq(1, 1), form.eqq(1, 2), form.isNull(None))\n"
                                  "print(form.flags(), form.notCmp(2, True))\n"
                                  "print(form.lengths('abc'), form.lengths(''))\n"
                                  "print(form.inc(), form.keys())\n");
    EXPECT_EQ(got,
              ",0,1,3,4\n"
              "00;02;|10;12;20;22;|\n"
              "5\n"
              "ab,b,c,d,we,z\n"
              "134/1\n"
              "2x x11\n"
              "True True False False\n"
              "13 False\n"
              "3:2:False 0:2:True\n"
              "313 1\n");
}

// The operands before the first string constant add as the script language does:
// a text on either side concatenates, numbers add.
TEST(GenBehaviour, PlusBeforeTheFirstStringFollowsTheScriptLanguage) {
    // Joins the operands into one flat chain without brackets, so the converter has to find the
    // left-to-right grouping itself.
    auto plus = [](const QStringList& operands) { return chain(operands.join(op("PLUS"))); };
    auto ret = [](const QString& name, const QStringList& params, const QString& e) {
        return function(name, params, flow("RETURN", e));
    };
    // The syntax tree is put together by hand, without the parser. In "line" the first operand is
    // a call whose text type cannot be read from the source, and the one string constant of the
    // chain comes last.
    const QString module = convert(source(
        ret("tr", {"t"}, val(id("t"))) +
        ret("numFirst", {"n"}, plus({id("n"), num("1"), str("x")})) +
        ret("textFirst", {"s", "n"}, plus({id("s"), id("n"), str("x")})) +
        ret("numThenText", {"n", "s"}, plus({id("n"), id("s"), str("x"), id("n")})) +
        ret("literals", {}, plus({num("1"), num("2"), str("x")})) +
        ret("sum", {"a", "b"}, plus({id("a"), id("b")})) +
        ret("line", {"total"}, plus({member({id("this"), call("tr", {val(str("Total: "))})}), id("total"), str("\\n")}))));
    // repr shows the line break as \n, which keeps the result on one printed line.
    const QString got = runPython(module,
                                  "print(form.numFirst(1), form.textFirst('a', 1), form.numThenText(1, 'a'))\n"
                                  "print(form.literals(), form.sum(1, 2), form.sum('a', 'b'))\n"
                                  "print(repr(form.line(5)))\n");
    // numFirst(1) adds 1 + 1 before the text, giving 2x. textFirst('a', 1) concatenates from the
    // start, giving a1x. numThenText(1, 'a') becomes 1a, then 1ax, then 1ax1. The literals 1 + 2
    // give 3x.
    EXPECT_EQ(got,
              "2x a1x 1ax1\n"
              "3x 3 ab\n"
              "'Total: 5\\n'\n")
        << module;
}

// A container declared in a class body is each instance's own; a number stays a class value.
TEST(GenBehaviour, ClassContainersArePerInstance) {
    const QString cls = el("Class", "name=\"lista\"",
                           source(decl(var("items", val(el("Constant", "", el("list_constant", ""))))) +
                                  decl(var("n", val(num("3")))) +
                                  function("add", {"v"}, callStmt(member({id("this"), id("items"), call("push", {val(id("v"))})})))));
    const QString module = convert(source(cls));
    // A plain Array() in a Python class body would be created once and shared by the instances;
    // the lambda lets a new one be made for each.
    EXPECT_TRUE(module.contains("    items = qsa_instance_value(lambda: Array())\n")) << module;
    // A number cannot be changed in place, so sharing it does no harm.
    EXPECT_TRUE(module.contains("    n = 3\n")) << module;
    const QString got = runPython(module,
                                  "import converted as m\n"
                                  "a, b = m.lista(), m.lista()\n"
                                  "a.add(1)\n"
                                  "a.add(2)\n"
                                  "print(len(a.items), len(b.items), a.n)\n");
    // a receives two items and b none; with a shared container both lengths would be 2.
    EXPECT_EQ(got, "2 0 3\n") << module;
}
