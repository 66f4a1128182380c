// Expression conversions, renames, member rewrites and declarations by type.
#include <gtest/gtest.h>

#include "gen_testutil.h"
#include "qs/driverpython.h"
#include "qs/generator.h"
#include "qs/qsfrontend.h"

using namespace gentest;

namespace {

// x = <expression>
QString assignLine(const QString& expression) { return statementLine(assign(id("x"), expression)); }
// Puts one operator element between neighbouring operands, so a, b, c gives a + b + c. Other
// operator types, such as OR or LSHIFT, build their chains the same way.
QString plus(const QStringList& operands, const QString& opType = "PLUS") {
    return operands.join(op(opType));
}

// Returns the reason of the GenError, or a null string when the conversion succeeds. A null string
// contains no expected reason, so an unexpected success fails the caller's check too.
QString conversionError(const QString& xml) {
    try {
        convert(xml);
    } catch (const corvane::qs::GenError& e) {
        return e.reason();
    }
    return QString();
}

}  // namespace

// Script addition runs from left to right and turns into concatenation at the first string: 1 + 2
// + "x" is "3x", but "x" + 1 + 2 is "x12". So the operands before the first string constant are
// added first, with qsa_plus unless they are numeric, and those after it become separate arguments
// of ustr. A chain without a string constant nests qsa_plus from the left, and a comparison ends a
// chain, so each side is handled on its own.
TEST(GenExpressions, Table) {
    // Strict comparison becomes "is" just next to null or a boolean; elsewhere == is used.
    // Python's not binds more loosely than ==, so !a == b needs the brackets in ( not a ) == b,
    // while not a and b does not. Bit operators stay plain between whole numbers, as in 6 | 3, and
    // call a helper for names or 3.5; a shift calls its helper even for 1 and 4.
    struct Case {
        // The parser may put a whole sum under a unary operator, or one conditional in the
        // condition of another. The generator regroups these: minus over a + b gives qsa_plus(- a,
        // b), and a conditional without brackets in the condition moves to the else branch. With
        // Parentheses around it, it stays the condition.
        QString xml;
        // Compared in full, blanks included. Number literals are rewritten for Python: 007 becomes
        // 7 because leading zeros are a syntax error there, and suffixes such as L or f are
        // dropped. A regular expression is rebuilt from its tokens and then escaped for the string
        // literal. If the closing token is COMMENTCLOSE, it has swallowed a star that belongs to
        // the pattern, so the result is "a*".
        const char* want;
    } cases[] = {
        // string concatenation
        {chain(plus({str("a"), id("b"), id("c")})), "x = ustr( u\"a\" , b , c )"},
        {chain(plus({id("a"), id("b")})), "x = qsa_plus(a, b)"},
        {chain(str("a") + op("PLUS") + el("Parentheses", "", plus({id("b"), id("c")}))),
         "x = ustr( u\"a\" , ( qsa_plus(b, c) ) )"},
        // before the first string constant: Python's + only when provably numeric
        {chain(plus({id("n"), num("1"), str("x")})), "x = ustr( qsa_plus(n, 1) , u\"x\" )"},
        {chain(plus({num("1"), num("2"), str("x")})), "x = ustr( 1 + 2 , u\"x\" )"},
        {chain(plus({el("OpUnary", "type=\"MINUS\"", num("1")), num("2"), str("x")})),
         "x = ustr( - 1 + 2 , u\"x\" )"},
        {chain(plus({id("s"), id("n"), str("x"), id("m")})), "x = ustr( qsa_plus(s, n) , u\"x\" , m )"},
        {chain(plus({id("a"), id("b"), id("c"), str("x")})), "x = ustr( qsa_plus(qsa_plus(a, b), c) , u\"x\" )"},
        {chain(id("a") + op("MINUS") + id("b") + op("PLUS") + id("c") + op("TIMES") + num("2") + op("MINUS") +
               id("d") + op("PLUS") + str("x")),
         "x = ustr( a - b + c * 2 - d , u\"x\" )"},
        {chain(id("a") + op("MINUS") + id("b") + op("PLUS") + str("x")), "x = ustr( a - b , u\"x\" )"},
        {chain(plus({member({id("util"), call("translate", {val(str("t")), val(str("Total"))})}), id("total"),
                     str("\\n")})),
         "x = ustr( qsa_plus(util.translate(u\"t\", u\"Total\"), total) , u\"\\n\" )"},
        {chain(plus({id("a"), id("b")}) + cmp("EQ") + plus({id("c"), id("d"), str("x")})),
         "x = qsa_plus(a, b) == ustr( qsa_plus(c, d) , u\"x\" )"},
        {chain(plus({str("x"), id("n"), num("1")})), "x = ustr( u\"x\" , n , 1 )"},
        {chain(id("a") + op("TIMES") + num("2") + op("PLUS") + str("x")), "x = ustr( a * 2 , u\"x\" )"},
        {chain(id("y") + cmp("EQ") + plus({str("a"), id("b")})), "x = y == ustr( u\"a\" , b )"},
        {chain(plus({str("a"), id("b")}) + cmp("NE") + id("c")), "x = ustr( u\"a\" , b ) != c"},
        {el("Parentheses", "", plus({str("T: "), id("n")})), "x = ( ustr( u\"T: \" , n ) )"},
        {chain(str("a", "'") + op("MINUS") + id("b")), "x = u'a' - b"},
        // comparisons and logic
        {chain(id("y") + cmp("EQQ") + id("null")), "x = y is None"},
        {chain(id("y") + cmp("NEQ") + id("null")), "x = y is not None"},
        {chain(id("true") + cmp("EQQ") + id("y")), "x = True is y"},
        {chain(id("a") + cmp("EQQ") + id("b")), "x = a == b"},
        {chain(id("a") + cmp("NEQ") + num("1")), "x = a != 1"},
        {chain(id("a") + cmp("EQQ") + str("s")), "x = a == u\"s\""},
        {chain(plus({id("a"), id("b")}, "OR")), "x = qsa_bitor(a, b)"},
        {chain(plus({id("a"), id("b")}, "AND")), "x = qsa_bitand(a, b)"},
        {chain(plus({num("6"), num("3")}, "OR")), "x = 6 | 3"},
        {chain(plus({num("6"), num("3.5")}, "AND")), "x = qsa_bitand(6, 3.5)"},
        {chain(plus({num("1"), num("4")}, "LSHIFT")), "x = qsa_lshift(1, 4)"},
        {chain(id("a") + cmp("LOR") + id("b") + cmp("LAND") + id("c")), "x = a or b and c"},
        {chain(el("OpUnary", "type=\"LNOT\"", id("a")) + cmp("EQ") + id("b")), "x = ( not a ) == b"},
        {chain(el("OpUnary", "type=\"LNOT\"", id("a")) + cmp("LAND") + id("b")), "x = not a and b"},
        {val(el("OpUnary", "type=\"LNOT\"", chain(id("a") + cmp("LOR") + id("b")))), "x = not ( a or b )"},
        {chain(el("OpUnary", "type=\"MINUS\"", id("a")) + op("TIMES") + id("b")), "x = - a * b"},
        {chain(id("a") + cmp("IN") + id("b")), "x = a in b"},
        {val(el("OpTernary", "", id("a") + id("b") + chain(id("c") + op("PLUS") + num("1")))),
         "x = ( b if a else ( qsa_plus(c, 1) ) )"},
        // unary operators and nested conditionals as the parser delivers them
        {val(el("OpUnary", "type=\"MINUS\"", el("base_expression", "", id("a") + op("PLUS") + id("b")))),
         "x = qsa_plus(- a, b)"},
        {chain(id("c") + op("TIMES") +
               el("OpUnary", "type=\"MINUS\"", el("base_expression", "", id("a") + op("PLUS") + id("b")))),
         "x = qsa_plus(c * - a, b)"},
        {val(el("OpUnary", "type=\"LNOT\"", el("base_expression", "", member({id("a"), call("b")}) + op("PLUS") +
                                                                          num("1")))),
         "x = ( not a.b() ) + 1"},
        {val(el("OpTernary", "", el("OpTernary", "", id("a") + id("b") + id("c")) + id("d") + id("e"))),
         "x = ( b if a else ( d if c else e ) )"},
        {val(el("OpTernary", "", el("Parentheses", "", el("OpTernary", "", id("a") + id("b") + id("c"))) + id("d") +
                                     id("e"))),
         "x = ( d if ( ( b if a else c ) ) else e )"},
        // member rewrites
        {val(member({id("s"), call("left", {val(num("3"))})})), "x = s[0:3]"},
        {val(member({id("s"), call("right", {val(num("2"))})})), "x = s[max(0, len(s) - (2)):]"},
        {val(member({id("s"), call("substring", {val(num("1")), val(num("4"))})})), "x = s[ 1: 4]"},
        {val(member({id("s"), call("substring", {val(num("3"))})})), "x = s[ 3:]"},
        {val(member({id("s"), call("substring", {val(num("0")), val(member({id("s"), call("indexOf", {val(str(","))})}))})})),
         "x = s[ 0: s.indexOf(u\",\")]"},
        {val(member({id("a"), id("b"), id("length")})), "x = qsa_length(a.b)"},
        {val(member({id("f"), call("length")})), "x = qsa_length(f)"},
        {val(member({id("s"), call("isEmpty")})), "x = qsa_isEmpty(s)"},
        {val(member({id("s"), call("mid", {val(num("1")), val(num("2"))})})), "x = QString(s).mid(1, 2)"},
        {val(member({id("d"), call("toString")})), "x = parseString(d)"},
        {val(member({id("a"), call("join", {val(str(","))})})), "x = u\",\".join(a)"},
        {val(member({id("s"), call("charAt", {val(num("0"))})})), "x = s[0]"},
        {val(member({id("s"), call("charCodeAt", {val(id("i"))})})), "x = ord(s[i])"},
        {val(member({id("s"), call("findRev", {val(str("."))})})), "x = s.rfind(u\".\")"},
        {val(member({id("s"), call("lastIndexOf", {val(str("."))})})), "x = s.rfind(u\".\")"},
        {val(member({id("s"), call("toUpperCase")})), "x = s.upper()"},
        {val(member({id("s"), call("startsWith", {val(str("a"))})})), "x = s.startswith(u\"a\")"},
        {val(member({id("this"), id("child"), id("text")})), "x = self.child.text"},
        {val(member({str("%1 de %2"), call("arg", {val(id("a"))}), call("arg", {val(id("b"))})})),
         "x = qsa_arg(qsa_arg(u\"%1 de %2\", a), b)"},
        {val(member({str("%10"), call("arg", {val(id("a"))})})), "x = qsa_arg(u\"%10\", a)"},
        // names holding "arg" stay as they are; the chain is taken in once
        {val(member({str("%1 de %2 (%3)"), call("arg", {val(id("largo"))}), call("arg", {val(id("cargo"))}),
                     call("arg", {val(member({id("this"), call("cargarDatos")}))})})),
         "x = qsa_arg(qsa_arg(qsa_arg(u\"%1 de %2 (%3)\", largo), cargo), self.cargarDatos())"},
        {val(member({id("this"), id("iface"), call("__init")})), "x = self.iface.__init()"},
        // operands
        {val(el("Constant", "", el("list_constant", "arg00=\"LBRACKET\" arg01=\"RBRACKET\""))), "x = Array()"},
        {val(el("Constant", "", el("CallArguments", "", val(num("1")) + val(str("b"))))), "x = Array([1, u\"b\"])"},
        {val(num("007")), "x = 7"},
        {val(num("0.5")), "x = .5"},
        {val(num("0")), "x = 0"},
        {val(num("10L")), "x = 10"},
        {val(num("1.5f")), "x = 1.5"},
        {val(num("2.0F")), "x = 2.0"},
        {val(num("1e3L")), "x = 1e3"},
        {val(num("1.5e3")), "x = 1.5e3"},
        {val(el("New", "", id("Date"))), "x = Date()"},
        {val(el("New", "", call("HXSqlCursor", {val(str("t"))}))), "x = HXSqlCursor(u\"t\")"},
        {val(el("ArrayMember", "", id("a") + chain(id("i") + op("PLUS") + num("1")))), "x = a[qsa_plus(i, 1)]"},
        {val(el("FunctionCall", "name=\"\"", el("ArrayMember", "", id("a") + val(id("i"))) +
                                                 el("CallArguments", "", val(id("y"))))),
         "x = a[i](y)"},
        {val(el("DictObject", "", el("DictElem", "", id("a") + val(num("1"))) +
                                      el("DictElem", "", str("b") + val(num("2"))))),
         "x = { u\"a\" : ( 1 ) , u\"b\" : ( 2 ) , }"},
        {val(el("Constant", "", el("regex", "arg00=\"DIVIDE\" arg02=\"DIVIDE\"",
                                   el("regexbody", "", el("regexchar", "arg00=\"XOR\"") +
                                                           el("regexchar", "arg00=\"BACKSLASH\"") +
                                                           el("regexchar", "arg00=\"ID:'d'\"") +
                                                           el("regexchar", "arg00=\"PLUS\"") +
                                                           el("regexchar", "arg00=\"SCONST:'&quot;x&quot;'\"")) +
                                       el("regexflags", "arg00=\"ID:'g'\"")))),
         "x = RegExp(u\"^\\\\d+\\\"x\\\"\")"},
        {val(el("Constant", "", el("regex", "arg00=\"DIVIDE\" arg02=\"COMMENTCLOSE\"",
                                   el("regexchar", "arg00=\"ID:'a'\"")))),
         "x = RegExp(u\"a*\", u\"\")"},
        // renames
        {val(id("print")), "x = print_"},
        {val(id("undefined")), "x = None"},
        {val(member({id("this"), id("in")})), "x = self.in_"},
        {val(call("parseFloat", {chain(id("a") + op("DIVIDE") + id("b"))})), "x = parseFloat(a / b)"},
    };
    // Each expression is the right side of an assignment to x. In the slice for right(), max(0,
    // ...) matters when more is asked for than there is: with three characters and right(5), 3 - 5
    // is -2, which would take the last two, while 0 takes all three. Calls of arg nest from the
    // inside, so the first call in the script becomes the innermost qsa_arg.
    for (const Case& c : cases) EXPECT_EQ(assignLine(c.xml), QString::fromUtf8(c.want)) << c.xml;
}

