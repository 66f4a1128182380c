// The mail, spreadsheet and HTTP classes as scripts reach them.
#include "tests/script/pyembed.h"
#include "tests/script/runtimefixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace test = corvane::test;

namespace {

// Drives the Python bindings by running script text and then checking Python expressions. The
// suite starts the interpreter once, and names that exec() creates are there for the later eval()
// and exec() calls of the same test, so the order of the steps matters. The last test also starts
// the runtime and runs its script inside the runtime's own namespace, where the classes have other
// names and need no import.
class NetBindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startInterpreter(); }
    static void expectTrue(const QString& expression) {
        // The result is compared with the True object itself, so an expression that is merely
        // truthy, such as 1 or a filled list, fails. Expressions therefore end in a comparison or
        // a bool.
        corvane::PyRef r = test::eval(expression);
        EXPECT_EQ(r.get(), Py_True) << expression.toStdString();
    }
};

TEST_F(NetBindingTest, SmtpClient) {
    // The lambda keeps the second signal argument, so seen collects the status codes in the order
    // they were emitted.
    ASSERT_TRUE(test::exec(QStringLiteral("import _corvane\n"
                                          "c = _corvane.HXSmtpClient()\n"
                                          "seen = []\n"
                                          "c.statusChanged.connect(lambda t, n: seen.append(n))\n")));
    // Strings that were never set reach Python as None, not as an empty string.
    expectTrue(QStringLiteral("c.lastStatusMsg() is None and c.mimeType() is None"));
    expectTrue(QStringLiteral("c.lastStateCode() == _corvane.HXSmtpClient.Init == 0"));
    expectTrue(QStringLiteral("_corvane.HXSmtpClient.SendOk == 11 and _corvane.HXSmtpClient.TlsConnection == 2"));
    ASSERT_TRUE(test::exec(QStringLiteral("c.setFrom('a@example.com'); c.setPort(2525); c.setTo('b@example.com')\n"
                                          "c.changeStatus('hola', 13)\n")));
    // The getter is called from_ because from is a reserved word in Python.
    expectTrue(QStringLiteral("c.from_() == 'a@example.com' and c.port() == 2525 and c.to() == 'b@example.com'"));
    // changeStatus() both stores the text and emits the signal. The single entry in seen also
    // shows that the three setters before it emitted no status.
    expectTrue(QStringLiteral("c.lastStatusMsg() == 'hola' and seen == [13]"));
}

TEST_F(NetBindingTest, SpreadsheetFromScript) {
    QTemporaryDir dir;
    // opIn() takes a list of styles, a single style, a string, a float, an int, a bool and None
    // here. The row is closed before its sheet.
    ASSERT_TRUE(test::exec(QStringLiteral("import _corvane as z\n"
                                          "style = z.KZOdsStyle()\n"
                                          "gen = z.KZOdsGenerator()\n"
                                          "sheet = z.KZOdsSheet(z.KZOdsSpreadSheet(gen), 'Hoja')\n"
                                          "row = z.KZOdsRow(sheet)\n"
                                          "row.addBgColor(z.KZOdsColor(15198183))\n"
                                          "row.opIn([style.Align_center, style.Text_bold])\n"
                                          "row.opIn(style.Border_bottom)\n"
                                          "row.opIn('Nombre')\n"
                                          "row.setFixedPrecision(2)\n"
                                          "row.opIn(2.345)\n"
                                          "row.opIn(7)\n"
                                          "row.opIn(True)\n"
                                          "row.opIn(None)\n"
                                          "row.close()\n"
                                          "sheet.close()\n")));
    expectTrue(QStringLiteral("sheet.rowsCount() == 1"));
    // Reading a style attribute twice gives two separate objects with the same name.
    expectTrue(QStringLiteral("style.Text_bold is not style.Text_bold and style.Text_bold.name() == 'Bold'"));
    expectTrue(QStringLiteral("z.KZOdsColor(255) == 'ff'"));
    const QString path = dir.filePath(QStringLiteral("hoja"));
    // The raw string keeps backslashes in the temporary path from being read as escapes. The path
    // has no extension; the writer adds .ods.
    ASSERT_TRUE(test::exec(QStringLiteral("gen.generateOds(r'%1')\n").arg(path)));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".ods")));
    // A failed write has to arrive as OSError, since another kind of exception would escape the
    // except clause.
    ASSERT_TRUE(test::exec(QStringLiteral("try:\n"
                                          "    gen.generateOds('/nonexistent-folder/x')\n"
                                          "    failed = False\n"
                                          "except OSError:\n"
                                          "    failed = True\n")));
    expectTrue(QStringLiteral("failed"));
}

TEST_F(NetBindingTest, NetworkGetter) {
    // No get() is called, so nothing is requested from port 1; this covers the constructor, the
    // signal and the url property.
    ASSERT_TRUE(test::exec(QStringLiteral("import _corvane\n"
                                          "n = _corvane.HXNetwork('http://127.0.0.1:1')\n"
                                          "n.finished.connect(lambda: None)\n")));
    expectTrue(QStringLiteral("n.url == 'http://127.0.0.1:1'"));
}

TEST_F(NetBindingTest, ScriptNamesOfTheNamespace) {
    test::startRuntime();
    QTemporaryDir dir;
    // The asserts run inside the script, so a failed one surfaces as a failed run. Styles are read
    // from KZOdsStyle itself here, without making an instance first.
    ASSERT_TRUE(test::runInNamespace(QStringLiteral(
        "c = KZSmtpClient()\n"
        "assert c.lastStateCode() == 0 and KZSmtpClient.SendOk == KZS.SmtpSendOk == 11\n"
        "gen = KZOdsGenerator()\n"
        "sheet = KZOdsSheet(KZOdsSpreadSheet(gen), 'Hoja')\n"
        "row = KZOdsRow(sheet)\n"
        "row.addBgColor(KZOdsColor(15198183))\n"
        "row.opIn([KZOdsStyle.Align_center, KZOdsStyle.Text_bold])\n"
        "row.opIn('Nombre')\n"
        "row.close()\n"
        "sheet.close()\n"
        "assert KZOdsStyle.Text_bold.name() == 'Bold'\n"
        "gen.generateOds(r'%1')\n").arg(dir.filePath(QStringLiteral("x")))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("x.ods"))));
}

}  // namespace
