// The model's column store: every value reads back exactly as stored (type and
// value), whatever the column keeps inside.
#include "cursor/xjrowstore.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// An invalid variant is how the store reads back a NULL; it differs from a null QString, which
// still has its type.
const QVariant None;

// Same type and same value (NaN equal to NaN).
void expectSame(const QVariant& got, const QVariant& want, const std::string& what)
{
    // Type and nullness are checked apart because QVariant equality converts between numeric
    // types: an int 2 would equal a qlonglong 2 and hide a changed type.
    EXPECT_EQ(got.isValid(), want.isValid()) << what;
    EXPECT_EQ(got.userType(), want.userType()) << what << " got " << got.typeName();
    EXPECT_EQ(got.isNull(), want.isNull()) << what;
    // NaN is unequal to itself, so the plain comparison would fail on a value that was stored
    // correctly.
    if (want.userType() == QMetaType::Double && std::isnan(want.toDouble()))
        EXPECT_TRUE(std::isnan(got.toDouble())) << what;
    else
        EXPECT_EQ(got, want) << what;
}

// Takes the rows by value because append empties the list it is given; the caller's own list stays
// as it was.
void add(XJRowStore& store, XJRows rows, const QList<int>& dates = {})
{
    store.append(rows, dates);
    EXPECT_TRUE(rows.isEmpty());
}

struct Column {
    const char* what;
    QList<QVariant> values;  // one per row, in order
};

}  // namespace

TEST(RowStore, EveryColumnReadsBackWhatWasStored)
{
    // These sequences mix what one typed column could blur. The largest qlonglong would lose
    // digits as a double, an empty text, a null text and a NULL must stay three different values,
    // and the int 2 must not widen to its neighbours' type.
    const std::vector<Column> cases = {
        {"integers", {qlonglong(1), qlonglong(-5), qlonglong(9223372036854775807LL)}},
        {"integers with NULLs", {None, qlonglong(2), None}},
        {"reals", {1.5, std::nan(""), -INFINITY, 0.0}},
        {"booleans", {true, false, None, true}},
        {"texts", {QString("Sí"), QString(""), QString(), None, QString("a")}},
        {"NULLs only", {None, None}},
        {"NULLs then a text", {None, None, QString("x")}},
        {"dates", {QDate(2018, 12, 31), QDate(), None}},
        {"bytes", {QByteArray("\x00\x01", 2), None}},
        {"int then text: kept apart", {qlonglong(1), QString("1"), qlonglong(3)}},
        {"int (32 bits) beside qlonglong", {qlonglong(1), 2, qlonglong(3)}},
        {"bool then int", {true, qlonglong(1), None}},
        {"text then time", {QString("10:00:00"), QTime(10, 0)}},
    };
    XJRowStore store;
    for (const Column& c : cases) {
        // One store serves all the cases, so reset has to drop the rows and column types of the
        // case before.
        store.reset(2);
        XJRows rows;
        // The second column holds the row's own index, taken before the row is added, so a shifted
        // or lost row shows up even when the first column repeats a value.
        for (const QVariant& v : c.values) rows << XJRow{v, qlonglong(rows.size())};
        add(store, rows);
        ASSERT_EQ(store.rows(), c.values.size()) << c.what;
        for (int r = 0; r < c.values.size(); ++r) {
            expectSame(store.at(r, 0), c.values[r], std::string(c.what) + " row " + std::to_string(r));
            expectSame(store.at(r, 1), qlonglong(r), std::string(c.what) + " key " + std::to_string(r));
        }
    }
}

