// Converted scripts computed side by side with a JavaScript engine: every row is a small
// function run once converted (Python, stand-in namespace) and once as it is (node, with a
// prelude giving it the text members of the script language); the results must agree.
#include <gtest/gtest.h>

#include "gen_testutil.h"
#include "qs/qsfrontend.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace gentest;

namespace {

// The same text goes to both engines, so a body must be valid in both languages and must end in a
// return. Row i becomes the function c followed by i, and that index pairs the two outputs.
struct Row {
    QString body;  // a function body returning the value to compare
};

// Operands every expression row may use.
const char* const kVars = "var a = 7, b = 3, c = 2, d = 5, s = \"7\", t = \"x\", e = \"N\", z = 0, u = \"\", n = null; ";

// The text members and the formatter for the node side. arg fills the lowest-numbered marker
// wherever it occurs, pads on the left for a positive width and on the right for a negative one.
// fmt quotes texts, so 7 and "7" stay different, and escapes line breaks, so a result takes one
// output line. null and undefined count as equal.
const char* const kNodePrelude = R"(
String.prototype.arg = function (v, width) {
    var low = 0, re = /%(\d\d?)/g, m;
    while ((m = re.exec(this)) !== null) { var k = parseInt(m[1], 10); if (k > 0 && (!low || k < low)) low = k; }
    if (!low) return String(this);
    var text = (v === null || v === undefined) ? "" : String(v);
    while (width > 0 && text.length < width) text = " " + text;
    while (width < 0 && text.length < -width) text = text + " ";
    return String(this).replace(/%(\d\d?)/g, function (all, k) { return parseInt(k, 10) === low ? text : all; });
};
String.prototype.left = function (n) { return n < 0 || n >= this.length ? String(this) : this.substring(0, n); };
String.prototype.right = function (n) { return n < 0 || n >= this.length ? String(this) : this.substring(this.length - n); };
String.prototype.mid = function (i, n) { return n === undefined ? this.substring(i) : this.substr(i, n); };
function fmt(v) {
    if (v === null || v === undefined) return "null";
    if (typeof v === "boolean") return v ? "true" : "false";
    if (typeof v === "number") {
        if (isNaN(v)) return "NaN";
        if (!isFinite(v)) return v > 0 ? "Infinity" : "-Infinity";
        return String(v);
    }
    if (typeof v === "string") return JSON.stringify(v);
    return "object";
}
)";

// Must format values exactly as fmt in the node prelude does. bool is tested before int because
// Python's bool is a kind of int. Whole floats lose their ".0", as 6.0 prints as 6 in JavaScript,
// up to 1e21, where JavaScript changes to exponent notation. An exception becomes the text of its
// row, so the rows after it still run and keep their places.
const char* const kPythonDriver = R"(
import json, math
def fmt(v):
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, float):
        if math.isnan(v):
            return "NaN"
        if math.isinf(v):
            return "Infinity" if v > 0 else "-Infinity"
        if v.is_integer() and abs(v) < 1e21:
            return str(int(v))
        return repr(v)
    if isinstance(v, int):
        return str(v)
    if isinstance(v, str):
        return json.dumps(v, ensure_ascii=False)
    return "object"
for i in range(COUNT):
    try:
        r = fmt(getattr(form, "c%d" % i)())
    except Exception as ex:
        r = "ERROR %s: %s" % (type(ex).__name__, ex)
    print(r)
)";

QString scriptOf(const QVector<Row>& rows) {
    QString src;
    // The index must be filled in first. Bodies contain markers of their own, such as "%1".arg(t);
    // inserted last, they are left alone, while a later arg call would replace them.
    for (int i = 0; i < rows.size(); ++i) src += QString("function c%1() {\n%2\n}\n").arg(i).arg(rows[i].body);
    return src;
}

QStringList runNode(const QString& script, int count) {
    QTemporaryDir dir;
    QFile f(dir.filePath("rows.js"));
    f.open(QIODevice::WriteOnly);
    // The arg call belongs to the loop text alone, since it binds tighter than the plus signs; the
    // markers in the prelude and in the rows stay untouched. The loop fetches each function by its
    // name and catches errors per row.
    QString js = QString(kNodePrelude) + script +
                 QString("for (var i = 0; i < %1; ++i) { var r; try { r = fmt(eval('c' + i)()); } "
                         "catch (ex) { r = 'ERROR ' + ex; } console.log(r); }\n")
                     .arg(count);
    f.write(js.toUtf8());
    // Closing flushes the text to disk before node opens the file.
    f.close();
    QProcess p;
    p.start(QStandardPaths::findExecutable("node"), {f.fileName()});
    // If node does not start or takes longer than 60 seconds, the output comes back short, and the
    // size check in compareRows reports it.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n');
}

