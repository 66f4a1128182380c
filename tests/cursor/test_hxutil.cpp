/*
 * Pins the results of the HXUtil helpers with fixed inputs: Spanish number words, euro amounts,
 * thousands grouping, rounding, check characters, dates, XML loading and progress dialogs. The
 * table-driven tests loop over a local array and stream the input into the assertion, so a failure
 * names its case. Where log output matters, a sink gathers messages into a local list; it captures
 * that list by reference, so it is removed before the test ends. The progress dialogs sit on a
 * stack whose size is read through the class, so the last test pops whatever it pushes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDomDocument>
#include <QProgressDialog>

#include "core/logging.h"
#include "cursor/hxutil.h"

using namespace corvane;

TEST(HXUtilWords, NumberWords) {
    // The texts are compared to the last blank: 200 keeps a trailing space and 1500000 has two
    // spaces before MIL. The two cases in the millions come in capitals, the smaller ones in lower
    // case, and 1000000000 is the first value to get the capacity message.
    struct Case { qlonglong n; const char* want; } cases[] = {
        {0, ""}, {21, "veintiun"}, {29, "veintinueve"}, {30, "treinta"}, {31, "treinta y uno"},
        {100, "cien"}, {101, "ciento uno"}, {200, "doscientos "}, {999, "novecientos noventa y nueve"},
        {1000, "mil "}, {1001, "mil uno"}, {2500, "dos mil quinientos "}, {25300, "veinticinco mil trescientos "},
        {100000, "cien mil "}, {1500000, "UN MILLON QUINIENTOS  MIL "},
        {999999999, "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE"},
        {1000000000, "Sólo hay capacidad hasta mil millones"},
    };
    for (const auto& c : cases) EXPECT_EQ(HXUtil::enLetra(c.n), QString::fromUtf8(c.want)) << c.n;
    // A negative number throws here instead of giving an empty text, which is what 0 gives.
    EXPECT_THROW(HXUtil::unidades(-1), HXUtilValueError);
    EXPECT_THROW(HXUtil::centenamillar(-5), HXUtilValueError);
}

TEST(HXUtilWords, Currency) {
    setStderrLogging(false);
    HXUtil u;
    // Euros and cents are worded apart and a zero part is left out, so 0.29 names no euros and 2.0
    // no cents. 1.999 rounds to 200 hundredths; the carry must reach the euros, which gives DOS
    // EUROS.
    struct Case { double n; const char* want; } cases[] = {
        {1.5, "UNO EUROS CON CINCUENTA CÉNTIMOS"},
        {-0.25, "MENOS VEINTICINCO CÉNTIMOS"},
        {0.29, "VEINTINUEVE CÉNTIMOS"},  // cents rounded, not truncated
        {2.0, "DOS EUROS"},
        {1.999, "DOS EUROS"},
    };
    for (const auto& c : cases) EXPECT_EQ(u.enLetraMonedaEuro(c.n), QString::fromUtf8(c.want)) << c.n;
    // From 10^9 up the capacity text, without casting a value beyond 64 bits; NaN writes nothing.
    const QString beyond = QString::fromUtf8("SÓLO HAY CAPACIDAD HASTA MIL MILLONES EUROS");
    for (double n : {1e9, 1e20, std::numeric_limits<double>::infinity()}) EXPECT_EQ(u.enLetraMonedaEuro(n), beyond) << n;
    EXPECT_EQ(u.enLetraMonedaEuro(-std::numeric_limits<double>::infinity()), "MENOS " + beyond);
    EXPECT_EQ(u.enLetraMonedaEuro(std::nan("")), "");
    // As a double, 0.29 * 100 comes to slightly less than 29, so cutting it gives 28 where the
    // currency text above says 29.
    EXPECT_EQ(HXUtil::partDecimal(0.29), 28);  // the truncating accessor stays as it is
    EXPECT_EQ(HXUtil::partDecimal(2.567), 56);
}

TEST(HXUtilNumbers, FormatAndRound) {
    setStderrLogging(false);
    HXUtil u;
    // Input has a decimal point; output groups with points and has a decimal comma. The sign stays
    // out of the grouping: -123456.5 has six integer digits and must not become -.123.456,5.
    struct F { const char* in; const char* want; } fm[] = {
        {"1234567.89", "1.234.567,89"}, {"-1234", "-1.234"}, {"123", "123"}, {"-123456.5", "-123.456,5"}, {"1000", "1.000"},
    };
    for (const auto& c : fm) EXPECT_EQ(u.formatoMiles(c.in), QString(c.want)) << c.in;

    // 0.125 is an exact tie in binary and goes to the even digit, 0.12. The 2.5 below goes to 2
    // for the same reason, where rounding halves up would give 3.
    EXPECT_EQ(HXUtil::buildNumber(0.125, "", 2), QVariant("0.12"));
    EXPECT_EQ(HXUtil::buildNumber(0.135, "", 2), QVariant("0.14"));
    // A null text counts as zero and still gets its two decimals.
    EXPECT_EQ(HXUtil::buildNumber(QString(), "", 2), QVariant("0.00"));
    EXPECT_EQ(HXUtil::buildNumber(2.5, "float", 0), QVariant(2.0));
    EXPECT_EQ(HXUtil::buildNumber(-1.005, "", 1), QVariant("-1.0"));
}

TEST(HXUtilChecks, DniAndBankDigit) {
    // The letter depends on the number modulo 23: 12345678 leaves 14, which is Z, and 0 leaves 0,
    // which is T.
    EXPECT_EQ(HXUtil::letraDni(12345678), "Z");
    EXPECT_EQ(HXUtil::letraDni(0), "T");
    // With the bank weights 1, 2, 4, 8, 5, 10, 9, 7, 3, 6 the digits add up to 280; 280 mod 11 is
    // 5, and 11 - 5 gives 6.
    EXPECT_EQ(HXUtil::calcularDC("1234567890"), "6");
    EXPECT_EQ(HXUtil::calcularDC("0000000000"), "0");  // 11 becomes 0
    // A text that is no string of digits has no check digit.
    for (const char* bad : {"12a4567890", "123456789-", " 123", "\xd9\xa1\xd9\xa2"})
        EXPECT_TRUE(HXUtil::calcularDC(QString::fromUtf8(bad)).isNull()) << bad;
}

TEST(HXUtilDates, Conversions) {
    // A nullptr in amd or dma skips that direction for the row. Eight digits without separators
    // are read in the order each function expects, and a time after the T is dropped.
    struct Case { const char* in; const char* amd; const char* dma; } cases[] = {
        {"25/12/2018", "2018-12-25", nullptr},
        {"25122018", "2018-12-25", nullptr},
        {"25-12-2018T10:00:00", "2018-12-25", nullptr},
        {"2018-12-25", "25-12-2018", "25-12-2018"},  // a year-month-day text swaps its first and third parts
        {"20181225", nullptr, "25-12-2018"},
    };
    for (const auto& c : cases) {
        if (c.amd) { EXPECT_EQ(HXUtil::dateDMAtoAMD(QString(c.in)), QVariant(c.amd)) << c.in; }
        if (c.dma) { EXPECT_EQ(HXUtil::dateAMDtoDMA(QString(c.in)), QVariant(c.dma)) << c.in; }
    }
    EXPECT_FALSE(HXUtil::dateDMAtoAMD(QString()).isValid());

    // 2020 is a leap year: two days after 28 February is 1 March. Months and years clamp to the
    // last day of the target month, so 31 January plus one month is 29 February. In the day count,
    // 31 + 29 gives 60.
    EXPECT_EQ(HXUtil::addDays(QString("2020-02-28"), 2), QVariant(QDate(2020, 3, 1)));
    EXPECT_EQ(HXUtil::addMonths(QDate(2020, 1, 31), 1), QVariant(QDate(2020, 2, 29)));
    EXPECT_EQ(HXUtil::addYears(QDate(2020, 2, 29), 1), QVariant(QDate(2021, 2, 28)));
    EXPECT_EQ(HXUtil::daysTo(QString("2020-01-01T00:00"), QDate(2020, 3, 1)), QVariant(qlonglong(60)));

    QStringList lines;
    int id = addLogSink([&](const LogRecord& r) { lines << r.message; });
    // An int and a double are not taken as dates: both calls return an invalid variant and log one
    // line.
    EXPECT_FALSE(HXUtil::addDays(42, 1).isValid());
    EXPECT_FALSE(HXUtil::daysTo(QVariant(), QString("2020-01-01")).isValid());
    EXPECT_FALSE(HXUtil::daysTo(3.5, QString("2020-01-01")).isValid());
    removeLogSink(id);
    ASSERT_EQ(lines.size(), 2);  // none is not reported
    EXPECT_TRUE(lines[0].startsWith("addDays: No reconozco el tipo de dato"));
    EXPECT_TRUE(lines[1].startsWith("daysTo: No reconozco el tipo de dato"));
}

TEST(HXUtilOther, DigestsXmlAndFiles) {
    setStderrLogging(false);
    EXPECT_EQ(HXUtil::sha1("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_TRUE(HXUtil::isHXDefFile("<!DOCTYPE TMD><TMD/>"));
    EXPECT_TRUE(HXUtil::isHXDefFile("<ACTIONS>"));
    // The marker has to open the text; one leading blank is enough to refuse it.
    EXPECT_FALSE(HXUtil::isHXDefFile(" <!DOCTYPE TMD>"));
    // Holds only where the tests run on Linux.
    EXPECT_EQ(HXUtil::getOS(), "LINUX");

    QStringList lines;
    int id = addLogSink([&](const LogRecord& r) { lines << r.message; });
    QDomDocument doc;
    // The two failing loads write one message each and the good one writes none, which is why two
    // lines are expected below.
    EXPECT_FALSE(HXUtil::domDocumentSetContent(doc, ""));
    EXPECT_FALSE(HXUtil::domDocumentSetContent(doc, "<a><b></a>"));
    EXPECT_TRUE(HXUtil::domDocumentSetContent(doc, "<a><b/></a>"));
    removeLogSink(id);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("Se ha intentado cargar un fichero XML vacío"));
    EXPECT_TRUE(lines[1].startsWith("Error en fichero XML.\nError : ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("\nLinea : 1\nColumna : "));
}

TEST(HXUtilProgress, StackActsOnTop) {
    HXUtil u;
    u.setProgress(3);  // empty stack: nothing happens
    u.destroyProgressDialog();
    QProgressDialog* a = u.createProgressDialog("A", 10);
    QProgressDialog* b = u.createProgressDialog("B", 5);
    EXPECT_EQ(HXUtil::progressDialogCount(), 2);
    // Value and maximum go to the dialog created last, so a must keep its maximum of 10.
    u.setProgress(4);
    u.setTotalSteps(8);
    EXPECT_EQ(b->value(), 4);
    EXPECT_EQ(b->maximum(), 8);
    EXPECT_EQ(a->maximum(), 10);
    // Popping b leaves a on top, so the label text set next lands on a. Neither pointer is used
    // after its own dialog has been popped.
    u.destroyProgressDialog();
    u.setLabelText("x");
    EXPECT_EQ(a->labelText(), "x");
    u.destroyProgressDialog();
    EXPECT_EQ(HXUtil::progressDialogCount(), 0);
}