// A variable without a value gets one from its declared type: strings and numbers start as "" and
// 0, Date, Object and HXUtil are constructed, and the cursor and table types start as None, as
// does a variable without a type.
TEST(GenExpressions, DeclarationsByType) {
    struct Case {
        const char* name;
        const char* type;
        const char* want;
    } cases[] = {
        {"c", "HXSqlCursor", "c = None"}, {"t", "HXTableDB", "t = None"}, {"d", "Date", "d = Date()"},
        {"s", "String", "s = \"\""},     {"n", "Number", "n = 0"},       {"o", "Object", "o = Object()"},
        {"u", "HXUtil", "u = HXUtil()"}, {"v", "", "v = None"},
    };
    for (const Case& c : cases) {
        // The empty value matters, because a declaration that has one takes that value instead.
        const QString block = decl(var(c.name, QString(), c.type));
        const QString fn = function("f", {}, block);
        const QString got = convert(source(fn));
        // The eight blanks place the line in the body of a method of the generated class, and the
        // line break makes sure that the statement ends there.
        EXPECT_TRUE(got.contains(QString("        ") + c.want + "\n")) << c.type << "\n" << got;
    }
    // Two variables in one declaration each get their own line: a takes its value, b the default
    // of its type.
    EXPECT_TRUE(convert(source(function("f", {}, decl(var("a", val(num("1"))) + var("b", "", "String")))))
                    .contains("        a = 1\n        b = \"\"\n"));
}

