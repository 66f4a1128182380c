// hxmergetool: the merge driver, in temporary repositories with a stub kdiff3 and editor.
#include "toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QByteArray kBase = "/** @file */\nfunction a() { return 1; }\n\nfunction b() { return 2; }\n";
// Both variants append at the same spot after b, which is what makes git's own merge conflict.
// These constants build on kBase and must stay below it, as globals in one file are initialised in
// order.
const QByteArray kWithC = kBase + "\n// c\nfunction c() { return 3; }\n";
const QByteArray kWithD = kBase + "\n// d\nfunction d() { return 4; }\n";

// GoogleTest builds a new fixture for each test, so every test starts with its own sandbox and
// with the kdiff3 stub in place. A test may overwrite that stub without affecting the others.
class MergeTool : public ::testing::Test {
protected:
    void SetUp() override { box.stub("kdiff3", kKdiff3Stub); }

    // Files left by the tools in a folder besides `keep`.
    QStringList helpersIn(const QString& folder)
    {
        // Matching is by suffix and only in the folder itself, so inputs and merged files do not
        // count. An empty list means that the tool removed its intermediate files.
        return QDir(folder).entryList({"*.hash", "*.blocks", "*.aligned", "*.qs.xml", "*.json"}, QDir::Files);
    }

    ToolSandbox box;
};

}  // namespace

TEST_F(MergeTool, InstallLinksItselfAndSetsGitsMergeTool)
{
    const ToolResult r = box.run("hxmergetool", {"INSTALL"});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    const QFileInfo link(box.path("prefix/bin/hxmergetool"));
    EXPECT_TRUE(link.isSymLink());
    // The canonical path resolves links on the expected side, so the installed link must point
    // straight at the real program.
    EXPECT_EQ(link.symLinkTarget(), QFileInfo(toolPath("hxmergetool")).canonicalFilePath());
    const QString cmd = box.run("git", {"config", "--global", "mergetool.hxmergetool.cmd"}).out.trimmed();
    // The program's path is quoted against spaces, and the dollar names stay unexpanded in the
    // setting because git fills them in for each conflicted file.
    EXPECT_EQ(cmd, QStringLiteral("'%1' \"$MERGED\" \"$BASE\" \"$LOCAL\" \"$REMOTE\"").arg(link.filePath()));
    // With this set, git takes the tool's exit status as the verdict, so a nonzero status leaves
    // the file unresolved.
    EXPECT_EQ(box.run("git", {"config", "--global", "mergetool.hxmergetool.trustExitCode"}).out.trimmed(), "true");
}

TEST_F(MergeTool, ScriptConflictInARepositoryGetsBothNewFunctions)
{
    // Installing comes first because git mergetool finds the command through the setting that
    // INSTALL writes.
    ASSERT_EQ(box.run("hxmergetool", {"INSTALL"}).status, 0);
    const QString repo = box.path("repo");
    QDir().mkpath(repo);
    // Naming the branch keeps the later checkout of main independent of git's configured default.
    box.git(repo, {"init", "-q", "-b", "main"});
    box.write("repo/clientes.qs", kBase);
    box.git(repo, {"add", "clientes.qs"});
    box.git(repo, {"commit", "-q", "-m", "base"});
    box.git(repo, {"checkout", "-q", "-b", "other"});
    box.write("repo/clientes.qs", kWithD);
    box.git(repo, {"commit", "-q", "-am", "d"});
    box.git(repo, {"checkout", "-q", "main"});
    box.write("repo/clientes.qs", kWithC);
    box.git(repo, {"commit", "-q", "-am", "c"});
    // The merge has to fail here, or git mergetool would find nothing to resolve and the rest
    // would prove nothing.
    EXPECT_NE(box.run("git", {"-C", repo, "merge", "-q", "other"}).status, 0);  // a conflict

    const ToolResult r = box.run("git", {"-C", repo, "mergetool", "--tool=hxmergetool", "--no-prompt", "clientes.qs"});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    const QString merged = QString::fromLatin1(box.read("repo/clientes.qs"));
    // A count of exactly one catches both a lost function and one written twice.
    EXPECT_EQ(merged.count("function c()"), 1) << merged.toStdString();
    EXPECT_EQ(merged.count("function d()"), 1) << merged.toStdString();
    EXPECT_EQ(merged.count("function a()"), 1) << merged.toStdString();
    EXPECT_FALSE(merged.contains("<<<<<<<")) << merged.toStdString();
    EXPECT_EQ(helpersIn(repo), QStringList()) << "helper files left";
    // The log shows that kdiff3 was handed the aligned copies, so the result did not come from
    // merging the raw versions.
    EXPECT_TRUE(box.read("home/kdiff3.log").contains(".aligned"));
}

