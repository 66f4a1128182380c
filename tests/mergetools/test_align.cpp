// Block files from block listings, and the alignment of three versions.
#include "mergetools/align.h"

#include <gtest/gtest.h>

using namespace corvane::merge;

namespace {

// A block listing as hxscriptparse writes it, for blocks given as (kind:name, text).
struct Script {
    // The two strings belong together: offsets in the listing count characters of this text, so
    // changing one without the other breaks the pair.
    QString text, listing;
};

// Parts are joined in order, and a part with an empty name adds its text without a listing row.
// That is how comments and blank lines become gaps for premergeBlocks to name.
Script script(const std::vector<std::pair<QString, QString>>& parts)
{
    Script s;
    // The root row is always written with the range 0-0, whatever length the text reaches, so
    // tests built on this helper do not depend on the root's range.
    s.listing = QStringLiteral("0\t0000000000000000\t0\t0\tsource:\t0\n");
    for (const auto& [name, text] : parts) {
        if (!name.isEmpty()) {
            const int start = s.text.size();
            // Ends are inclusive and leave out the trailing newline. The default function a at
            // offset 0 has 26 characters before its newline, so its range is 0-25. Since trimmed()
            // also strips leading white space, a named part must not begin with any, or its end
            // comes out too small.
            const int end = start + text.trimmed().size() - 1;
            s.listing += QStringLiteral("1\tabcdef0123456789\t%1\t%2\t%3\t%4\n").arg(start).arg(end).arg(name).arg(text.size());
        }
        // Unnamed text is appended too, so the offsets of later named parts count the gaps before
        // them.
        s.text += text;
    }
    return s;
}

// Lines keep their ends because block ranges are line indexes into this list, and joining the
// lines must give back the exact text. Premerge messages are dropped here, so a listing problem
// shows up only through the alignment result.
BlockedFile blocked(const QString& path, const Script& s)
{
    QStringList messages;
    return BlockedFile{path, splitLinesKeepEnds(s.text), premergeBlocks(s.text, s.listing, &messages)};
}

const std::pair<QString, QString> kHeader{QString(), QStringLiteral("/** @file */\n")};
// The body can be replaced while the block name stays the same, which is how a test makes a
// changed function rather than a new one.
std::pair<QString, QString> fn(const QString& name, const QString& body = QStringLiteral("return 1;"))
{
    return {QStringLiteral("funcdeclaration:") + name, QStringLiteral("function %1() { %2 }\n").arg(name, body)};
}
const std::pair<QString, QString> kBlank{QString(), QStringLiteral("\n")};
std::pair<QString, QString> comment(const QString& text)
{
    return {QString(), QStringLiteral("// %1\n").arg(text)};
}

}  // namespace

TEST(Premerge, GapRunsAreNamedByTypeAndWords)
{
    const Script s = script({{QString(), QStringLiteral("/***\n * Clientes del año\n ***/\n// first one\n// x\n\n\t\n")},
                             fn(QStringLiteral("a")),
                             {QString(), QStringLiteral("/* one line */\nvar junk = 1; */\nstray;\n")}});
    QStringList messages;
    const QList<Block> b = premergeBlocks(s.text, s.listing, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(formatBlocks(b), QStringLiteral("0\t3\t#..comment_block:Clientes-del-año\n"
                                              "3\t5\t#..comment_inline:first-one\n"
                                              "5\t7\t#..separator:\n"
                                              "7\t8\tfuncdeclaration:a\n"
                                              "8\t9\t#..comment_block_inline:one-line\n"
                                              "9\t10\t#..comment_block:var-junk-1\n"
                                              "10\t11\t#..junk:stray\n"));
    // A null string, not merely an empty one, is the sign that parseBlocks met no bad line.
    // Comparing the formatted text checks the round trip without needing an equality operator on
    // Block.
    QString bad;
    EXPECT_EQ(formatBlocks(parseBlocks(formatBlocks(b), &bad)), formatBlocks(b));
    EXPECT_TRUE(bad.isNull());
}

TEST(Premerge, DescriptionIsCutTo32Characters)
{
    const Script s = script({{QString(), QStringLiteral("// alpha beta gamma delta epsilon zeta eta\n")}, fn(QStringLiteral("a"))});
    QStringList messages;
    // The limit counts the description alone, without the kind before the colon. Hyphens count
    // too: alpha-beta-gamma-delta-epsilon- is 31 characters, so just the z of zeta fits and the
    // cut falls inside a word.
    EXPECT_EQ(premergeBlocks(s.text, s.listing, &messages).first().name,
              QStringLiteral("#..comment_inline:alpha-beta-gamma-delta-epsilon-z"));
}

TEST(Premerge, BlockOffLineBoundariesIsReportedAndWritten)
{
    const QString text = QStringLiteral("var x = 1; function f() { }\nfunction g() { }\n");
    const QString listing = QStringLiteral("0\th\t0\t44\tsource:\t1\n"
                                           "1\th\t0\t9\tvardeclaration:x\t1\n"
                                           "1\th\t11\t26\tfuncdeclaration:f\t1\n"
                                           "1\th\t28\t43\tfuncdeclaration:g\t1\n");
    QStringList messages;
    const QList<Block> b = premergeBlocks(text, listing, &messages);
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QLatin1String("vardeclaration:x")) && messages[0].contains(QLatin1String("0-9")));
    EXPECT_TRUE(messages[1].contains(QLatin1String("funcdeclaration:f")) && messages[1].contains(QLatin1String("11-26")));
    // Still written, and the blocks join up to the script exactly once.
    EXPECT_EQ(formatBlocks(b), QStringLiteral("0\t1\tvardeclaration:x\n1\t1\tfuncdeclaration:f\n1\t2\tfuncdeclaration:g\n"));
}

