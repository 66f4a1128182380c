// The developer command line hxscriptparse.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The status stays -1 until a run fills it in, so a default value can't pass for success.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Uses EXPECT because gtest's ASSERT macros only work in functions returning void.
CliRun run(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(QStringLiteral(HXSCRIPTPARSE_PATH), args);
    EXPECT_TRUE(p.waitForStarted());
    if (!input.isEmpty()) p.write(input);
    // Closing the channel gives the program its end of input; a run that reads standard input
    // would otherwise wait for more until the time limit.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return CliRun{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
               QString::fromLocal8Bit(p.readAllStandardError())};
}

// gtest builds a new fixture object for each test, so every test has its own directory and script,
// and files written beside the script can't reach another test.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        script = dir.filePath(QStringLiteral("demo.qs"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The é is the single byte E9, as in Latin-1, which is not valid UTF-8 here; the script
        // therefore also covers reading 8-bit sources.
        f.write("function init() {\n    var s = \"caf\xe9\";\n    this.iface.go(s);\n}\n");
    }
    QTemporaryDir dir;
    QString script;
};

TEST_F(Cli, XmlOutput)
{
    CliRun r = run({QStringLiteral("-O"), QStringLiteral("xml"), script});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("<source>\n    <funcdeclaration id=\"init\">\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("        <FUNCTION/>\n        <ID value=\"init\"/>\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("<identifier id=\"this\"><ID value=\"this\"/></identifier>")));
    // Progress goes to standard error, which leaves standard output as pure XML. The tests passing
    // -q rely on that option to silence it.
    EXPECT_EQ(r.err, QStringLiteral("Loading demo.qs ... parsing ... formatting ... Done.\n"));
}

TEST_F(Cli, HashOutput)
{
    CliRun r = run({QStringLiteral("--output=hash"), script});
    EXPECT_EQ(r.status, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Guards the call to first() below, which must not be made on an empty list.
    ASSERT_GE(lines.size(), 3);
    const QStringList first = lines.first().split('\t');
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[0], QStringLiteral("0"));
    EXPECT_EQ(first[1].size(), 16);
    // The fifth field is the tag, a colon and the name. The root has no name, so nothing follows
    // its colon, while the function gives funcdeclaration:init.
    EXPECT_EQ(first[4], QStringLiteral("source:"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tfuncdeclaration:init\t")));
    int lastDepth = 0;
    for (const QString& l : lines) {
        int depth = l.section('\t', 0, 0).toInt();
        EXPECT_GE(depth, lastDepth);  // sorted by depth first
        lastDepth = depth;
    }
}

TEST_F(Cli, FileOutputWritesHashAndXml)
{
    // Here the mode is attached to the short option. The results go to demo.qs.xml and
    // demo.qs.hash, with the suffix added to the full script name, and nothing is printed.
    CliRun r = run({QStringLiteral("-q"), QStringLiteral("-Ofile"), script});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.isEmpty());
    QFile x(script + QStringLiteral(".xml")), h(script + QStringLiteral(".hash"));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_TRUE(x.readAll().startsWith("<source>"));
    EXPECT_TRUE(h.readAll().startsWith("0\t"));
}

TEST_F(Cli, YamlOutput)
{
    CliRun r = run({QStringLiteral("-q"), QStringLiteral("-O"), QStringLiteral("yaml"), script});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("range: [0, "))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("- [ID, 'init']")));
}

TEST_F(Cli, UnknownOutputMode)
{
    CliRun r = run({QStringLiteral("-O"), QStringLiteral("json"), script});
    EXPECT_TRUE(r.out.contains(QStringLiteral("Unknown outputmode json"))) << r.out.toStdString();
}

TEST_F(Cli, PromptParsesGatheredLines)
{
    // Without a script argument the program reads lines from standard input. The first #parse
    // handles the gathered "a = 1;", and the end of input handles "b(2);", which is why two source
    // trees are expected. The two prompts before the first tree belong to the line "a = 1;" and to
    // #parse.
    CliRun r = run({QStringLiteral("-O"), QStringLiteral("xml"), QStringLiteral("-q")},
                "a = 1;\n#parse\n#setstart source\nb(2);\n");
    const QString out = r.out;
    EXPECT_TRUE(out.startsWith(QStringLiteral("hxscript> hxscript> <source>"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Start setted to: source\n")));
    const int first = out.indexOf(QStringLiteral("<ID value=\"a\"/>"));
    const int second = out.indexOf(QStringLiteral("<ID value=\"b\"/>"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(out.count(QStringLiteral("<source>")), 2);
}

TEST_F(Cli, SyntaxErrorsAreReported)
{
    QFile f(dir.filePath(QStringLiteral("bad.qs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a();\nb() );\n");
    // Flushes the buffered text to disk before the other process reads the file.
    f.close();
    CliRun r = run({QStringLiteral("-q"), f.fileName()});
    // Status 1 stands for errors in the script; a wrong option gives 2, as the test below expects.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("#ERROR# RPAREN")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("ERRORS (1)")));
}

TEST_F(Cli, OptionErrorsAndStart)
{
    EXPECT_EQ(run({QStringLiteral("--nope")}).status, 2);
    CliRun help = run({QStringLiteral("-h")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--output")));
    // The new start symbol is confirmed on standard output even with -q, ahead of any result.
    CliRun start = run({QStringLiteral("--start"), QStringLiteral("statement"), QStringLiteral("-q"), script});
    EXPECT_TRUE(start.out.startsWith(QStringLiteral("Start setted to: statement\n")));
}

}  // namespace
