// Whole-module conversions: golden fixtures and the layout rules.
#include <gtest/gtest.h>

#include "gen_testutil.h"
#include "qs/driverpython.h"
#include "qs/generator.h"

using namespace gentest;
using corvane::qs::compilePythonModule;

namespace {

// The fixed text that opens a converted module, up to the empty line before the first class.
// EmptyFunctionModule joins it to the class text and compares the whole result, so a change of one
// space or newline in the generated head has to be made here too.
QString header() {
    return "# -*- coding: utf-8 -*-\n# QS converter version 3\nfrom corvanelib.qsa import *\n\n#/** @file */\n\n";
}

// An expectation rather than an assertion, so a caller's loop goes on after a failure. The message
// holds the compile error and then the full module text.
void expectCompiles(const QString& text) {
    QString error;
    EXPECT_TRUE(compilePythonModule(text, "golden.qs.py", &error)) << error << "\n" << text;
}

}  // namespace

TEST(GenGolden, FixturesGiveTheirModules) {
    for (const char* name : {"module", "behaviour"}) {
        const QString xml = readFile(fixture(QString(name) + ".qs.xml"));
        // readFile gives an empty string for a file it can't open, so this stops on a missing
        // fixture instead of converting nothing. The assertion leaves the whole test, so later
        // names in the list are not tried.
        ASSERT_FALSE(xml.isEmpty()) << name;
        const QString got = convert(xml);
        EXPECT_EQ(got, readFile(fixture(QString(name) + ".qs.py"))) << name;
        expectCompiles(got);
    }
}

// With an empty body, function() writes no Source element at all, and the method still needs a
// pass. The same goes for _class_init, which is written although the document has no top-level
// statements.
TEST(GenGolden, EmptyFunctionModule) {
    const QString got = convert(source(function("f", {}, "")));
    EXPECT_EQ(got, header() +
                       "#/** @class_declaration FormInternalObj */\n"
                       "class FormInternalObj(FormDBWidget):\n"
                       "    \n"
                       "    #/** @class_definition FormInternalObj */\n"
                       "    def _class_init(self):\n"
                       "        pass\n"
                       "    \n"
                       "    #/** @class_definition f */\n"
                       "    def f(self):\n"
                       "        pass\n"
                       "    \n"
                       "\n"
                       "\n"
                       "form = None\n");
    expectCompiles(got);
}

TEST(GenGolden, ClassConstructorCallsTheParentConstructor) {
    // The function named like its class becomes __init__, and the call to the name given in
    // extends becomes the super call. Parameters get None as default, so the constructor can also
    // be called without a context.
    const QString cls = el("Class", "name=\"oficial\" extends=\"interna\"",
                           source(function("oficial", {"context"},
                                           callStmt(call("interna", {val(id("context"))})))));
    const QString got = convert(source(cls));
    EXPECT_TRUE(got.contains("#/** @class_declaration oficial */\n"
                             "class oficial(interna):\n"
                             "    def __init__(self, context=None):\n"
                             "        super(oficial, self).__init__(context)\n"))
        << got;
}

TEST(GenGolden, PrefixCommentsBeforeTheFirstMethodOfEachPrefix) {
    // interna_main comes after oficial_init on purpose: the count of one shows that going back to
    // an earlier prefix doesn't announce it again.
    const QString got = convert(source(function("interna_init", {}, "") + function("oficial_init", {}, "") +
                                       function("interna_main", {}, "") + function("_aux", {}, "")));
    EXPECT_EQ(got.count("@class_definition interna */"), 1);
    EXPECT_EQ(got.count("@class_definition oficial */"), 1);
    EXPECT_LT(got.indexOf("@class_definition interna"), got.indexOf("def interna_init"));
    EXPECT_LT(got.indexOf("@class_definition oficial"), got.indexOf("def oficial_init"));
    // a name starting with "_" is announced as the form object's own, after an empty line
    EXPECT_TRUE(got.contains("    \n    #/** @class_definition FormInternalObj */\n    def _aux(self):")) << got;
}

TEST(GenGolden, SwitchAndLoopNamesCountThroughTheProcess) {
    // The counters belong to the process and this test doesn't go through convert, which would
    // reset them. Without this line the numbers would depend on the tests run before.
    corvane::qs::genCounters() = {};
    QString switches;
    // Numbers are hexadecimal with at least two digits: the 10th switch is s0a and the 256th is
    // s100. That s101 is missing after the first pass shows that each switch takes just one
    // number.
    for (int i = 0; i < 256; ++i)
        switches += el("Switch", "", cond(val(id("x"))) + el("Case", "", val(num("1"))));
    const QString doc = source(function("f", {}, switches));
    corvane::qs::GenDocument d;
    ASSERT_TRUE(d.parse(doc.toUtf8(), nullptr));
    QString got;
    corvane::qs::ModuleGenerator gen(d);
    gen.fileTemplate(d.root, [&](const corvane::qs::GenItem& it) { got += it.text + "\n"; });
    EXPECT_TRUE(got.contains("s01_when = x\n"));
    EXPECT_TRUE(got.contains("s0a_when = x\n"));
    EXPECT_TRUE(got.contains("s100_when = x\n"));
    EXPECT_FALSE(got.contains("s101_when"));
    // a second conversion in the same process goes on counting
    got.clear();
    // Same generator and same tree, but the counters are not reset, so the first switch of this
    // pass is number 257, which is s101.
    gen.fileTemplate(d.root, [&](const corvane::qs::GenItem& it) { got += it.text + "\n"; });
    EXPECT_TRUE(got.contains("s101_when = x\n"));
}