// Runs the rows in both engines; one failure per row that disagrees.
void compareRows(const QVector<Row>& rows) {
    // The skip leaves this helper only, so a test with a second table calls it again and skips
    // again.
    if (QStandardPaths::findExecutable("node").isEmpty()) GTEST_SKIP() << "node is not installed";
    const QString script = scriptOf(rows);
    // The rows are parsed as one script, so a single row that does not parse stops the whole
    // table.
    const corvane::qs::ParseOutcome parsed = corvane::qs::parseToXml(script, "rows.qs");
    ASSERT_TRUE(parsed.ok) << parsed.errors.join('\n').toStdString();
    const QString module = convert(parsed.xml);
    // The rows themselves are in the module; the driver only needs their number to call c0, c1 and
    // so on.
    const QString py = runPython(module, QString(kPythonDriver).replace("COUNT", QString::number(rows.size())));
    ASSERT_FALSE(py.startsWith("FAILED")) << py << module;
    const QStringList got = py.split('\n');
    const QStringList want = runNode(script, rows.size());
    // At least, not exactly: the line break after the last row leaves one empty entry at the end
    // of the split list. The checks also keep the indexing below within range.
    ASSERT_GE(want.size(), rows.size());
    ASSERT_GE(got.size(), rows.size());
    int bad = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // The comparison is on the formatted text, so a right value of the wrong type fails too.
        // The loop goes on after a mismatch to report the others in the same run.
        if (got[i] == want[i]) continue;
        ++bad;
        ADD_FAILURE() << "row " << i << ": " << rows[i].body << "\n  node:   " << want[i] << "\n  python: " << got[i];
    }
    if (bad) {
        // the converted text of the first rows that disagree, for the report
        ADD_FAILURE() << module;
    }
}

QVector<Row> expressionRows(const QStringList& expressions) {
    QVector<Row> rows;
    // Joined with plus and not with arg, because expressions may contain markers. The operands are
    // declared anew in each function, so one row cannot change them for the next: "s + 1" becomes
    // the declarations followed by "return s + 1;".
    for (const QString& x : expressions) rows << Row{QString(kVars) + "return " + x + ";"};
    return rows;
}

}  // namespace

// Every pair of binary operators between variables and between literals, normalised
// to a number so that booleans and the bitwise operators' 0/1 compare alike.
TEST(GenDifferential, OperatorPairsGroupByPrecedence) {
    // 18 operators give 324 ordered pairs and, with two expressions per pair, 648 rows.
    const QStringList ops = {"+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=",
                             "&", "|", "^", "&&", "||", "<<", ">>"};
    QStringList exprs;
    for (const QString& p : ops)
        for (const QString& q : ops) {
            // With a = 7, b = 3, c = 2, "a - b * c" is 1, while grouping from the left would give
            // 8. The leading plus turns a truth value into a number: 7 < 3 < 2 is false < 2, which
            // is true, so 1.
            exprs << QString("+(a %1 b %2 c)").arg(p, q);
            // The negative operand shows the sign of the remainder: -7 % 3 is -1 in the script and
            // 2 with Python's own operator, so "-7 % 3 * 2" must be -2 and not 4.
            exprs << QString("+(-7 %1 3 %2 2)").arg(p, q);
        }
    compareRows(expressionRows(exprs));
}

TEST(GenDifferential, UnaryOperatorsApplyToTheirOwnOperand) {
    // Python's "not" binds looser than arithmetic. "!a + b" is false + 3 = 3 in the script, but
    // "not a + b" would negate the sum. 7 % -3 is 1 here and -2 in Python. The space in "- -a"
    // keeps it from being read as a decrement.
    QStringList exprs = {"!-a * b && c", "- !c + 5 != d", "!a + b", "-a * b", "- -a + b", "!!a + 1",
                         "-!z + a", "!z * a", "!(a > b) || c", "-(a + b) * c", "!a == !b", "-a < -b",
                         "+(!a & b)", "-7 % 3", "7 % -3", "a % b", "-a % b", "!u && a", "!t || a"};
    compareRows(expressionRows(exprs));
}

