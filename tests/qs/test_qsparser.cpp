// Grammar, table construction, tree shapes, error recovery and counting.
#include "qs/hxscriptparse.h"
#include "qs/qsgrammar.h"
#include "qs/qsparsetables.h"

#include <gtest/gtest.h>

using namespace corvane::qs;

namespace {

const Grammar& G() { return Grammar::instance(); }

// Raw record as nested parentheses: a record with one entry stands for that entry.
QString shape(const ParseTree& t, int record)
{
    const ParseTree::Record& r = t.records[size_t(record)];
    QStringList parts;
    for (int k = 0; k < r.count; ++k) {
        const ParseTree::Entry& e = t.entries[size_t(r.first + k)];
        if (e.record >= 0) parts << shape(t, e.record);
        else if (e.token >= 0) parts << t.tokenText(e.token);
    }
    return parts.size() == 1 ? parts.first() : '(' + parts.join(' ') + ')';
}

// The raw shape of the first `expression` of "x = <expr>;".
QString exprShape(const QString& expr)
{
    ParseResult r = parse(QStringLiteral("x = ") + expr + ';');
    EXPECT_TRUE(r.ok()) << expr.toStdString() << r.messages.join('\n').toStdString();
    if (!r.tree) return QString();
    const int exprSym = G().symbol(QStringLiteral("expression"));
    // Records are stored children first: the outermost expression is the last one.
    for (int i = int(r.tree->records.size()) - 1; i >= 0; --i)
        if (r.tree->records[size_t(i)].symbol == exprSym) return shape(*r.tree, i);
    return QString();
}

TEST(Grammar, SizesAndNumbering)
{
    EXPECT_EQ(int(TokenCount), 77);
    EXPECT_EQ(int(G().rules().size()) - 1, 260);        // rule 0 is the added start rule
    EXPECT_EQ(G().nonterminalCount() - 1, 79);          // without the added start symbol
    EXPECT_EQ(G().name(G().rules()[1].lhs), QStringLiteral("inlinestoreinstruction"));
    EXPECT_EQ(G().name(G().rules()[260].lhs), QStringLiteral("empty"));
    EXPECT_EQ(G().name(G().rules()[259].lhs), QStringLiteral("ternary_operator"));
    EXPECT_EQ(reservedWord(QStringLiteral("while").constData(), 5), int(WHILE));
    EXPECT_EQ(reservedWord(QStringLiteral("While").constData(), 5), -1);
}

TEST(Grammar, RulePrecedenceFromMarkOrLastListedToken)
{
    struct Case { int rule; int level; Assoc assoc; };
    const Case cases[] = {
        {23, 2, Assoc::NonAssoc},  // base_expression mathoperator base_expression (MATHEXPRESSION)
        {259, 3, Assoc::NonAssoc}, // ternary (TERNARY)
        {28, 6, Assoc::Right},     // LNOT base_expression
        {29, 7, Assoc::Left},      // MINUS base_expression
        {186, 8, Assoc::Left},     // DIVIDE regexbody COMMENTCLOSE regexflags: DIVIDE is the last listed
        {81, 1, Assoc::NonAssoc},  // ID optvartype EQUALS expression
        {26, 0, Assoc::Right},     // LPAREN base_expression RPAREN: nothing listed
        {227, 0, Assoc::Right},    // cmp_symbol: IN
    };
    for (const Case& c : cases) {
        const Rule& r = G().rules()[size_t(c.rule)];
        EXPECT_EQ(r.precLevel, c.level) << c.rule;
        EXPECT_EQ(r.assoc, c.assoc) << c.rule;
    }
    EXPECT_EQ(G().tokenLevel(CONDITIONAL1), 0);
    EXPECT_EQ(G().tokenLevel(XOR), 9);
}

TEST(ConflictResolution, ShiftReduceTable)
{
    struct Case { int token; int rule; Assoc assoc; Resolution expected; };
    const Case cases[] = {
        {0, 2, Assoc::NonAssoc, Resolution::Reduce},  // lookahead without precedence reduces
        {0, 0, Assoc::Right, Resolution::Shift},      // neither has one: shift
        {7, 2, Assoc::NonAssoc, Resolution::Shift},   // operator token above MATHEXPRESSION
        {7, 7, Assoc::Left, Resolution::Reduce},
        {5, 5, Assoc::Right, Resolution::Shift},
        {1, 1, Assoc::NonAssoc, Resolution::Error},   // equal non-associative levels
        {5, 6, Assoc::Right, Resolution::Reduce},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveShiftReduce(c.token, c.rule, c.assoc), c.expected) << c.token << ' ' << c.rule;
}

struct ShapeCase {
    const char* expr;
    const char* shape;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.expr; }

class ExpressionShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ExpressionShapes, RawTree)
{
    EXPECT_EQ(exprShape(QString::fromUtf8(GetParam().expr)), QString::fromUtf8(GetParam().shape));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionShapes,
    ::testing::Values(
        ShapeCase{"a*b+c", "(a * (b + c))"},            // binary chains nest to the right
        ShapeCase{"a-b-c", "(a - (b - c))"},
        ShapeCase{"a?b:c?d:e", "((a ? b : c) ? d : e)"}, // a ternary before "?" is reduced
        ShapeCase{"a+b?c:d", "((a + b) ? c : d)"},
        ShapeCase{"-a*b", "(- (a * b))"},               // unary minus takes in higher levels
        ShapeCase{"-a+b", "((- a) + b)"},               // and stops before + and -
        ShapeCase{"!a==b", "((! a) == b)"},             // ! stops before comparisons
        ShapeCase{"!a+b", "(! (a + b))"},
        ShapeCase{"(a+b)*c", "((( (a + b) )) * c)"},
        ShapeCase{"a<b&&c", "(a < (b && c))"},
        ShapeCase{"x in y", "(x in y)"},
        ShapeCase{"f(a, b+1)", "(f ( (a , (b + 1)) ))"},
        ShapeCase{"a.b(1)", "(a . (b ( 1 )))"},
        ShapeCase{"typeof(a, b)", "(typeof ( (a , b) ))"}));

