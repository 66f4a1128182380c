// The binding seen from both sides: Python subclasses of our C++ classes,
// one wrapper per object, signals, PyQt5 interplay, errors in handlers.
#include "pyembed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "legacy/qlineedit.h"
#include "script/formdbwidget.h"
#include "script/pycall.h"
#include "signalsource.h"

using corvane::FormDBWidget;
using corvane::PyRef;
namespace script = corvane::script;
namespace test = corvane::test;

namespace {

// Source of the module `forms`. FormInternalObj sets `iface` in _class_init and reads it again in
// doCleanUp, which fails if the Python half of the object has been lost by then. Its closeEvent
// records itself before calling the base, so that entry comes ahead of whatever the base causes.
// The other two classes raise on purpose, one in an event handler and one during construction.
const char* const kForms = R"PY(
from _corvane import FormDBWidget
events = []

def record(*args):
    events.append(args)

class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.iface = "ready"
        events.append(("class_init",))

    def closeEvent(self, e):
        events.append(("closeEvent", type(e).__name__))
        super().closeEvent(e)

    def doCleanUp(self):
        events.append(("doCleanUp", self.iface))

class FailingForm(FormDBWidget):
    def closeEvent(self, e):
        raise ValueError("fallo en closeEvent")

class BadInit(FormDBWidget):
    def _class_init(self):
        raise KeyError("sin iface")
)PY";

// The interpreter is started for the suite and stays up, whereas the `forms` module is executed
// again before each test. Because its source assigns `events = []`, each test begins with an empty
// record. Names a test puts in __main__ are not reset, so several tests delete theirs at the end.
class BindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startInterpreter(); }
    void SetUp() override {
        // A failed ASSERT inside startInterpreter returns from that function alone; this check
        // keeps the test body from running without an interpreter.
        ASSERT_TRUE(Py_IsInitialized());
        forms_ = test::defineModule(QStringLiteral("forms"), QString::fromUtf8(kForms));
        ASSERT_TRUE(forms_);
    }
    // forms.events as a Python expression's repr.
    static QString events() {
        PyRef r = script::lookup(QStringLiteral("forms.events"));
        PyRef text = PyRef::steal(PyObject_Repr(r.get()));
        // The char pointer belongs to the str object, so it is copied into a QString while `text`
        // still holds that object.
        return QString::fromUtf8(PyUnicode_AsUTF8(text.get()));
    }
    // module.qualname of the object's class.
    static QString typeName(PyObject* o) {
        // Py_TYPE gives a borrowed reference, hence borrow instead of steal.
        PyRef t = PyRef::borrow(reinterpret_cast<PyObject*>(Py_TYPE(o)));
        PyRef mod = script::lookup(t.get(), QStringLiteral("__module__"));
        PyRef name = script::lookup(t.get(), QStringLiteral("__qualname__"));
        return QString::fromUtf8(PyUnicode_AsUTF8(mod.get())) + QLatin1Char('.') +
               QString::fromUtf8(PyUnicode_AsUTF8(name.get()));
    }

    PyRef forms_;
};