// As a statement of its own, or as the value assigned, an increment becomes a line before or
// after: y = x++ gives y = x and then x += 1. Inside a condition there is no room for a line, so
// it becomes ( i := i + 1 ) - 1; with i at 1 this stores 2 and yields 1, the old value. Both s01
// names show that block numbers start anew for each statement.
TEST(GenExpressions, StatementForms) {
    // A do-while turns into a while with a flag that is true at first, so the body runs once even
    // if the condition is false. The flag is cleared on the first line of the body, before a
    // continue could jump past it. A for without a condition loops on True, with its initial
    // values set ahead of the loop.
    struct Case {
        QString xml;
        // Null where there is no generated text to compare.
        const char* want;
    } cases[] = {
        {inc(id("i")), "i += 1"},
        {inc(id("i"), "update-read", "MINUSMINUS"), "i -= 1"},
        {assign(id("a"), val(id("b")), "PLUSEQUAL"), "a = qsa_plus(a, b)"},
        {assign(member({id("this"), id("a")}), val(el("Constant", "", el("list_constant", "")))), "self.a = Array()"},
        {el("InstructionUpdate", "", id("a") + el("OpUpdate", "type=\"EQUALS\"") + id("b") +
                                          el("OpUpdate", "type=\"EQUALS\"") + val(num("0"))),
         "a = b = 0"},
        {assign(id("y"), val(inc(id("x")))), "y = x\nx += 1"},
        {assign(id("y"), val(inc(id("x"), "update-read"))), "x += 1\ny = x"},
        {flow("RETURN"), "return "},
        {el("Switch", "", cond(val(inc(id("i"))))), "s01_when = ( ( i := i + 1 ) - 1 )\ns01_do_work, s01_work_done = False, False"},
        {assign(id("f"), val(el("FunctionAnon", "", el("Arguments", "", var("p")) + source(flow("RETURN", val(id("p"))))))),
         "def _(p=None):\n    return p\n\nf = _"},
        {el("For", "", el("ForInitialize", "", var("i", val(num("0"))) + var("j", val(num("9")))) + source("")),
         "i = 0\nj = 9\nwhile True:\n    pass"},
        {flow("RETURN", val(id("a")) + val(id("b"))), "return a, b"},
        {flow("THROW", val(str("mal"))), "raise Exception(u\"mal\")"},
        {el("If", "", cond(chain(inc(id("i")) + cmp("GT") + num("1"))) + source(callStmt(call("f")))),
         "if ( ( i := i + 1 ) - 1 ) > 1:\n    f()"},
        {el("If", "", cond(val(id("a"))) + source(callStmt(call("f"))) + el("Else", "", source(callStmt(call("g"))))),
         "if a:\n    f()\nelse:\n    g()"},
        {el("DoWhile", "", source(callStmt(call("f"))) + cond(val(id("a")))),
         "s01_dowhile_1stloop = True\nwhile s01_dowhile_1stloop or a:\n    s01_dowhile_1stloop = False\n    f()"},
        {el("ForIn", "", el("ForInitialize", "", var("k")) + id("obj") + source(callStmt(call("f", {val(id("k"))})))),
         "# DEBUG:: FOR-IN: k, obj\nfor k in obj:\n    f(k)"},
        {callStmt(call("f", {val(el("Constant", "", el("regexbody", "", el("regexchar", "arg00=\"ID:'a'\""))))})),
         nullptr},
    };
    for (const Case& c : cases) {
        // Leaves the entry out before it is converted. A regular expression of that shape as an
        // argument makes the conversion throw, which InexpressibleConstructsFailTheFile checks.
        if (!c.want) continue;
        EXPECT_EQ(statementLine(c.xml), QString::fromUtf8(c.want)) << c.xml;
    }
}