TEST_F(MergeTool, DispatchByExtensionAndFailures)
{
    box.write("b.txt", "b\n");
    box.write("l.txt", "l\n");
    box.write("r.txt", "r\n");
    struct Case {
        QStringList args;
        int status;
        QString out;
    };
    // Arguments are the merged file, base, remote and local. The extension that counts is the
    // merged file's: m.qs leads to the script checks although its base is a .txt file. A missing
    // remote or local stops the run with status 1, while an unknown extension gives 3.
    const std::vector<Case> cases = {
        {{"m.txt", "b.txt", "r.txt", "l.txt"}, 3, "Unknown extension.\n"},
        {{"m.qs", "b.txt", "missing.qs", "l.txt"}, 1, "File missing.qs does not exist.\n"},
        {{"m.qs", "b.txt", "r.txt", "gone.qs"}, 1, "File gone.qs does not exist.\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = box.run("hxmergetool", c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
    // Without a base: two-way, local first.
    ASSERT_EQ(box.run("hxmergetool", {"m.txt", "nobase.txt", "r.txt", "l.txt"}).status, 0);
    // A .txt name is accepted here, unlike in the first case above, because nobase.txt does not
    // exist and the two-way path is taken.
    EXPECT_EQ(box.read("m.txt"), "l\n");
    // Reports and queries go to kdiff3 as they are.
    box.write("b.kut", "one\ntwo\nthree\n");
    box.write("l.kut", "ONE\ntwo\nthree\n");
    // Local changes the first line and remote the third, so the untouched middle line lets both
    // changes merge without a conflict.
    box.write("r.kut", "one\ntwo\nTHREE\n");
    ASSERT_EQ(box.run("hxmergetool", {"m.kut", "b.kut", "r.kut", "l.kut"}).status, 0);
    // Remote comes before local on hxmergetool's command line, but kdiff3 receives base, local,
    // remote.
    EXPECT_TRUE(box.read("home/kdiff3.log").contains("kdiff3 b.kut l.kut r.kut"));
    EXPECT_EQ(box.read("m.kut"), "ONE\ntwo\nTHREE\n");
    // From here on kdiff3 always fails, so the query run shows that its failure becomes status 1
    // and a single message.
    box.stub("kdiff3", "#!/bin/sh\nexit 1\n");
    const ToolResult r = box.run("hxmergetool", {"m.qry", "b.txt", "r.txt", "l.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "KDIFF3 FAILED\n");
}

TEST_F(MergeTool, FormsMergeThroughTheLineForm)
{
    const QByteArray base = "<!DOCTYPE UI><UI version=\"3.3\">\n<widget class=\"QWidget\">\n"
                            "<property name=\"caption\"><string>Uno</string></property>\n"
                            "<property name=\"name\"><cstring>f</cstring></property>\n"
                            "<property name=\"toolTip\"><string>Tres</string></property>\n</widget>\n</UI>\n";
    QByteArray local = base, remote = base;
    // The caption and tooltip edits are separated by the unchanged name property. Replacing text
    // in one copy leaves base and the other copy as they were, since QByteArray copies on write.
    local.replace("Uno", "One");
    remote.replace("Tres", "Three");
    box.write("b.ui", base);
    box.write("l.ui", local);
    box.write("r.ui", remote);
    const ToolResult r = box.run("hxmergetool", {"m.ui", "b.ui", "r.ui", "l.ui"});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    const QByteArray merged = box.read("m.ui");
    // The input had the doctype and the UI tag on one line. The break between them shows that the
    // form was rewritten one element per line before merging.
    EXPECT_TRUE(merged.startsWith("<!DOCTYPE UI>\n<UI version=\"3.3\">\n")) << merged.toStdString();
    EXPECT_TRUE(merged.contains("<string>One</string>")) << merged.toStdString();
    EXPECT_TRUE(merged.contains("<string>Three</string>")) << merged.toStdString();
    EXPECT_EQ(helpersIn(box.path(".")), QStringList());
}

TEST_F(MergeTool, ParseFailureAsksForAnEditorAndKeepsTheFix)
{
    // The stub editor closes the function the script left open.
    box.stub("medit", "#!/bin/sh\necho '}' >> \"$1\"\n");
    const QByteArray broken = kBase + "function e() {\n";
    box.write("b.qs", kBase);
    box.write("r.qs", kWithD);
    box.write("l.qs", broken);

    // Refusing the editor ends the run with status 1, and the intermediate files must be gone even
    // on this path.
    ToolResult r = box.run("hxmergetool", {"m.qs", "b.qs", "r.qs", "l.qs"}, "n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains("Fallo en el parseo del fichero, desea abrir un editor para corregirlo manualmente? [Y/n]:"));
    EXPECT_TRUE(r.out.endsWith("HXScriptParse FAILED\n")) << r.out.toStdString();
    EXPECT_EQ(helpersIn(box.path(".")), QStringList());

    // The first empty answer accepts the default, Y, and the second confirms that editing is
    // finished.
    r = box.run("hxmergetool", {"m.qs", "b.qs", "r.qs", "l.qs"}, "\n\n");
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Pulse Intro si ha terminado."));
    const QStringList patches = QDir(box.path("home/.cache/hxmergetool")).entryList({"knownpatch.*.patch"});
    // The stored patch is named after the merged file, m.qs, not after l.qs where the fault was,
    // so a later run for the same target can find it.
    EXPECT_EQ(patches, QStringList{"knownpatch.m.qs.patch"});
    EXPECT_TRUE(box.read("m.qs").contains("function d()"));
    EXPECT_TRUE(box.read("m.qs").contains("function e()"));

    // The next run fixes the same fault by itself, without asking.
    box.write("l.qs", broken);
    // No input is supplied this time, so success depends on the stored patch. Writing the broken
    // text to l.qs again makes sure the fault is there to be fixed.
    r = box.run("hxmergetool", {"m.qs", "b.qs", "r.qs", "l.qs"});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("desea abrir un editor")) << r.out.toStdString();

    // XDG_CACHE_HOME moves the folder.
    box.env.insert("XDG_CACHE_HOME", box.path("cache"));
    box.write("l.qs", broken);
    // The new cache folder holds no patch yet, so the question returns and needs both answers
    // again, here with an explicit Y.
    r = box.run("hxmergetool", {"m.qs", "b.qs", "r.qs", "l.qs"}, "Y\n\n");
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(box.path("cache/hxmergetool/knownpatch.m.qs.patch")));
}
