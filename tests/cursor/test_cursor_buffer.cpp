// The edit buffer: typed reading, writing, change detection and null tests over
// the field types.
#include "cursorfixture.h"

#include <QDate>

using namespace corvane;
using namespace corvane::test;

namespace {

class BufferTest : public CursorDb {};

// One write and the state expected after it. The null flag has a column of its own because it does
// not follow from the value: some rows read as a proper value and still count as null.
struct SetCase {
    const char* field;
    QVariant set;
    QVariant value;  // typed value afterwards
    bool isNull;
};

TEST_F(BufferTest, SetValueThenTypedValueAndNull) {
    HXSqlCursor cur("tipos");
    XJBuffer buf(&cur);
    ASSERT_EQ(buf.count(), 11);
    // An integer field cuts 7.9 to 7, but the unreadable "x" reads as the double 0.0. A lone "-"
    // is a number being typed, so it reads as 0.0 without being null. In a bool field only a real
    // bool is non-null; the text "true" reads as true and "1" as false. Dates keep the part before
    // the T of a timestamp, times the part after it.
    const SetCase cases[] = {
        {"s", 5, QString("5"), false},
        {"s", true, QString("True"), false},
        {"s", QString(""), QString(""), true},
        {"sl", 2.5, QString("2.5"), false},
        {"i", QString("12"), qlonglong(12), false},
        {"i", 7.9, qlonglong(7), false},
        {"i", QString("x"), 0.0, false},
        {"u", 3, qlonglong(3), false},
        {"d", QString("2.50"), 2.5, false},
        {"d", QString("-"), 0.0, false},
        {"d", QVariant(), QVariant(), true},
        {"b", true, true, false},
        {"b", QString("true"), true, true},
        {"b", QString("1"), false, true},
        {"l", false, false, false},
        {"fe", QDate(2018, 12, 31), QString("2018-12-31"), false},
        {"fe", QString("2018-12-31T10:00:00"), QString("2018-12-31"), false},
        {"h", QString("2018-12-31T10:20:30"), QString("10:20:30"), false},
        {"p", QString("/* XPM */"), QString("/* XPM */"), false},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + pystr(c.set).toStdString());
        // Several cases share a field, so each starts from null and cannot pass on a value left by
        // the one before.
        buf.setNull(c.field);
        EXPECT_TRUE(buf.setValue(c.field, c.set));
        const QVariant got = buf.value(c.field);
        // The type is compared as well because QVariant treats 7 and 7.0 as equal, and scripts
        // would notice the difference.
        EXPECT_EQ(got.userType(), c.value.userType()) << pyrepr(got).toStdString();
        EXPECT_EQ(got, c.value) << pyrepr(got).toStdString();
        EXPECT_EQ(buf.isNull(c.field), c.isNull);
    }
    // An unknown field is reported through the return value and counts as null; the exception is
    // kept for a known field given a value it cannot take.
    EXPECT_FALSE(buf.setValue("nada", 1));
    EXPECT_TRUE(buf.isNull("nada"));
    EXPECT_THROW(buf.setValue("s", QVariant(QByteArray("x"))), HXBufferTypeError);
    EXPECT_THROW(buf.setValue("d", QString("abc")), HXBufferTypeError);
}

struct ChangeCase {
    const char* field;
    QVariant current;
    QVariant next;
    bool changed;
};

TEST_F(BufferTest, HasChangedByType) {
    HXSqlCursor cur("tipos");
    XJBuffer buf(&cur);
    // Numbers are compared by value, so "2.50" over 2.5 is no change, and a "-" typed over a
    // number is none either, but 1.0 over a stored "-" is. Bool and date fields report a change
    // even for an equal value, so a true answer does not prove that the data differ.
    const ChangeCase cases[] = {
        {"s", QVariant(), QVariant(), false},
        {"s", QString("a"), QVariant(), true},
        {"s", QString("a"), QString("None"), true},
        {"s", QVariant(), QString("a"), true},
        {"s", QString(""), QString("a"), true},
        {"s", QString("a"), QString("a"), false},
        {"s", QString("5"), 5, false},
        {"i", qlonglong(5), QString("5"), false},
        {"i", qlonglong(5), 6, true},
        {"d", 2.5, QString("2.50"), false},
        {"d", 2.5, QString("-"), false},
        {"d", QString("-"), 1.0, true},
        {"d", 2.5, 2.6, true},
        {"b", true, true, true},
        {"fe", QString("2018-01-01"), QString("2018-01-01"), true},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + pyrepr(c.current).toStdString() + " -> " + pyrepr(c.next).toStdString());
        // Written straight into the field, because setValue would convert the value and might skip
        // the write.
        buf.field(c.field)->value = c.current;
        EXPECT_EQ(buf.hasChanged(c.field, c.next), c.changed);
    }
    buf.field("s")->value = QString("a");
    EXPECT_TRUE(buf.hasChanged("S", QString("a")));  // another letter case counts as a change
}