TEST(RowStore, RowsAppendInBlocksAndShortRowsAreNull)
{
    XJRowStore store;
    store.reset(3);
    add(store, {XJRow{qlonglong(1), QString("a"), 1.5}});
    // The second block brings a row with one value of three and a text for a column that has held
    // a real. The missing cells read as NULL and the real stored earlier keeps its type.
    add(store, {XJRow{qlonglong(2)}, XJRow{qlonglong(3), QString("c"), QString("no real")}});
    ASSERT_EQ(store.rows(), 3);
    expectSame(store.at(1, 1), None, "missing text");
    expectSame(store.at(1, 2), None, "missing real");
    expectSame(store.at(2, 2), QString("no real"), "a text after reals");
    expectSame(store.at(0, 2), 1.5, "the real before it");
    // Reading outside the table gives NULL instead of failing, for rows and for columns.
    expectSame(store.at(5, 0), None, "past the rows");
    expectSame(store.at(0, 7), None, "past the columns");
    store.squeeze();
    expectSame(store.at(2, 1), QString("c"), "after squeeze");
}

TEST(RowStore, DateColumnsHoldIsoTextsAsDates)
{
    // Pairs of stored and read value. A text turns into a date only if the whole of it is a valid
    // year-month-day; an impossible day, another order or a trailing time leaves it a text.
    const std::vector<std::pair<QVariant, QVariant>> cases = {
        {QString("2018-12-31"), QDate(2018, 12, 31)},
        {QString("2018-02-30"), QString("2018-02-30")},  // not a date: kept as text
        {QString("31-12-2018"), QString("31-12-2018")},
        {QString("2018-12-31 10:00"), QString("2018-12-31 10:00")},
        {QString("+018-12-25"), QDate(18, 12, 25)},  // read as the number parser reads it
        {None, None},
        {QDate(2020, 1, 2), QDate(2020, 1, 2)},
    };
    XJRowStore store;
    store.reset(1);
    XJRows rows;
    for (const auto& c : cases) rows << XJRow{c.first};
    // The list names the columns to treat as dates, here column 0.
    add(store, rows, {0});
    for (int r = 0; r < int(cases.size()); ++r)
        expectSame(store.at(r, 0), cases[size_t(r)].second, "date row " + std::to_string(r));
}

TEST(RowStore, SetWritesAnyValueAndKeepsTheOthers)
{
    XJRowStore store;
    store.reset(2);
    add(store, {XJRow{qlonglong(1), None}, XJRow{qlonglong(2), None}, XJRow{qlonglong(3), None}});
    store.set(1, 0, None);
    expectSame(store.at(1, 0), None, "set NULL");
    store.set(1, 0, qlonglong(20));
    expectSame(store.at(1, 0), qlonglong(20), "set again");
    // A text does not fit a column of integers, so the column has to change how it keeps its
    // values while rows 0 and 1 still read back as qlonglong.
    store.set(2, 0, QString("treinta"));
    expectSame(store.at(2, 0), QString("treinta"), "a text into integers");
    expectSame(store.at(0, 0), qlonglong(1), "the first integer kept");
    expectSame(store.at(1, 0), qlonglong(20), "the second integer kept");
    // The second column has held nothing but NULLs, so this write is what first gives it a type.
    store.set(0, 1, 2.5);
    expectSame(store.at(0, 1), 2.5, "a real into a NULL column");
    expectSame(store.at(1, 1), None, "its other rows stay NULL");
    store.set(9, 0, qlonglong(1));  // past the rows: nothing
    EXPECT_EQ(store.rows(), 3);
}

TEST(RowStore, AListSharedWithAnotherHolderIsLeftWhole)
{
    XJRowStore store;
    store.reset(1);
    XJRows given{XJRow{QString("a")}, XJRow{QString("b")}};
    const XJRows kept = given;  // e.g. still held by the statement that read them
    // The two lists share their data until one changes. If append moved the values out without
    // checking for another holder, kept would be left with emptied cells.
    store.append(given, {});
    EXPECT_TRUE(given.isEmpty());
    EXPECT_EQ(kept, XJRows({XJRow{QString("a")}, XJRow{QString("b")}}));
    expectSame(store.at(1, 0), QString("b"), "stored");
}
