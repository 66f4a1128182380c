// The C++ call helper: dotted lookups, converted arguments, and answers read
// without losing the difference between True and other true values.
#include "pyembed.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <limits>

#include "script/formdbwidget.h"

#include "script/pycall.h"

using corvane::PyRef;
namespace script = corvane::script;
namespace test = corvane::test;

namespace {

// Calls go from C++ into a small Python module, hooks, and the tests check what comes back:
// converted values, wrapped objects or a filled PyError. Its echo function returns the type names
// of its arguments next to the arguments, so both the conversion and the identity of objects can
// be seen. Failures must leave no Python error pending, since one left behind would surface in a
// later, unrelated call. A SystemExit is held as an error too, and ends the process only when it
// is handed to printError.
const char* const kHooks = R"PY(
class Iface:
    def answer(self, kind):
        return {"true": True, "false": False, "none": None, "text": "x", "zero": 0, "empty": ""}[kind]

    def echo(self, *args):
        return [type(a).__name__ for a in args], list(args)

iface = Iface()

def broken():
    raise ZeroDivisionError("division por cero")

def leave():
    raise SystemExit(4)
)PY";

class PyCallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startInterpreter(); }
    // The module is defined again for each test, so a test that changed it would not affect the
    // next.
    void SetUp() override { ASSERT_TRUE(test::defineModule(QStringLiteral("hooks"), QString::fromUtf8(kHooks))); }
};

struct AnswerCase {
    const char* kind;
    // Expected answers of isNone, isBool, isTrue and isTrueNonBool, in that order. The last is for
    // values that are true without being True: 'x' gives true in both final columns, True only in
    // the third, and 0 in neither.
    bool none, boolean, truth, trueNonBool;
};

TEST_F(PyCallTest, AnswersKeepTrueApartFromOtherTrueValues) {
    const AnswerCase cases[] = {
        {"true", false, true, true, false},   {"false", false, true, false, false},
        {"none", true, false, false, false},  {"text", false, false, true, true},
        {"zero", false, false, false, false}, {"empty", false, false, false, false},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.kind);
        script::PyError err;
        PyRef r = script::callDotted(QStringLiteral("hooks.iface.answer"), {QString::fromLatin1(c.kind)}, &err);
        // The traceback is the useful part of a failure here, and the checks below need a real
        // object.
        ASSERT_TRUE(r) << err.traceback.toStdString();
        EXPECT_EQ(script::isNone(r.get()), c.none);
        EXPECT_EQ(script::isBool(r.get()), c.boolean);
        EXPECT_EQ(script::isTrue(r.get()), c.truth);
        EXPECT_EQ(script::isTrueNonBool(r.get()), c.trueNonBool);
    }
}

TEST_F(PyCallTest, ArgumentsAreConvertedAndObjectsGoAsTheirWrappers) {
    QWidget widget;
    // One argument for each kind of conversion; the invalid QVariant is the one that arrives as
    // None, and the widget has to travel as a QObject pointer to be wrapped.
    PyRef r = script::callDotted(QStringLiteral("hooks.iface.echo"),
                                 {QStringLiteral("año"), 3, 2.5, true, QVariant(),
                                  QStringList{QStringLiteral("a"), QStringLiteral("b")},
                                  QVariant::fromValue<QObject*>(&widget)});
    ASSERT_TRUE(r);
    // PyTuple_GetItem lends its reference, so it is borrowed; PyObject_Repr returns a new one,
    // which is stolen. Swapping the two would release an object too often or leak it.
    PyRef types = PyRef::borrow(PyTuple_GetItem(r.get(), 0));
    PyRef text = PyRef::steal(PyObject_Repr(types.get()));
    EXPECT_STREQ(PyUnicode_AsUTF8(text.get()), "['str', 'int', 'float', 'bool', 'NoneType', 'list', 'QWidget']");
    PyRef values = PyRef::borrow(PyTuple_GetItem(r.get(), 1));
    EXPECT_EQ(script::toVariant(PyList_GetItem(values.get(), 0)), QVariant(QStringLiteral("año")));
    EXPECT_EQ(script::toVariant(PyList_GetItem(values.get(), 1)).toInt(), 3);
    // Both ways back give the very widget that was sent, not a copy or a new wrapper's object.
    EXPECT_EQ(script::unwrap(PyList_GetItem(values.get(), 6)), &widget);
    EXPECT_EQ(script::toVariant(PyList_GetItem(values.get(), 6)).value<QObject*>(), &widget);
}

