// Script form objects and connections by signal text, as scripts use them.
#include "runtimefixture.h"

#include "core/package.h"
#include "dgi/dgi_schema.h"

using namespace corvane::test;

namespace {

// A script module as the converter writes one, with a form object whose
// top-level code connects a button through the module's free connect.
const char* const kScript = R"PY(
from corvanelib.qsa import *

class ifaceCtx(object):
    def __init__(self, ctx):
        self.ctx = ctx
        self.changes = []
    def onChanged(self, a=None, b=None):
        self.changes.append((a, b))
    def onOne(self, a=None):
        self.changes.append((a,))

class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.iface = ifaceCtx(self)
        self.clicks = 0
        self.button = QtWidgets.QPushButton(self)
        self.button.setObjectName("bGuardar")
        connect(self.button, "clicked()", self, "guardar_clicked")
    def guardar_clicked(self):
        self.clicks += 1

form = None
)PY";

// Each test starts with the module demo_clientes defined. Making its FormInternalObj runs
// _class_init, which creates the iface and the button and makes one connection, so a new form
// already has one entry in _formconnections.
class ScriptConnections : public ::testing::Test {
protected:
    void SetUp() override {
        startRuntime();
        // A fatal failure in SetUp keeps the test body from running, so a module that does not
        // load is reported once, here, and not as a failed import in each script.
        ASSERT_TRUE(defineModule(QStringLiteral("demo_clientes"), QString::fromUtf8(kScript)));
    }
};

// Delivery is queued: after click the counter is still 0, and it becomes 1 only in processEvents.
// Two clicks before one turn are both kept, giving 3. Equal connections are not merged, so after
// connecting again a single click runs the method twice and takes 3 to 5.
TEST_F(ScriptConnections, ClickedRunsTheMethodOnTheNextTurn) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_clientes
from PyQt5.QtWidgets import QApplication
f = demo_clientes.FormInternalObj(None, None, None)
assert f.parent_ is None
assert len(f._formconnections) == 1, f._formconnections
f.button.click()
assert f.clicks == 0, "ran inside the emission"
QApplication.processEvents()
assert f.clicks == 1, f.clicks
f.button.click(); f.button.click()
QApplication.processEvents()
assert f.clicks == 3, f.clicks
# The same call again is a second connection that also runs.
assert f._connect(f.button, "clicked()", f, "guardar_clicked")
f.button.click()
QApplication.processEvents()
assert f.clicks == 5, f.clicks
)PY")));
}

// The two signal texts differ in spacing and in const and &, yet both must find the same signal.
// The slot decides how many values it gets: onChanged declares two and receives (4, "cuatro"),
// onOne declares one and receives (4,). The dotted name is followed from the form to its iface.
// Sorting by length frees the check from the order of the two calls.
TEST_F(ScriptConnections, SlotsGetTheValuesTheyDeclare) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_clientes
from PyQt5.QtWidgets import QApplication
from PyQt5.QtCore import QObject, pyqtSignal

class Source(QObject):
    changed = pyqtSignal(int, str)

src = Source()
f = demo_clientes.FormInternalObj(None, None, None)
assert f._connect(src, "changed(int, const QString&)", f, "iface.onChanged")
assert f._connect(src, "changed(int,QString)", f, "iface.onOne")
src.changed.emit(4, "cuatro")
QApplication.processEvents()
assert sorted(f.iface.changes, key=len) == [(4,), (4, "cuatro")], f.iface.changes
)PY")));
}

// Both parameters of the slot have defaults, so a second attempt with fewer values would be
// accepted and show up in calls; an exception from the slot's own body must not cause one. A
// built-in such as taken.append has no arity to inspect: the call with two values fails on its
// arguments and the next, with one, stores 7.
TEST_F(ScriptConnections, ARaisingSlotRunsOnce) {
    // Python's module is imported as pysys because sys is already a script object here. Events are
    // processed while stderr is still replaced, since the queued slot raises only then, and
    // finally puts the stream back even if something fails.
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import sys as pysys, io
from PyQt5.QtWidgets import QApplication
from PyQt5.QtCore import QObject, pyqtSignal

class Source(QObject):
    changed = pyqtSignal(int, str)

class Receiver(QObject):
    def __init__(self):
        super().__init__()
        self.calls = []
    def onChanged(self, a=None, b=None):
        self.calls.append((a, b))
        raise RuntimeError("fallo del script")

src, rec = Source(), Receiver()
assert connect(src, "changed(int,QString)", rec, "onChanged")
old, pysys.stderr = pysys.stderr, io.StringIO()
try:
    src.changed.emit(1, "uno")
    QApplication.processEvents()
    printed = pysys.stderr.getvalue()
finally:
    pysys.stderr = old
assert rec.calls == [(1, "uno")], rec.calls
assert "fallo del script" in printed, printed

# Where the arity cannot be inspected, fewer values only on an argument error.
taken = []
wrapper = slot_done(taken.append, "changed(int,QString)")
wrapper(7, "siete")
assert taken == [7], taken
assert get_expected_args_num(taken.append) is None
assert get_expected_args_num(lambda self, a, b=None: 0) == 2
assert get_expected_args_num(lambda *a: 0) is None
)PY")));
}

