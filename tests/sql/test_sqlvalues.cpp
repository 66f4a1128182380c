// Literal forms of values per type and engine.
#include "sql/drivers/hxqpsql.h"
#include "sql/drivers/hxsqlite.h"

#include "core/logging.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A default-constructed QVariant is invalid, which stands for a missing value in the tables. It is
// not the same input as "": a SQLite "string" gives Null for the first and '' for the second.
const QVariant None;

// One row of a table, filled by position in braces, so the order of the fields has to stay as it
// is.
struct Case {
    const char* type;
    // The C++ type written in a row is part of the test: "42" arrives as text, 5 as an integer and
    // 2.0 as a double, and for an "int" field they must become 42, 5 and 2.
    QVariant value;
    bool upper;
    QString expected;  // null QString: no literal
};

// Runs one table through a driver, with formatValueLike when like is true and formatValue
// otherwise. The checks are EXPECT ones, so a wrong row is reported and the rest still run.
void checkAll(const XJSqlDriver& d, const std::vector<Case>& cases, bool like)
{
    for (const Case& c : cases) {
        const QString got = like ? d.formatValueLike(QString::fromLatin1(c.type), c.value, c.upper)
                                 : d.formatValue(QString::fromLatin1(c.type), c.value, c.upper);
        // The message carries driver, type, value and upper flag, since the line number is the
        // same for every row.
        EXPECT_EQ(got, c.expected) << d.driverName().toStdString() << " " << c.type << " "
                                   << pyrepr(c.value).toStdString() << " upper=" << c.upper;
        // QString's == holds a null and an empty string to be equal, so the check above would
        // accept "" where no literal is expected. Comparing isNull() on both sides tells them
        // apart.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.type << " " << pyrepr(c.value).toStdString();
    }
}

// The null QString a driver returns when the value cannot be written as the type, such as "1.5"
// for an "int". The text "Null" is different: that is a literal, the SQL NULL.
const QString NoLiteral;

}  // namespace