// Follows the ownership of a form through its whole life: made by Python on a call from C++,
// handed to C++, kept alive with no Python name left, closed, and finally deleted with its parent.
// A weak reference watches the Python half without holding it.
TEST_F(BindingTest, PythonSubclassMadeFromCppLivesExactlyAsLongAsTheWidget) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    script::PyError err;
    PyRef form = script::callDotted(QStringLiteral("forms.FormInternalObj"), {QVariant(), QVariant()}, &err);
    ASSERT_TRUE(form) << err.traceback.toStdString();
    EXPECT_EQ(events(), QStringLiteral("[('class_init',)]"));

    auto* w = qobject_cast<FormDBWidget*>(script::unwrap(form.get()));
    ASSERT_NE(w, nullptr);
    // From here the C++ side keeps the Python half alive. Without the transfer, dropping the last
    // Python reference would delete the widget, as AWrapperOwnedByPythonTakesItsObjectAlong shows.
    ASSERT_TRUE(script::transferToCpp(form.get()));
    layout->addWidget(w);
    EXPECT_EQ(w->parentWidget(), host);

    test::exec(QStringLiteral("import weakref, forms\n"
                              "forms.closedCalls = []\n"));
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyDict_SetItemString(mainDict.get(), "form", form.get());
    // The lambda refers to the `forms` module and not to `form`, so the connection adds no
    // reference that would keep the wrapper alive and spoil the check.
    ASSERT_TRUE(test::exec(QStringLiteral("form.closed.connect(lambda: forms.record('closed'))\n"
                                          "ref = weakref.ref(form)\n"
                                          "del form\n")));
    // `del form` removed the name in __main__; this releases the reference held by the test
    // itself. Both must go before the weak reference can tell whether C++ ownership is enough.
    form = PyRef();
    // Only C++ holds the object now: the Python half (its iface) survives.
    PyRef alive = test::eval(QStringLiteral("ref() is not None and ref().iface == 'ready'"));
    EXPECT_EQ(alive.get(), Py_True);

    EXPECT_TRUE(w->close());
    // The order matters: the override runs first, then the `closed` signal, then doCleanUp, which
    // can still read `iface`.
    EXPECT_EQ(events(), QStringLiteral("[('class_init',), ('closeEvent', 'QCloseEvent'), ('closed',), ('doCleanUp', 'ready')]"));

    delete host;  // deletes the form with it
    PyRef gone = test::eval(QStringLiteral("ref() is None"));
    EXPECT_EQ(gone.get(), Py_True);
}

// The counterpart of the test above: with no transfer to C++, Python owns the widget, and the end
// of the wrapper is the end of the C++ object.
TEST_F(BindingTest, AWrapperOwnedByPythonTakesItsObjectAlong) {
    PyRef form = script::callDotted(QStringLiteral("forms.FormInternalObj"));
    ASSERT_TRUE(form);
    // QPointer becomes null when its QObject is destroyed, so the deletion can be checked without
    // touching a dangling pointer.
    QPointer<QObject> obj = script::unwrap(form.get());
    ASSERT_TRUE(obj);
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyDict_SetItemString(mainDict.get(), "form", form.get());
    // Leaves the name in __main__ as the last strong reference, so that `del form` frees the
    // wrapper at once through its reference count.
    form = PyRef();
    ASSERT_TRUE(test::exec(QStringLiteral("import weakref\nref = weakref.ref(form)\ndel form\n")));
    EXPECT_EQ(test::eval(QStringLiteral("ref() is None")).get(), Py_True);
    EXPECT_TRUE(obj.isNull());
}

// Checks that identity holds whichever way an object reaches Python: by repeated wrap calls,
// through pointers of different static type, through PyQt5's children(), and for an instance of a
// Python subclass.
TEST_F(BindingTest, OneCppObjectHasOneWrapperOfItsMostDerivedClass) {
    auto* host = new QWidget;
    QWidget* edit = new corvane::legacy::QLineEdit(host);
    // The parent passed to this constructor does not stick, as the orphan check in
    // LegacyLineEditTextIsAProperty shows, so it is set explicitly. Otherwise `edit` would be
    // missing from host.children().
    edit->setParent(host);
    QWidget* form = new FormDBWidget(nullptr, nullptr, host);
    QObject* asObject = form;

    // Both references are held at the same time, so equal pointers mean one shared wrapper and not
    // a freed address used again.
    PyRef a = script::wrap(edit), b = script::wrap(edit);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(typeName(a.get()), QStringLiteral("_corvane.LegacyQLineEdit"));

    // `form` is a QWidget pointer and `asObject` a QObject pointer to the same FormDBWidget; the
    // wrapper's class has to follow the dynamic type, not the declared one.
    PyRef f = script::wrap(form), g = script::wrap(asObject);
    EXPECT_EQ(f.get(), g.get());
    EXPECT_EQ(typeName(f.get()), QStringLiteral("_corvane.FormDBWidget"));
    EXPECT_EQ(script::unwrap(f.get()), form);

    // Objects reached through PyQt5's own API come back the same way.
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyRef h = script::wrap(host);
    PyDict_SetItemString(mainDict.get(), "host", h.get());
    PyDict_SetItemString(mainDict.get(), "edit", a.get());
    PyRef same = test::eval(QStringLiteral(
        "[type(c).__name__ for c in host.children()] == ['LegacyQLineEdit', 'FormDBWidget']"
        " and host.children()[0] is edit"));
    EXPECT_EQ(same.get(), Py_True);

    // A Python subclass keeps its class when C++ hands the pointer back.
    PyRef sub = script::callDotted(QStringLiteral("forms.FormInternalObj"), {QVariant(), QVariant(), QVariant::fromValue<QObject*>(host)});
    ASSERT_TRUE(sub);
    QObject* subObj = script::unwrap(sub.get());
    // Wrapping the bare pointer must find the existing Python object; a new wrapper would be a
    // plain FormDBWidget without the subclass's attributes.
    EXPECT_EQ(script::wrap(subObj).get(), sub.get());
    EXPECT_EQ(typeName(sub.get()), QStringLiteral("forms.FormInternalObj"));
    delete host;
}

