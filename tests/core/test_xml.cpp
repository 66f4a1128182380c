/*
 * Exercises the XML helpers from plain parsing up to table definitions. Strings go through
 * parseXml or parse_for_duplicates directly, while load2xml is given either markup or a path to a
 * file written into a temporary folder. The tree from parseXml then feeds indent and XMLStruct,
 * and parseTable is checked through its result together with the warnings it logs. Tests that care
 * about logging hold a Logs object, which has to be created before the call whose records they
 * count.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/logging.h"
#include "core/xmlstruct.h"
#include "core/xmltree.h"

using namespace corvane;

namespace {

// Collects log records for as long as it is in scope. The sink lambda captures this, so the object
// must stay where it was built, and the destructor has to unregister the sink before the list goes
// away. Stderr logging is switched off and is not switched back on.
struct Logs {
    QList<LogRecord> records;
    int id;
    Logs() {
        setStderrLogging(false);
        id = addLogSink([this](const LogRecord& r) { records << r; });
    }
    ~Logs() { removeLogSink(id); }
};

// The path lies inside dir, so it is usable only while the caller's QTemporaryDir lives. The QFile
// destructor closes and flushes the data before the caller reads it.
QString writeTemp(QTemporaryDir& dir, const char* name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

}  // namespace

TEST(Xml, TreeHasTextTailAttributesInOrder) {
    XmlParseResult r = parseXml(QByteArray("<?xml version=\"1.0\"?><a z=\"1\" b=\"2\">t1<b/>tail<!-- c -->more<c>x</c></a>"));
    ASSERT_TRUE(r.root) << r.error.toStdString();
    const XmlElement& a = *r.root;
    EXPECT_EQ(a.tag, "a");
    ASSERT_EQ(a.attrib.size(), 2);
    EXPECT_EQ(a.attrib[0].first, "z");
    EXPECT_EQ(a.attrib[1].first, "b");
    EXPECT_EQ(a.text, "t1");
    ASSERT_EQ(a.size(), 2u);
    // Null and empty differ: an element without text has a null text, findtext gives "" for that
    // same element when it is found, and null is left for a path that matches nothing.
    EXPECT_TRUE(a.children[0].text.isNull());
    // The comment between the two runs is dropped and they join, "tail" + "more", instead of the
    // second overwriting the first.
    EXPECT_EQ(a.children[0].tail, "tailmore");
    EXPECT_EQ(a.findtext("c"), "x");
    EXPECT_EQ(a.findtext("b"), "");
    EXPECT_TRUE(a.findtext("nothing").isNull());
    EXPECT_TRUE(r.root->tail.isNull());

    XmlParseResult ns = parseXml(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"><g/></svg>"));
    ASSERT_TRUE(ns.root);
    // The default namespace becomes part of the tag in braces, so lookups by the bare tag would
    // miss it. Attributes without a prefix belong to no namespace and keep their plain name.
    EXPECT_EQ(ns.root->tag, "{http://www.w3.org/2000/svg}svg");
    EXPECT_EQ(ns.root->get("width"), "10");
}

TEST(Xml, ParseForDuplicates) {
    // Of repeated attributes the first stays, and dropping the last one leaves a space before
    // "/>". Operators inside a value become words: x+y*(z) turns into x, __PLUS__, y,
    // __ASTERISK__, __LPAREN__, z, __RPAREN__. Text between tags and comments pass unchanged.
    struct Case { const char* in; const char* out; } cases[] = {
        {"<Label Text=\"a\" Text=\"b\"/>", "<Label Text=\"a\" />"},
        {"<F a=\"1\"b=\"2\"a=\"3\"/>", "<F a=\"1\" b=\"2\" />"},
        {"<F exp=\"x+y*(z)\"/>", "<F exp=\"x__PLUS__y__ASTERISK____LPAREN__z__RPAREN__\"/>"},
        {"<a b=\"1\">text here</a>", "<a b=\"1\">text here</a>"},
        {"<!-- note --><a/>", "<!-- note --><a/>"},
        {"<a  b = \"1\" c=\"2\"></a>", "<a b=\"1\" c=\"2\"></a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_for_duplicates(c.in), c.out) << c.in;
}

TEST(Xml, Load2xmlReportTextKeepsFirstOfRepeatedAttributes) {
    const QString kut = "<?xml version = '1.0' encoding = 'UTF-8'?>\n"
                        "<!DOCTYPE KugarTemplate SYSTEM \"kugartemplate.dtd\">\n"
                        "<KugarTemplate PageSize=\"0\" PageSize=\"5\">\n"
                        " <Field Field=\"a.b+a.c\" Text=\"uno\" Text=\"dos\"/>\n"
                        "</KugarTemplate>\n";
    std::optional<XmlElement> root = load2xml(kut);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag, "KugarTemplate");
    EXPECT_EQ(root->get("PageSize"), "0");
    const XmlElement* field = root->find("Field");
    ASSERT_TRUE(field);
    // The replacement made before parsing is not undone afterwards, so callers read a.b__PLUS__a.c
    // and not a.b+a.c.
    EXPECT_EQ(field->get("Field"), "a.b__PLUS__a.c");
    EXPECT_EQ(field->get("Text"), "uno");

    const QString data = "<!DOCTYPE QUERY_DATA><queryData><Row level=\"0\" sum(t.x)=\"3\"/></queryData>";
    root = load2xml(data);
    ASSERT_TRUE(root);
    // Parentheses are not legal in an XML attribute name. The replacement makes sum(t.x)
    // parseable, and the lookup must therefore use the replaced name.
    EXPECT_EQ(root->find("Row")->get("sum__LPAREN__t.x__RPAREN__"), "3");
}

TEST(Xml, Load2xmlFileRetriesAsLatin9) {
    QTemporaryDir dir;
    // UTF-8 by default: Latin-9 bytes are invalid there and read on the retry
    const QString latin = writeTemp(dir, "a.xml", QByteArray("<ACTIONS><a>caf\xe9 \xa4</a></ACTIONS>"));
    std::optional<XmlElement> root = load2xml(latin);
    ASSERT_TRUE(root);
    // Byte A4 is what tells the encodings apart: it is the euro sign in Latin-9 but a generic
    // currency sign in Latin-1, while E9 is é in both.
    EXPECT_EQ(root->findtext("a"), QString::fromUtf8("café €"));

    const QString utf8 = writeTemp(dir, "b.xml", QString("<ACTIONS><a>café €</a></ACTIONS>").toUtf8());
    root = load2xml(utf8);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->findtext("a"), QString::fromUtf8("café €"));

    const QString declared =
        writeTemp(dir, "c.xml", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x>ni\xf1o</x>"));
    root = load2xml(declared);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, QString::fromUtf8("niño"));
}

TEST(Xml, Load2xmlFailureIsLoggedAndGivesNothing) {
    QTemporaryDir dir;
    const QString bad = writeTemp(dir, "bad.ui", "<UI><widget></UI>");
    Logs logs;
    EXPECT_FALSE(load2xml(bad));
    EXPECT_FALSE(load2xml(dir.filePath("missing.ui")));
    EXPECT_FALSE(load2xml("<!DOCTYPE QUERY_DATA><queryData>"));
    // One record per failed call: mismatched tags in a file, a path that does not exist, and
    // markup cut short. The retry with the second encoding adds no record of its own.
    ASSERT_EQ(logs.records.size(), 3);
    EXPECT_EQ(logs.records[0].level, Level::Error);
    EXPECT_EQ(logs.records[0].name, "corvanelib.utils");
    EXPECT_TRUE(logs.records[0].message.startsWith("Error cargando UI después de intentar con UTF8 y ISO \n" + bad + "\n"))
        << logs.records[0].message.toStdString();
}

TEST(Xml, Indent) {
    XmlParseResult r = parseXml(QByteArray("<a><b><c/></b><d>keep</d></a>"));
    ASSERT_TRUE(r.root);
    indent(*r.root);
    const XmlElement& a = *r.root;
    // Indentation lives in the whitespace around tags, two spaces per level. A parent's text
    // places its first child, and a last child's tail is one level shallower so that the closing
    // tag lines up: the tail of c is "\n  ", which puts </b> at level one.
    EXPECT_EQ(a.text, "\n  ");
    EXPECT_EQ(a.tail, "\n");
    EXPECT_EQ(a.children[0].text, "\n    ");
    EXPECT_EQ(a.children[0].tail, "\n  ");
    EXPECT_EQ(a.children[0].children[0].tail, "\n  ");
    EXPECT_EQ(a.children[1].text, "keep");
    EXPECT_EQ(a.children[1].tail, "\n");
}

TEST(Xml, XMLStructReadsChildren) {
    XmlParseResult r = parseXml(QByteArray(
        "<action><name> clientes </name><alias>QT_TRANSLATE_NOOP(\"MetaData\",\"Clientes\")</alias><form/>"
        "<property name=\"x\"><string>v</string></property></action>"));
    ASSERT_TRUE(r.root);
    // Direct children become attributes in document order. Values are trimmed, a QT_TRANSLATE_NOOP
    // wrapper is reduced to its second argument, and an empty element reads as the text "None".
    // Without a reader installed, property elements are left out.
    XMLStruct plain(&*r.root);
    EXPECT_EQ(plain.name_, "action");
    EXPECT_EQ(plain.attrs_, (QStringList{"name", "alias", "form"}));
    EXPECT_EQ(plain._v("name"), QVariant("clientes"));
    EXPECT_EQ(plain._v("alias"), QVariant("Clientes"));
    EXPECT_EQ(plain._v("form"), QVariant("None"));
    EXPECT_EQ(plain._v("missing", 5), QVariant(5));
    EXPECT_EQ(plain.toString(), "<XMLStruct.action name='clientes' alias='Clientes' form='None'>");

    XMLStruct::propertyReader() = [](const XmlElement& e) {
        return std::make_pair(e.get("name"), QVariant(e.findtext("string")));
    };
    XMLStruct withProps(&*r.root);
    // The reader is shared by all XMLStruct objects, so it is taken out again before other tests
    // run. The value is still found below because it was read during construction.
    XMLStruct::propertyReader() = nullptr;
    EXPECT_EQ(withProps.attrs_.last(), "x");
    EXPECT_EQ(withProps._v("x"), QVariant("v"));
}

TEST(Xml, ParseTable) {
    Logs logs;
    std::optional<TableObj> t = parseTable("clientes", "<TMD><name>clientes</name><field><name>id</name></field></TMD>");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "clientes");
    EXPECT_EQ(t->tablename, "clientes");
    EXPECT_TRUE(t->query_table.isNull());
    // The field declared in the XML is not loaded into these lists; it is reachable only through
    // xmlroot.
    EXPECT_TRUE(t->fields.isEmpty() && t->pk.isEmpty() && t->fields_idx.isEmpty());
    EXPECT_EQ(t->xmlroot.tagName(), "TMD");
    EXPECT_TRUE(logs.records.isEmpty());

    t = parseTable("clientes", "<TMD><name>Clientes2</name></TMD>");
    ASSERT_TRUE(t);
    // For a plain table the requested name wins over the one in the XML, at the price of a
    // warning.
    EXPECT_EQ(t->name, "clientes");
    ASSERT_EQ(logs.records.size(), 1);
    EXPECT_EQ(logs.records[0].message, "WARN: Nombre de tabla Clientes2 no coincide con el nombre declarado en el XML "
                                       "clientes (se prioriza el nombre de tabla)");

    logs.records.clear();
    t = parseTable("q_ventas", "<TMD><name>ventas</name><query>otra</query></TMD>");
    ASSERT_TRUE(t);
    // With a query element the rule differs: its text "otra" is overwritten with the requested
    // q_ventas, while name keeps the XML's "ventas".
    EXPECT_EQ(t->xmlroot.firstChildElement("query").text(), "q_ventas");
    EXPECT_EQ(t->name, "ventas");
    ASSERT_EQ(logs.records.size(), 1);
    EXPECT_EQ(logs.records[0].message, "WARN: Nombre de query ventas no coincide con el nombre declarado en el XML "
                                       "q_ventas (se prioriza el nombre de query)");

    EXPECT_FALSE(parseTable("x", "<TMD><name>x</TMD>"));
    // Well-formed XML without a name element is refused just like broken markup.
    EXPECT_FALSE(parseTable("x", "<TMD><field/></TMD>"));
}
