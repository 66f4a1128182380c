// The ".qs.xml" document: golden outputs, encoding, and the public entry point.
#include "qs/qselements.h"
#include "qs/qsfrontend.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace corvane::qs;

namespace {

// CORVANE_TEST_DATA is read at each call. With the variable unset the folder is an empty string,
// which QDir takes as the working directory, so the paths then resolve against wherever the tests
// were started.
QString dataPath(const QString& rel)
{
    return QDir(QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA"))).filePath(rel);
}

QByteArray readFile(const QString& path)
{
    // EXPECT is used because ASSERT needs a function returning void. After a failed open the
    // function still returns, with an empty array, and the caller goes on to compare against
    // nothing.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, MatchesExpectedDocument)
{
    // The parameter is a bare script name, and the expected document sits beside the script with
    // ".xml" added: golden/flow.qs is compared with golden/flow.qs.xml. A new case needs both
    // files and its name in the list below.
    const QString script = dataPath(QStringLiteral("golden/%1").arg(QString::fromLatin1(GetParam())));
    // Latin-1 maps each byte to one character, so reading a script cannot fail on its encoding and
    // latin1.qs keeps its accented letters.
    ParseOutcome r = parseToXml(QString::fromLatin1(readFile(script)), script);
    ASSERT_TRUE(r.ok) << r.errors.join('\n').toStdString();
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_TRUE(r.hasTree);
    // The whole text is compared, so a change in indentation, attribute order or line ends breaks
    // these cases even when the XML means the same.
    EXPECT_EQ(r.xml, QString::fromLatin1(readFile(script + QStringLiteral(".xml"))));
}

INSTANTIATE_TEST_SUITE_P(Scripts, Golden,
                         ::testing::Values("classes.qs", "flow.qs", "expressions.qs", "latin1.qs", "nopython.qs"));

TEST(QsXml, AsciiWithNumericReferencesAndNoDeclaration)
{
    // The bytes 0xf1 and 0xe9 are 241 and 233 in decimal, the numbers expected in the references
    // below. Each hex escape ends at the next character that is not a hex digit, here the letter o
    // and the backslash.
    ParseOutcome r = parseToXml(QString::fromLatin1("var s = \"a\xf1o \xe9\";\nvar t = 'x<y&\"z\"';\n"),
                                QStringLiteral("x.qs"));
    ASSERT_TRUE(r.ok);
    // Starting with the root tag rules out an XML declaration or a doctype before it.
    EXPECT_TRUE(r.xml.startsWith(QStringLiteral("<Source>")));
    for (QChar c : r.xml) ASSERT_LT(c.unicode(), 128);
    EXPECT_TRUE(r.xml.contains(QStringLiteral("value=\"a&#241;o &#233;\"")));
    // The second string is delimited by single quotes in the script, so it can hold double quotes.
    // These must be escaped because the attribute itself is written between double quotes.
    EXPECT_TRUE(r.xml.contains(QStringLiteral("value=\"x&lt;y&amp;&quot;z&quot;\"")));

    // Read back as UTF-8, the text is the script's own.
    QXmlStreamReader reader(r.xml.toUtf8());
    // A parse error also makes atEnd() true, so the loop ends on a malformed document and
    // hasError() has to be asked afterwards to tell the two endings apart.
    QStringList values;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Constant"))
            values << reader.attributes().value(QStringLiteral("value")).toString();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(values, (QStringList{QString::fromLatin1("a\xf1o \xe9"), QStringLiteral("x<y&\"z\"")}));
}

TEST(QsXml, CharactersOutsideLatin1AreReferencedByCodePoint)
{
    // U+20AC is 8364 in decimal and U+1F600 is 128512. QString stores the second as a surrogate
    // pair, so escaping unit by unit would give &#55357;&#56832;, which is not valid XML; the pair
    // has to be joined into one reference.
    ParseOutcome r = parseToXml(QStringLiteral("x = \"") + QString(QChar(0x20ac)) +
                                    QString::fromUcs4(U"\U0001F600") + QStringLiteral("\";"),
                                QStringLiteral("x.qs"));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.xml.contains(QStringLiteral("value=\"&#8364;&#128512;\""))) << r.xml.toStdString();
}

TEST(QsXml, ControlCharacterInAStringFailsClearly)
{
    // XML 1.0 does not allow U+0001 even as a numeric reference, so there is no way to write this
    // string and the conversion has to fail, naming the character.
    ParseOutcome r = parseToXml(QStringLiteral("x = \"a\x01z\";"), QStringLiteral("x.qs"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.xml.isEmpty());
    ASSERT_FALSE(r.errors.isEmpty());
    EXPECT_TRUE(r.errors.last().contains(QStringLiteral("U+0001")));
}

TEST(QsXml, OutcomeOfFailures)
{
    // A script with nothing but a comment fails with an error count of zero, so callers must test
    // ok and not errorCount.
    ParseOutcome empty = parseToXml(QStringLiteral("// only a comment\n"), QStringLiteral("e.qs"));
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.hasTree);
    EXPECT_EQ(empty.errorCount, 0);

    ParseOutcome truncated = parseToXml(QStringLiteral("function f() {\n a();\n"), QStringLiteral("t.qs"));
    EXPECT_FALSE(truncated.ok);
    EXPECT_FALSE(truncated.hasTree);
    EXPECT_TRUE(truncated.errors.contains(QStringLiteral("ERROR: End of the file reached.")));

    // A dropped token never lets the script through with code missing.
    ParseOutcome stray = parseToXml(QStringLiteral("a();\nb() );\nc();\n"), QStringLiteral("s.qs"));
    // The tree survives the dropped token, yet ok is false and no XML is given. The count of 1 is
    // repeated in the closing line of the messages.
    EXPECT_FALSE(stray.ok);
    EXPECT_TRUE(stray.hasTree);
    EXPECT_EQ(stray.errorCount, 1);
    EXPECT_TRUE(stray.xml.isEmpty());
    EXPECT_EQ(stray.errors.last(), QStringLiteral("ERRORS (1)"));
}

TEST(QsXml, TooDeepNestingFailsWithAMessage)
{
    // The parentheses balance, so the grammar accepts the script: a tree exists and errorCount
    // stays 0. Only the depth is refused, and its message is the sole entry in errors.
    const int n = 5000;
    ParseOutcome r = parseToXml(QStringLiteral("x = ") + QString(n, '(') + 'a' + QString(n, ')') + ';',
                                QStringLiteral("deep.qs"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.hasTree);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(r.errors, QStringList{QStringLiteral("The script is nested too deeply")});

    // The same shape with 200 levels passes, so the refusal depends on depth and the limit for
    // parentheses lies between 200 and 5000.
    ParseOutcome fine = parseToXml(QStringLiteral("x = ") + QString(200, '(') + 'a' + QString(200, ')') + ';',
                                   QStringLiteral("deep.qs"));
    EXPECT_TRUE(fine.ok);
}

TEST(QsXml, ElementTreeHasParentLinks)
{
    // The stages are called one by one here because the element tree is wanted itself, not the
    // text that parseToXml makes of it.
    ParseResult p = parse(QStringLiteral("function f(a) { return a.b; }"));
    PostParseResult built = post_parse(calctree(p.tree, 0));
    ASSERT_TRUE(built.document);
    const XmlElement* root = built.document->root;
    EXPECT_EQ(root->tag, QStringLiteral("Source"));
    EXPECT_EQ(root->parent, nullptr);
    const XmlElement* fn = root->children.at(0);
    EXPECT_EQ(fn->tag, QStringLiteral("Function"));
    EXPECT_EQ(fn->attribute(QStringLiteral("name")), QStringLiteral("f"));
    EXPECT_EQ(fn->parent, root);
    for (const XmlElement* c : fn->children) EXPECT_EQ(c->parent, fn);
    // There are two linked trees: the processed elements, reached through built.root, and the XML
    // elements they point to through xml. Both carry parent links, and the two roots must
    // correspond.
    EXPECT_EQ(built.root->xml, root);
    ASSERT_FALSE(built.root->subelems.empty());
    EXPECT_EQ(built.root->subelems.front()->parent, built.root.get());
}

// One row of the shape table. The fragment is searched for as a substring, so it may stop in the
// middle of an element when only the opening part matters.
struct XmlShapeCase {
    const char* script;
    const char* fragment;  // must appear in the document, blanks and line breaks removed
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside
// XmlShapeCase. Failures then show the script instead of the bytes of the struct.
void PrintTo(const XmlShapeCase& c, std::ostream* os) { *os << c.script; }

class XmlShapes : public ::testing::TestWithParam<XmlShapeCase> {};

TEST_P(XmlShapes, Fragment)
{
    ParseOutcome r = parseToXml(QString::fromUtf8(GetParam().script), QStringLiteral("s.qs"));
    ASSERT_TRUE(r.ok) << r.errors.join('\n').toStdString();
    QString flat = r.xml;
    // Only a line break and the spaces after it are removed; the blanks between attributes stay,
    // so fragments must keep them.
    flat.remove(QRegularExpression(QStringLiteral("\n *")));
    EXPECT_TRUE(flat.contains(QString::fromUtf8(GetParam().fragment))) << flat.toStdString();
}

// Expressions stay flat: a - b * c lists operands and operators in source order, with no nesting
// by precedence. For else, the Else element follows the closed Source of the first branch.
INSTANTIATE_TEST_SUITE_P(
    Table, XmlShapes,
    ::testing::Values(
        XmlShapeCase{"x;", "<Source><InstructionCall><Identifier name=\"x\"/></InstructionCall></Source>"},
        XmlShapeCase{"x = a;", "<OpUpdate type=\"EQUALS\"/><Value><Identifier name=\"a\"/></Value>"},
        XmlShapeCase{"x = a - b * c;",
                     "<Expression><Identifier name=\"a\"/><OpMath type=\"MINUS\"/><Identifier name=\"b\"/>"
                     "<OpMath type=\"TIMES\"/><Identifier name=\"c\"/></Expression>"},
        XmlShapeCase{"x = [];", "<Value><Constant><list_constant arg00=\"LBRACKET\" arg01=\"callargs\" "
                                "arg02=\"RBRACKET\"/></Constant></Value>"},
        XmlShapeCase{"switch (a) { case 1 + 1: b(); }", "<Case><Expression><Constant"},
        XmlShapeCase{"a[i](x);", "<FunctionCall name=\"\"><ArrayMember><Identifier name=\"a\"/>"},
        XmlShapeCase{"x = typeof y;", "<Value><typeof_operator arg00=\"TYPEOF\"><Identifier name=\"y\"/>"
                                      "</typeof_operator></Value>"},
        XmlShapeCase{"i++; --j;", "<InlineUpdate type=\"PLUSPLUS\" mode=\"read-update\"><Identifier name=\"i\"/>"
                                  "</InlineUpdate><InlineUpdate type=\"MINUSMINUS\" mode=\"update-read\">"},
        XmlShapeCase{"delete a;", "<Delete><Identifier name=\"a\"/></Delete>"},
        XmlShapeCase{";", "<Source><Instruction/></Source>"},
        XmlShapeCase{"if (a) b(); else c();", "</Source><Else><Source><InstructionCall>"},
        XmlShapeCase{"function f() {}", "<Source><Function name=\"f\"/></Source>"},
        XmlShapeCase{"var a: Number = 1, b;", "<DeclarationBlock mode=\"VAR\"><Variable name=\"a\" type=\"Number\">"
                                              "<Value><Constant type=\"Number\" value=\"1\"/></Value></Variable>"
                                              "<Variable name=\"b\"/></DeclarationBlock>"},
        XmlShapeCase{"x = a ? b : c;", "<Value><OpTernary><Identifier name=\"a\"/><Identifier name=\"b\"/>"},
        XmlShapeCase{"x = -(a + b);", "<OpUnary type=\"MINUS\"><Parentheses><Identifier name=\"a\"/>"},
        XmlShapeCase{"x = {a: 1};", "<DictObject><DictElem><Identifier name=\"a\"/><Value>"}));

}  // namespace

// A script whose document would be deeper than its readers take is refused before
// any document text is made (700 nested ifs).
TEST(QsXml, NestingDeeperThanTheReadersTakeIsRefusedBeforeWriting)
{
    // Each of the 700 ifs opens a brace, closed by the run of 700 below, and the last brace closes
    // the function. The script is therefore well formed and can fail for its depth alone.
    QString s = QStringLiteral("function f(a) {\n");
    for (int i = 0; i < 700; ++i) s += QStringLiteral("if (a > %1) {\n").arg(i);
    s += QStringLiteral("a = 1;\n") + QString(700, '}') + QStringLiteral("}\n");
    ParseOutcome r = parseToXml(s, QStringLiteral("deep.qs"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.xml.isEmpty());
    EXPECT_EQ(r.errors, QStringList{QStringLiteral("The script is nested too deeply")});
}
