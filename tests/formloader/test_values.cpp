// Value elements and the property reader: one table of conversions.
#include "formloader/qt3values.h"

#include "core/xmlstruct.h"
#include "logsink.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QSizePolicy>

using namespace corvane;
using namespace corvane::formloader;
using corvane::test::LogLines;
using corvane::test::parse;

namespace {

// Feeds small XML fragments to loadVariant and loadProperty and checks the QVariant that comes
// back, in type as well as in value. The table test gives each row its own log and its own
// property element, and an invalid expected value stands for input that must give nothing. The
// later tests take what a row cannot hold: compound values checked part by part, conversions that
// read or change a target object, and the reader that has to be installed before an XMLStruct is
// built from an action element.
struct ValueCase {
    const char* label;
    const char* value;  // the value element inside <property name="p">
    QVariant expected;  // invalid: nothing
    const char* logged; // part of a log line, or nullptr
};

TEST(FormValues, ConvertEveryValueElement) {
    // An unknown name ends differently in the two elements. As an enum it gives an invalid
    // variant, while in a set it adds no bits, so a set in which nothing counts is still a valid
    // int 0. Known names are or-ed: AlignRight (2) with AlignVCenter (128) gives 130.
    const ValueCase cases[] = {
        {"bool On", "<bool>On</bool>", true, nullptr},
        {"bool off", "<bool>off</bool>", false, nullptr},
        {"bool FALSE", "<bool>FALSE</bool>", false, nullptr},
        {"bool 1", "<bool>1</bool>", true, nullptr},
        {"bool yes", "<bool>yes</bool>", QVariant(), "Bool?: yes"},
        {"int", "<number>3</number>", 3, nullptr},
        {"double", "<number>3.0</number>", 3.0, nullptr},
        {"trimmed text", "<cstring>  abc </cstring>", QStringLiteral("abc"), nullptr},
        {"string", "<string>Facturación</string>", QStringLiteral("Facturación"), nullptr},
        {"rect", "<rect><x>1</x><y>2</y><width>30</width><height>40</height></rect>", QRect(1, 2, 30, 40), nullptr},
        {"size with one extent", "<size><width>10</width></size>", QSize(10, -1), nullptr},
        {"colour, missing part 0", "<color><red>255</red><blue>16</blue></color>", QColor(255, 0, 16), nullptr},
        {"Qt member", "<enum>NoFocus</enum>", int(Qt::NoFocus), nullptr},
        {"frame member", "<enum>Box</enum>", int(QFrame::Box), nullptr},
        {"size-policy member", "<enum>Expanding</enum>", int(QSizePolicy::Expanding), nullptr},
        {"text format", "<enum>PlainText</enum>", int(Qt::PlainText), nullptr},
        {"GroupBoxPanel", "<enum>GroupBoxPanel</enum>", int(QFrame::StyledPanel), nullptr},
        {"LineEditPanel", "<enum>LineEditPanel</enum>", int(QFrame::StyledPanel), nullptr},
        {"SingleRow", "<enum>SingleRow</enum>", 1, nullptr},
        {"MultiRow", "<enum>MultiRow</enum>", 2, nullptr},
        {"FollowStyle", "<enum>FollowStyle</enum>",
         QStringLiteral("QtWidgets.QTableView {selection-background-color: red;}"), nullptr},
        {"unknown enum", "<enum>NadaDeNada</enum>", QVariant(), nullptr},
        {"set", "<set>AlignRight|AlignVCenter</set>", int(Qt::AlignRight | Qt::AlignVCenter), nullptr},
        {"AutoAll is empty", "<set>AutoAll</set>", 0, nullptr},
        {"unknown names add nothing", "<set>AlignCenter|AutoNone</set>", int(Qt::AlignCenter), nullptr},
        {"icon not registered", "<iconset>logo</iconset>", QStringLiteral("logo"), nullptr},
        {"unknown element", "<date><year>2020</year></date>", QVariant(), "qt3ui: Unknown variant:"},
    };
    for (const ValueCase& c : cases) {
        // A new log for each row, so that a line written for an earlier row cannot satisfy this
        // one.
        LogLines log;
        // The table holds UTF-8 bytes, and the accented text would not compare equal if they were
        // decoded as Latin-1.
        const XmlElement e = parse(QStringLiteral("<property name=\"p\">%1</property>").arg(QString::fromUtf8(c.value)));
        const QVariant got = loadVariant(e);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.label;
        if (c.expected.isValid()) {
            // QVariant converts between numeric types when it compares, so 3 and 3.0 would count
            // as equal. The type check is what keeps the first number row an int and the second a
            // double.
            EXPECT_EQ(got.userType(), c.expected.userType()) << c.label;
            EXPECT_EQ(got, c.expected) << c.label;
        }
        // A null entry leaves the log unchecked; it does not assert that the row logs nothing.
        if (c.logged) {
            EXPECT_TRUE(log.has(QString::fromUtf8(c.logged))) << c.label << ": " << log.lines.join('|').toStdString();
        }
    }
}

TEST(FormValues, SizePolicyAndFont) {
    LogLines log;
    // The file stores policies as Qt's own numbers: 7 is Expanding and 0 is Fixed.
    const QSizePolicy p = loadVariant(parse(QStringLiteral(
        "<property name='sizePolicy'><sizepolicy><hsizetype>7</hsizetype><vsizetype>0</vsizetype>"
        "<horstretch>2</horstretch><verstretch>0</verstretch></sizepolicy></property>"))).value<QSizePolicy>();
    EXPECT_EQ(p.horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(p.verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(p.horizontalStretch(), 2);
    // A number that names no policy is read as Fixed, never as a value outside the enumeration.
    const QSizePolicy odd = loadVariant(parse(QStringLiteral(
        "<property name='sizePolicy'><sizepolicy><hsizetype>9</hsizetype><vsizetype>13</vsizetype>"
        "</sizepolicy></property>"))).value<QSizePolicy>();
    // The policy numbers are sums of flags: 9 is grow (1) and ignore (8), a pair without a name,
    // while 13 adds shrink (4) and is Ignored.
    EXPECT_EQ(odd.horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(odd.verticalPolicy(), QSizePolicy::Ignored);
    const QFont f = loadVariant(parse(QStringLiteral(
        "<property name='font'><font><family>Sans</family><pointsize>13</pointsize><bold>1</bold>"
        "<underline>1</underline></font></property>"))).value<QFont>();
    EXPECT_EQ(f.family(), QStringLiteral("Sans"));
    EXPECT_EQ(f.pointSize(), 13);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
    // An unsupported style is reported and skipped; the family, size and weight around it are
    // still applied.
    EXPECT_TRUE(log.has(QStringLiteral("unknown font style type underline")));
}

TEST(FormValues, WordBreakFirstSwitchesWordWrapOn) {
    QLabel on, off;
    // The label is passed in because word wrap is a side effect on the target, not part of the
    // returned value. Only the leading position triggers it, and in both orders WordBreak leaves
    // the alignment bits alone.
    const QVariant a = loadVariant(parse(QStringLiteral("<property name='alignment'><set>WordBreak|AlignVCenter</set></property>")), &on);
    const QVariant b = loadVariant(parse(QStringLiteral("<property name='alignment'><set>AlignVCenter|WordBreak</set></property>")), &off);
    EXPECT_TRUE(on.wordWrap());
    EXPECT_FALSE(off.wordWrap());
    EXPECT_EQ(a.toInt(), int(Qt::AlignVCenter));
    EXPECT_EQ(b.toInt(), int(Qt::AlignVCenter));
}

TEST(FormValues, EnumFallsBackToTheTargetsOwnMembers) {
    QLabel label;  // QLabel has no enum of its own, QFrame's are found first
    EXPECT_EQ(loadVariant(parse(QStringLiteral("<property name='s'><enum>Sunken</enum></property>")), &label).toInt(),
              int(QFrame::Sunken));
    QObject plain;
    // A plain QObject declares no such name, so this creates a dynamic property for the lookup to
    // find.
    plain.setProperty("LogText", 0);
    const QVariant v = loadVariant(parse(QStringLiteral("<property name='f'><enum>LogText</enum></property>")), &plain);
    // The expected value is 0, which toInt also returns for an invalid variant, so validity has to
    // be settled first.
    ASSERT_TRUE(v.isValid());
    EXPECT_EQ(v.toInt(), 0);
}

TEST(FormValues, PropertyReaderServesTheRecordReader) {
    installPropertyReader();
    const auto p = loadProperty(parse(QStringLiteral("<property name='text'><string>Hola</string></property>")));
    EXPECT_EQ(p.first, QStringLiteral("text"));
    EXPECT_EQ(p.second, QVariant(QStringLiteral("Hola")));
    const XmlElement action = parse(QStringLiteral(
        "<action><property name='name'><cstring>aNuevo</cstring></property><property name='enabled'><bool>false</bool></property></action>"));
    // XMLStruct takes the element by pointer, which is why the action is a named local. Each
    // property element becomes one key with its converted value, so enabled is a real bool and not
    // the text false.
    XMLStruct s(&action);
    EXPECT_EQ(s.value(QStringLiteral("name")), QVariant(QStringLiteral("aNuevo")));
    EXPECT_EQ(s.value(QStringLiteral("enabled")), QVariant(false));
}

}  // namespace
