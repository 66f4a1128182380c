// hxpremerge and hxalign on the parser's own block listings.
#include "toolrun.h"

#include <gtest/gtest.h>

namespace {

// Each of the five lines becomes one block, so line numbers and block numbers coincide in the
// expected block file.
const QByteArray kScript = "/** @file */\nvar x = 1;\n\nfunction a() { return 1; }\n// tail\n";

}  // namespace

TEST(AlignTools, PremergeThenAlignOnParserListings)
{
    ToolSandbox box;
    box.write("base.qs", kScript);
    box.write("local.qs", kScript + "function b() { return 2; }\n");
    box.write("remote.qs", "/** @file */\nvar x = 1;\n\n// tail\n");
    // The order of the tools matters: hxpremerge works from the listings that the parser makes for
    // these scripts, and hxalign from the block files that hxpremerge writes. A failed step stops
    // the test, since later ones would lack their input.
    for (const char* f : {"base.qs", "local.qs", "remote.qs"}) {
        const ToolResult r = box.run("hxscriptparse", {"-q", "-O", "file", f});
        ASSERT_EQ(r.status, 0) << r.out.toStdString();
    }
    ToolResult r = box.run("hxpremerge", {"-q", "base.qs", "local.qs", "remote.qs"});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    // The columns are first line, line after the last, and name, separated by tabs. The header
    // comment opens and closes on one line, hence comment_block_inline.
    EXPECT_EQ(box.read("base.qs.blocks"), "0\t1\t#..comment_block_inline:file\n1\t2\tvardeclaration:x\n2\t3\t#..separator:\n"
                                          "3\t4\tfuncdeclaration:a\n4\t5\t#..comment_inline:tail\n");
    r = box.run("hxalign", {"-q", "base.qs", "local.qs", "remote.qs"});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    // Remote deleted a, local added b: every copy lacks a and holds b.
    const QByteArray expected = "/** @file */\nvar x = 1;\n\n// tail\nfunction b() { return 2; }\n";
    for (const char* f : {"base.qs.aligned", "local.qs.aligned", "remote.qs.aligned"}) EXPECT_EQ(box.read(f), expected) << f;

    // The input files are still in place, so the same alignment can run again, this time without
    // -q, which would work against the debug output.
    r = box.run("hxalign", {"--debug", "base.qs", "local.qs", "remote.qs"});
    EXPECT_TRUE(r.out.contains("DEBUG: ")) << r.out.toStdString();
}

TEST(AlignTools, CommandLineMessages)
{
    ToolSandbox box;
    box.write("a.qs", kScript);
    struct Case {
        const char* program;
        QStringList args;
        int status;
        QString out;
    };
    // Two and four files are both refused, which pins the count from either side. The missing
    // names are gathered into one warning, and the run fails even though a.qs exists. With
    // --optdebug the parsed options are the last thing printed, and an unknown option gives status
    // 2 rather than 1.
    const std::vector<Case> cases = {
        {"hxalign", {"a.qs", "a.qs"}, 1, "MUST have exactly 3 files to align.\n"},
        {"hxalign", {"a.qs", "a.qs", "a.qs", "a.qs"}, 1, "MUST have exactly 3 files to align.\n"},
        {"hxpremerge", {"a.qs", "nofile", "somewhere/"}, 1, "WARNING: Not a file: nofile somewhere/\n"},
        {"hxpremerge", {"--optdebug", "a.qs"}, 0, "{'quiet': False, 'optdebug': True, 'debug': False} ['a.qs']\n"},
        {"hxpremerge", {"--bogus"}, 2, "hxpremerge: error: no such option: --bogus\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = box.run(c.program, c.args);
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.args.join(' ').toStdString();
        // Just the end of the output is compared, so a program may print other lines, such as a
        // usage text, before the message.
        EXPECT_TRUE(r.out.endsWith(c.out)) << c.program << " " << c.args.join(' ').toStdString() << "\n" << r.out.toStdString();
    }
}