TEST(GenExpressions, InexpressibleConstructsFailTheFile) {
    // Body and flags stand directly in Constant. The entries with a regex element around them get
    // further and are refused for their flags alone.
    const QString regex = el("Constant", "", el("regexbody", "", el("regexchar", "arg00=\"ID:'a'\"")) +
                                                 el("regexflags", "arg00=\"ID:'g'\""));
    struct Case {
        QString xml;
        // Part of the error text. For flags it holds the letters as written: "ix" has a letter
        // that is not supported, and "gig" repeats one, though g and i are each accepted
        // elsewhere.
        const char* reason;
    } cases[] = {
        {assign(id("r"), val(regex)), "regular-expression literal"},
        {callStmt(call("f", {val(regex)})), "regular-expression literal"},
        {assign(id("r"), val(el("Constant", "", el("regex", "arg00=\"DIVIDE\" arg02=\"DIVIDE\"",
                                                     el("regexchar", "arg00=\"ID:'a'\"") +
                                                         el("regexflags", "arg00=\"ID:'ix'\""))))),
         "flags ix"},
        {assign(id("r"), val(el("Constant", "", el("regex", "arg00=\"DIVIDE\" arg02=\"DIVIDE\"",
                                                     el("regexchar", "arg00=\"ID:'a'\"") +
                                                         el("regexflags", "arg00=\"ID:'gig'\""))))),
         "flags gig"},
        {assign(id("t"), val(el("FunctionCall", "name=\"\"", el("CallArguments", "", val(id("x")))))), "typeof"},
        {assign(id("x"), val(el("Identifier", ""))), "without text"},
    };
    // The typeof entry is a call with an empty name and arguments but no callee. In the table
    // above, a[i](y) has an empty name as well, but its ArrayMember child supplies what is called.
    for (const Case& c : cases)
        EXPECT_TRUE(conversionError(source(c.xml)).contains(c.reason)) << c.xml << " -> " << conversionError(source(c.xml));
}