TEST_F(BufferTest, ModifiedMarkComparesWithTheLoadedValue) {
    HXSqlCursor cur("tipos");
    XJBuffer buf(&cur);
    XJBufferField* f = buf.field("d");
    // Stands in for a loaded row. The mark is worked out against originalValue, not against the
    // previous value, which is why going from 3 back to 2.5 clears it.
    f->originalValue = 2.5;
    f->value = 2.5;
    buf.setValue("d", QString("3"));
    EXPECT_TRUE(f->modified);
    buf.setValue("d", 2.5);
    EXPECT_FALSE(f->modified);
    buf.setValue("d", QString("-"));  // over a number: no change
    EXPECT_EQ(f->value, QVariant(2.5));
    // Over null, unlike over a number, the "-" is stored. The raw field keeps the text while
    // value() reads it as 0.0, and writing it a second time leaves both as they are.
    f->value = QVariant();
    buf.setValue("d", QString("-"));
    buf.setValue("d", QString("-"));
    EXPECT_EQ(buf.value("d"), 0.0);
    EXPECT_EQ(f->value, QVariant(QString("-")));
    EXPECT_EQ(buf.modifiedFields(), QStringList{"d"});
    buf.setNoModifiedFields();
    EXPECT_TRUE(buf.modifiedFields().isEmpty());
    EXPECT_EQ(buf.pK(), "id");
}

TEST_F(BufferTest, ValueBufferGivesZerosAndEmptyTextsForNulls) {
    HXSqlCursor cur("tipos");
    // A record prepared for insert starts with nulls that valueBuffer replaces with 0 or ""
    // according to the field type. isNull is then the only way to tell a missing value from a real
    // zero.
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    EXPECT_EQ(cur.valueBuffer("i"), QVariant(qlonglong(0)));
    EXPECT_EQ(cur.valueBuffer("s"), QVariant(QString("")));
    EXPECT_EQ(cur.valueBuffer("fe"), QVariant(QString("")));
    EXPECT_TRUE(cur.isNull("i"));
    EXPECT_TRUE(cur.isNull("s"));
    // Unlike a null field, an unknown one gives an invalid QVariant.
    EXPECT_FALSE(cur.valueBuffer("nada").isValid());
    // A serial key is prepared as text before any commit.
    EXPECT_EQ(cur.buffer()->field("id")->value.userType(), int(QMetaType::QString));
}

TEST_F(BufferTest, BoolLoadedFromRowValues) {
    // The row is written with 1 and 0, so the checks show that loading turns stored numbers into
    // real bools.
    exec("INSERT INTO tipos (id, b, l) VALUES (1, 1, 0)");
    HXSqlCursor cur("tipos");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    EXPECT_EQ(cur.valueBuffer("b"), QVariant(true));
    EXPECT_EQ(cur.valueBuffer("l"), QVariant(false));
}

TEST(KZBoolFlagStateTest, StackOfStates) {
    KZBoolFlagStateList list;
    EXPECT_EQ(list.current(), nullptr);  // an empty list answers none
    QObject a, b;
    auto* sa = new KZBoolFlagState;
    sa->setModifier_(&a);
    sa->setPrevValue_(true);
    auto* sb = new KZBoolFlagState;
    sb->setModifier_(&b);
    list.append(sa);
    list.append(nullptr);
    list.pushOnTop(sb);
    // Two, not three: appending a null pointer adds nothing.
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.current(), sb);
    // States are found by the object that set them, and sa is found although sb lies on top of it.
    EXPECT_EQ(list.find(&a), sa);
    list.erase(sa);
    EXPECT_EQ(list.find(&a), nullptr);
    EXPECT_EQ(list.count(), 1);
}

}  // namespace