// Missing and empty values depend on the type here: numbers turn both into 0, "string" keeps Null
// and '' apart, "time" gives Null for both, and "bool" has no literal for a missing value but 0
// for an empty one.
TEST(SqliteFormatValue, LiteralsPerType)
{
    // The driver is never opened: the literals are built from the arguments alone, without a
    // database.
    HXSQLITE d;
    // Numbers are written unquoted, so text that is not wholly a number must be refused: "5; DROP
    // TABLE t" gives no literal, while " 7 " is trimmed to 7. Eight digits are read as day, month,
    // year: 25122018 becomes '2018-12-25' and 20181225 is refused. The bytes 01 and 27 (a quote)
    // come out in hexadecimal as X'0127', so they need no quote doubling.
    checkAll(d,
             {
                 {"string", "Ana", false, "'Ana'"},
                 {"string", "ana", true, "'ANA'"},
                 {"string", "O'Brien", false, "'O''Brien'"},
                 {"string", "it''s", false, "'it''''s'"},  // doubled once, whatever the text holds
                 {"string", "QT_TRANSLATE_NOOP(\"MetaData\",\"Texto\")", false, "'Texto'"},
                 {"string", "a\\b", false, "'a\\b'"},
                 {"string", None, false, "Null"},
                 {"string", "", false, "''"},
                 {"stringlist", "a,b", false, "'a,b'"},
                 {"stringlist", None, false, "Null"},
                 {"pixmap", "x'y", false, "'x''y'"},
                 {"int", 5, false, "5"},
                 {"int", "42", true, "42"},
                 {"int", " 7 ", false, "7"},
                 {"int", 2.0, false, "2"},
                 {"int", "1.5", false, NoLiteral},
                 {"int", "5; DROP TABLE t", false, NoLiteral},
                 {"int", "abc", false, NoLiteral},
                 {"int", None, false, "0"},
                 {"int", "", false, "0"},
                 {"uint", "3", false, "3"},
                 {"serial", None, false, "0"},
                 {"double", "1.25", false, "1.25"},
                 {"double", 3.5, false, "3.5"},
                 {"double", "-2", false, "-2"},
                 {"double", "nan", false, NoLiteral},
                 {"double", "1,5", false, NoLiteral},
                 {"double", None, false, "0"},
                 {"bool", "true", false, "1"},
                 {"bool", "True", false, "1"},
                 {"bool", "false", false, "0"},
                 {"bool", "Sí", false, "0"},
                 {"bool", true, false, "1"},
                 {"bool", false, false, "0"},
                 {"bool", None, false, NoLiteral},
                 {"bool", "", false, "0"},
                 {"unlock", "t", false, "1"},
                 {"unlock", None, false, NoLiteral},
                 {"date", "25-12-2018", false, "'2018-12-25'"},
                 {"date", "2018-12-25", false, "'2018-12-25'"},
                 {"date", "25/12/2018", false, "'2018-12-25'"},
                 {"date", "25122018", false, "'2018-12-25'"},
                 {"date", "2018-12-25T10:00:00", false, "'2018-12-25'"},
                 {"date", QDate(2018, 12, 25), false, "'2018-12-25'"},
                 {"date", None, false, "Null"},
                 {"date", "", false, "''"},
                 {"time", "10:30:00", false, "'10:30:00'"},
                 {"time", QTime(10, 30), false, "'10:30:00'"},
                 {"time", None, false, "Null"},
                 {"time", "", false, "Null"},
                 {"bytearray", QByteArray("\x01'", 2), false, "X'0127'"},
                 // dates: the named forms only, checked as dates and written ISO
                 {"date", "2018/12/25", false, "'2018-12-25'"},
                 {"date", "1-2-2018", false, "'2018-02-01'"},
                 {"date", "20181225", false, NoLiteral},
                 {"date", "25/12/2018 10:00", false, NoLiteral},
                 {"date", "31-02-2018", false, NoLiteral},
                 {"date", "hoy", false, NoLiteral},
                 {"time", QDateTime(QDate(2018, 12, 25), QTime(10, 30, 5)), false, "'10:30:05'"},
                 {"time", "2018-12-25T10:30:05", false, "'10:30:05'"},
                 // bytes for a text field are their UTF-8 text
                 {"string", QByteArray("caf\xc3\xa9 'x'"), false, QString::fromUtf8("'caf\xc3\xa9 ''x'''")},
                 {"stringlist", QByteArray("a,b"), false, "'a,b'"},
                 {"string", "QT_TRANSLATE_NOOP(\"MetaData\",\"\")", false, "''"},
                 // whole numbers beyond 64 bits keep every digit
                 {"int", "123456789012345678901234", false, "123456789012345678901234"},
                 {"uint", "+000123456789012345678901234", false, "123456789012345678901234"},
                 {"int", "-12345678901234567890123", false, "-12345678901234567890123"},
             },
             false);
}