// A cached proxy must not own its receiver. Once r1 is gone, p1 answers None instead of calling
// it. r2 then repeats both the text form and the method name, so it meets the old entry's key and
// must still get a proxy that reaches r2.
TEST_F(ScriptConnections, ProxiesNeverKeepOrReachADeadReceiver) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import gc, weakref

class R(object):
    # Two receivers with one text form: the proxy cache's key repeats.
    def __repr__(self):
        return "<R>"
    def m(self):
        self.hit = True
        return "hecho"

r1 = R()
p1 = ProxySlot.cached(r1.m, r1, "m")
dead = weakref.ref(r1)
del r1
gc.collect()
assert dead() is None, "the proxy kept the receiver alive"
assert p1() is None
r2 = R()
p2 = ProxySlot.cached(r2.m, r2, "m")
assert p2() == "hecho" and r2.hit
)PY")));
}

// An unknown signal, a missing sender and a receiver without the slot answer False, so a script
// can go on. A dotted slot whose first part does not exist raises AttributeError naming that part.
TEST_F(ScriptConnections, FailuresAnswerFalseOrRaise) {
    corvane::test::LogCapture log(QStringLiteral("XJControlsFactory"));
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_clientes
f = demo_clientes.FormInternalObj(None, None, None)
assert connect(f.button, "nosuchsignal()", f, "guardar_clicked") is False
assert connect(None, "clicked()", f, "guardar_clicked") is False
try:
    connect(f.button, "clicked()", f, "nosuch.method")
except AttributeError as e:
    assert "Object nosuch not found on" in str(e), e
else:
    raise AssertionError("nosuch.method did not raise")
assert connect(f.button, "clicked()", object(), "unknown") is False
)PY")));
    // Three calls answer False and each text is expected exactly once, so a failure logged twice
    // breaks the test as much as a silent one.
    EXPECT_EQ(log.matching(QStringLiteral("ERROR: No existe la señal nosuchsignal() para la clase QPushButton")).size(), 1);
    EXPECT_EQ(log.matching(QStringLiteral("Connect Error::")).size(), 1);
    EXPECT_EQ(log.matching(QStringLiteral("el slot no se reconoce y el receptor no es QObject.")).size(), 1);
}

// QDateEdit has no valueChanged signal, so connect has to translate the name, and the date given
// to setDate must arrive as a QDate. Unpacking the result also fixes that a successful connect
// returns a pair.
TEST_F(ScriptConnections, DateEditorsValueChangedIsDateChanged) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
from PyQt5.QtWidgets import QApplication, QDateEdit
class Receiver(QtCore.QObject):
    def __init__(self):
        super().__init__(); self.dates = []
    def changed(self, d=None):
        self.dates.append(d)
ed, rec = QDateEdit(), Receiver()
sig, wrapper = connect(ed, "valueChanged(const QDate&)", rec, "changed")
ed.setDate(QtCore.QDate(2024, 3, 5))
QApplication.processEvents()
assert rec.dates == [QtCore.QDate(2024, 3, 5)], rec.dates
)PY")));
}

// child finds a widget of the form itself or of its parent and answers None for an unknown name.
// Attribute lookup must tell a found false value from a missing one: Insert is 0 on the parent and
// has to come back as 0, while a name found nowhere gives None instead of AttributeError.
TEST_F(ScriptConnections, ChildLooksUpThroughTheParentForms) {
    corvane::test::LogCapture log(QStringLiteral("xjControlsFactory.FormDBWidget"));
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_clientes
from PyQt5.QtWidgets import QWidget, QLabel

class MasterForm(QWidget):
    Insert = 0
    def flag(self):
        return "del padre"

master = MasterForm()
label = QLabel(master); label.setObjectName("lblResumen")
f = demo_clientes.FormInternalObj(None, None, master)
assert f.parent_ is master
assert f.child("lblResumen") is label
assert f.child("bGuardar") is f.button
assert f.child("nada") is None
# Names the object lacks: kzApp, then the parent form (a false value counts).
assert f.commaSeparator() in (",", ".")
assert f.Insert == 0
assert f.flag() == "del padre"
assert f.nothing_anywhere is None
)PY")));
    EXPECT_EQ(log.matching(QStringLiteral("WARN: No se encontro el control nada")).size(), 1);
}

