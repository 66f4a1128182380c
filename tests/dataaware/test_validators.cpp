// The field editor's number validators, one table of cases.
#include <gtest/gtest.h>

#include "dataaware/hxvalidators.h"
#include "legacy/numberlocale.h"

#include <functional>
#include <memory>

using namespace corvane;

namespace {

// state and output are checked separately, because a validator may accept a text and still rewrite
// it.
struct Case {
    const char* kind;
    const char* input;
    QValidator::State state;
    const char* output;  // the text after validation
};

// A kind other than "uint" and "int3" gets the double validator, so a misspelt kind in the table
// is not reported here but tested as a double with two decimals.
std::unique_ptr<QValidator> make(const QString& kind) {
    if (kind == QLatin1String("uint")) return std::make_unique<HXUIntValidator>(0, 100);
    if (kind == QLatin1String("int3")) return std::make_unique<HXIntValidator>(-999, 999);
    return std::make_unique<HXDoubleValidator>(-999999, 999999, 2);
}

class ValidatorTest : public ::testing::TestWithParam<Case> {
protected:
    // Runs before the test body makes its validator. The fixed source makes the comma the decimal
    // separator, so a row such as "12." giving "12," does not depend on the locale of the machine.
    void SetUp() override {
        legacy::setNumberLocaleSource(
            [] { return legacy::NumberLocale{QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral(",")}; });
    }
    // Takes the test's lambda out again, so that its Spanish locale does not carry over to later
    // tests in the process.
    void TearDown() override { legacy::setNumberLocaleSource(nullptr); }
};

TEST_P(ValidatorTest, Validates) {
    const Case& c = GetParam();
    auto v = make(QString::fromLatin1(c.kind));
    QString text = QString::fromUtf8(c.input);
    // validate takes both text and position by reference, hence the named variable. It starts
    // behind the last character, where the cursor stands after typing.
    int pos = text.size();
    EXPECT_EQ(v->validate(text, pos), c.state) << c.kind << " '" << c.input << "'";
    EXPECT_EQ(text, QString::fromUtf8(c.output)) << c.kind << " '" << c.input << "'";
}

// An Invalid row repeats its input as output: a refused text must come back unchanged.
const Case kCases[] = {
    // uint: 0 to 1000000000 whatever the range given; no sign.
    {"uint", "", QValidator::Acceptable, ""},
    {"uint", "1000000000", QValidator::Acceptable, "1000000000"},
    {"uint", "1000000001", QValidator::Invalid, "1000000001"},
    {"uint", "-", QValidator::Invalid, "-"},
    {"uint", "-5", QValidator::Invalid, "-5"},
    {"uint", "a", QValidator::Invalid, "a"},
    // int with three integer digits.
    {"int3", "", QValidator::Acceptable, ""},
    {"int3", "-999", QValidator::Acceptable, "-999"},
    {"int3", "999", QValidator::Acceptable, "999"},
    {"int3", "1000", QValidator::Invalid, "1000"},
    {"int3", "-1000", QValidator::Invalid, "-1000"},
    {"int3", "-", QValidator::Acceptable, "-"},
    {"int3", "+", QValidator::Acceptable, "+"},
    // A lone letter would be stored as 0: rejected.
    {"int3", "x", QValidator::Invalid, "x"},
    {"int3", "*", QValidator::Invalid, "*"},
    // double with two decimals under a comma separator.
    {"double", "-", QValidator::Invalid, "-"},
    {"double", "-5", QValidator::Acceptable, "-5"},
    {"double", "-5,25", QValidator::Acceptable, "-5,25"},
    {"double", "12.", QValidator::Acceptable, "12,"},
    {"double", "3,50", QValidator::Acceptable, "3,50"},
    {"double", "3,505", QValidator::Invalid, "3,505"},
    {"double", "x", QValidator::Invalid, "x"},
    {"double", ",", QValidator::Acceptable, ","},
};

INSTANTIATE_TEST_SUITE_P(Table, ValidatorTest, ::testing::ValuesIn(kCases));

}  // namespace
