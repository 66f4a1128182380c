// hxpatcher: replaying a source repository's changes onto another repository.
#include "toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Two real repositories whose files cover six ways of being present in start, end and destination:
// common.txt in all three, newsrc.txt only in end, delsrc.txt missing from end, deldst.txt missing
// from the destination, delboth.txt only in start, created1.txt and created2.txt missing from
// start. googletest builds a new fixture for each test, so no test sees another's changes.
class Patcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.stub("kdiff3", kKdiff3Stub);
        // Only logs its arguments and leaves the files alone, so a form sent to the designer keeps
        // the destination's content.
        box.stub("hxdesigner", "#!/bin/sh\necho \"hxdesigner $*\" >> \"$HOME/designer.log\"\n");
        src = box.path("src");
        dst = box.path("dst");
        for (const QString& r : {src, dst}) {
            QDir().mkpath(r);
            box.git(r, {"init", "-q", "-b", "main"});
        }
        // The source's start commit.
        put(src, "common.txt", "one\ntwo\nthree\n");
        put(src, "script.qs", "function a() { return 1; }\n");
        put(src, "form.ui", "<!DOCTYPE UI><UI version=\"3.3\"/>\n");
        put(src, "delsrc.txt", "gone in the source\n");
        put(src, "delboth.txt", "gone everywhere\n");
        put(src, "deldst.txt", "gone in the destination\n");
        start = commit(src, "start");
        // The source's end commit.
        put(src, "common.txt", "ONE\ntwo\nthree\n");
        // Source and destination add different functions at the same spot after a(), which a plain
        // text merge reports as a conflict; the first test expects both to survive.
        put(src, "script.qs", "function a() { return 1; }\n\nfunction b() { return 2; }\n");
        put(src, "form.ui", "<!DOCTYPE UI><UI version=\"3.4\"/>\n");
        put(src, "newsrc.txt", "new in the source\n");
        put(src, "created1.txt", "created, source\n");
        put(src, "created2.txt", "created, source\n");
        // Without this change the file would be the same in start and end and so no part of the
        // source's changes.
        put(src, "deldst.txt", "gone in the destination, changed\n");
        box.git(src, {"rm", "-q", "delsrc.txt", "delboth.txt"});
        end = commit(src, "end of the changes");
        // The destination.
        put(dst, "common.txt", "one\ntwo\nTHREE\n");
        put(dst, "script.qs", "function a() { return 1; }\n\nfunction c() { return 3; }\n");
        put(dst, "form.ui", "<!DOCTYPE UI><UI version=\"3.3\"/>\n");
        put(dst, "delsrc.txt", "gone in the source\n");
        put(dst, "created1.txt", "created, destination\n");
        put(dst, "created2.txt", "created, destination\n");
        apply = commit(dst, "destination");
        box.write("dst/untracked.txt", "an untracked file is allowed\n");
    }

    void put(const QString& repo, const QString& name, const QByteArray& data)
    {
        // write() takes names relative to the sandbox, so the absolute repo path is turned back
        // into src or dst.
        box.write(QDir(box.path(".")).relativeFilePath(repo) + '/' + name, data);
        box.git(repo, {"add", name});
    }

    QString commit(const QString& repo, const QString& message)
    {
        box.git(repo, {"commit", "-q", "-m", message});
        // git ends the hash with a line break, which has to go before the hash is used in options
        // and expected messages.
        return box.git(repo, {"rev-parse", "HEAD"}).trimmed();
    }

    QStringList args(const QStringList& more = {}) const
    {
        // more goes last, so a test can repeat an option: args({"--start=nope"}) passes --start
        // twice, and the tool's answer is about the second.
        return QStringList{"--src=" + src, "--dst=" + dst, "--start=" + start, "--end=" + end, "--apply=" + apply} + more;
    }

    QString read(const QString& name) { return QString::fromUtf8(box.read("dst/" + name)); }

    ToolSandbox box;
    QString src, dst, start, end, apply;
};

}  // namespace

