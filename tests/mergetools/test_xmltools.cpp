// xml2json and xmlparse: line forms of XML files and their way back.
#include "mergetools/xmljson.h"
#include "mergetools/xmlmap.h"
#include "mergetools/xmlnodes.h"
#include "toolrun.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace corvane::merge;

namespace {

// An unreadable fixture gives an empty array rather than a failure, so a test that depends on the
// content has to check, as the first one does.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(FIXTURES) + '/' + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The document's nodes as text, declaration apart (its attributes are rewritten).
QStringList nodesOf(const QByteArray& xml)
{
    QString message, error;
    QList<XmlNode> nodes;
    EXPECT_TRUE(readXmlNodes(xml, parserEncoding(sniffEncoding(xml, &message)), &nodes, &error)) << error.toStdString();
    QStringList out;
    for (const XmlNode& n : nodes) {
        if (n.tag == QLatin1String("?xml")) continue;
        // Each node becomes one line of depth, tag, attributes and content: a c element one level
        // down with x<y as CDATA gives "1 c cdata:x<y". The label keeps CDATA and text apart even
        // when their content is equal.
        QString line = QStringLiteral("%1 %2").arg(n.depth).arg(n.tag);
        for (const auto& [k, v] : n.attrs) line += QStringLiteral(" %1=%2").arg(k, jsonValue(v));
        out << line + (n.cdata ? QStringLiteral(" cdata:") : QStringLiteral(" text:")) + n.text;
    }
    return out;
}

}  // namespace

// Compares nodes, not bytes, because the way back sorts attributes and indents anew. messages
// collects from both directions, so a warning in either one fails the test.
TEST(Xml2Json, ConvertThenRevertGivesEquivalentXml)
{
    for (const char* name : {"form.ui", "table.mtd", "catalog.ts"}) {
        const QByteArray xml = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(xml.isEmpty()) << name;
        QStringList messages;
        QString error;
        const QByteArray lines = xmlToLines(xml, QStringLiteral("auto"), &messages, &error);
        ASSERT_TRUE(error.isEmpty()) << name << ": " << error.toStdString();
        const QByteArray back = linesToXml(lines, QString(), &messages, &error);
        ASSERT_TRUE(error.isEmpty()) << name << ": " << error.toStdString();
        EXPECT_EQ(nodesOf(back), nodesOf(xml)) << name << "\n" << back.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
}

TEST(Xml2Json, LineFormOfNodes)
{
    // The input holds what the line form normalises: b comes before a but is written after it, the
    // blanks around the text of e go, and the missing standalone and public identifier appear as
    // -1 and null. In the result the number before ) is the depth, and tabs split the fields.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n"
                           "<r><e b=\"2\" a=\"1\"> short \"text\" </e><!-- note --><c><![CDATA[x<y]]></c><n/></r>\n";
    QStringList messages;
    QString error;
    const QByteArray lines = xmlToLines(xml, QStringLiteral("auto"), &messages, &error);
    EXPECT_EQ(QString::fromUtf8(lines),
              QStringLiteral("!encoding: UTF-8\n"
                             "0)?xml\tattrs:[[\"encoding\", \"UTF-8\"], [\"standalone\", -1], [\"version\", \"1.0\"]]\n"
                             "0)!r\tattrs:[[\"has_internal_subset\", 0], [\"publicId\", null], [\"systemId\", \"r.dtd\"]]\n"
                             "0)r\n"
                             "1)e\tattrs:[[\"a\", \"1\"], [\"b\", \"2\"]]\ttext:\"short \\\"text\\\"\"\n"
                             "1)#comment\ttext:\"note\"\n"
                             "1)c\tcdata:\"x<y\"\n"
                             "1)n\n"));
    // The way back writes a real declaration and document type.
    EXPECT_EQ(QString::fromUtf8(linesToXml(lines, QString(), &messages, &error)),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE r SYSTEM \"r.dtd\">\n"
                             "<r>\n"
                             "    <e a=\"1\" b=\"2\">short &quot;text&quot;</e>\n"
                             "    <!-- note -->\n"
                             "    <c><![CDATA[x<y]]></c>\n"
                             "    <n />\n"
                             "</r>\n"));
}

TEST(Xml2Json, RevertWritesPublicDoctypeAndEscapes)
{
    // There is no ?xml node here, so no declaration is written even though the encoding line is
    // present. Attribute values keep > as it is while text escapes it, and the \n inside the text
    // puts the content on lines of its own, without indentation.
    const QByteArray lines = "!encoding: UTF-8\n"
                             "0)!html\tattrs:[[\"has_internal_subset\", 0], [\"publicId\", \"-//W3C//DTD\"], [\"systemId\", \"x.dtd\"]]\n"
                             "0)r\tattrs:[[\"v\", \"a&b\\\"<c>\"]]\ttext:\"1 & 2 < 3 > 0 'q'\\nline\"\n";
    QStringList messages;
    QString error;
    EXPECT_EQ(QString::fromUtf8(linesToXml(lines, QString(), &messages, &error)),
              QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD\" \"x.dtd\">\n"
                             "<r v=\"a&amp;b&quot;&lt;c>\">\n1 &amp; 2 &lt; 3 &gt; 0 &apos;q&apos;\nline\n</r>\n"));
}