// Both PostgreSQL drivers must answer one table alike. Against SQLite, empty text, numbers and
// dates become Null instead of '' or 0, though an empty "pixmap" stays ''.
TEST(PgFormatValue, LiteralsPerType)
{
    // The element type is spelled out because the two pointers have different classes, from which
    // a braced list cannot deduce a common one.
    for (auto* d : std::initializer_list<XJSqlDriver*>{new HXQPSQL, new HXQPSQL2}) {
        // Takes over the raw pointer made in the list, so each driver is deleted at the end of its
        // own turn.
        std::unique_ptr<XJSqlDriver> owner(d);
        // Words for "bool" are trimmed and compared without case, so " Yes " gives true; a word
        // that is neither yes nor no, such as "maybe", gives no literal instead of counting as
        // false. Backslashes in plain literals stay single, as in 'C:\dir\', unlike in the LIKE
        // forms.
        checkAll(*d,
                 {
                     {"string", "Ana", false, "'Ana'"},
                     {"string", "ana", true, "'ANA'"},
                     {"string", "O'Brien", false, "'O''Brien'"},
                     {"string", "it''s", false, "'it''''s'"},
                     {"string", "C:\\dir\\", false, "'C:\\dir\\'"},
                     {"string", None, false, "Null"},
                     {"string", "", false, "Null"},
                     {"stringlist", "", false, "Null"},
                     {"stringlist", "a;b", false, "'a;b'"},
                     {"pixmap", "", false, "''"},
                     {"int", "42", false, "42"},
                     {"int", "x", false, NoLiteral},
                     {"int", "1 OR 1=1", false, NoLiteral},
                     {"int", "", false, "Null"},
                     {"int", None, false, "Null"},
                     {"uint", 7u, false, "7"},
                     {"serial", 9, false, "9"},
                     {"double", "0.1", false, "0.1"},
                     {"double", "inf", false, NoLiteral},
                     {"bool", "sí", false, "true"},
                     {"bool", " Yes ", false, "true"},
                     {"bool", "no", false, "false"},
                     {"bool", "None", false, "false"},
                     {"bool", "off", false, "false"},
                     {"bool", true, false, "true"},
                     {"bool", "", false, NoLiteral},
                     {"bool", "maybe", false, NoLiteral},
                     {"bool", None, false, "Null"},
                     {"unlock", "1", false, "true"},
                     {"date", "25-12-2018", false, "'2018-12-25'"},
                     {"date", "2018-12-25", false, "'2018-12-25'"},
                     {"date", "", false, "Null"},
                     {"date", None, false, "Null"},
                     {"time", "08:15:00", false, "'08:15:00'"},
                     {"time", "", false, "Null"},
                     {"bytearray", QByteArray("\x01'", 2), false, "'\\x0127'"},
                     {"date", "2018/12/25", false, "'2018-12-25'"},
                     {"date", "20181225", false, NoLiteral},
                     {"date", "25/12/2018 10:00", false, NoLiteral},
                     {"date", "31-02-2018", false, NoLiteral},
                     {"time", QDateTime(QDate(2018, 12, 25), QTime(10, 30, 5)), false, "'10:30:05'"},
                     {"string", QByteArray("caf\xc3\xa9 'x'"), false, QString::fromUtf8("'caf\xc3\xa9 ''x'''")},
                     {"string", "QT_TRANSLATE_NOOP(\"MetaData\",\"\")", false, "Null"},
                     {"int", "123456789012345678901234", false, "123456789012345678901234"},
                 },
                 false);
    }
}

// formatValueLike returns the tail of a condition, operator included, to be put after a field
// name. Text, numbers and times match by their beginning, dates by their end, and "bool" is
// compared with = instead of LIKE.
TEST(SqliteFormatValueLike, SuffixPerType)
{
    HXSQLITE d;
    // Both percent signs are really in the returned text, as nothing here runs it through a
    // formatter. A date is turned to ISO first, so "25-12-2018" is searched as 2018-12-25, while
    // the time "10:30" stays as typed, without seconds added.
    checkAll(d,
             {
                 {"bool", "Sí", false, "=1"},
                 {"bool", "si", false, "=1"},
                 {"bool", "No", false, "=0"},
                 {"string", "ab", false, "LIKE 'ab%%'"},
                 {"string", "ab", true, "LIKE 'AB%%'"},
                 {"string", "o'b", false, "LIKE 'o''b%%'"},
                 {"int", 12, false, "LIKE '12%%'"},
                 {"date", "25-12-2018", false, "LIKE '%%2018-12-25'"},
                 {"time", "10:30", false, "LIKE '10:30%%'"},
                 {"string", None, false, "IS NULL"},
                 {"string", "a\\b", false, "LIKE 'a\\b%%'"},  // SQLite's LIKE has no escape
             },
             true);
}

// PostgreSQL has no LIKE for dates, times or numbers, hence the ::text cast before the operator.
// Yes and no become ='t' and ='f', and a missing value asks IS NULL without a cast.
TEST(PgFormatValueLike, SuffixPerType)
{
    HXQPSQL2 d;
    // In the last row the value a\b' has its backslash doubled for LIKE and its quote doubled for
    // the literal, giving 'a\\b''%%'. The wildcard is added after that and stays unescaped.
    checkAll(d,
             {
                 {"bool", "Sí", false, "='t'"},
                 {"bool", "No", false, "='f'"},
                 {"string", "ab", true, "::text LIKE 'AB%%'"},
                 {"string", "o'b", false, "::text LIKE 'o''b%%'"},
                 {"date", "2018-12-25", false, "::text LIKE '%%2018-12-25'"},
                 {"time", QTime(9, 5, 1), false, "::text LIKE '09:05:01%%'"},
                 {"date", None, false, "IS NULL"},
                 // PostgreSQL's LIKE escapes with a backslash: it is doubled
                 {"string", "a\\b'", false, "::text LIKE 'a\\\\b''%%'"},
             },
             true);
}