// An argument the generator does not know does not stop the conversion: unknownarg takes its place
// and the comments ahead of the call keep the original element. Arguments are counted from 0.
TEST(GenExpressions, PlaceholdersKeepTheModuleValid) {
    const QString got = convert(source(callStmt(call("f", {val(el("docstring", "arg00=\"AT\""))}))));
    EXPECT_TRUE(got.contains("        # DEBUG:: Argument 0 not understood\n")) << got;
    EXPECT_TRUE(got.contains("        # DEBUG:: <Value><docstring arg00=\"AT\" /></Value>\n")) << got;
    EXPECT_TRUE(got.contains("        f(unknownarg)\n")) << got;
    QString error;
    // Compiling checks the syntax without running the module, so it does not matter that
    // unknownarg is defined nowhere.
    EXPECT_TRUE(corvane::qs::compilePythonModule(got, "p.qs.py", &error)) << error;
}

TEST(GenExpressions, IdTranslate) {
    using corvane::qs::idTranslate;
    // A name that is a keyword in Python gets an underscore at the end, since it could not be used
    // as an identifier.
    EXPECT_EQ(idTranslate("for"), "for_");
    EXPECT_EQ(idTranslate("from"), "from_");
    // exec is a built-in function in Python 3 and not a keyword, yet it is renamed in the same
    // way.
    EXPECT_EQ(idTranslate("exec"), "exec_");
    EXPECT_EQ(idTranslate("this"), "self");
    EXPECT_EQ(idTranslate("false"), "False");
    // Method names map to the Python string method with the same effect, which may be a different
    // word, as with rfind, or just differ in case.
    EXPECT_EQ(idTranslate("findRev"), "rfind");
    EXPECT_EQ(idTranslate("endsWith"), "endswith");
    EXPECT_EQ(idTranslate("toLowerCase"), "lower");
    // The lookup is case-sensitive, so a name that merely resembles a translated one stays as it
    // is.
    EXPECT_EQ(idTranslate("Self"), "Self");
}