TEST(Parse, EmptyOrCommentOnlyTextGivesNoResultWithoutErrors)
{
    for (const char* text : {"", "  \n", "/* nothing */\n// here\n"}) {
        ParseResult r = parse(QString::fromLatin1(text));
        EXPECT_FALSE(r.tree) << text;
        EXPECT_EQ(r.errorCount, 0) << text;
    }
}

TEST(Parse, SpanOfRecords)
{
    ParseResult r = parse(QStringLiteral("  foo(bar);"));
    ASSERT_TRUE(r.ok());
    const ParseTree::Record& root = r.tree->records[size_t(r.tree->root)];
    EXPECT_EQ(root.start, 2);
    EXPECT_EQ(root.end, 10);  // the final ";" included
}

TEST(ParseErrors, MissingBraceGivesNoResult)
{
    ParseResult r = parse(QStringLiteral("function f() {\n  a();\n  b();\n"));
    EXPECT_FALSE(r.tree);
    EXPECT_FALSE(r.ok());
    ASSERT_FALSE(r.messages.isEmpty());
    EXPECT_EQ(r.messages.first(), QStringLiteral("ERROR: End of the file reached."));
    EXPECT_TRUE(r.messages.contains(QStringLiteral("ERRORS (1)")));
}

TEST(ParseErrors, EveryErrorIsCountedEvenCloseTogether)
{
    // Three stray tokens on nearby lines, the first on line 2.
    ParseResult r = parse(QStringLiteral("function f() {\n  a() );\n  b() );\n  c() );\n}\n"));
    ASSERT_TRUE(r.tree);  // recovery goes on with the remaining tokens
    EXPECT_EQ(r.errorCount, 3);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.messages.last(), QStringLiteral("ERRORS (3)"));
    // Context: the text before the token back to a line start at least 16 characters
    // earlier, up to the end of the line; then a caret under the token with its column.
    EXPECT_EQ(r.messages[0], QStringLiteral("function f() {\n  a() );"));
    EXPECT_EQ(r.messages[1], QStringLiteral("      ^ 7 #ERROR# RPAREN ')' line 2 offset 21"));
    EXPECT_EQ(r.messages[2], QStringLiteral("function f() {\n  a() );\n  b() );"));
}

QString flatKinds(const QString& text)
{
    ParseResult r = parse(text);
    if (!r.tree) return QStringLiteral("<none>");
    SimpleTree t = calctree(r.tree, 0);
    QStringList parts;
    for (const SimpleTree::Item& it : t.items) parts << t.name(it.name) + (it.token >= 0 ? ':' + t.text(it) : QString());
    return parts.join(' ');
}

TEST(ParseErrors, OffendingTokenIsDroppedInPlace)
{
    // The tree is the one of the text without the dropped tokens.
    EXPECT_EQ(flatKinds(QStringLiteral("a() );\nb = 1 ];")), flatKinds(QStringLiteral("a() ;\nb = 1;")));
    EXPECT_EQ(flatKinds(QStringLiteral("if (x)) { y(); }")), flatKinds(QStringLiteral("if (x) { y(); }")));
    EXPECT_EQ(parse(QStringLiteral("a() );\nb = 1 ];")).errorCount, 2);
}

TEST(ParseErrors, ContextReachesBackForShortLines)
{
    ParseResult r = parse(QStringLiteral("aaaaaaaaaaaaaaaaaaaa = 1;\nbbbbbbbbbbbbbbbbbbbb = 2;\nx\n\t)"));
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.messages[0], QStringLiteral("bbbbbbbbbbbbbbbbbbbb = 2;\nx\n )"));  // tabs shown as blanks
    EXPECT_EQ(r.messages[1], QStringLiteral(" ^ 2 #ERROR# RPAREN ')' line 4 offset 55"));
}