TEST_F(Patcher, WalksTheSixFilePresenceCases)
{
    // The answers are consumed in order: created1.txt rejects x and takes l*, created2.txt asks
    // nothing, and deldst.txt takes i.
    const ToolResult r = box.run("hxpatcher", args(), "x\nl*\ni\n");
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    // Asked again after a wrong answer; "l*" answers the second created file too.
    EXPECT_EQ(r.out.count("Elija una opcion [(m)erge|(l)ocal|(r)emoto]: "), 2) << r.out.toStdString();
    EXPECT_EQ(r.out.count("Elija una opcion [(b)orrar|(i)ncluir]: "), 1) << r.out.toStdString();

    EXPECT_EQ(read("common.txt"), "ONE\ntwo\nTHREE\n");                    // all three: merged
    EXPECT_TRUE(read("script.qs").contains("function b()"));               // through hxmergetool
    EXPECT_TRUE(read("script.qs").contains("function c()"));
    EXPECT_TRUE(box.read("home/designer.log").contains("form.ui.BASE.ui"));  // forms in the designer
    EXPECT_EQ(read("newsrc.txt"), "new in the source\n");                  // only remote: copied
    EXPECT_FALSE(QFileInfo::exists(box.path("dst/delsrc.txt")));           // deleted in the source
    EXPECT_FALSE(QFileInfo::exists(box.path("dst/delboth.txt")));          // deleted on both sides
    EXPECT_EQ(read("created1.txt"), "created, destination\n");            // created on both: local
    EXPECT_EQ(read("created2.txt"), "created, destination\n");
    EXPECT_EQ(read("deldst.txt"), "gone in the destination, changed\n");  // included

    // Compares the index with the destination's commit. created1.txt and created2.txt kept their
    // local text and delboth.txt was never there, so they do not appear; deldst.txt counts as
    // added because the destination lacked it.
    const QString staged = box.git(dst, {"diff", "--cached", "--name-status"});
    // The form came back from the designer as the destination had it.
    EXPECT_EQ(staged, "M\tcommon.txt\nA\tdeldst.txt\nD\tdelsrc.txt\nA\tnewsrc.txt\nM\tscript.qs\n");
    const QStringList left = QDir(dst).entryList({"*.BASE*", "*.REMOTE*", "*.LOCAL*"}, QDir::Files);
    EXPECT_EQ(left, QStringList());

    const QString msg = QString::fromUtf8(box.read("dst/.git/GITGUI_MSG"));
    // Files with nothing staged, such as form.ui, are listed too. %4 stands twice in the text and
    // one argument fills both.
    EXPECT_EQ(msg, QStringLiteral("patch: %1..%2 > %3 -- %4\n\nproject: %4\nstart: %1 start\nend: %2 end of the changes\n"
                                  "applied: %3 destination\n\n -- files patched: \n\n"
                                  "    common.txt\n    created1.txt\n    created2.txt\n    delboth.txt\n    deldst.txt\n"
                                  "    delsrc.txt\n    form.ui\n    newsrc.txt\n    script.qs\n")
                       .arg(start.left(8), end.left(8), apply.left(8), src));
}

TEST_F(Patcher, OptionsAnswerTheQuestions)
{
    // No input is passed, so the answers can only come from the options: r takes the source's
    // version, b leaves the file deleted.
    const ToolResult r = box.run("hxpatcher", args({"--cs=r", "--bl=b"}));
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("Elija una opcion")) << r.out.toStdString();
    EXPECT_EQ(read("created1.txt"), "created, source\n");
    EXPECT_FALSE(QFileInfo::exists(box.path("dst/deldst.txt")));
}

TEST_F(Patcher, InvalidFoldersAndCommits)
{
    struct Case {
        QStringList args;
        QString out;
    };
    box.write("plain/readme", "not a repository\n");
    // --output=x has the shape of a git option, yet must be reported as a commit name. start is a
    // real commit, but only the source holds it, so it does not serve as the commit to apply to in
    // the destination.
    const std::vector<Case> cases = {
        {{"--src=" + box.path("plain"), "--dst=" + dst, "--start=" + start, "--end=" + end, "--apply=" + apply},
         "El proyecto de origen '" + box.path("plain") + "' no es valido.\n"},
        {args({"--start=nope"}), "El commit inicial <nope> no es valido.\n"},
        {args({"--end=--output=x"}), "El commit final <--output=x> no es valido.\n"},
        {args({"--apply=" + start}), "El commit a aplicar <" + start + "> no es valido.\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = box.run("hxpatcher", c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out, c.out);
    }
    // Kept for last: a changed tracked file makes the destination invalid, so cases run after it
    // could get this message instead of their own.
    box.write("dst/common.txt", "changed, not committed\n");
    const ToolResult r = box.run("hxpatcher", args());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "El proyecto de destino '" + dst + "' no es valido.\n");
}