// Covers both directions of the property: an assignment in Python reaches the C++ widget, and
// setText in C++ is seen by the next read. The widget lives on the stack, and `w`, declared after
// it, is released before it.
TEST_F(BindingTest, LegacyLineEditTextIsAProperty) {
    corvane::legacy::QLineEdit edit;
    PyRef w = script::wrap(&edit);
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyDict_SetItemString(mainDict.get(), "w", w.get());

    ASSERT_TRUE(test::exec(QStringLiteral("w.text = 'hola'")));
    EXPECT_EQ(edit.text(), QStringLiteral("hola"));
    edit.setText(QStringLiteral("adiós"));
    EXPECT_EQ(test::eval(QStringLiteral("w.text == 'adiós'")).get(), Py_True);
    // A number is accepted and turned into text: 12 is stored as "12".
    ASSERT_TRUE(test::exec(QStringLiteral("w.text = 12")));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    // Qt's setter stays reachable.
    ASSERT_TRUE(test::exec(QStringLiteral("w.setText('x')")));
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
    // Made from Python, it has no parent until a layout adopts it.
    PyRef orphan = test::eval(QStringLiteral(
        "__import__('_corvane').LegacyQLineEdit(QtWidgets.QWidget()).parent() is None"));
    EXPECT_EQ(orphan.get(), Py_True);
    PyDict_DelItemString(mainDict.get(), "w");
}

// With a queued connection, fire() merely posts the call. The list is therefore still empty right
// after it, and processEvents() delivers the entry with the QString as a Python str and the int as
// a Python int.
TEST_F(BindingTest, QueuedCppSignalReachesPythonOnTheNextTurnWithConvertedValues) {
    SignalSource source;
    PyRef src = script::wrap(&source);
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyDict_SetItemString(mainDict.get(), "src", src.get());
    ASSERT_TRUE(test::exec(QStringLiteral(
        "got = []\n"
        "src.changed.connect(lambda t, n: got.append((type(t).__name__, t, type(n).__name__, n)),"
        " QtCore.Qt.QueuedConnection)\n")));
    source.fire(QStringLiteral("ñandú"), 7);
    EXPECT_EQ(test::eval(QStringLiteral("got == []")).get(), Py_True);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::eval(QStringLiteral("got == [('str', 'ñandú', 'int', 7)]")).get(), Py_True);
    PyDict_DelItemString(mainDict.get(), "src");
}

// Wrapping works for an object that Python did not create: PyQt5's instance() must give the very
// application that C++ knows, under PyQt5's own class and not a generic one.
TEST_F(BindingTest, PyQt5SeesTheApplicationMadeByCpp) {
    PyRef app = test::eval(QStringLiteral("QtWidgets.QApplication.instance()"));
    ASSERT_TRUE(app);
    EXPECT_EQ(script::unwrap(app.get()), QCoreApplication::instance());
    EXPECT_EQ(typeName(app.get()), QStringLiteral("PyQt5.QtWidgets.QApplication"));
}