// normalizeValue only doubles the quotes inside a text; it does not put quotes around it.
TEST(NormalizeValue, DoublesQuotesAndKeepsNone)
{
    HXSQLITE s;
    HXQPSQL p;
    // The casts give both addresses the one base type that the braced list needs.
    for (const XJSqlDriver* d : {static_cast<const XJSqlDriver*>(&s), static_cast<const XJSqlDriver*>(&p)}) {
        EXPECT_EQ(d->normalizeValue(QStringLiteral("it's")), QStringLiteral("it''s"));
        // Every quote is doubled, even when the text looks doubled already: two become four.
        // Normalizing a value twice would therefore change it.
        EXPECT_EQ(d->normalizeValue(QStringLiteral("''")), QStringLiteral("''''"));
        EXPECT_TRUE(d->normalizeValue(QString()).isNull());
        EXPECT_EQ(d->normalizeValue(QStringLiteral("")), QStringLiteral(""));
    }
}

// The arguments are table, assignments and condition, joined as given. RETURNING * makes
// PostgreSQL answer the UPDATE with the changed rows.
TEST(QueryUpdate, ReturningOnPostgreSQLOnly)
{
    EXPECT_EQ(HXSQLITE().queryUpdate("t", "a = 1", "id = 2"), QStringLiteral("UPDATE t SET a = 1 WHERE id = 2"));
    EXPECT_EQ(HXQPSQL().queryUpdate("t", "a = 1", "id = 2"),
              QStringLiteral("UPDATE t SET a = 1 WHERE id = 2 RETURNING *"));
}

TEST(SetType, CastSuffixes)
{
    // The length is added in brackets only when one is passed, so "int4" alone gives ::int4.
    EXPECT_EQ(HXQPSQL().setType("varchar", 10), QStringLiteral("::varchar(10)"));
    EXPECT_EQ(HXQPSQL().setType("int4"), QStringLiteral("::int4"));
    // SQLite gets no cast: the type is upper-cased after a blank and the length 10 is dropped.
    EXPECT_EQ(HXSQLITE().setType("varchar", 10), QStringLiteral(" VARCHAR"));
}

// These answers are fixed per driver class and are asked of drivers that were never opened.
TEST(DriverFlags, FixedAnswers)
{
    HXSQLITE s;
    HXQPSQL2 p2;
    HXQPSQL p;
    EXPECT_EQ(s.driverName(), QStringLiteral("HXsqlite"));
    EXPECT_EQ(p2.alias(), QStringLiteral("PostgreSQL (PG8000)"));
    EXPECT_EQ(p.alias(), QStringLiteral("PostgreSQL (PSYCOPG2)"));
    EXPECT_EQ(s.version(), QStringLiteral("0.6"));
    EXPECT_EQ(p.version(), QStringLiteral("0.5"));
    // Each of the three drivers uses either the timer or threads, not both; HXQPSQL is the one
    // with threads.
    EXPECT_TRUE(s.useTimer() && !s.useThreads());
    EXPECT_TRUE(p2.useTimer() && !p2.useThreads());
    EXPECT_TRUE(p.useThreads() && !p.useTimer());
    EXPECT_TRUE(p2.selfContained() && !p.selfContained() && !s.selfContained());
    EXPECT_TRUE(s.desktopFile() && !p.desktopFile());
    EXPECT_TRUE(!s.cascadeSupport() && p.cascadeSupport());
    EXPECT_FALSE(s.isOpen());
}