TEST(GenDifferential, IncrementsYieldTheOldValueWhereTheScriptSaysSo) {
    // Python has no increment operator, so the moment of the change has to be reproduced. In the
    // first row j++ > 3 compares 3, then 4, giving "b5". a[i++] = i takes index 0 before the right
    // side reads 1, giving 11. a++ + a is 1 + 2 and ++a + a is 2 + 2, giving 32 and 42. The do
    // loop tests 0, 1, 2 and 3, so it runs four times and returns 8.
    compareRows({
        {"var j = 3, r = \"\"; if (j++ > 3) r += \"a\"; if (j++ > 3) r += \"b\"; return r + j;"},
        {"var i = 3, r = \"\"; while (i-- > 0) { r += i; } return r;"},
        {"var i = 0, r = 0; while (++i < 4) { r += i; } return r * 10 + i;"},
        {"var a = [], i = 0; a[i++] = i; return a[0] * 10 + i;"},
        {"var a = 1; var b = a++ + a; return b * 10 + a;"},
        {"var a = 1; var b = ++a + a; return b * 10 + a;"},
        {"var a = 5; var b = a-- - a; return b * 10 + a;"},
        {"var k = [10, 20, 30], i = 0; var v = k[i++] + k[i++]; return v + i;"},
        {"var i = 0, r = 0; do { r += 2; } while (i++ < 3); return r;"},
        {"var x = 2; var y = x++ * 3 + x; return y;"},
        {"var x = 1; x++; ++x; x--; return x;"},
    });
}

TEST(GenDifferential, PlusAndComparisonsConvertAsTheScriptDoes) {
    // "1 + 2 + t" is "3x" but "t + 1 + 2" is "x12". A text against a number compares as numbers,
    // so "10" > 7 is true. Python would chain "a > b == true" into 7 > 3 and 3 == True, which is
    // false; the script compares true with true. In the script & also binds looser than ==, the
    // reverse of Python.
    compareRows(expressionRows({
        "s + 1", "1 + 2 + t", "t + 1 + 2", "a + s", "a + b", "a + b + t + c", "a - b + t", "(a + b) + t",
        "t + (a + b)", "a * 2 + t", "s == 7", "s == \"7\"", "a == \"7\"", "a != \"7\"", "z == \"\"",
        "u == 0", "n == 0", "n == null", "s > 6", "s < 10", "\"10\" > a", "a >= \"7\"", "b <= \"2\"",
        "(e == \"N\" & t != \"\") ? 1 : 2", "(e == \"M\" | t == \"\") ? 1 : 2", "a < b == true", "a > b == true", "e == \"N\" && t != \"\"",
        "s == 7 ? \"y\" : \"n\"", "(a > b) + 1", "a + (b > c)",
    }));
    // The same += adds or concatenates depending on what r holds at that moment: 1 then "x" gives
    // "1x", "x" then 1 and 2 gives "x12", and the two loops give "012" and 3.
    compareRows({
        {"var r = 1; r += \"x\"; return r;"},
        {"var r = \"x\"; r += 1; r += 2; return r;"},
        {"var r = 1; r += 2; return r;"},
        {"var r = \"\"; for (var i = 0; i < 3; i++) r += i; return r;"},
        {"var r = 0; for (var i = 0; i < 3; i++) r += i; return r;"},
    });
}

// Texts and numbers against each other: variables with literals on either side, and
// variables with variables (these stay Python's own, so only the pairs of one type).
TEST(GenDifferential, TextsAndNumbersCombine) {
    const QStringList vars = {"a", "s", "t", "z", "u"};
    const QStringList literals = {"7", "\"7\"", "\"x\"", "0", "\"\"", "10", "\"10\""};
    const QStringList ops = {"+", "==", "!=", "<", ">", "<=", ">="};
    QStringList exprs;
    for (const QString& op : ops)
        for (const QString& v : vars) {
            // Both orders are tried, as the literal may decide the conversion from either side. s
            // < 10 compares 7 with 10 and is true, while s < "10" compares texts and is false. t
            // becomes NaN against 7, so both t < 7 and t >= 7 are false.
            for (const QString& l : literals) exprs << QString("%1 %2 %3").arg(v, op, l) << QString("%1 %2 %3").arg(l, op, v);
            // Pairs of variables are limited to the three texts, so no row mixes a number variable
            // with a text variable.
            for (const QString& w : {QString("s"), QString("t"), QString("u")})
                if (v == "s" || v == "t" || v == "u") exprs << QString("%1 %2 %3").arg(v, op, w);
        }
    compareRows(expressionRows(exprs));
}