TEST(Premerge, ListingOffsetsSkipNoPythonBlocks)
{
    // The parser counts without the marked block; the block stays in a gap run.
    const QString text = QStringLiteral("function f() { }\n//___NOPYTHON[[\nqsonly();\n//]]___NOPYTHON\nfunction g() { }\n");
    // The marked block is 42 characters long, so g is listed at 17 but really starts at offset 59.
    // Taken literally, 17 would point at the opening marker line.
    const QString listing = QStringLiteral("0\th\t0\t33\tsource:\t1\n"
                                           "1\th\t0\t15\tfuncdeclaration:f\t1\n"
                                           "1\th\t17\t32\tfuncdeclaration:g\t1\n");
    QStringList messages;
    const QList<Block> b = premergeBlocks(text, listing, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(formatBlocks(b), QStringLiteral("0\t1\tfuncdeclaration:f\n1\t2\t#..comment_inline:___NOPYTHON\n"
                                              "2\t3\t#..junk:qsonly\n3\t4\t#..comment_inline:___NOPYTHON\n"
                                              "4\t5\tfuncdeclaration:g\n"));
}

TEST(Premerge, DuplicatedTreePositionIsAnError)
{
    const QString text = QStringLiteral("function f() { }\n");
    // The last two rows have the same depth and the same start, 13, although one range lies inside
    // the other. Function f fills its line, so the single message expected must come from this
    // clash.
    const QString listing = QStringLiteral("0\th\t0\t16\tsource:\t1\n"
                                           "1\th\t0\t15\tfuncdeclaration:f\t1\n"
                                           "2\th\t13\t15\tstatement_block:\t1\n"
                                           "2\th\t13\t14\tstatement_list:\t1\n");
    QStringList messages;
    premergeBlocks(text, listing, &messages);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QLatin1String("ERROR:"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QLatin1String("1.1.1"))) << messages[0].toStdString();
}

TEST(Align, EdgeCases)
{
    struct Case {
        const char* what;
        Script base, local, remote;
        QString expected;     // the same text in all three aligned copies
        QString reportLine;   // a line the report must hold, empty for none
    };
    // Most cases start from this script. The blank line between the functions matters, since a
    // blank that travels with a moved or deleted function must not be left behind or doubled.
    const Script base = script({kHeader, fn("a"), kBlank, fn("b")});
    // When both sides append, local's blocks come before remote's. A deletion on one side wins if
    // the other left the function alone, but a function moved by local and deleted by remote stays
    // at its new place and is reported. For a function added by both, local's surroundings are
    // kept: "same e" appears once, while remote's "same e again" and "after e" are dropped. In the
    // report lines A stands for base, B for remote and C for local.
    const std::vector<Case> cases = {
        {"each side adds a function at the end", base,
         script({kHeader, fn("a"), kBlank, fn("b"), kBlank, comment("new c"), fn("c")}),
         script({kHeader, fn("a"), kBlank, fn("b"), kBlank, comment("new d"), fn("d")}),
         "/** @file */\nfunction a() { return 1; }\n\nfunction b() { return 1; }\n\n// new c\nfunction c() { return 1; }\n"
         "\n// new d\nfunction d() { return 1; }\n",
         {}},
        {"a function deleted on one side", base, script({kHeader, fn("b")}), base,
         "/** @file */\nfunction b() { return 1; }\n", {}},
        {"the same function added by both", base,
         script({kHeader, fn("a"), kBlank, fn("b"), kBlank, comment("same e"), fn("e")}),
         script({kHeader, fn("a"), kBlank, fn("b"), kBlank, comment("same e again"), fn("e"), comment("after e")}),
         "/** @file */\nfunction a() { return 1; }\n\nfunction b() { return 1; }\n\n// same e\nfunction e() { return 1; }\n",
         "CONFLICTS SAME BLOCK ADDED B(remote)-C(local):"},
        {"moved on one side, deleted on the other", script({kHeader, fn("a"), fn("b"), fn("c")}),
         script({kHeader, fn("b"), fn("c"), fn("a")}), script({kHeader, fn("b"), fn("c")}),
         "/** @file */\nfunction b() { return 1; }\nfunction c() { return 1; }\nfunction a() { return 1; }\n",
         "CONFLICTS BLOCK ADDED BY local , DELETED BY remote:"},
        {"a moved function", base, script({kHeader, fn("b"), kBlank, fn("a")}), base,
         "/** @file */\nfunction b() { return 1; }\n\nfunction a() { return 1; }\n", "CONFLICTS BLOCK MOVED A(base)->C(local):"},
    };
    for (const Case& c : cases) {
        const BlockedFile b = blocked(QStringLiteral("base"), c.base), l = blocked(QStringLiteral("local"), c.local),
                          r = blocked(QStringLiteral("remote"), c.remote);
        QStringList messages;
        const AlignedSet s = alignAll(b, l, r, false, &messages);
        // One expected text serves for the three copies because no case changes the body of a
        // function that the versions share.
        EXPECT_EQ(s.remote, c.expected) << c.what;
        EXPECT_EQ(s.local, c.expected) << c.what;
        EXPECT_EQ(s.base, c.expected) << c.what;
        // QStringList::contains compares whole entries, so the report line must match exactly,
        // down to its final colon.
        if (!c.reportLine.isEmpty()) {
            EXPECT_TRUE(messages.contains(c.reportLine)) << c.what << "\n" << messages.join('\n').toStdString();
        }
    }
}