// Containers come back as Qt containers both ways; an object without a Qt
// value stays the Python object.
TEST_F(PyCallTest, ContainersRoundTripAndOtherObjectsStayPython) {
    const QVariantMap map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QVariantList{QStringLiteral("x"), true}}};
    PyRef py = script::toPython(map);
    ASSERT_TRUE(py);
    // The evaluated dict is a temporary that lives until the end of the full expression, long
    // enough for the comparison. The result must be 1, as -1 would mean that comparing raised.
    EXPECT_EQ(PyObject_RichCompareBool(py.get(), test::eval(QStringLiteral("{'a': 1, 'b': ['x', True]}")).get(), Py_EQ), 1);
    EXPECT_EQ(script::toVariant(py.get()), QVariant(map));
    // A tuple also becomes a QVariantList, so its being a tuple is not kept on the way back.
    EXPECT_EQ(script::toVariant(test::eval(QStringLiteral("(1, 'dos')")).get()),
              QVariant(QVariantList{qlonglong(1), QStringLiteral("dos")}));
    // QVariantMap has only string keys, so a dict keyed by the integer 1 has no Qt value and is
    // carried as a PyRef to the same object.
    PyRef odd = test::eval(QStringLiteral("{1: 'uno'}"));
    const QVariant kept = script::toVariant(odd.get());
    ASSERT_EQ(kept.userType(), qMetaTypeId<PyRef>());
    EXPECT_EQ(kept.value<PyRef>().get(), odd.get());
    EXPECT_EQ(script::toPython(kept).get(), odd.get());
}

// Integers keep their value through the one conversion, both ways, up to 64
// bits (signed or unsigned); beyond that the conversion answers a clear error
// and leaves nothing pending.
TEST_F(PyCallTest, IntegersUpTo64BitsConvertWholeAndLargerOnesGiveAClearError) {
    struct Case {
        const char* expr;
        QVariant value;  // invalid: an error
    };
    // The edges of both ranges: 2**63 - 1 is the largest signed value, 2**64 - 1 fits only as
    // unsigned, and one step beyond either end is an error. In the last case a single large item
    // makes the whole list fail, not just that item.
    const Case cases[] = {
        {"-2**63", QVariant(qlonglong(std::numeric_limits<qlonglong>::min()))},
        {"2**63 - 1", QVariant(qlonglong(std::numeric_limits<qlonglong>::max()))},
        {"2**64 - 1", QVariant(qulonglong(std::numeric_limits<qulonglong>::max()))},
        {"2**64", QVariant()},
        {"-2**63 - 1", QVariant()},
        {"[1, 2**70]", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        PyRef v = test::eval(QString::fromLatin1(c.expr));
        ASSERT_TRUE(v);
        script::PyError err;
        const QVariant out = script::toVariant(v.get(), &err);
        EXPECT_FALSE(PyErr_Occurred());
        if (c.value.isValid()) {
            EXPECT_FALSE(err.isSet());
            EXPECT_EQ(out, c.value);
            // Equality alone could let a signed and an unsigned variant pass as the same, so the
            // stored type is compared too.
            EXPECT_EQ(out.userType(), c.value.userType());
            PyRef back = script::toPython(out);
            EXPECT_EQ(PyObject_RichCompareBool(back.get(), v.get(), Py_EQ), 1);
        } else {
            EXPECT_FALSE(out.isValid());
            EXPECT_EQ(err.type, QStringLiteral("OverflowError"));
            EXPECT_TRUE(err.message.contains(QStringLiteral("no cabe en 64 bits"))) << err.message.toStdString();
        }
        // Without an error taker nothing is left pending either.
        script::toVariant(v.get());
        EXPECT_FALSE(PyErr_Occurred());
        // The check above does not stop the loop, so a pending error is cleared here to keep one
        // failing case from upsetting the next.
        PyErr_Clear();
    }
}

TEST_F(PyCallTest, FailuresComeBackAsErrorsAndLeaveNothingPending) {
    struct Case {
        const char* dotted;
        const char* type;
        const char* text;
    } const cases[] = {
        {"hooks.iface.nosuch", "AttributeError", "nosuch"},
        {"nosuchmodule.f", "ModuleNotFoundError", "nosuchmodule"},
        {"hooks.broken", "ZeroDivisionError", "division por cero"},
    };
    // The cases fail at different stages: at an attribute, at the import of the module and inside
    // the function once it is called. All must come back the same way, as an empty PyRef and a
    // filled error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotted);
        script::PyError err;
        PyRef r = script::callDotted(QString::fromLatin1(c.dotted), {}, &err);
        EXPECT_FALSE(r);
        EXPECT_FALSE(PyErr_Occurred());
        EXPECT_EQ(err.type, QString::fromLatin1(c.type));
        EXPECT_TRUE(err.message.contains(QString::fromUtf8(c.text))) << err.message.toStdString();
        // Python writes the Traceback header only when there are frames to show, which a failed
        // lookup may not have; the type's name is then enough.
        EXPECT_TRUE(err.traceback.startsWith(QStringLiteral("Traceback")) ||
                    err.traceback.contains(QString::fromLatin1(c.type)))
            << err.traceback.toStdString();
        EXPECT_FALSE(err.isSystemExit());
    }
    script::PyError exitRequest;
    // SystemExit(4) raised by the function is caught like other errors, so the test process goes
    // on and the caller decides what to do with it.
    EXPECT_FALSE(script::callDotted(QStringLiteral("hooks.leave"), {}, &exitRequest));
    EXPECT_TRUE(exitRequest.isSystemExit());
    EXPECT_EQ(exitRequest.type, QStringLiteral("SystemExit"));
    // Without a PyError to fill, the error is dropped all the same.
    EXPECT_FALSE(script::callDotted(QStringLiteral("hooks.broken")));
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(PyCallTest, ATakenErrorIsPrintedThroughTheHook) {
    script::PyError err;
    ASSERT_FALSE(script::callDotted(QStringLiteral("hooks.broken"), {}, &err));
    ::testing::internal::CaptureStderr();
    script::printError(err);
    const QString printed = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(printed.startsWith(QStringLiteral("Traceback (most recent call last):"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("in broken"))) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith(QStringLiteral("ZeroDivisionError: division por cero\n"))) << printed.toStdString();
    // The text kept in the error is exactly what gets printed, so a caller may show either one.
    EXPECT_EQ(printed, err.traceback);
}

TEST_F(PyCallTest, AnExitRequestHandedToTheHookEndsTheProcess) {
    // In this style the child process runs the test binary again up to this test, instead of going
    // on from a fork of a process that already has an interpreter running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 4 comes from SystemExit(4) in hooks.leave. Should printError return, exit code 99 makes
    // the test fail; the empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(
        {
            script::PyError err;
            script::callDotted(QStringLiteral("hooks.leave"), {}, &err);
            script::printError(err);
            std::exit(99);
        },
        ::testing::ExitedWithCode(4), "");
}