TEST(ParseErrors, ParsesAreIndependent)
{
    const QString bad = QStringLiteral("function g() {\n  z( ;\n}\n");
    const QString other = QStringLiteral("a();\nb ) ;\nc();\n");
    ParseResult alone = parse(other);
    for (int i = 0; i < 3; ++i) parse(bad);
    parse(QStringLiteral("function h() {"));  // an end-of-input error
    ParseResult after = parse(other);
    EXPECT_EQ(alone.errorCount, 1);
    EXPECT_EQ(after.errorCount, alone.errorCount);
    EXPECT_EQ(after.messages, alone.messages);
    // The end-of-input report comes with every parse that needs it.
    ParseResult eof1 = parse(QStringLiteral("if (a) {"));
    ParseResult eof2 = parse(QStringLiteral("if (a) {"));
    EXPECT_EQ(eof1.messages, eof2.messages);
    EXPECT_TRUE(eof2.messages.contains(QStringLiteral("ERROR: End of the file reached.")));
}

TEST(ParseErrors, IllegalCharacterDoesNotFailTheParse)
{
    ParseResult r = parse(QStringLiteral("a(`);"));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("Illegal character '`'")});
}

TEST(ParseErrors, TokenSoupAlwaysEnds)
{
    // Fixed pseudo-random mixes of fragments: the parse ends, every file on its own terms.
    const char* const pieces[] = {"{", "}", "(", ")", "[", "]", ";", ",", "=", "+", "?", ":", "a", "1",
                                  "\"s\"", "if", "else", "function", "var", "class", "case", "/", "*/", "."};
    quint32 seed = 12345;
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int i = 0; i < 60; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += QString::fromLatin1(pieces[(seed >> 16) % (sizeof(pieces) / sizeof(pieces[0]))]) + ' ';
        }
        ParseResult r = parse(text);
        if (r.tree) {
            SimpleTree t = calctree(r.tree, 0);
            EXPECT_GE(t.root, 0);
        }
        EXPECT_EQ(r.ok(), r.tree && r.errorCount == 0);
    }
}

// ------------------------------------------------------------------------ calctree

QString kinds(const SimpleTree& t, int node)
{
    const SimpleTree::Node& n = t.node(node);
    QStringList parts;
    for (int k = 0; k < n.count; ++k) {
        const SimpleTree::Item& it = t.item(n, k);
        if (it.node >= 0) parts << t.name(it.name) + '[' + kinds(t, it.node) + ']';
        else if (it.token >= 0) parts << t.text(it);
        else parts << t.name(it.name) + "=None";
    }
    return parts.join(' ');
}

TEST(Calctree, ChainsAreFlattenedInSourceOrder)
{
    ParseResult r = parse(QStringLiteral("x = a - b * c;"));
    SimpleTree t = calctree(r.tree, 0);
    const QString k = kinds(t, t.root);
    EXPECT_TRUE(k.contains(QStringLiteral(
        "base_expression[exprval[variable[variable_1[identifier[a]]]] mathoperator[-] "
        "exprval[variable[variable_1[identifier[b]]]] mathoperator[*] exprval[variable[variable_1[identifier[c]]]]]")))
        << k.toStdString();
}

TEST(Calctree, StatementListsAreFlat)
{
    ParseResult r = parse(QStringLiteral("a(); b(); c();"));
    SimpleTree t = calctree(r.tree, 0);
    const SimpleTree::Node& root = t.node(t.root);
    ASSERT_EQ(root.count, 1);
    const SimpleTree::Node& list = t.node(t.item(root, 0).node);
    EXPECT_EQ(t.name(list.kind), QStringLiteral("statement_list"));
    EXPECT_EQ(list.count, 3);
}

TEST(Calctree, AliasModeOneRenamesAndSplicesNodesWithoutData)
{
    ParseResult r = parse(QStringLiteral("a.b(c);"));
    EXPECT_EQ(kinds(calctree(r.tree, 1), calctree(r.tree, 1).root),
              QStringLiteral("instruction[member[identifier[a] . funccall[b ( identifier[c] )]] ;]"));
    EXPECT_THROW(calctree(r.tree, 2), std::invalid_argument);
}

TEST(Calctree, LongChainsKeepEveryOperand)
{
    // Far deeper than any nesting limit of the raw record: nothing may be left out.
    QString expr = QStringLiteral("a0");
    for (int i = 1; i < 3000; ++i) expr += QStringLiteral(" + a%1").arg(i);
    QString body;
    for (int i = 0; i < 2000; ++i) body += QStringLiteral("f%1();\n").arg(i);
    ParseResult r = parse(QStringLiteral("x = ") + expr + QStringLiteral(";\n") + body);
    ASSERT_TRUE(r.ok());
    SimpleTree t = calctree(r.tree, 0);
    int ids = 0;
    for (const SimpleTree::Item& it : t.items)
        if (it.name == ID) ++ids;
    EXPECT_EQ(ids, 1 + 3000 + 2000);
}

}  // namespace