TEST(Align, ChangedFunctionTakenFromThePreferredVersion)
{
    const Script base = script({kHeader, fn("a"), fn("b")});
    const Script local = script({kHeader, fn("a", "return 2;"), fn("b")});
    QStringList messages;
    const AlignedSet s = alignAll(blocked("base", base), blocked("local", local), blocked("remote", base), false, &messages);
    // Alignment evens out which blocks exist and their order, not their content: each copy keeps
    // its own body of a. That difference is what lets a later three-way merge see local's change.
    EXPECT_TRUE(s.local.contains(QLatin1String("return 2;")));
    EXPECT_FALSE(s.remote.contains(QLatin1String("return 2;")));
    EXPECT_FALSE(s.base.contains(QLatin1String("return 2;")));
}

TEST(Align, ClassChainIsRewrittenInOutputOrder)
{
    // The parent's name appears twice, in the extends clause and in the constructor's call, so a
    // rewritten chain has to change both. A class without a parent sets ctx itself instead of
    // calling one.
    auto cls = [](const QString& name, const QString& parent) -> std::pair<QString, QString> {
        const QString head = parent.isEmpty() ? QStringLiteral("class %1 {\n").arg(name)
                                              : QStringLiteral("class %1 extends %2 {\n").arg(name, parent);
        const QString ctor = parent.isEmpty() ? QStringLiteral("    function %1( context ) { this.ctx = context; }\n").arg(name)
                                              : QStringLiteral("    function %1( context ) { %2( context ); }\n").arg(name, parent);
        return {QStringLiteral("classdeclaration:") + name, head + ctor + QStringLiteral("}\n")};
    };
    const Script base = script({cls("A", {}), cls("B", "A"), cls("C", "B")});
    // Local puts D between B and C, yet D extends A and C still extends B, so two classes compete
    // for the place after B until the chain is rewritten.
    const Script local = script({cls("A", {}), cls("B", "A"), cls("D", "A"), cls("C", "B")});
    QStringList messages;
    const AlignedSet s = alignAll(blocked("base", base), blocked("local", local), blocked("remote", base), false, &messages);
    // Each class extends the one written just before it: D moves from A to B, and C from B to D.
    // Remote never had D but receives it with the same chain.
    const QString expected = QStringLiteral(
        "class A {\n    function A( context ) { this.ctx = context; }\n}\n"
        "class B extends A {\n    function B( context ) { A( context ); }\n}\n"
        "class D extends B {\n    function D( context ) { B( context ); }\n}\n"
        "class C extends D {\n    function C( context ) { D( context ); }\n}\n");
    EXPECT_EQ(s.remote, expected);
    EXPECT_EQ(s.local, expected);
}

TEST(Align, ClassWithoutConstructorIsReported)
{
    // The lines are changed in place. With no constructor there is no parent call to update, so
    // the header is rewritten and the whole class, already with its new parent, becomes the
    // message.
    QStringList lines{QStringLiteral("class B extends A {\n"), QStringLiteral("    var x;\n"), QStringLiteral("}\n")};
    QStringList messages;
    rechainClasses(lines, QStringLiteral("B"), QStringLiteral("Z"), &messages);
    EXPECT_EQ(lines[0], QStringLiteral("class B extends Z {\n"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("class B extends Z {\n    var x;\n}\n"));
}

TEST(Align, BlockMissingFromItsFileIsSkipped)
{
    BlockedFile base{QStringLiteral("base"), {QStringLiteral("x\n")}, {Block{0, 1, QStringLiteral("funcdeclaration:x")}}};
    BlockedFile local = base;
    // The file has a single line, so the range 1-3 points at nothing. Appending detaches local's
    // list from the one it shares with base, which therefore keeps just x.
    local.blocks << Block{1, 3, QStringLiteral("funcdeclaration:y")};  // past the file's end
    QStringList messages;
    const AlignedSet s = alignAll(base, local, base, false, &messages);
    EXPECT_EQ(s.local, QStringLiteral("x\n"));
    EXPECT_TRUE(messages.contains(QStringLiteral("!!!ERROR MERGING!!"))) << messages.join('\n').toStdString();
}