// utf8Value has to give the same text as QString::fromUtf8 for any bytes, so the cases mix plain
// ASCII with accents, a byte order mark, invalid bytes and an embedded zero.
TEST(Utf8Value, ReadsAsQStringFromUtf8Does)
{
    // "a\0b" needs its length, or the QByteArray would end at the zero byte. The "bom" literal is
    // split because b is a hexadecimal digit and would be read into the escape before it. The 40
    // x's put the first non-ASCII character far into the text.
    const std::vector<QByteArray> cases = {
        "", "nombre 12345", "2018-12-25", QByteArray("a\0b", 3), "Sí señor", "\xef\xbb\xbf" "bom",
        "\xff\xfe broken", QByteArray(40, 'x') + "é", "\x7f",
    };
    for (const QByteArray& c : cases) {
        const QVariant got = utf8Value(c.constData(), c.size());
        EXPECT_EQ(got.userType(), QMetaType::QString) << c.toStdString();
        EXPECT_EQ(got.toString(), QString::fromUtf8(c.constData(), c.size())) << c.toStdString();
        // An empty text must stay distinct from a missing one: zero bytes at a valid address give
        // an empty string that is not null.
        EXPECT_FALSE(got.toString().isNull()) << c.toStdString();
    }
    // A null pointer gives a null string, yet the variant still has the QString type.
    EXPECT_TRUE(utf8Value(nullptr, 0).toString().isNull());
    EXPECT_EQ(utf8Value(nullptr, 0).userType(), QMetaType::QString);
}

// A text equal to the one above it in its column is that same text; every value
// reads as utf8Value reads the bytes.
TEST(ColumnTexts, EqualTextsDownAColumnAreOneText)
{
    // The cells are listed in the order they are read. "Above" means the last earlier cell with
    // the same column number, not the previous entry of the list.
    struct Cell {
        int column;
        QByteArray bytes;
        bool sharesAbove;  // the same text as the cell above in its column
    };
    // "2018-12-2" is the beginning of the text above it, and a\0b differs from a\0c only after the
    // zero byte, so the comparison has to cover the length and all the bytes.
    const std::vector<Cell> cells = {
        {0, "2018-12-25", false}, {1, "2018-12-25", false},  // another column: its own text
        {0, "2018-12-25", true},  {0, "2018-12-26", false}, {0, "2018-12-26", true},
        {0, "2018-12-2", false},  {0, "", false},            {0, "", true},
        {1, "Núñez", false},      {1, "Núñez", true},        {1, QByteArray("a\0b", 3), false},
        {1, QByteArray("a\0c", 3), false},
    };
    XJColumnTexts texts(2);
    // Holds the last text of each column. Keeping it alive also means its buffer cannot be freed
    // and its address given to a new text, which would look shared by chance.
    QString above[2];
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QVariant v = texts.value(c.column, c.bytes.constData(), c.bytes.size());
        const QVariant plain = utf8Value(c.bytes.constData(), c.bytes.size());
        EXPECT_EQ(v.userType(), QMetaType::QString);
        EXPECT_EQ(v.toString(), plain.toString());
        EXPECT_EQ(v.toString().isNull(), plain.toString().isNull());
        const QString text = v.toString();
        // Equal addresses show that both strings share one buffer; comparing the contents could
        // not tell a shared text from a copy.
        EXPECT_EQ(text.constData() == above[c.column].constData(), c.sharesAbove);
        above[c.column] = text;
    }
    // No bytes (the engine's NULL text) and columns it was not made for read as utf8Value does.
    EXPECT_TRUE(texts.value(0, nullptr, 0).toString().isNull());
    // Column 5 is outside the two the object was made for: the value is still read.
    EXPECT_EQ(texts.value(5, "x", 1).toString(), QStringLiteral("x"));
}

// takeRow appends the row's contents and leaves the caller's row empty, so it can be filled again
// for the next one.
TEST(TakeRow, SwapsTheRowIn)
{
    XJRows rows;
    XJRow row{1LL, QStringLiteral("a")};
    takeRow(rows, row);
    EXPECT_TRUE(row.isEmpty());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], XJRow({1LL, QStringLiteral("a")}));
}
