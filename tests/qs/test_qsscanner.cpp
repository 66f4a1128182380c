// Scanner rules: order, reserved words, numbers, strings, comments, line counting.
#include "qs/qsscanner.h"

#include <gtest/gtest.h>

using namespace corvane::qs;

namespace {

// Renders each token as NAME:text, with the text cut from the input by the token's own pos and
// len. One string comparison therefore checks type, order and span together: in "10UL" it shows
// that the number takes a single suffix letter, giving ICONST:10U and ID:L.
QString tokens(const QString& text, QStringList* messages = nullptr)
{
    QStringList out;
    for (const Token& t : Scanner::tokenize(text, messages))
        out << QString::fromLatin1(tokenName(t.type)) + ':' + text.mid(t.pos, t.len);
    return out.join(' ');
}

struct ScanCase {
    const char* input;
    const char* expected;
};

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// ScanCase. A failing case then shows its input text.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.input; }

class ScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerCases, TokenSequence)
{
    EXPECT_EQ(tokens(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerCases,
    ::testing::Values(
        // numbers: no sign, no leading point, lower-case exponent only, suffixes
        ScanCase{"10UL", "ICONST:10U ID:L"}, ScanCase{"10L", "ICONST:10L"}, ScanCase{"7u", "ICONST:7u"},
        ScanCase{"1.5E3", "FCONST:1.5 ID:E3"}, ScanCase{"1.5e3", "FCONST:1.5e3"},
        ScanCase{"2e-4", "FCONST:2e-4"}, ScanCase{"3e", "ICONST:3 ID:e"}, ScanCase{"1.5f", "FCONST:1.5f"},
        ScanCase{".5", "PERIOD:. ICONST:5"}, ScanCase{"1.", "ICONST:1 PERIOD:."},
        ScanCase{"-1", "MINUS:- ICONST:1"},
        // reserved words only in their exact spelling
        ScanCase{"if If IF iff", "IF:if ID:If ID:IF ID:iff"},
        ScanCase{"typeof delete this true null", "TYPEOF:typeof DELETE:delete ID:this ID:true ID:null"},
        ScanCase{"_x1 caña", "ID:_x1 ID:caña"},
        // comments and documentation comments
        ScanCase{"/** @file */ a", "ID:a"}, ScanCase{"a /* b */ c // d", "ID:a ID:c"},
        ScanCase{"/* x", "DIVIDE:/ TIMES:* ID:x"}, ScanCase{"/** x", "DOCSTRINGOPEN:/**  ID:x"},
        ScanCase{"a # rest ; of line\nb", "ID:a ID:b"},
        // strings keep quotes and escapes; an unclosed one is a lone quote
        ScanCase{"\"a\\\"b\"", "SCONST:\"a\\\"b\""}, ScanCase{"'it''s'", "CCONST:'it' CCONST:'s'"},
        ScanCase{"'", "SQOUTE:'"}, ScanCase{"\"abc", "DQOUTE:\" ID:abc"},
        ScanCase{"\"a\nb\"", "DQOUTE:\" ID:a ID:b DQOUTE:\""},
        // operators: longest text first, no compound shift-assignments
        ScanCase{"a===b!==c", "ID:a EQQ:=== ID:b NEQ:!== ID:c"},
        ScanCase{"a<=b>>c||d&&!e", "ID:a LE:<= ID:b RSHIFT:>> ID:c LOR:|| ID:d LAND:&& LNOT:! ID:e"},
        ScanCase{"x <<= 1", "ID:x LSHIFT:<< EQUALS:= ICONST:1"}, ScanCase{"a*/b", "ID:a COMMENTCLOSE:*/ ID:b"},
        ScanCase{"i++ j-- k+=1 m/=2", "ID:i PLUSPLUS:++ ID:j MINUSMINUS:-- ID:k PLUSEQUAL:+= ICONST:1 ID:m DIVEQUAL:/= ICONST:2"},
        ScanCase{"@ $ \\ ?", "AT:@ DOLLAR:$ BACKSLASH:\\ CONDITIONAL1:?"},
        // a slash after an operand divides; elsewhere it opens a regular expression whose
        // body is one text, blanks, quotes and escaped slashes included
        ScanCase{"a / b / c", "ID:a DIVIDE:/ ID:b DIVIDE:/ ID:c"}, ScanCase{"(a) / 2", "LPAREN:( ID:a RPAREN:) DIVIDE:/ ICONST:2"},
        ScanCase{"x = /a b/g;", "ID:x EQUALS:= DIVIDE:/ SCONST:a b DIVIDE:/ ID:g SEMI:;"},
        ScanCase{"f(/'/g, \"''\")", "ID:f LPAREN:( DIVIDE:/ SCONST:' DIVIDE:/ ID:g COMMA:, SCONST:\"''\" RPAREN:)"},
        ScanCase{"s.split(/[/ ]\\//)", "ID:s PERIOD:. ID:split LPAREN:( DIVIDE:/ SCONST:[/ ]\\/ DIVIDE:/ RPAREN:)"},
        ScanCase{"x = /* a / b", "ID:x EQUALS:= DIVIDE:/ TIMES:* ID:a DIVIDE:/ ID:b"},
        ScanCase{"return /x*/ / 2", "RETURN:return DIVIDE:/ SCONST:x* DIVIDE:/ DIVIDE:/ ICONST:2"}));

TEST(Scanner, IllegalCharacterIsReportedAndSkipped)
{
    QStringList messages;
    EXPECT_EQ(tokens(QStringLiteral("a ` b"), &messages), QStringLiteral("ID:a ID:b"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Illegal character '`'")});

    messages.clear();
    // The literal is split because a hex escape takes every hex digit after it, and the a of ame
    // would join \xf1. The letter is rejected only where a name would start: caña above stays one
    // ID.
    EXPECT_EQ(tokens(QString::fromLatin1("\xf1" "ame"), &messages), QStringLiteral("ID:ame"));
    EXPECT_EQ(messages, QStringList{QString::fromLatin1("Illegal character '\xf1'")});

    messages.clear();
    // A vertical tab is not skipped as blank space. Being a control character, it appears in the
    // message as an escape, while the accented letter above is shown as itself.
    EXPECT_EQ(tokens(QStringLiteral("a\vb"), &messages), QStringLiteral("ID:a ID:b"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Illegal character '\\x0b'")});
}

TEST(Scanner, HashWithoutLineFeedIsNotAComment)
{
    QStringList messages;
    // Only the # is dropped and b is still scanned, unlike the row above where a line feed ends
    // the # text and the whole rest of the line disappears.
    EXPECT_EQ(tokens(QStringLiteral("a #b"), &messages), QStringLiteral("ID:a ID:b"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Illegal character '#'")});
}

TEST(Scanner, CountsLinesAcrossCommentsAndHashLines)
{
    const QString text = QStringLiteral("a\n/* x\n y */ b\n// c\nd #e\nf\n\n\ng");
    QList<Token> toks = Scanner::tokenize(text);
    QList<int> lines;
    for (const Token& t : toks) lines << t.line;
    EXPECT_EQ(lines, (QList<int>{1, 3, 5, 6, 9}));
    // Positions are offsets into the full text, with skipped comments included.
    EXPECT_EQ(toks[2].pos, text.indexOf('d'));
}

TEST(Scanner, EndIsRepeatable)
{
    Scanner s(QStringLiteral("x"));
    EXPECT_EQ(s.next().type, ID);
    EXPECT_EQ(s.next().type, TokEnd);
    EXPECT_EQ(s.next().type, TokEnd);
}

TEST(CleanNoPython, RemovesBlocksAcrossLinesWithTrailingSpace)
{
    const QString in = QStringLiteral("a();\n//___NOPYTHON[[\nb(;;\n//]]___NOPYTHON\n   c();\n"
                                      "//___NOPYTHON[[ x //]]___NOPYTHON d();");
    // Each block must end at its nearest closing mark, or c(); between the two blocks would be
    // lost. The line feed and three blanks after the first closing mark go too, so c(); directly
    // follows the line feed after a();.
    EXPECT_EQ(cleanNoPython(in), QStringLiteral("a();\nc();\nd();"));
    // An opening mark with no closing one leaves the text unchanged.
    EXPECT_EQ(cleanNoPython(QStringLiteral("//___NOPYTHON[[ unterminated")),
              QStringLiteral("//___NOPYTHON[[ unterminated"));
}

TEST(PythonRepr, QuotesAndEscapes)
{
    EXPECT_EQ(pythonRepr(QStringLiteral("abc")), QStringLiteral("'abc'"));
    EXPECT_EQ(pythonRepr(QStringLiteral("it's")), QStringLiteral("\"it's\""));
    // Double quotes are chosen only when the text has a single quote and no double one. With both
    // present, single quotes are used and the inner one is escaped.
    EXPECT_EQ(pythonRepr(QStringLiteral("\"it's\"")), QStringLiteral("'\"it\\'s\"'"));
    EXPECT_EQ(pythonRepr(QStringLiteral("a\\b\n")), QStringLiteral("'a\\\\b\\n'"));
    EXPECT_EQ(pythonRepr(QString::fromLatin1("\x01\xa0\xe9")), QString::fromLatin1("'\\x01\\xa0\xe9'"));
}

}  // namespace

// A long line of slashes that open no literal is operators and brackets, each slash a division.
TEST(Scanner, SlashesThatCloseNoLiteralDivide)
{
    // Each slash follows a parenthesis, where a literal could open, but the bracket after it
    // starts a character class that nothing closes, and slashes inside a class end no literal. The
    // length matters: searching to the end again for each slash would take quadratic time.
    const QString text = QStringLiteral("(/[").repeated(20000);
    const QList<Token> toks = Scanner::tokenize(text);
    // Stops the test before the fixed indexes below are used. Each of the 60000 characters must be
    // its own token.
    ASSERT_EQ(toks.size(), 60000);
    EXPECT_EQ(toks[1].type, DIVIDE);
    // The last slash, at 3 * 19999 + 1.
    EXPECT_EQ(toks[59998].type, DIVIDE);
}