TEST(Xml2Json, EuroSurvivesLatin9RoundTrip)
{
    const QByteArray xml = fixture(QStringLiteral("table.mtd"));
    QStringList messages;
    QString error;
    const QByteArray lines = xmlToLines(xml, QStringLiteral("auto"), &messages, &error);
    // The exact name matters: byte A4 is the euro in ISO-8859-15 but the general currency sign in
    // ISO-8859-1.
    EXPECT_TRUE(lines.startsWith("!encoding: ISO-8859-15\n"));
    EXPECT_TRUE(lines.contains("\\u20ac")) << lines.toStdString();
    const QByteArray back = linesToXml(lines, QString(), &messages, &error);
    EXPECT_TRUE(back.contains("Precios en \xa4 del a\xf1o")) << back.toStdString();
}

TEST(Xml2Json, EncodingSniffTable)
{
    struct Case {
        QByteArray text;
        QString encoding, parser;
    };
    // The first two rows are settled by the UI markup and by the declaration, whose utf-8 is
    // answered in capitals; the next five by their document type or root name; the last two have
    // neither, so their bytes decide. In the last row one e is spelled \x65, since a literal e
    // would be read as part of the hex escape before it.
    const std::vector<Case> cases = {
        {"<!DOCTYPE UI><UI version=\"3.3\">\n</UI>", "UTF-8", "UTF-8"},
        {"\n\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>", "UTF-8", "UTF-8"},
        {"<ACTIONS>\n</ACTIONS>", "ISO-8859-15", "ISO-8859-15"},
        {"<!DOCTYPE TMD>\n<TMD/>", "ISO-8859-15", "ISO-8859-15"},
        {"<!DOCTYPE QRY>\n<QRY/>", "ISO-8859-15", "ISO-8859-15"},
        {"<!DOCTYPE KugarTemplate SYSTEM \"kugartemplate.dtd\">\n<KugarTemplate/>", "ISO-8859-15", "ISO-8859-15"},
        {"<!DOCTYPE TS>\n<TS/>", "ISO-8859-15", "ISO-8859-15"},
        {"<a>plain</a>", "ASCII", "UTF-8"},
        {"<a>caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65 na\xc3\xafve \xc3\xa0 la fa\xc3\xa7on</a>", "UTF-8", "UTF-8"},
    };
    for (const Case& c : cases) {
        QString message;
        const QString e = sniffEncoding(c.text, &message);
        EXPECT_EQ(e, c.encoding) << c.text.toStdString();
        EXPECT_EQ(parserEncoding(e), c.parser) << c.text.toStdString();
    }
    // Several names share one parser encoding: ISO-8859-2, WINDOWS-1252 and CP850 fall back to
    // ISO-8859-1, UTF-32 and KOI8-R to UTF-8. The name may be in lower case and carry a byte
    // order, as utf-16le does.
    const std::vector<std::pair<QString, QString>> names = {
        {"UTF-16", "UTF-16"}, {"utf-16le", "UTF-16"}, {"UTF-32", "UTF-8"}, {"ISO-8859-2", "ISO-8859-1"},
        {"WINDOWS-1252", "ISO-8859-1"}, {"CP850", "ISO-8859-1"}, {"KOI8-R", "UTF-8"}, {"ISO-8859-1", "ISO-8859-1"}};
    for (const auto& [name, parser] : names) EXPECT_EQ(parserEncoding(name), parser) << name.toStdString();
}

