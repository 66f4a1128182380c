// The conversion driver and the command lines of postparse and pytnyzer.
#include <gtest/gtest.h>

#include "gen_testutil.h"
#include "qs/driver.h"
#include "qs/generator.h"
#include "qs/pytnyzer.h"
#include "qs/qsfrontend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace corvane::qs;
using namespace gentest;

namespace {

// ASSERT_TRUE returns from the enclosing function, so this helper has to return void; if the file
// cannot be opened the test is marked failed, yet the caller goes on. The file closes on return,
// so the data is written out before the next statement of the caller reads the path.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Joins the messages in the order execute hands them out. Tests compare the whole string, so an
// empty result means that the run reported nothing.
QString run(const DriverOptions& o, const QStringList& args) {
    QString out;
    execute(o, args, [&](const QString& t) { out += t; });
    return out;
}

// In these tests status 2 stands for wrong usage and 1 for a failed pytnyzer conversion. A module
// that fails the load test of postparse still gives 0, so the text has to be checked as well.
struct Tool {
    int status;
    QString out;
    QString err;
};

// Starts the executable without a shell, so arguments need no quoting, and relative file names
// resolve against dir. PYTHONPATH replaces an inherited value instead of extending it. The
// bytecode setting stops Python from adding __pycache__ folders to the test folder.
Tool runTool(const QString& exe, const QStringList& args, const QString& dir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PYTHONPATH", standinPath());
    env.insert("PYTHONDONTWRITEBYTECODE", "1");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(exe, args);
    // Waits up to two minutes. The streams are read after this, so a process that has ended
    // delivers its complete output.
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Probes the parser with one trivial statement. The tests that start from script text skip
// themselves when this fails, while those that start from XML fixtures still run.
bool frontEndWorks() { return parseToXml("var a = 1;\n", "probe.qs").ok; }

// Loops with continue, case fall-through and break inside try. total: i=0 adds 1+0, i=1 is
// skipped, i=2 adds 1+2, i=3 adds 1+3, giving 8. s: k=1 adds "a", falls into case 2 and adds "-";
// k=2 adds "b", k=3 adds "c" and breaks out of the try; k=4 and k=5 add "d" each, giving "a-bcdd".
// n ends at 3, so n + 1 + "x" is "4x".
const char* kScript =
    "var calls = 0;\n"
    "function interna_init() {\n"
    "    var total = 0, s = \"\";\n"
    "    for (var i = 0; i < 4; i++) {\n"
    "        if (i == 1) continue;\n"
    "        for (var j = 0; j < 2; j++) { if (j == 0) continue; total += j; }\n"
    "        total += i;\n"
    "    }\n"
    "    for (var k = 1; k < 6; k++) {\n"
    "        switch (k) {\n"
    "            case 1: s += \"a\";\n"
    "            case 2: if (k == 2) { s += \"b\"; break; } s += \"-\"; break;\n"
    "            case 3: try { s += \"c\"; break; } catch (e) {} s += \"X\";\n"
    "            default: s += \"d\";\n"
    "        }\n"
    "    }\n"
    "    var n = 0;\n"
    "    do { n++; } while (n < 3);\n"
    "    return \"total: \" + total + \" \" + s + \" \" + (n + 1 + \"x\") + \" \" + (1 | 2) + (s === \"a-bcdd\");\n"
    "}\n"
    "function interna_check() { return this.iface === null; }\n";

}  // namespace

TEST(GenDriver, CodeModeWritesModuleAndTrace) {
    QTemporaryDir dir;
    const QString xml = dir.filePath("m.qs.xml");
    // The module and its trace are written beside the input, so the fixture is copied first and
    // its own folder stays untouched.
    QFile::copy(fixture("module.qs.xml"), xml);
    DriverOptions o;
    o.topython = true;
    o.verbose = false;
    // The counters outlive a conversion within this process. Without the reset, numbers left by an
    // earlier test could show up in the output and break the comparison with the stored module.
    genCounters() = {};
    EXPECT_EQ(run(o, {xml}), "");
    EXPECT_EQ(readFile(dir.filePath("m.qs.py")), readFile(fixture("module.qs.py")));
    const QStringList trace = readFile(dir.filePath("m.qs.py.debug")).split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(trace.size(), 100);
    EXPECT_EQ(trace.first(), "0007 Source: begin-gen");
    // Four digits, then either blanks or blanks followed by an arrow such as "<--", then a name
    // made of letters, a colon and a blank. "0007 Source: begin-gen" fits through the first
    // alternative.
    const QRegularExpression shape("^\\d{4}( *|( *<-+))[A-Za-z]+: ");
    for (const QString& l : trace) EXPECT_TRUE(shape.match(l).hasMatch()) << l;
    // The size has to be exactly one, so a constant traced twice fails here as much as one not
    // traced at all.
    EXPECT_TRUE(trace.filter("Constant: ctype: 'String' -> 'clientes'").size() == 1);
    EXPECT_TRUE(trace.filter(QRegularExpression("^\\d{4}  *Source: line: 'pass'")).size() > 0);

    // with --cache an up-to-date module is left alone
    const QDateTime before = QFileInfo(dir.filePath("m.qs.py")).lastModified();
    // The other options carry over from the first run. Turning verbose on makes the next check
    // stronger: a module that is skipped prints no progress line either.
    o.cache = true;
    o.verbose = true;
    EXPECT_EQ(run(o, {xml}), "");
    EXPECT_EQ(QFileInfo(dir.filePath("m.qs.py")).lastModified(), before);
}

TEST(GenDriver, CodeModeMessages) {
    QTemporaryDir dir;
    DriverOptions o;
    o.topython = true;
    o.path = dir.path();
    // A missing input is reported with its path as it was passed, and the message is all the run
    // prints.
    EXPECT_EQ(run(o, {dir.filePath("none.qs.xml")}), "Fichero '" + dir.filePath("none.qs.xml") + "' no encontrado\n");

    // a document the generator cannot express: reported, and an older module is removed
    const QString bad = dir.filePath("bad.qs.xml");
    // The XML is well formed, but regexbody stands directly in Constant, without the regex element
    // around it that the generator can turn into a RegExp call.
    writeFile(bad, "<Source><InstructionUpdate><Identifier name=\"r\" /><OpUpdate type=\"EQUALS\" />"
                   "<Value><Constant><regexbody /></Constant></Value></InstructionUpdate></Source>");
    // Stands for the result of an earlier run. Left in place, it could be taken for the conversion
    // of the current document.
    writeFile(dir.filePath("bad.qs.py"), "old = 1\n");
    o.verbose = false;
    const QString out = run(o, {bad});
    // The lines of the report start with the bare file name, while the quoted path is the full
    // one. The reason given by the generator follows on the second line.
    EXPECT_TRUE(out.startsWith("bad.qs.xml: Error al pythonificar '" + bad + "':\nbad.qs.xml: ")) << out;
    EXPECT_TRUE(out.contains("regular-expression")) << out;
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.qs.py")));

    // an unreadable document
    writeFile(bad, "<Source><If>");
    // Both elements are left open, so reading fails before anything is generated. An extra
    // "filename:" line then comes ahead of the usual error line.
    const QString out2 = run(o, {bad});
    EXPECT_TRUE(out2.startsWith("bad.qs.xml: filename: " + bad + "\nbad.qs.xml: Error al pythonificar")) << out2;

    // progress message
    QFile::copy(fixture("behaviour.qs.xml"), dir.filePath("b.qs.xml"));
    o.verbose = true;
    o.path.clear();
    // The name is padded to a fixed column and the line ends in a carriage return, so on a
    // terminal the next output overwrites it. The percentage is the share of files reached: one of
    // one gives 100.0%.
    EXPECT_EQ(run(o, {dir.filePath("b.qs.xml")}),
              "Pythonizing File: b.qs.xml                            . . . .        (100.0%)        \r");
}

TEST(GenDriver, LoadTestReportsBrokenModules) {
    QTemporaryDir dir;
    // The import comes first and has to succeed through the PYTHONPATH set in runTool; otherwise
    // the module would fail with an import error before reaching the ValueError.
    writeFile(dir.filePath("broken.qs.py"), "from corvanelib.qsa import *\nraise ValueError('roto')\n");
    writeFile(dir.filePath("good.qs.py"), "from corvanelib.qsa import *\nform = None\n");
    const Tool t = runTool(POSTPARSE_EXE, {"--exec-py", "broken.qs.py", "good.qs.py", "missing.qs.py"}, dir.path());
    // Load errors do not change the exit status; they can be seen in the output alone.
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(t.out.contains("ValueError: roto\n")) << t.out;
    EXPECT_TRUE(t.out.contains("Error cargando modulo broken.qs.py\n")) << t.out;
    // A module that loads is not mentioned at all, so each name in the output belongs to a
    // problem.
    EXPECT_FALSE(t.out.contains("good.qs.py")) << t.out;
    EXPECT_TRUE(t.out.contains("Fichero no existe: missing.qs.py\n")) << t.out;
}

TEST(GenDriver, FailedParseLeavesNoStaleResults) {
    QTemporaryDir dir;
    const QString script = dir.filePath("a.qs");
    // The file can be read, but it holds no code, and the driver treats that as a failed parse.
    writeFile(script, "// nothing but a comment\n");
    writeFile(dir.filePath("a.qs.xml"), "<Source />");
    writeFile(dir.filePath("a.qs.py"), "old = 1\n");
    DriverOptions o;
    o.full = true;
    o.verbose = false;
    const QString out = run(o, {script});
    // This wording lacks the word "fichero", which the message for a script that cannot be read
    // contains. The two checks in this test rely on that difference.
    EXPECT_TRUE(out.contains("Error: No se pudo abrir '" + script + "'")) << out;
    EXPECT_FALSE(QFile::exists(dir.filePath("a.qs.xml")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a.qs.py")));

    // a script that cannot be read leaves files of that name alone
    writeFile(dir.filePath("missing.qs.py"), "ready = 1\n");
    // Here the script itself does not exist, so there was no parse whose old results could be out
    // of date.
    EXPECT_TRUE(run(o, {dir.filePath("missing.qs")}).startsWith("Error: No se pudo abrir fichero '"));
    EXPECT_TRUE(QFile::exists(dir.filePath("missing.qs.py")));
}

TEST(GenDriver, CommandLine) {
    DriverOptions o;
    QStringList files;
    // The result -1 means that the program should go on; the usage errors below end with 2. Long
    // options may be shortened, so --top sets topython and --pa=out sets path, and options may
    // also follow a file name.
    EXPECT_EQ(parseCommandLine("postparse", {"--top", "-q", "--pa=out", "x.qs.xml", "--cache"}, true, &o, &files), -1);
    EXPECT_TRUE(o.topython);
    EXPECT_FALSE(o.verbose);
    EXPECT_TRUE(o.cache);
    EXPECT_EQ(o.path, "out");
    EXPECT_EQ(files, QStringList{"x.qs.xml"});
    // The options are printed like a Python dictionary in a fixed order, with True and False
    // capitalised, followed by the list of files.
    EXPECT_EQ(describeOptions(o, files),
              "{'verbose': False, 'optdebug': False, 'debug': False, 'storepath': 'out', 'topython': True, "
              "'exec_python': False, 'toxml': False, 'full': False, 'cache': True} ['x.qs.xml']\n");
    // Both are emptied so that a value left by the first call cannot satisfy the checks on the
    // second.
    o = {};
    files.clear();
    // Here the value of --path is a separate argument, where the first call joined it with an
    // equals sign.
    EXPECT_EQ(parseCommandLine("pytnyzer", {"--path", "dir", "a"}, false, &o, &files), -1);
    EXPECT_EQ(o.path, "dir");

    QTemporaryDir dir;
    // From here on the real executables run, which also covers the exit status and the choice
    // between standard output and standard error.
    Tool t = runTool(POSTPARSE_EXE, {"--bogus"}, dir.path());
    EXPECT_EQ(t.status, 2);
    EXPECT_TRUE(t.err.contains("postparse: error: no such option: --bogus")) << t.err;
    t = runTool(POSTPARSE_EXE, {"--path"}, dir.path());
    EXPECT_EQ(t.status, 2);
    EXPECT_TRUE(t.err.contains("--path option requires 1 argument")) << t.err;
    // --full is a plain switch, so giving it a value counts as wrong usage.
    t = runTool(POSTPARSE_EXE, {"--full=1"}, dir.path());
    EXPECT_EQ(t.status, 2);
    // postparse accepts --full, while pytnyzer refuses it as wrong usage.
    t = runTool(PYTNYZER_EXE, {"--full"}, dir.path());
    EXPECT_EQ(t.status, 2);
    t = runTool(POSTPARSE_EXE, {"-h"}, dir.path());
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(t.out.contains("--exec-py")) << t.out;
    // z.qs does not exist in the folder, so just the start of the output, the printed options, is
    // compared.
    t = runTool(POSTPARSE_EXE, {"--optdebug", "--debug", "-q", "z.qs"}, dir.path());
    EXPECT_TRUE(t.out.startsWith("{'verbose': False, 'optdebug': True, 'debug': True,")) << t.out;
}

TEST(GenDriver, PytnyzerCommandLine) {
    QTemporaryDir dir;
    QFile::copy(fixture("behaviour.qs.xml"), dir.filePath("b.qs.xml"));
    QDir(dir.path()).mkdir("out");
    // pytnyzer appends .py to the whole input name, giving b.qs.xml.py, whereas postparse turns
    // m.qs.xml into m.qs.py. The tool is a new process with counters of its own, so no reset is
    // needed before comparing with the fixture.
    Tool t = runTool(PYTNYZER_EXE, {"--path", "out", "b.qs.xml"}, dir.path());
    EXPECT_EQ(t.status, 0) << t.out << t.err;
    EXPECT_EQ(readFile(dir.filePath("out/b.qs.xml.py")), readFile(fixture("behaviour.qs.py")));
    // Unlike the code mode of postparse, this tool writes no trace.
    EXPECT_FALSE(QFile::exists(dir.filePath("out/b.qs.xml.py.debug")));
    t = runTool(PYTNYZER_EXE, {"missing.qs.xml"}, dir.path());
    EXPECT_EQ(t.status, 1);
    EXPECT_TRUE(t.out.contains("Error al pythonificar 'missing.qs.xml'")) << t.out;
}

TEST(GenDriver, EndToEndFromScriptText) {
    if (!frontEndWorks()) GTEST_SKIP() << "the script parser is not built yet";
    QTemporaryDir dir;
    writeFile(dir.filePath("a.qs"), kScript);
    Tool t = runTool(POSTPARSE_EXE, {"--full", "-q", "a.qs"}, dir.path());
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.out, "");
    for (const char* f : {"a.qs.xml", "a.qs.py", "a.qs.py.debug"}) EXPECT_TRUE(QFile::exists(dir.filePath(f))) << f;
    const QString module = readFile(dir.filePath("a.qs.py"));
    // Runs the generated module in Python and calls the function through form. The final "3True"
    // is 1 | 2 followed by the comparison result, which Python spells with a capital letter.
    EXPECT_EQ(runPython(module, "print(form.interna_init())\n"), "total: 8 a-bcdd 4x 3True\n");

    // a second run with --cache converts nothing
    const QDateTime xmlTime = QFileInfo(dir.filePath("a.qs.xml")).lastModified();
    const QDateTime pyTime = QFileInfo(dir.filePath("a.qs.py")).lastModified();
    t = runTool(POSTPARSE_EXE, {"--full", "--cache", "a.qs"}, dir.path());
    // The headings of both passes appear even when neither writes a file, so the proof that
    // nothing was converted lies in the two time stamps.
    EXPECT_EQ(t.out, "Pass 1 - Parse and write XML file . . .\nPass 2 - Pythonize and write PY file . . .\nDone.\n");
    EXPECT_EQ(QFileInfo(dir.filePath("a.qs.xml")).lastModified(), xmlTime);
    EXPECT_EQ(QFileInfo(dir.filePath("a.qs.py")).lastModified(), pyTime);

    // the load test of the generated module passes with the namespace on the path
    t = runTool(POSTPARSE_EXE, {"--full", "--exec-py", "-q", "a.qs"}, dir.path());
    EXPECT_EQ(t.out, "") << t.out;
}

TEST(GenDriver, EndToEndRealisticScript) {
    if (!frontEndWorks()) GTEST_SKIP() << "the script parser is not built yet";
    QTemporaryDir dir;
    const QString script = dir.filePath("realistic.qs");
    QFile::copy(fixture("realistic.qs"), script);
    genCounters() = {};
    // The callback turns any message into a test failure, so the conversion has to be silent as
    // well as correct.
    pythonify({script}, false, [](const QString& t) { ADD_FAILURE() << t; });
    EXPECT_EQ(readFile(dir.filePath("realistic.qs.py")), readFile(fixture("realistic.expected.qs.py")));
}

// A character the scanner skips is reported, also when the script converts.
TEST(GenDriver, IllegalCharacterIsReportedWhenTheScriptConverts) {
    if (!frontEndWorks()) GTEST_SKIP() << "the script parser is not built yet";
    QTemporaryDir dir;
    const QString script = dir.filePath("a.qs");
    // A lone byte A4 is not valid UTF-8. The script is read as Latin-1, where it is the character
    // U+00A4, and the message shows that character, which is C2 A4 in UTF-8.
    writeFile(script, "function f() {\n    var x = 1 \xa4;\n    return x;\n}\n");
    DriverOptions o;
    o.full = true;
    o.verbose = false;
    // The message comes through although verbose is off, and it is the whole output: the rest of
    // the line still converts.
    EXPECT_EQ(run(o, {script}), QString::fromUtf8("Illegal character '\xc2\xa4'\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath("a.qs.py")));
}

// typeof has no counterpart in the generated module: the file fails instead of
// comparing the operand itself.
TEST(GenDriver, TypeofOperatorFailsTheFile) {
    if (!frontEndWorks()) GTEST_SKIP() << "the script parser is not built yet";
    // The first text uses the operator form inside a comparison, the second the form that looks
    // like a call.
    for (const char* text : {"function f(x) { if (typeof x == \"undefined\") return 1; return 0; }\n",
                             "function f(x) { var t = typeof(x); return t; }\n"}) {
        const ParseOutcome p = parseToXml(QString::fromLatin1(text), "t.qs");
        // The parser accepts both texts; the refusal has to come from the generator.
        ASSERT_TRUE(p.ok) << text;
        try {
            pythonizeText(p.xml.toUtf8(), "t.qs.xml");
            ADD_FAILURE() << "converted: " << text;
        } catch (const GenError& e) {
            EXPECT_TRUE(e.reason().contains("typeof")) << e.reason();
        }
    }
}

// A module converted by another version of the converter is converted again on load.
TEST(GenDriver, ModulesRecordTheConverterVersion) {
    QTemporaryDir dir;
    const QString current = dir.filePath("a.qs.py");
    // Writes a real module first, so the cases below are derived from what the converter produces
    // now and need no change when its version line does.
    pythonize(fixture("module.qs.xml"), current);
    EXPECT_TRUE(corvane::qs::isCurrentConversion(current));
    const QString module = readFile(current);
    struct Case {
        QString text;
        bool current;
    } cases[] = {
        {module, true},
        {QString(module).replace(corvane::qs::converterVersionLine(), "# QS converter version 1"), false},
        {QString(module).remove(corvane::qs::converterVersionLine() + "\n"), false},
        {"", false},
    };
    // The unchanged text is written under a new name and still counts as current, so the decision
    // follows the content of the file. A different version line, a missing one and an empty file
    // all ask for a new conversion.
    for (const Case& c : cases) {
        QFile f(dir.filePath("b.qs.py"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text.toUtf8());
        // f is still in scope, so without this the text might sit in the buffer while
        // isCurrentConversion reads the file.
        f.close();
        EXPECT_EQ(corvane::qs::isCurrentConversion(f.fileName()), c.current) << c.text.left(80);
    }
    // A module that does not exist is simply not current; the caller needs no separate check for
    // existence.
    EXPECT_FALSE(corvane::qs::isCurrentConversion(dir.filePath("missing.qs.py")));
}

// Results replace the old file whole through a file renamed over it; a failure leaves nothing behind.
TEST(GenDriver, ResultsReplaceTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("m.qs.py");
    QString error;
    // The first call creates the file and the second replaces it. The texts differ in length, so a
    // remainder of either would show.
    ASSERT_TRUE(writeReplacing(path, "old", &error)) << error;
    ASSERT_TRUE(writeReplacing(path, "new text", &error)) << error;
    EXPECT_EQ(readFile(path), "new text");
    // The folder "missing" does not exist, so no file can be created there; the call returns false
    // and fills in the error text.
    EXPECT_FALSE(writeReplacing(dir.filePath("missing/m.qs.py"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // The whole list is compared, so a temporary file listed beside the result fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"m.qs.py"});
}

// The element tree handed to the generator in memory gives what reading its document
// back gives: the same module, the same trace, and the same refusal of a text the
// document cannot carry.
TEST(GenDriver, TheTreeInMemoryGivesWhatTheDocumentGives) {
    if (!frontEndWorks()) GTEST_SKIP() << "the script parser is not built yet";
    // Passing through Latin-1 keeps the text within U+00FF, the range in which the driver reads
    // scripts.
    const QString text = QString::fromLatin1(readFile(fixture("realistic.qs")).toLatin1());
    genCounters() = {};
    QString error;
    const std::optional<QString> direct = convertText(text, "realistic.qs.py", true, &error);
    ASSERT_TRUE(direct) << error.toStdString();
    // Each of the two conversions has to start from the same counters, or generated numbers would
    // differ even with equal trees.
    genCounters() = {};
    const ParseOutcome parsed = parseToXml(text, "realistic.qs");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(*direct, pythonizeText(parsed.xml.toUtf8(), "realistic.qs.xml"));
    EXPECT_EQ(*direct, readFile(fixture("realistic.expected.qs.py")));

    // pass 2 of a full run takes pass 1's tree; --topython reads the document it wrote
    QTemporaryDir dir;
    const QString script = dir.filePath("realistic.qs");
    QFile::copy(fixture("realistic.qs"), script);
    genCounters() = {};
    pythonify({script}, false, [](const QString& t) { ADD_FAILURE() << t; });
    // Kept in memory because the next run writes to the same two files.
    const QString module = readFile(script + ".py"), trace = readFile(script + ".py.debug");
    // Two empty traces would compare equal and prove nothing.
    ASSERT_FALSE(trace.isEmpty());
    DriverOptions o;
    o.topython = true;
    o.verbose = false;
    genCounters() = {};
    // Starts from the XML file that the full run left on disk, with cache not set, so the module
    // is really generated again.
    execute(o, {script + ".xml"}, [](const QString& t) { ADD_FAILURE() << t; });
    EXPECT_EQ(readFile(script + ".py"), module);
    EXPECT_EQ(readFile(script + ".py.debug"), trace);

    // a control character in a text constant: both refuse it alike
    const QString bad = QString::fromLatin1("function f() { return \"a\x01" "b\"; }\n");
    // XML 1.0 has no way to write U+0001, not even as a character reference, so the parse outcome
    // reports an error instead of delivering a document that could not be read back.
    const ParseOutcome badXml = parseToXml(bad, "bad.qs");
    EXPECT_FALSE(badXml.ok);
    ASSERT_FALSE(badXml.errors.isEmpty());
    EXPECT_FALSE(convertText(bad, "bad.qs.py", true, &error));
    // convertText joins several errors with line breaks, so its text can be compared with the
    // error list of the parser.
    EXPECT_EQ(error, badXml.errors.join('\n'));
    EXPECT_TRUE(error.contains("U+0001")) << error.toStdString();
}
