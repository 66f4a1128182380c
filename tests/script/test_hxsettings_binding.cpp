// HXSettings as scripts see it.
#include "pyembed.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "core/hxsettings.h"

using corvane::PyRef;
namespace test = corvane::test;

namespace {

// Scripts write settings through HXSettings and read them back, and the expectations are
// themselves Python expressions evaluated in the interpreter. The interpreter starts once for the
// suite; before each test the stored entries are cleared and s is bound to a new HXSettings, so no
// test relies on values left by another.
class HXSettingsBindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startInterpreter(); }
    void SetUp() override {
        // The store is emptied from C++, under the organization and application names that
        // HXSettings declares, before the script object is created.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(corvane::HXSettings::kOrganization),
                  QString::fromLatin1(corvane::HXSettings::kApplication))
            .clear();
        ASSERT_TRUE(test::exec(QStringLiteral("from _corvane import HXSettings\ns = HXSettings()\n")));
    }
    static void expectTrue(const char* expression) {
        PyRef r = test::eval(QString::fromUtf8(expression));
        // Identity with True is required, so an expression that yields 1 or a non-empty list fails
        // too.
        EXPECT_EQ(r.get(), Py_True) << expression;
    }
};

TEST_F(HXSettingsBindingTest, ValuesRoundTripWithNoneKeptApart) {
    ASSERT_TRUE(test::exec(QStringLiteral(
        "s.writeEntry('rucomportamiento/deleteCache', True)\n"
        "s.writeEntry('a/texto', 'ñu')\n"
        "s.writeEntry('a/vacio', '')\n"
        "s.writeEntry('a/num', 12)\n"
        "s.writeEntry('a/real', '2.5')\n"
        "s.writeEntry('a/True', 'True')\n"
        "s.writeEntryList('a/uno', ['solo'])\n"
        "s.writeEntryList('a/varios', ['x', 'y'])\n"
        "s.writeEntryList('a/ninguno', [])\n")));
    // The less obvious rules: the stored string 'True' reads as False where the stored bool reads
    // as True; an empty string counts as missing, so 'a/vacio' gives 'def' or None; a list of one
    // item is still read as a list.
    const char* const checks[] = {
        "s.readBoolEntry('rucomportamiento/deleteCache') is True",
        "s.readBoolEntry('a/True') is False",
        "s.readBoolEntry('a/missing') is False",
        "s.readBoolEntry('a/missing', None) is None",
        "s.readEntry('a/texto') == 'ñu'",
        "s.readEntry('a/missing') is None",
        "s.readEntry('a/missing', 'def') == 'def'",
        "s.readEntry('a/vacio', 'def') == 'def'",
        "s.readEntry('a/vacio') is None",
        "s.readNumEntry('a/num') == 12",
        "s.readNumEntry('a/missing') == 0",
        "s.readNumEntry('a/missing', 7) == 7",
        "s.readDoubleEntry('a/real') == 2.5",
        "type(s.readDoubleEntry('a/missing', 3)) is float",
        "s.readListEntry('a/uno') == ['solo']",
        "s.readListEntry('a/varios') == ['x', 'y']",
        "s.readListEntry('a/ninguno') == []",
        "s.readListEntry('a/missing') == []",
        "HXSettings().readEntry('a/texto') == 'ñu'",
    };
    for (const char* c : checks) expectTrue(c);
}

TEST_F(HXSettingsBindingTest, NonNumbersRaiseValueErrorToTheScript) {
    ASSERT_TRUE(test::exec(QStringLiteral(
        "s.writeEntry('a/texto', 'abc')\n"
        "errors = []\n"
        "for read in (s.readNumEntry, s.readDoubleEntry):\n"
        "    try:\n"
        "        read('a/texto')\n"
        "    except ValueError as e:\n"
        "        errors.append(str(e))\n")));
    // The order follows the loop, integer read first, and the texts are those Python's own int()
    // and float() give for 'abc'.
    expectTrue("errors == [\"invalid literal for int() with base 10: 'abc'\","
               " \"could not convert string to float: 'abc'\"]");
}

}  // namespace
