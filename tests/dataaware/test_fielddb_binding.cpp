// The field editor and its validators as scripts see them.
#include "../script/pyembed.h"

#include "fielddbfixture.h"
#include "script/pycall.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs a Python script against the field editor and the validators and checks the results with
// Python expressions. The interpreter is started once for the suite, after the database. The form
// is passed in as an attribute of __main__, the script builds and edits the widget there, and the
// later expressions read the names it left behind, so they depend on it having run.
class FieldBindingTest : public FieldDb {
protected:
    static void SetUpTestSuite() {
        FieldDb::SetUpTestSuite();
        startInterpreter();
    }
    // The result is compared with the True object itself, so an expression that is merely truthy,
    // such as a non-empty string, fails. An and chain yields its last operand, which must
    // therefore be a boolean.
    static void expectTrue(const char* expression) {
        PyRef r = eval(QString::fromUtf8(expression));
        EXPECT_EQ(r.get(), Py_True) << expression;
    }
};

TEST_F(FieldBindingTest, ScriptBindsEditsAndValidates) {
    cursorIn(HXSqlCursor::Insert);
    PyRef form = script::toPython(QVariant::fromValue<QObject*>(form_.get()));
    ASSERT_TRUE(form.get());
    // PyImport_AddModule() returns a borrowed reference, so it is not wrapped in a PyRef.
    ASSERT_EQ(PyObject_SetAttrString(PyImport_AddModule("__main__"), "form", form.get()), 0);
    ASSERT_TRUE(corvane::test::exec(QStringLiteral(
        "from _corvane import HXFieldDB, HXIntValidator, HXUIntValidator, HXDoubleValidator\n"
        "from PyQt5.QtGui import QValidator\n"
        "f = HXFieldDB(form)\n"
        "f.setFieldName('nombre')\n"
        "f.load()\n"
        "f.refresh()\n"
        "f.setValue('Pepa')\n"
        "typed = []\n"
        "f.textChanged.connect(lambda t: typed.append(t))\n"
        "f.setValue('Juan')\n"
        "iv = HXIntValidator(-999, 999)\n"
        "uv = HXUIntValidator(0, 10)\n"
        "f.setEchoMode(2)\n"
        "f.setName('fdbNombre')\n"
        "f.insertAccel()\n"
        "f.toggleAutoCompletion()\n")));
    expectTrue("f.loaded() and f.cursor().table() == 'fichas'");
    expectTrue("f.cursor().valueBuffer('nombre') == 'Juan' and f.value() == 'Juan'");
    // The slot is connected after Pepa was set, so only Juan is recorded.
    expectTrue("typed == ['Juan']");
    expectTrue("f.echoMode() == 2 and f.editor().echoMode() == 2 and f.name() == 'fdbNombre'");
    expectTrue("f.hideAutoCompletion() is False and f.pixmap().isNull()");
    expectTrue("iv.validate('1000', 4)[0] == QValidator.Invalid and iv.validate('-999', 4)[0] == QValidator.Acceptable");
    expectTrue("uv.validate('1000000000', 10)[0] == QValidator.Acceptable and uv.validate('-', 1)[0] == QValidator.Invalid");
}

}  // namespace
