// The ndiff port against Debian's python3 difflib on generated line lists.
#include "mergetools/ndiff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace corvane::merge;

namespace {

// Reads a JSON array of [a, b] pairs from the first argument and writes one ndiff result per pair
// to the second, in the same order, so the index alone ties an answer to its pair.
const char* const kOracle = R"(
import difflib, json, sys
pairs = json.load(open(sys.argv[1], encoding='utf-8'))
out = [list(difflib.ndiff(a, b)) for a, b in pairs]
json.dump(out, open(sys.argv[2], 'w', encoding='utf-8'))
)";

// The random choices all come from one engine through below(), so the seed and the order of draws
// fix the whole run. Adding or dropping a draw shifts the pairs that follow.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1, so callers
    // test for empty lists and strings first.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    QString word()
    {
        // The 20 in below(20) must match the number of entries. The last word is one character to
        // Python but two QChars here, which shows up differences in how positions are counted.
        static const char* const words[] = {"function", "init", "var", "return", "this", "cursor", "x", "",
                                            "\t", "  ", "#..separator:", "funcdeclaration:main", "a b", "ñandú",
                                            "€uro", "calc_total", "}", "{", "if (a) {", "😀"};
        return QString::fromUtf8(words[below(20)]);
    }

    QString line(bool allowLong = true)
    {
        QString s;
        const int n = below(6);
        for (int k = 0; k < n; ++k) s += (k ? QStringLiteral(" ") : QString()) + word();
        // Python's matcher treats frequent elements as junk from 200 elements on; here the
        // elements are the characters of a run of 200 to 219 equal letters.
        if (allowLong && below(30) == 0) s = QString(200 + below(20), QChar('a' + below(3))) + s;  // character autojunk
        return s;
    }

    // A near match: a few character edits.
    QString edit(QString s)
    {
        const int n = 1 + below(3);
        for (int k = 0; k < n; ++k) {
            // at may equal the length: in "abc", 3 appends on insertion, while removal and
            // replacement do nothing, so an edit can leave the line unchanged.
            const int at = s.isEmpty() ? 0 : below(s.size() + 1);
            switch (below(3)) {
            case 0: s.insert(at, QChar("abc \t_"[below(6)])); break;
            case 1: if (at < s.size()) s.remove(at, 1); break;
            default: if (at < s.size()) s[at] = QChar('x'); break;
            }
        }
        return s;
    }

    std::pair<QStringList, QStringList> pair()
    {
        const bool big = below(40) == 0;  // line autojunk from 200 lines on
        const int n = big ? 200 + below(80) : below(14);
        QStringList pool;
        // For short lists the bound is drawn anew at each test, so the pool ends with 4 to 11
        // lines: after the fourth line the loop stops only if below(8) gives 0.
        for (int k = 0; k < (big ? 12 : 4 + below(8)); ++k) pool << line(!big);
        QStringList a;
        // Long lists: frequent lines (popular, hence junk) among mostly unique ones.
        for (int k = 0; k < n; ++k)
            a << (big && below(3) ? line(false) + QString::number(k) : pool[below(pool.size())]);
        QStringList b = a;
        const int changes = below(6);
        for (int c = 0; c < changes; ++c) {
            // at stays below the size, or is 0 for an emptied b, where removal, edit and move are
            // skipped for want of an element.
            const int at = b.isEmpty() ? 0 : below(b.size());
            switch (below(5)) {
            case 0: b.insert(at, pool[below(pool.size())]); break;
            case 1: if (!b.isEmpty()) b.removeAt(at); break;
            case 2: if (!b.isEmpty()) b[at] = edit(b[at]); break;
            case 3: if (!b.isEmpty()) b.move(at, below(b.size())); break;
            default: b.insert(at, line(!big)); break;
            }
        }
        if (below(3) == 0) {  // lines with their line breaks, as file lines come
            for (QString& s : a) s += '\n';
            for (QString& s : b) s += '\n';
        }
        return {a, b};
    }