// Instances of the bound classes are used as parents and as layout items of plain PyQt5 classes.
// `e` is built with `f` as its argument, yet ends up under `host`, because addWidget moves a
// widget to the parent of the layout. The identity checks with `is` also require that PyQt5
// returns the same wrappers.
TEST_F(BindingTest, BoundObjectsPassIntoPyQt5Apis) {
    ASSERT_TRUE(test::exec(QStringLiteral(
        "from _corvane import FormDBWidget, LegacyQLineEdit\n"
        "host = QtWidgets.QWidget()\n"
        "lay = QtWidgets.QVBoxLayout(host)\n"
        "f = FormDBWidget()\n"
        "e = LegacyQLineEdit(f)\n"
        "lay.addWidget(f)\n"
        "lay.addWidget(e)\n"
        "box = QtWidgets.QMessageBox(f)\n"
        "ok = (f.parentWidget() is host and e.parentWidget() is host and box.parent() is f\n"
        "      and lay.itemAt(0).widget() is f and lay.indexOf(e) == 1)\n"
        "del box, e, f, lay, host\n")));
    EXPECT_EQ(test::eval(QStringLiteral("ok")).get(), Py_True);
}

// `a` gets three different roles for its arguments: the action, None, and the parent. parent() and
// `parent_` must agree, and leaving out the parent must give None in both.
TEST_F(BindingTest, FormDBWidgetParentIsTheOneGivenAtConstruction) {
    ASSERT_TRUE(test::exec(QStringLiteral(
        "from _corvane import FormDBWidget\n"
        "p = QtWidgets.QWidget()\n"
        "act = QtCore.QObject()\n"
        "a = FormDBWidget(act, None, p)\n"
        "b = FormDBWidget(None, None)\n"
        "ok = (a.parent() is p and a.parent_ is p and b.parent() is None and b.parent_ is None\n"
        "      and a._action is act and b._action is None and a.obj() is a)\n"
        "del a, b, p, act\n")));
    EXPECT_EQ(test::eval(QStringLiteral("ok")).get(), Py_True);
}

// A failure while the object is being built comes back to the caller as a null result with the
// details in `err`. No Python error may stay pending, since it would surface in some later,
// unrelated call.
TEST_F(BindingTest, ErrorInClassInitReachesTheCreator) {
    script::PyError err;
    PyRef bad = script::callDotted(QStringLiteral("forms.BadInit"), {}, &err);
    EXPECT_FALSE(bad);
    EXPECT_EQ(err.type, QStringLiteral("KeyError"));
    EXPECT_TRUE(err.traceback.contains(QStringLiteral("sin iface"))) << err.traceback.toStdString();
    EXPECT_FALSE(PyErr_Occurred());
}

