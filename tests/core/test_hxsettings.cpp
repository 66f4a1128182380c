/*
 * Writes typed values through HXSettings and reads them back, with attention to values that count
 * as missing and to failed conversions.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "core/hxsettings.h"

using namespace corvane;

TEST(HXSettings, TypedReadsAndWrites) {
    HXSettings a;
    a.writeEntry("t/bool", true);
    // A new object reads the value, so it must have reached the shared store.
    EXPECT_EQ(HXSettings().readBoolEntry("t/bool"), QVariant(true));
    a.writeEntry("t/hand", QString("True"));
    // The capitalised text does not count as true.
    EXPECT_EQ(HXSettings().readBoolEntry("t/hand"), QVariant(false));
    EXPECT_EQ(HXSettings().readBoolEntry("t/missing", true), QVariant(true));

    // A stored empty text or a stored 0 gives way to the default in readEntry.
    a.writeEntry("t/empty", QString(""));
    EXPECT_EQ(a.readEntry("t/empty", "def"), QVariant("def"));
    a.writeEntry("geo/form", 0);
    EXPECT_EQ(a.readEntry("geo/form", "d"), QVariant("d"));

    // Lists of one, none and two items must all come back as lists.
    a.writeEntryList("t/one", {"x"});
    EXPECT_EQ(a.readListEntry("t/one"), QStringList{"x"});
    a.writeEntryList("t/none", {});
    EXPECT_EQ(a.readListEntry("t/none"), QStringList{});
    a.writeEntryList("t/two", {"x", "y"});
    EXPECT_EQ(a.readListEntry("t/two"), (QStringList{"x", "y"}));

    a.writeEntry("t/num", 12);
    EXPECT_EQ(a.readNumEntry("t/num"), 12);
    EXPECT_EQ(a.readNumEntry("t/nothing", 7), 7);
    a.writeEntry("t/text", "abc");
    // Starts true, so only the failed conversion can make it false.
    bool ok = true;
    a.readNumEntry("t/text", 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(a.readDoubleEntry("t/num"), 12.0);
}