// PyQt5 lets the interpreter lock go around its C++ calls; C++ code reached
// from inside one (here a C++ slot of a signal emitted by close()) still calls in.
TEST_F(PyCallTest, CallsFromCppReachedInsideAPyQt5Call) {
    ASSERT_TRUE(test::exec(QStringLiteral("from _corvane import FormDBWidget\nplain = FormDBWidget()\n")));
    auto* form = qobject_cast<corvane::FormDBWidget*>(script::unwrap(test::eval(QStringLiteral("plain")).get()));
    ASSERT_NE(form, nullptr);
    bool answered = false;
    // The slot does nothing about the interpreter lock, so callDotted has to take it by itself.
    // answered turns true only if the slot ran and 'x' came back.
    QObject::connect(form, &corvane::FormDBWidget::closed, [&] {
        PyRef r = script::callDotted(QStringLiteral("hooks.iface.answer"), {QStringLiteral("text")});
        answered = script::isTrueNonBool(r.get());
    });
    // After del the script no longer holds the form, so the form pointer must not be used past
    // this line.
    ASSERT_TRUE(test::exec(QStringLiteral("plain.close()\ndel plain\n")));
    EXPECT_TRUE(answered);
}

TEST_F(PyCallTest, LookupWalksAttributesFromARoot) {
    PyRef iface = script::lookup(QStringLiteral("hooks.iface"));
    ASSERT_TRUE(iface);
    // The second form of lookup starts from an object already in hand instead of a module name,
    // and gives a bound method that call can run without passing the instance.
    PyRef m = script::lookup(iface.get(), QStringLiteral("answer"));
    ASSERT_TRUE(m);
    PyRef r = script::call(m.get(), {QStringLiteral("true")});
    EXPECT_EQ(r.get(), Py_True);
}

}  // namespace