TEST(Xml2Json, CommandLineMessages)
{
    ToolSandbox box;
    struct Case {
        QStringList args;
        QByteArray lineForm;  // written to x.ui.json when not empty
        int status;
        QString out;
    };
    // A field of unknown form is reported with its whole line, an unclosed JSON string with its
    // field only. An unknown header key is reported too, but the file is still written and the
    // status is 0. -E wins over the encoding in the header.
    const std::vector<Case> cases = {
        {{}, {}, 1, "xml2json needs at least an action and a file.\nxml2json (revert|convert) file1 [file2] [file3]\n"},
        {{"convert"}, {}, 1, "xml2json needs at least an action and a file.\nxml2json (revert|convert) file1 [file2] [file3]\n"},
        {{"merge", "x"}, {}, 1, "Unkown action 'merge'\n"},
        {{"revert", "x.ui.json"}, "!encoding: UTF-8\n0)r\tbroken\n", 1, "unexpected character: 0)r\tbroken"},
        {{"revert", "x.ui.json"}, "!encoding: UTF-8\n0)r\ttext:\"open\n", 1, "ValueError: text:\"open"},
        {{"revert", "x.ui.json"}, "!colour: red\n0)r\n", 0, "ERROR: unknown key colour='red'\n"},
        {{"-E", "UTF-8", "revert", "x.ui.json"}, "!encoding: ISO-8859-15\n0)r\n", 0,
         " ignoring encoding=ISO-8859-15 , using specified value 'UTF-8' instead\n"},
    };
    for (const Case& c : cases) {
        // The cases share one sandbox, so an earlier result must go before the file's existence
        // says anything about this run.
        QFile::remove(box.path("x.ui.json.ui"));
        if (!c.lineForm.isEmpty()) box.write("x.ui.json", c.lineForm);
        const ToolResult r = box.run("xml2json", c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.contains(c.out)) << c.args.join(' ').toStdString() << "\n" << r.out.toStdString();
        // A failed revert writes nothing.
        EXPECT_EQ(QFile::exists(box.path("x.ui.json.ui")), c.status == 0 && c.args.contains("revert"));
    }
    box.write("a.ui", fixture("form.ui"));
    EXPECT_EQ(box.run("xml2json", {"convert", "a.ui"}).status, 0);
    EXPECT_EQ(box.run("xml2json", {"revert", "a.ui.json"}).status, 0);
    EXPECT_EQ(nodesOf(box.read("a.ui.json.ui")), nodesOf(fixture("form.ui")));
    // The ending before .json is reused when it is short: m.mtd.json gives .mtd, while m.json has
    // none and the seven letters of toolong are too many, so both get .xml.
    EXPECT_EQ(revertedName("m.json"), QStringLiteral("m.json.xml"));
    EXPECT_EQ(revertedName("m.toolong.json"), QStringLiteral("m.toolong.json.xml"));
    EXPECT_EQ(revertedName("m.mtd.json"), QStringLiteral("m.mtd.json.mtd"));
}

TEST(XmlParse, MapThenUnmapKeepsTheForm)
{
    const QByteArray ui = fixture("form.ui");
    QString error;
    const QByteArray map = xmlToMap(ui, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QString text = QString::fromUtf8(map);
    // In the map the slashes count the depth, & starts an attribute, ('...') holds the text, and a
    // name followed by ; closes that element.
    EXPECT_TRUE(text.startsWith("UI&stdsetdef=1&version=3.3\n/class('formClientes')\n/widget&class=QWidget\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n///widget&class=HXFieldDB&col=0&row=1\n")) << text.toStdString();
    // This value itself begins with &, so the way back has to tell it from the start of an
    // attribute.
    EXPECT_TRUE(text.contains("\n//item&name=menuAgenda&text=&Agenda\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n//property;\n")) << text.toStdString();
    const QByteArray back = mapToXml(map, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // nodesOf() lines start with depth and tag, so the pattern drops comments ("1 #comment") and
    // document types ("0 !UI"), which the map does not carry.
    QStringList want = nodesOf(ui).filter(QRegularExpression("^\\d+ [^#!]"));
    EXPECT_EQ(nodesOf(back), want) << back.toStdString();
}

TEST(XmlParse, UnmapLayoutAndErrors)
{
    QString error;
    // Each closing tag is followed by a line break and four blanks per level of its element: 8
    // after c at depth 2, 4 after b and d at depth 1, none after a. An opening tag is followed
    // directly by its content. Text escapes & and < here but leaves > alone.
    EXPECT_EQ(QString::fromUtf8(mapToXml("a&x=1\n/b('t & <u>')\n//c\n/b;\n/d\n", &error)),
              QStringLiteral("<a x=\"1\"><b>t &amp; &lt;u><c></c>\n        </b>\n    <d></d>\n    </a>\n"));
    EXPECT_TRUE(error.isEmpty());
    // ///c sits three deep straight under a, so levels are skipped, and the message gives numbers
    // instead of the line. The other two lines cannot be parsed and come back whole.
    const std::vector<std::pair<QByteArray, QString>> bad = {
        {"a\n///c\n", "error: 3 1"},
        {"a\n/b c\n", "error: /b c"},
        {"a\n/b('open)\n", "error: /b('open)"},
    };
    for (const auto& [map, message] : bad) {
        error.clear();
        EXPECT_TRUE(mapToXml(map, &error).isEmpty());
        EXPECT_EQ(error, message);
    }
    ToolSandbox box;
    EXPECT_EQ(box.run("xmlparse", {}).out,
              QStringLiteral("Se necesita al menos una accion y un argumento extra.\nxmlparse (map|unmap) file1 [file2] [file3]\n"));
    EXPECT_EQ(box.run("xmlparse", {"draw", "f.ui"}).out, QStringLiteral("Unkown action 'draw'\n"));
    box.write("f.ui", fixture("form.ui"));
    EXPECT_EQ(box.run("xmlparse", {"map", "f.ui"}).status, 0);
    EXPECT_EQ(box.run("xmlparse", {"unmap", "f.ui.map"}).status, 0);
    // The ending before .map names the result, so f.ui.map gives f.ui.map.ui.
    EXPECT_FALSE(box.read("f.ui.map.ui").isEmpty());
}