TEST(GenGolden, DefaultCaseIsGeneratedLast) {
    // The default stands first in the source but its block comes last, guarded by s01_work_done.
    // With x = 2 the test for 1 fails, both flags stay False and g() is skipped; then the default
    // sets both flags and f() runs.
    const QString sw = el("Switch", "",
                          cond(val(id("x"))) + el("CaseDefault", "", source(callStmt(call("f")))) +
                              el("Case", "", val(num("1")) + source(callStmt(call("g")))));
    EXPECT_EQ(initBody(sw),
              "s01_when = x\n"
              "s01_do_work, s01_work_done = False, False\n"
              "if s01_when == 1:\n"
              "    s01_do_work, s01_work_done = True, True\n"
              "if s01_do_work:\n"
              "    g()\n"
              "if not s01_work_done:\n"
              "    s01_do_work, s01_work_done = True, True\n"
              "if s01_do_work:\n"
              "    f()");
}

TEST(GenGolden, EndlessForLoop) {
    // With no compare and no increment there is nothing to test or to skip, so no s01 flag
    // appears; the empty Source gives the pass.
    EXPECT_EQ(initBody(el("For", "", source(""))), "while True:\n    pass");
}

TEST(GenGolden, ForLoopHasItsOwnFlagAndOneTest) {
    const QString loop = el("For", "",
                            el("ForInitialize", "", var("i", val(num("0")))) +
                                el("ForCompare", "", chain(id("i") + cmp("LT") + id("n"))) +
                                el("ForIncrement", "", inc(id("i"))) + source(callStmt(call("f", {val(id("i"))}))));
    // The flag skips the increment on the first pass only. With n = 2 the calls are f(0) and f(1),
    // then i becomes 2 and the loop breaks. As the increment stands at the top, a Python continue
    // in the body would still reach it.
    EXPECT_EQ(initBody(loop),
              "i = 0\n"
              "s01_while_pass = True\n"
              "while True:\n"
              "    if not s01_while_pass:\n"
              "        i += 1\n"
              "    s01_while_pass = False\n"
              "    if not (i < n):\n"
              "        break\n"
              "    f(i)");
}

TEST(GenGolden, WithQualifiesWholeCursorNames) {
    // Only a whole name counts as the cursor's: nextId begins with "next" yet goes through
    // qsa_with_get, and the string "next" is left alone. Assignment targets stay bare. In
    // other.next() just the head of the chain is looked up, since next already has its own object.
    const QString with = el("With", "",
                            id("cur") + source(callStmt(call("select", {val(str("a"))})) + callStmt(call("first")) +
                                               assign(id("selected"), val(id("nextId"))) +
                                               assign(id("lastValue"), val(call("valueBuffer", {val(str("next"))}))) +
                                               callStmt(member({id("other"), call("next")}))));
    EXPECT_EQ(initBody(with),
              " #WITH_START\n"
              "cur.select(u\"a\")\n"
              "cur.first()\n"
              "selected = qsa_with_get(cur, \"nextId\", globals())\n"
              "lastValue = cur.valueBuffer(u\"next\")\n"
              "qsa_with_get(cur, \"other\", globals()).next()\n"
              " #WITH_END");
}

TEST(GenGolden, BreakInsideWith) {
    const QString with = el("With", "", id("cur") + source(callStmt(call("first")) + flow("BREAK")));
    // The break belongs to the enclosing loop, because the with block becomes plain statements
    // between two comment lines. Those carry one extra space, which Python ignores on lines
    // holding only a comment.
    EXPECT_EQ(initBody(el("While", "", cond(val(id("x"))) + source(with))),
              "while x:\n     #WITH_START\n    cur.first()\n    break \n     #WITH_END");
    // Inside a switch there is no Python loop to leave, so the same break clears the switch's
    // s01_do_work flag instead.
    const QString sw = el("Switch", "", cond(val(id("x"))) + el("Case", "", val(num("1")) + source(with)));
    EXPECT_TRUE(initBody(sw).contains("    cur.first()\n    s01_do_work = False  # BREAK\n")) << initBody(sw);
}

TEST(GenGolden, CatchWithoutVariable) {
    EXPECT_EQ(initBody(el("TryCatch", "", source(callStmt(call("f"))) + source(""))),
              "try:\n    f()\nexcept Exception:\n    pass");
    // An Identifier between the two Source elements names the variable. It is then rebound to the
    // traceback text, so script code sees a string and not the exception; that assignment also
    // fills the block, which needs no pass.
    EXPECT_EQ(initBody(el("TryCatch", "", source(callStmt(call("f"))) + id("e") + source(""))),
              "try:\n    f()\nexcept Exception as e:\n    e = traceback.format_exc()");
}

TEST(GenGolden, TopLevelDeclarationsBecomeAttributes) {
    EXPECT_EQ(initBody(decl(var("iface", val(el("New", "", call("ifaceCtx", {val(id("this"))})))), "CONST")),
              "self.iface = ifaceCtx(self)");
}

TEST(GenGolden, NonAsciiTextIsWrittenAsItself) {
    // Built with el because str would escape the ampersands and the references would arrive as
    // literal text. The XML parser turns 241 into ñ and 8364 into €, and the module must hold
    // those characters, not escapes.
    const QString c = el("Constant", "type=\"String\" value=\"A&#241;o &#8364;\" delim=\"&quot;\"");
    const QString got = convert(source(callStmt(call("debug", {val(c)}))));
    EXPECT_TRUE(got.contains(QString::fromUtf8("debug(u\"Año €\")"))) << got;
}