// Regular-expression literals from script text keep their blanks and may hold quotes.
TEST(GenExpressions, RegularExpressionLiteralsFromScriptText) {
    // The slash has two meanings in this text: it opens a literal after = or an opening bracket,
    // and divides in 6 / 2 / 3. One literal holds a quote, which must not start a string, and one
    // an escaped slash inside a character class.
    const corvane::qs::ParseOutcome p = corvane::qs::parseToXml(
        "function f(s) { var a = /a b/g; var b = s.replace(/'/g, \"''\"); var c = s.split(/[\\/ ]/); return 6 / 2 / 3; "
        "var d = /a/mi; var e = s.replace(/x/i, \"y\").length; }",
        "re.qs");
    // The checks below need the document, so a failed parse ends the test here and shows the
    // parser's errors.
    ASSERT_TRUE(p.ok) << p.errors.join('\n');
    const QString got = convert(p.xml);
    // With the g flag the call has a single argument; in the other cases the flags follow as a
    // second one, even when empty.
    EXPECT_TRUE(got.contains("a = RegExp(u\"a b\")\n")) << got;
    EXPECT_TRUE(got.contains("b = qsa_replace(s, RegExp(u\"'\"), u\"''\")\n")) << got;
    // The backslash of the script is kept in the pattern and doubled, because the Python literal
    // is not a raw string.
    EXPECT_TRUE(got.contains("c = s.split(RegExp(u\"[\\\\/ ]\", u\"\"))\n")) << got;
    EXPECT_TRUE(got.contains("d = RegExp(u\"a\", u\"mi\")\n")) << got;
    // The length at the end of the chain wraps the whole replace call, so it measures the replaced
    // text and not s.
    EXPECT_TRUE(got.contains("e = qsa_length(qsa_replace(s, RegExp(u\"x\", u\"i\"), u\"y\"))\n")) << got;
    // Had the first slash opened a literal, the two divisions would have been read as a pattern.
    EXPECT_TRUE(got.contains("return 6 / 2 / 3\n")) << got;
}