// close empties _formconnections and clears iface, so a later click must not reach the form even
// after events are processed: the counter stays at 1.
TEST_F(ScriptConnections, ClosingTheFormDisconnects) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_clientes
from PyQt5.QtWidgets import QApplication
f = demo_clientes.FormInternalObj(None, None, None)
f.show()
f.button.click(); QApplication.processEvents()
assert f.clicks == 1
f.close()
assert f._formconnections == []
assert f.iface is None
f.button.click(); QApplication.processEvents()
assert f.clicks == 1, f.clicks

# disconnect of a connection the form did not record warns and goes on.
g = demo_clientes.FormInternalObj(None, None, None)
assert g._disconnect(g.button, "clicked()", g, "guardar_clicked")
assert g._formconnections == []
g.button.click(); QApplication.processEvents()
assert g.clicks == 0
)PY")));
}

TEST_F(ScriptConnections, WithoutADesktopOnlyTheTopLevelCodeRuns) {
    // The replacement interface lives on this function's stack, so package() may point to it only
    // until the old pointer is put back.
    corvane::dgi_schema serverInterface;
    serverInterface.setUseDesktop(false);
    void* previous = corvane::package().dgi;
    corvane::package().dgi = &serverInterface;
    // The outcome is kept in a variable so that the interface is restored before it is judged. In
    // the script, the RuntimeError from show is the proof wanted: PyQt raises it when the widget's
    // own initialisation never ran, although _class_init did run and set iface.
    const bool ran = runInNamespace(QStringLiteral(R"PY(
class FormInternalObj(FormDBWidget):
    def _class_init(self):
        self.iface = "interfaz"
f = FormInternalObj(None, None, None)
assert f.iface == "interfaz"
try:
    f.show()
except RuntimeError:
    pass
else:
    raise AssertionError("the object was made as a widget")
)PY"));
    corvane::package().dgi = previous;
    EXPECT_TRUE(ran);
}

// Both captures ask for Info, and the script makes a connection, a click, a search and a Function,
// all of which may log on the way. Since the complete lists are compared with empty ones, a single
// line raised to that level fails the test.
TEST_F(ScriptConnections, NoisyLinesStayBelowInfo) {
    corvane::test::LogCapture factory(QStringLiteral("XJControlsFactory"), corvane::Level::Info);
    corvane::test::LogCapture builtins(QStringLiteral("corvanelib.qsa"), corvane::Level::Info);
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import demo_clientes
from PyQt5.QtWidgets import QApplication
f = demo_clientes.FormInternalObj(None, None, None)
f.button.click(); QApplication.processEvents()
assert f.clicks == 1
RegExp("[0-9]+").search("cliente 12345678Z")
assert Function("a", "return a;")(5) == 5
)PY")));
    EXPECT_EQ(factory.lines, QStringList());
    EXPECT_EQ(builtins.lines, QStringList());
}

// Tracing is on only while the two connections are made and already off when the signal is
// emitted, so the origin must be stored with each connection. The 19 and 25 in the expected report
// count rows of this text from the blank one after the opening delimiter; adding or removing a row
// above the connect or the emit changes them. The slot that raises must not stop the second one,
// which still receives 3.
TEST_F(ScriptConnections, TracedSlotsPrintTheirConnection) {
    EXPECT_TRUE(runInNamespace(QStringLiteral(R"PY(
import io, sys as pysys
import _corvane
from PyQt5.QtWidgets import QApplication
from PyQt5.QtCore import QObject, pyqtSignal

class Source(QObject):
    fired = pyqtSignal(int)

class Receiver(QObject):
    def boom(self, n=None):
        raise ValueError("slot roto %s" % n)
    def after(self, n=None):
        self.ran = n

_corvane.setSignalTracing(True)
try:
    src, rec = Source(), Receiver()
    connect(src, "fired(int)", rec, "boom")   # the connection to report
    connect(src, "fired(int)", rec, "after")
finally:
    _corvane.setSignalTracing(False)
old, pysys.stderr = pysys.stderr, io.StringIO()
try:
    src.fired.emit(3)
    QApplication.processEvents()
    printed = pysys.stderr.getvalue()
finally:
    pysys.stderr = old
assert "Unhandled exception in slot" in printed, printed
assert "-- Connection --\n  File \"case.py\", line 19" in printed, printed
assert "-- Last signal emmitted --\n  File \"case.py\", line 25" in printed, printed
assert "-- Slot traceback --" in printed and "slot roto 3" in printed, printed
assert rec.ran == 3
)PY")));
}

}  // namespace