TEST(GenDifferential, TextMembers) {
    // "%2 de %1" takes 7 for %1 first and then "x" for %2, giving "x de 7". Markers may skip
    // numbers, as %1 and %3 do, and a lone percent sign stays. Width 3 gives "[  x]" and width -4
    // gives "[7   ]". A length beyond the text, as in right(5) of "abc", returns the whole text.
    compareRows(expressionRows({
        "\"%2 de %1\".arg(a).arg(t)", "\"IVA %1% c %2\".arg(21).arg(b)", "\"%1-%1\".arg(t)", "\"%1\".arg(a + b)",
        "\"sin marcas\".arg(a)", "\"%1 y %3\".arg(t).arg(a)", "\"abc\".right(5)", "\"abc\".right(2)",
        "\"abc\".left(2)", "\"[%1]\".arg(t, 3)", "\"[%1]\".arg(a, -4)", "\"abc\".left(9)", "\"abcdef\".mid(1, 2)", "\"abcdef\".mid(2)", "t.right(1) + s.left(1)",
    }));
}

TEST(GenDifferential, ControlFlow) {
    // A continue must still run the step of a for and the test of a do loop: the first row gives
    // "135", and a lost step would never end. Inside a switch, continue belongs to the loop around
    // it, so that row gives "a0d2". Value 2 enters the switch at its case and falls through to
    // "bc". The text "0" counts as true, and || and && return an operand, not a truth value, so y
    // + w is "dk".
    compareRows({
        {"var r = \"\"; for (var i = 0; i < 6; i++) { if (i % 2 == 0) continue; r += i; } return r;"},
        {"var r = \"\"; for (var i = 0; i < 3; i++) for (var j = 0; j < 3; j++) { if (j == 1) continue; r += i + \"\" + j; } return r;"},
        {"var r = \"\"; var v = 2; switch (v) { case 1: r += \"a\"; case 2: r += \"b\"; case 3: r += \"c\"; break; case 4: r += \"d\"; } return r;"},
        {"var r = \"\"; var v = 9; switch (v) { case 1: r += \"a\"; break; case 2: r += \"b\"; default: r += \"z\"; } return r;"},
        {"var r = \"\"; var v = \"x\"; switch (v) { case \"x\": r += 1; break; case \"y\": r += 2; } return r;"},
        {"var r = 0; var i = 0; while (true) { if (++i > 4) break; r += i; } return r;"},
        {"var r = 0; try { r = 1; throw \"e\"; } catch (e) { r = r + 10; } return r;"},
        {"var r = \"\"; var v = [0, 1, \"\", \"a\", null]; for (var i = 0; i < 5; i++) r += (v[i] ? \"T\" : \"F\"); return r;"},
        {"var x = 0; var y = x || \"d\"; var w = 5 && \"k\"; return y + w;"},
        {"var r = 0; for (var i = 10; i > 0; i -= 3) r++; return r;"},
        {"var r = \"\"; var i = 0; do { i++; if (i == 2) continue; r += i; } while (i < 4); return r;"},
        {"var r = \"\"; var i = 0; while (i < 5) { i++; if (i % 2) continue; r += i; } return r;"},
        {"var r = \"\"; for (var i = 0; i < 3; i++) { switch (i) { case 0: r += \"a\"; break; case 1: continue; default: r += \"d\"; } r += i; } return r;"},
        {"var r = \"\"; var v = [\"\", \"0\", 0, 1, null, \" \"]; for (var i = 0; i < 6; i++) r += (!v[i] ? \"F\" : \"T\"); return r;"},
        {"var a = 0, b = \"\", c = \"x\"; return (a || b || c) + (a && b) + (c && a);"},
        {"var r = 0; if (!(r > 1) && !r) r = 5; return r;"},
    });
}

TEST(GenDifferential, StatementsOfTheScriptLanguage) {
    // With two equal cases the first one is entered, and without a break it falls into the second,
    // giving "ab". An inner function changes the outer variable, so x ends as 3, unless a
    // parameter or a var of the same name hides it, as in the row returning 15. Names inside with
    // are looked up in the object first: k + f(3) is 5 + 6 = 11.
    compareRows({
        {"var o = {a: 1, b: 2}; delete o.a; var n = 0; for (var k in o) n++; return n;"},
        {"var o = {a: 1, b: 2}; var k = \"b\"; delete o[k]; var n = \"\"; for (var p in o) n += p; return n;"},
        {"var r = \"\"; switch (1) { case 1: r += \"a\"; break; case 1: r += \"b\"; break; } return r;"},
        {"var r = \"\"; switch (2) { case 2: r += \"a\"; case 2: r += \"b\"; break; } return r;"},
        {"function g(p, q) { return p(1) * 10 + q(1); } return g(function (x) { return x + 1; }, function (y) { return y * 5; });"},
        {"var x = 1; function h() { x = 2; x++; } h(); return x;"},
        {"var x = 1; var y = 5; function h(y) { var x = 9; x++; y = 0; } h(3); return x * 10 + y;"},
        {"var t = 0; function h() { function k() { t += 4; } k(); } h(); return t;"},
        {"var o = {k: 5, f: function (v) { return v * 2; }}; var r = 0; with (o) { r = k + f(3); } return r;"},
        {"var o = {k: 2}; var p = {m: 3}; var r; with (o) { r = p[\"m\"] * k; } return r;"},
        {"var o = {k: 2}; var r; with (o) { var g = function (x) { return x * 3; }; r = g(k); } return r;"},
    });
}

