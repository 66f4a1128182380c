// Every input the fuzzers found (a crash, a hang, a leak, a sanitizer report) runs
// through its reader again; each must finish.
#include "fuzztarget.h"

#include "core/xmltree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

using corvane::fuzz::readers;

// A harness left out of the link would otherwise go unnoticed, because SavedInputsFinish walks
// only the readers that registered themselves.
TEST(FuzzRegressions, EveryReaderIsLinked) {
    const QStringList names = QStringLiteral(CORVANE_FUZZ_READER_NAMES).split(QLatin1Char(','));
    for (const QString& name : names) EXPECT_TRUE(readers().count(name.toStdString())) << name.toStdString();
}

// The opposite check: inputs are looked up by reader name, so a misspelt folder would never be
// opened and its inputs would silently not run.
TEST(FuzzRegressions, EveryFolderNamesAReader) {
    const QDir top(QStringLiteral(CORVANE_FUZZ_REGRESSIONS));
    for (const QString& folder : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(readers().count(folder.toStdString())) << "no reader for regressions/" << folder.toStdString();
}

TEST(FuzzRegressions, SavedInputsFinish) {
    corvane::fuzz::quietOnce();
    int count = 0;
    for (const auto& [name, reader] : readers()) {
        const QString folder = QStringLiteral(CORVANE_FUZZ_REGRESSIONS "/") + QString::fromStdString(name);
        // Not recursive: inputs must lie directly in the reader's folder. A missing or empty
        // folder yields no files, so a reader without saved inputs passes.
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            // Markdown notes may sit beside the inputs and are not fed to the reader.
            if (path.endsWith(QLatin1String(".md"))) continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray data = f.readAll();
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(reader(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())), 0);
            ++count;
        }
    }
    // Goes into the test report, where a count of 0 shows that no input was found.
    RecordProperty("inputs", count);
}

// Nesting a recursive reader would exhaust the stack on (found first in Qt's DOM
// under the table reader, and in the element tree's own clean-up).
TEST(FuzzRegressions, DeepNestingIsRefusedNotFollowed) {
    corvane::fuzz::quietOnce();
    // 300 times the 1000 levels the element tree accepts; open and close together come to 2.1
    // million bytes.
    const int depth = 300000;
    const QByteArray open = QByteArray("<a>").repeated(depth), close = QByteArray("</a>").repeated(depth);
    // QByteArray keeps the length with the data, which the pkg case needs for its zero bytes. That
    // case holds a record of length 5 (1.0.0), then one that claims 4294967280 bytes but has only
    // the 5 of "corto".
    const struct {
        const char* reader;
        QByteArray input;
    } cases[] = {
        {"mtd", "<!DOCTYPE TMD><TMD><name>t</name>" + open + close + "</TMD>"},
        {"qry", "<!DOCTYPE QUERY><QUERY><select>a</select>" + open + close + "</QUERY>"},
        {"action", "x\n<ACTIONS><action>" + open + close + "</action></ACTIONS>"},
        {"xmltree", open + close},
        {"acl", "<ACL><name>x</name><table>" + open + close + "</table></ACL>"},
        {"kut", "<KugarTemplate><Detail Level=\"0\">" + open + close + "</Detail></KugarTemplate>"},
        {"kutdata", "<!DOCTYPE QUERY_DATA><queryData>" + open + close + "</queryData>"},
        {"mod", "<!DOCTYPE MODULE><MODULE><name>m</name>" + open + close + "</MODULE>"},
        {"ts", "<TS><context><name>c</name><message><source>s</source><translation>" + open + close +
                   "</translation></message></context></TS>"},
        // Deeper than the loader builds, shallower than the element tree refuses.
        {"ui", "<!DOCTYPE UI><UI version=\"3.3\"><widget class=\"QWidget\"><property name=\"name\"><cstring>f</cstring></property>" +
                   QByteArray("<widget class=\"QFrame\">").repeated(400) + QByteArray("</widget>").repeated(400) +
                   "</widget></UI>"},
        {"pkg", QByteArray("\x00\x00\x00\x05", 4) + "1.0.0" + QByteArray("\xff\xff\xff\xf0", 4) + "corto"},
        {"qsxml", "<Source>" + QByteArray("<Parentheses>").repeated(depth) + QByteArray("</Parentheses>").repeated(depth) +
                      "</Source>"},
        {"qs", "var x = " + QByteArray(depth, '(') + "1" + QByteArray(depth, ')') + ";"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        // Indexing the map with an unknown name would insert a null reader, and the next line
        // would call it.
        ASSERT_TRUE(readers().count(c.reader));
        // A return of 0 shows only that the reader finished; running out of stack would end the
        // whole process. That deep input is refused, and with which message, is checked after the
        // loop.
        EXPECT_EQ(readers()[c.reader](reinterpret_cast<const uint8_t*>(c.input.constData()), size_t(c.input.size())), 0);
    }
    const corvane::XmlParseResult r = corvane::parseXml(open + close);
    EXPECT_FALSE(r.root);
    // Only the start is compared here, while setDomContent below must give exactly this message.
    EXPECT_TRUE(r.error.startsWith(QLatin1String("elements nested more than 1000 deep"))) << r.error.toStdString();
    QDomDocument doc;
    QString message;
    EXPECT_FALSE(corvane::setDomContent(doc, QString::fromLatin1(open + close), &message));
    EXPECT_EQ(message, QStringLiteral("elements nested more than 1000 deep"));
    // The deepest document accepted is walked without exhausting the stack.
    const QByteArray deepest = "<Source>" + QByteArray("<Parentheses>").repeated(998) + "<Constant value=\"1\"/>" +
                               QByteArray("</Parentheses>").repeated(998) + "</Source>";
    // Source, 998 Parentheses and the Constant make 1 + 998 + 1 = 1000 levels, exactly the limit.
    EXPECT_EQ(readers()["qsxml"](reinterpret_cast<const uint8_t*>(deepest.constData()), size_t(deepest.size())), 0);
    // Exactly 1000 levels must still be accepted by both parsers, so the limit is inclusive. The
    // second check reuses the document that refused the deep input.
    const QByteArray ok = QByteArray("<a>").repeated(1000) + QByteArray("</a>").repeated(1000);
    EXPECT_TRUE(corvane::parseXml(ok).root);
    EXPECT_TRUE(corvane::setDomContent(doc, QString::fromLatin1(ok)));
}

}  // namespace