// Two separate paths are tried: a slot that raises during queued delivery, and a closeEvent
// override that raises during close(). `broken` is connected ahead of the lambda, so `after ==
// ['uno']` shows that one failing slot does not keep the next from being called.
TEST_F(BindingTest, ErrorsInAnOverrideAndInASlotArePrintedAndTheProgramGoesOn) {
    SignalSource source;
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyRef src = script::wrap(&source);
    PyDict_SetItemString(mainDict.get(), "src", src.get());
    ASSERT_TRUE(test::exec(QStringLiteral(
        "after = []\n"
        "def broken(t, n):\n"
        "    raise RuntimeError('fallo en el slot ' + t)\n"
        "src.changed.connect(broken, QtCore.Qt.QueuedConnection)\n"
        "src.changed.connect(lambda t, n: after.append(t), QtCore.Qt.QueuedConnection)\n"
        "failing = __import__('forms').FailingForm()\n")));

    ::testing::internal::CaptureStderr();
    source.fire(QStringLiteral("uno"), 1);
    QCoreApplication::processEvents();
    auto* w = qobject_cast<QWidget*>(script::unwrap(test::eval(QStringLiteral("failing")).get()));
    ASSERT_NE(w, nullptr);
    w->close();
    bool nextRan = true;  // the statement after close() runs
    // Python buffers its own stderr, so it is flushed before the captured text is collected.
    test::exec(QStringLiteral("import sys; sys.stderr.flush()"));
    const QString printed = QString::fromStdString(::testing::internal::GetCapturedStderr());

    EXPECT_TRUE(nextRan);
    EXPECT_EQ(test::eval(QStringLiteral("after == ['uno']")).get(), Py_True);
    EXPECT_TRUE(printed.contains(QStringLiteral("Traceback (most recent call last):"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("RuntimeError: fallo en el slot uno"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("in broken"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("ValueError: fallo en closeEvent"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("in closeEvent"))) << printed.toStdString();
    test::exec(QStringLiteral("del failing, src"));
}

// An exit request inside a slot or an override ends the process with the
// status of the launcher's table, printing nothing. Each case runs in a child.
struct ExitCase {
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char* name;
    const char* where;  // "slot" or "override"
    // An empty string is allowed and yields `SystemExit()` without an argument.
    const char* code;   // the SystemExit argument, as Python source
    int status;
};

// GoogleTest finds this overload by argument lookup and shows the name instead of the raw bytes of
// the struct.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class SystemExitTest : public BindingTest, public ::testing::WithParamInterface<ExitCase> {};

// Runs in the child process of the death test and is not meant to return. Both paths end in the
// same Python function `leave`, reached either as a queued slot or through the closeEvent
// override.
void raiseExit(const ExitCase& c) {
    SignalSource source;
    PyRef mainDict = PyRef::borrow(PyModule_GetDict(PyImport_AddModule("__main__")));
    PyRef src = script::wrap(&source);
    PyDict_SetItemString(mainDict.get(), "src", src.get());
    test::exec(QStringLiteral("import sys\n"
                              "from _corvane import FormDBWidget\n"
                              "def leave(*a):\n"
                              "    raise SystemExit(%1)\n"
                              "class Leaving(FormDBWidget):\n"
                              "    def closeEvent(self, e):\n"
                              "        leave()\n"
                              "src.changed.connect(leave, QtCore.Qt.QueuedConnection)\n"
                              "leaving = Leaving()\n")
                   .arg(QString::fromLatin1(c.code)));
    // Qt may have written to stderr before: only what follows the mark counts.
    std::fprintf(stderr, "MARK\n");
    std::fflush(stderr);
    if (QByteArray(c.where) == "slot") {
        source.fire(QStringLiteral("x"), 1);
        QCoreApplication::processEvents();
    } else {
        qobject_cast<QWidget*>(script::unwrap(test::eval(QStringLiteral("leaving")).get()))->close();
    }
    std::fprintf(stderr, "still running\n");  // never reached
    // 99 is none of the statuses in the table, so an exit request that was swallowed cannot pass
    // for an expected exit.
    std::exit(99);
}

TEST_P(SystemExitTest, EndsTheProcessWithTheTableStatus) {
    // The threadsafe style starts the test program anew for the child, which then sets up its own
    // interpreter instead of carrying on with a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExitCase& c = GetParam();
    // The pattern may match anywhere in stderr but is anchored at the end, so text before the mark
    // is tolerated, while a traceback or "still running" after it fails the test.
    EXPECT_EXIT(raiseExit(c), ::testing::ExitedWithCode(c.status), "MARK\n$");
}

// The cases cover the kinds of SystemExit argument: None or nothing ends with 0, an integer with
// its own value (3 gives 3, 32 gives 32), and a text with 1.
INSTANTIATE_TEST_SUITE_P(Cases, SystemExitTest,
                         ::testing::Values(ExitCase{"SlotNone", "slot", "None", 0},
                                           ExitCase{"SlotNoValue", "slot", "", 0},
                                           ExitCase{"SlotInteger", "slot", "3", 3},
                                           ExitCase{"SlotText", "slot", "'adiós'", 1},
                                           ExitCase{"OverrideInteger", "override", "32", 32},
                                           ExitCase{"OverrideText", "override", "'texto'", 1}),
                         [](const ::testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

}  // namespace