// The bitwise operators take their operands as 32-bit integers: fractions, texts, booleans,
// null, and numbers beyond 32 bits.
TEST(GenDifferential, BitwiseOperatorsOnOtherValues) {
    // A fraction is cut towards zero, so -7.9 | 0 is -7, and a text that is no number counts as 0.
    // Results wrap to signed 32 bits: 1 << 31 is -2147483648 and 4294967295 | 0 is -1. Shift
    // counts use their low five bits, so 1 << 32 is 1 and a << -1 shifts by 31. Python's integers
    // do none of this by themselves.
    QStringList exprs = {"7.9 & 3", "-7.9 | 0", "s | 0", "t | 0", "u | 5", "n | 0", "n & n", "true ^ 2",
                         "(a > b) & 1", "(a < b) | 0", "-16.5 >> 2", "1 << 31", "1 << 32", "1 << 33", "a << -1",
                         "a & 1.5", "\"12\" & \"10\"", "\"0x10\" | 1", "\" 3 \" ^ 1", "4294967297 & 3",
                         "2147483648 | 0", "4294967295 | 0", "(a / b) | 0",
                         "a ^ s", "s << 2", "\"-8\" >> 1", "1e10 | 0", "-(2147483649) | 0", "a & b & 6.5"};
    // Each value stands on both sides of the operator, so it is also tried as a shift count,
    // including -3.5 and the text "x".
    for (const char* op : {"&", "|", "^", "<<", ">>"})
        for (const char* v : {"a", "s", "t", "z", "u", "n", "2.5", "-3.5", "true", "\"4\""})
            exprs << QString("%1 %2 %3").arg(v, op, "3") << QString("%1 %2 %3").arg("6", op, v);
    compareRows(expressionRows(exprs));
    // The result is a number whatever the operand was: "6" | 0 plus 1 is 7, not "61". With a =
    // 2.5, a & 1 is 0 and a & 2 is 2, so f ends as 10.
    compareRows({
        {"var r = 5.5; r = r & 3; return r;"},
        {"var x = \"6\"; var y = x | 0; return y + 1;"},
        {"var f = 0, a = 2.5; if (a & 1) f = 1; if (a & 2) f += 10; return f;"},
    });
}

// Regular-expression literals with their flags: g replaces every match, none the first
// only, i ignores case, m lets ^ and $ stand at line ends.
TEST(GenDifferential, RegularExpressionFlags) {
    // /b/gi on "abcABC" gives "axcAxC", /b/g gives "axcABC". Without m, ^b finds nothing after the
    // line break and the text stays as it was. The replacement uses the script's own notation:
    // $2$1 turns "Hola" into "Hloa", $& repeats the match as in "x[y]z", and $$ is one dollar
    // sign. In chained calls each works on the previous result.
    compareRows(expressionRows({
        "\"abcABC\".replace(/b/gi, \"x\")", "\"abcABC\".replace(/b/g, \"x\")", "\"abcabc\".replace(/b/, \"x\")",
        "\"abcABC\".replace(/B/i, \"x\")", "\"a\\nb\".replace(/^b/m, \"X\")", "\"a\\nb\".replace(/^b/, \"X\")",
        "\"a\\nb\\nb\".replace(/^b$/gm, \"X\")", "\"Hola\".replace(/(o)(l)/i, \"$2$1\")",
        "\"xyz\".replace(/Y/i, \"[$&]\")", "\"xyz\".replace(/q/i, \"-\")", "\"a.b.c\".replace(/\\./, \"$$\")",
        "\"AbAb\".replace(/a/mi, \"_\")", "\"abab\".replace(/b/, \"x\").left(3)",
        "\" Sr.  Ana  Gil\".replace(/^\\s*sr\\.?\\s+/i, \"\").replace(/ +/g, \" \")",
        "\"aBcB\".replace(/b/i, \"1\").replace(/B/, \"2\").replace(/c/gi, \"3\").length",
        "t.replace(/X/i, \"y\") + s.replace(/7/, \"8\")",
    }));
}