private:
    std::mt19937 rng_;
};

QJsonArray toJson(const QStringList& l)
{
    QJsonArray out;
    for (const QString& s : l) out << s;
    return out;
}

}  // namespace

TEST(Ndiff, EqualsPythonDifflibOnGeneratedPairs)
{
    Generator g(20261226);
    std::vector<std::pair<QStringList, QStringList>> pairs;
    for (int k = 0; k < 3000; ++k) pairs.push_back(g.pair());
    // Fixed corners: empty sides, identical lists, only hints.
    pairs.push_back({{}, {}});
    pairs.push_back({{QStringLiteral("a")}, {}});
    pairs.push_back({{}, {QStringLiteral("a")}});
    pairs.push_back({{QStringLiteral("abcdefgh\n")}, {QStringLiteral("abcdxfgh\n")}});
    pairs.push_back({{QStringLiteral("\tabc  d")}, {QStringLiteral("\tabc  e")}});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QJsonArray in;
    for (const auto& [a, b] : pairs) in << QJsonArray{toJson(a), toJson(b)};
    QFile f(dir.filePath(QStringLiteral("in.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(in).toJson(QJsonDocument::Compact));
    f.close();

    QProcess py;
    // Isolated mode keeps Python's environment variables and the current folder out of the import
    // path, so difflib is the one installed with the interpreter. One process answers all the
    // pairs.
    py.start(QStringLiteral(SYSTEM_PYTHON),
             {QStringLiteral("-I"), QStringLiteral("-c"), QString::fromLatin1(kOracle), f.fileName(),
              dir.filePath(QStringLiteral("out.json"))});
    ASSERT_TRUE(py.waitForFinished(300000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QFile o(dir.filePath(QStringLiteral("out.json")));
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    const QJsonArray expected = QJsonDocument::fromJson(o.readAll()).array();
    ASSERT_EQ(expected.size(), int(pairs.size()));

    int failures = 0, withHints = 0, longLists = 0;
    for (size_t k = 0; k < pairs.size() && failures < 5; ++k) {
        QStringList want;
        for (const QJsonValue& v : expected[int(k)].toArray()) want << v.toString();
        withHints += want.filter(QRegularExpression(QStringLiteral("^\\? "))).isEmpty() ? 0 : 1;
        longLists += pairs[k].first.size() >= 200 ? 1 : 0;
        const QStringList got = ndiff(pairs[k].first, pairs[k].second);
        if (got != want) {
            ++failures;
            ADD_FAILURE() << "pair " << k << "\n a: " << pairs[k].first.join('|').toStdString()
                          << "\n b: " << pairs[k].second.join('|').toStdString() << "\n got:\n"
                          << got.join('|').toStdString() << "\n want:\n" << want.join('|').toStdString();
        }
    }
    // The generator reaches the hint lines and the long-list heuristic.
    EXPECT_GT(withHints, 300);
    // About 1 pair in 40 is long, some 75 of 3000, so a floor of 30 leaves room for chance.
    EXPECT_GT(longLists, 30);
}

TEST(Ndiff, HintLinesMarkChangedCharacters)
{
    struct Case {
        QStringList a, b, expected;
    };
    // With the line break, one and ore share 3 of 4 characters, a ratio of 2 * 3 / 8 = 0.75, just
    // enough for ndiff to pair them and put ^ under n and r. three loses its h, so only its - line
    // gets a hint. x and z share nothing and stay plain.
    const std::vector<Case> cases = {
        {{"one\n", "two\n", "three\n"}, {"ore\n", "tree\n", "emu\n"},
         {"- one\n", "?  ^\n", "+ ore\n", "?  ^\n", "- two\n", "- three\n", "?  -\n", "+ tree\n", "+ emu\n"}},
        {{"x", "y"}, {"y", "z"}, {"- x", "  y", "+ z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ndiff(c.a, c.b), c.expected);
}
