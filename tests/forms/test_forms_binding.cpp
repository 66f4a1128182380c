// The forms as scripts see them: the record form's validateForm hook on its
// interface, its members and buttons, the search form built and run from
// Python, answering the chosen field's value or False, the notifications to the
// test module and the XML export.
#include "../script/pyembed.h"

#include "../application/fakeproject.h"

#include "../cursor/cursorfixture.h"
#include "forms/hxformdb.h"
#include "forms/hxformrecorddb.h"
#include "application/hxapplication.h"
#include "script/pycall.h"

#include <QDomDocument>

using namespace corvane;
using namespace corvane::test;

namespace {

// Puts C++ forms into the embedded interpreter under the name f, lets Python snippets drive them
// and checks the outcome from both sides. A script interface is a Python object assigned to
// f.iface; it has to be there before the form is loaded, initialised or shown, so that its hooks
// are found. Results are read back as Python expressions, table contents, calls recorded by a fake
// project or captured output. Closed forms are deleted later, so several tests deliver the pending
// deletions before they go on.
class FormsBindingTest : public CursorDb {
protected:
    // The interpreter is started once for the suite, ahead of the first SetUp, which already runs
    // Python code.
    static void SetUpTestSuite() { startInterpreter(); }
    void SetUp() override {
        qputenv("CORVANE_TEST_DATA", CORVANE_TEST_DATA_DIR);
        CursorDb::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        seedCustomers();
        // The qualified name is needed: inside the fixture, plain exec is the one that runs SQL.
        // The imported names stay available to the snippets of the tests.
        ASSERT_TRUE(corvane::test::exec(
            "from _corvane import HXSqlCursor, HXFormDB, HXFormRecordDB, HXFormSearchDB\n"
            "from PyQt5.QtCore import QTimer\n"));
    }
    // Compares identity with Python's True, so a merely truthy result such as 1 or a non-empty
    // string fails.
    static void expectTrue(const char* expression) {
        PyRef r = eval(QString::fromUtf8(expression));
        EXPECT_EQ(r.get(), Py_True) << expression;
    }
    int customers() { return scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(); }
};

// The master form of clientes, known to Python as f.
HXFormDB* boundMasterForm() {
    auto action = std::make_shared<HXAction>(QStringLiteral("clientes"));
    action->setTable(QStringLiteral("clientes"));
    auto* form = new HXFormDB(nullptr, action);
    form->setup(false);
    // Declared before the wrapper so that it is destroyed after it: the reference is then released
    // while the lock is still held. The module keeps its own reference to the form.
    script::GilLock lock;
    PyRef w = script::wrap(form);
    PyObject_SetAttrString(PyImport_AddModule("__main__"), "f", w.get());
    return form;
}

TEST_F(FormsBindingTest, ValidateFormHookDecidesTheAccept) {
    struct Case {
        const char* iface;
        // Starting from two customers, None refuses the accept like a false value, while True or
        // an interface without the hook lets the third row in.
        int rows;
    } cases[] = {
        {"class I:\n    def validateForm(self): return None\n", 2},
        {"class I:\n    def validateForm(self): return True\n", 3},
        {"class I:\n    pass\n", 3},
    };
    for (const Case& k : cases) {
        auto action = std::make_shared<HXAction>(QStringLiteral("clientes"));
        action->setTable(QStringLiteral("clientes"));
        auto* c = new HXSqlCursor(QStringLiteral("clientes"), true, db());
        c->setModeAccess(HXSqlCursor::Insert);
        c->refreshBuffer();
        auto* form = new HXFormRecordDB(c, nullptr, action);
        form->setup(false);
        {
            // The lock ends with this block, before the snippet below runs and takes over.
            script::GilLock lock;
            PyRef w = script::wrap(form);
            PyObject* main = PyImport_AddModule("__main__");
            PyObject_SetAttrString(main, "f", w.get());
        }
        // The interface is attached before the show, and the form's own cursor is filled through
        // its Python member.
        ASSERT_TRUE(corvane::test::exec(QString::fromUtf8(k.iface) + "f.iface = I()\n"
                                        "f.show()\n"
                                        "f.cursor_.setValueBuffer('codcliente', '000009')\n"
                                        "f.cursor_.setValueBuffer('nombre', 'Eva')\n"
                                        "f.accept()\n"));
        EXPECT_EQ(customers(), k.rows) << k.iface;
        expectTrue("f.formClassName() == 'FormRecordDB' and f.formName() == 'formRecordclientes'");
        expectTrue("f.pushButtonAccept.toolTip() == 'Aceptar los cambios y cerrar formulario (F10)'");
        // A refused accept leaves the form open, so it is cancelled here; after an accepted one
        // there is nothing to do.
        ASSERT_TRUE(corvane::test::exec("if f.isVisible(): f.reject()\n"));
        exec("DELETE FROM clientes WHERE codcliente = '000009'");
        // This cursor was created without an owner, so the test deletes it once the form is
        // closed.
        delete c;
    }
}

// The master form with a script interface: preloadMainFilter's answer, one init
// then one formReady however often the form is shown.
TEST_F(FormsBindingTest, MasterFormHooksRunOnce) {
    struct Case {
        const char* filter;
        // The filters are Python source. After both levels of escaping, the second one evaluates
        // to codpais = 'ES'.
        const char* expected;
    } cases[] = {{"''", ""}, {"'codpais = \\'ES\\''", "codpais = 'ES'"}};
    for (const Case& k : cases) {
        HXFormDB* form = boundMasterForm();
        ASSERT_TRUE(corvane::test::exec(QStringLiteral("class I:\n"
                                                       "    def __init__(self): self.calls = []\n"
                                                       "    def init(self): self.calls.append('init')\n"
                                                       "    def preloadMainFilter(self): return %1\n"
                                                       "i = I()\n"
                                                       "f.iface = i\n"
                                                       "f.formReady.connect(lambda: i.calls.append('ready'))\n")
                                            .arg(QString::fromUtf8(k.filter))));
        // Loading and initialising by hand makes the cursor's filter available before the first
        // show. The shows that follow must not run init again.
        form->load();
        form->initForm();
        ASSERT_NE(form->cursor(), nullptr);
        EXPECT_EQ(form->cursor()->mainFilter(), QString::fromUtf8(k.expected)) << k.filter;
        form->show();
        // The condition is never true, so this simply runs the event loop for 100 ms and gives a
        // delayed formReady time to arrive.
        waitFor([] { return false; }, 100);
        form->hide();
        form->show();
        waitFor([] { return false; }, 100);
        expectTrue("i.calls == ['init', 'ready']");
        expectTrue("f.cursor_ is not None and f.formClassName() == 'FormDB' and f.name() == 'formclientes'");
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FormsBindingTest, SearchFormFromAScript) {
    // Each timer is armed before exec_, which blocks until its form is answered. The three
    // searches cover a chosen record, a cancelled one that answers False although a field was
    // asked for, and a form without a cursor, which answers None.
    ASSERT_TRUE(corvane::test::exec(
        "c = HXSqlCursor('clientes')\n"
        "c.setAction('clientes')\n"
        "c.select()\n"
        "c.first()\n"
        "s = HXFormSearchDB(c)\n"
        "QTimer.singleShot(50, c.recordChoosed.emit)\n"
        "chosen = s.exec_('codcliente')\n"
        "s.close()\n"
        "s2 = HXFormSearchDB(c)\n"
        "QTimer.singleShot(50, s2.reject)\n"
        "left = s2.exec_('codcliente')\n"
        "none = HXFormSearchDB(None).exec_()\n"));
    expectTrue("chosen == '000001'");
    expectTrue("left is False");
    expectTrue("none is None");
}

// A master form with a script interface, bound and initialised.
HXFormDB* scriptedMasterForm() {
    HXFormDB* form = boundMasterForm();
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_TRUE(corvane::test::exec("class I:\n    def init(self): pass\nf.iface = I()\n"));
    form->load();
    form->initForm();
    return form;
}

// The forms report their first show and their close to the loaded test module,
// with the form's name, before their own signals.
TEST_F(FormsBindingTest, TestModuleHearsFormReadyThenFormClosed) {
    FakeProject project;
    // The forms report their events only when the project lists this module; the second half
    // repeats the run without it.
    project.modulesList << QStringLiteral("hxtesttest");
    kzApp()->setProject(&project);
    HXFormDB* form = scriptedMasterForm();
    QStringList order;
    // Records which calls had been made by the time a signal arrived, which is how the order is
    // proved. From each call it keeps the text between the parentheses:
    // recibeEvento(formReady,formclientes) becomes formReady,formclientes.
    auto note = [&](const char* signal) {
        QStringList heard;
        for (const QString& c : project.calls.filter(QStringLiteral("recibeEvento")))
            heard << c.section(QLatin1Char(')'), 0, 0).section(QLatin1Char('('), 1);
        order << heard.join(QLatin1Char('|')) + QStringLiteral(" then ") + QLatin1String(signal);
    };
    QObject::connect(form, &HXFormDB::formReady, [&] { note("formReady"); });
    QObject::connect(form, &HXFormDB::formClosed, [&] { note("formClosed"); });
    form->show();
    waitFor([&] { return !order.isEmpty(); }, 2000);
    form->close();
    // The project is a local object, so the application must let go of it before it is destroyed.
    kzApp()->setProject(nullptr);
    EXPECT_EQ(order, (QStringList{"formReady,formclientes then formReady",
                                  "formReady,formclientes|formClosed,formclientes then formClosed"}));
    // Without the module the forms call nothing.
    FakeProject none;
    kzApp()->setProject(&none);
    HXFormDB* other = scriptedMasterForm();
    other->show();
    waitFor([] { return false; }, 100);
    other->close();
    kzApp()->setProject(nullptr);
    EXPECT_TRUE(none.calls.filter(QStringLiteral("recibeEvento")).isEmpty()) << none.calls.join('|').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FormsBindingTest, ExportToXmlPrintsTheFormsTree) {
    // The namespace's Python side, from the source tree.
    ASSERT_TRUE(corvane::test::exec(QStringLiteral("import sys\nsys.path.insert(0, %1)\nimport corvanelib.qsa\n")
                                        .arg(QStringLiteral("'" CORVANE_SCRIPT_PY "'"))));
    HXFormDB* form = scriptedMasterForm();
    // Only the export runs while output is captured, since any other printed line would spoil the
    // document parsed below.
    testing::internal::CaptureStdout();
    form->exportToXml(false);
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    // A well-formed document: the element is named without the C++ namespace.
    QDomDocument parsed;
    // Parsing the whole output proves that it is one well-formed document, which the substring
    // checks alone could not.
    EXPECT_TRUE(parsed.setContent(out)) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("<HXFormDB "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("class=\"corvane::HXFormDB\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("objectName=\"formclientes\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("objectName=\"pushButtonCancel\""))) << out.toStdString();
    // Indented by two.
    EXPECT_TRUE(out.contains(QStringLiteral("\n  <"))) << out.toStdString();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
