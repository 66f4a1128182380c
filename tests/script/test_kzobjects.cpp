// The KZ scripting objects as scripts use them.
#include "runtimefixture.h"
#include "tests/dgi/fakeprompt.h"

using namespace corvane::test;

namespace {

// Python snippets run against the scripting objects, and C++ checks the results, the prompts asked
// and the lines logged. Input and the colour dialog are answered by a fake prompt, KZS and KZUtil
// by a table of cases, and KZSql works on a cursor held in memory. Tables go to failingCases as
// name, callable and expected value; an empty list back means they all held. The runtime has to be
// started before a snippet runs.
class KzObjects : public ::testing::Test {
protected:
    void SetUp() override { startRuntime(); }
};

// The script language's questions go through the user prompt; None when cancelled.
TEST_F(KzObjects, QuestionsGoThroughTheUserPrompt) {
    FakePrompt prompt;
    // Declared after prompt, so it is destroyed first and the prompt outlives its installation.
    Installed installed(&prompt);
    prompt.text = QStringLiteral("hola");
    prompt.item = QStringLiteral("b");
    prompt.color = QColor(Qt::red);
    ASSERT_TRUE(runInNamespace(QStringLiteral(
        "t = Input.getText('Nombre', 'x', 'Datos')\n"
        "i = Input.getItem('Uno', ['a', 'b'])\n"
        "c = KZS.ColorDialog_getColor()\n")));
    ASSERT_TRUE(exec(QStringLiteral("assert ns['t'] == 'hola' and ns['i'] == 'b' and ns['c'].name() == '#ff0000'\n")));
    // An entry reads kind, title, label and, for a list, its items joined by commas. getText takes
    // the title last, hence Datos before Nombre; getItem was given no title and shows Corvane.
    EXPECT_EQ(prompt.asked.value(0), QStringLiteral("text:Datos:Nombre"));
    EXPECT_EQ(prompt.asked.value(1), QStringLiteral("item:Corvane:Uno:a,b"));
    // With no answer set the prompt acts as cancelled. Text and item then reach the script as
    // None, but the colour is still a QColor, only an invalid one.
    prompt.text.reset();
    prompt.item.reset();
    prompt.color.reset();
    ASSERT_TRUE(runInNamespace(QStringLiteral(
        "t = Input.getText('Nombre')\ni = Input.getItem('Uno', ['a'])\nc = KZS.ColorDialog_getColor()\n")));
    ASSERT_TRUE(exec(QStringLiteral("assert ns['t'] is None and ns['i'] is None and not ns['c'].isValid()\n")));
}

TEST_F(KzObjects, KzsNamesAndHelpers) {
    LogCapture log(QStringLiteral("kzsobjects"));
    // The import at the end of the script is early enough, because the lambdas look up _corvane
    // when they are called, not when the list is built. In the label case the False argument
    // leaves the child label out, giving 0 child nodes, and the unset toolTip gets no attribute.
    // An unknown KZS name answers None instead of raising.
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
from PyQt5 import QtGui, QtWidgets

def label_xml():
    label = QtWidgets.QLabel()
    label.setObjectName("lblTotal")
    label.setText("Total")
    QtWidgets.QLabel(label).setObjectName("hijo")
    root = KZS.toXml(label, False).documentElement()
    return (root.tagName(), root.attribute("class"), root.attribute("objectName"), root.attribute("text"),
            root.hasAttribute("toolTip"), root.childNodes().count())

cases = [
    ("Close", lambda: KZS.Close is QtGui.QCloseEvent, True),
    ("DockLeft", lambda: KZS.DockLeft == QtCore.Qt.LeftDockWidgetArea, True),
    ("AlignCenter", lambda: KZS.AlignCenter == QtCore.Qt.AlignCenter, True),
    ("Box is nothing", lambda: KZS.Box, None),
    ("unknown", lambda: KZS.NoSuchThing, None),
    ("constants", lambda: (KZS.SmtpSendOk, KZS.SmtpError, KZS.InDock, KZS.translate), (11, 7, "InDock", ["DockLeft", "ContextMenu"])),
    ("toXml of nothing", lambda: KZS.toXml(None).isNull(), True),
    ("toXml of a label", label_xml, ("QLabel", "QLabel", "lblTotal", "Total", False, 0)),
    ("sha1", lambda: KZS.sha1(b"abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D"),
    ("KZSql modes", lambda: (KZSql.Insert, KZSql.Edit, KZSql.Del, KZSql.Browse), (0, 1, 2, 3)),
    ("KZUtil forwards", lambda: KZUtil.enLetra(21) == HXUtil().enLetra(21), True),
    ("KZSettings", lambda: issubclass(KZSettings, _corvane.HXSettings), True),
]
import _corvane
)PY")),
              QStringList());
    EXPECT_EQ(log.matching(QStringLiteral("KZS: No se encuentra el atributo NoSuchThing")).size(), 1);
    // The case calls enLetra twice, through KZUtil and directly on HXUtil, yet a single line is
    // expected.
    EXPECT_EQ(log.matching(QStringLiteral("Usando function FAKE enLetra de HXUtil()")).size(), 1);
}

// A cursor over rows in memory with the record cursor's protocol: transaction
// levels restore the rows on rollback; the row at `bad` fails the integrity check.
const char* const kFakeCursor = R"PY(
import copy

class FakeCursor(object):
    def __init__(self, rows, bad=None):
        self.rows, self.bad = rows, bad
        self.levels, self.pos, self.mode, self.check, self.buffer = [], -1, 3, True, None
    def metadata(self): return True
    def transaction(self, lock=False):
        self.levels.append(copy.deepcopy(self.rows)); return True
    def commit(self):
        self.levels.pop(); return True
    def rollback(self):
        self.rows[:] = self.levels.pop(); return True
    def select(self, where=""):
        self.pos = -1; return True
    def next(self):
        self.pos += 1; return self.pos < len(self.rows)
    def setModeAccess(self, m): self.mode = m
    def refreshBuffer(self):
        self.buffer = {} if self.mode == 0 else dict(self.rows[self.pos]); return True
    def setValueBuffer(self, f, v): self.buffer[f] = v
    def msgCheckIntegrity(self):
        return "Clave duplicada" if self.check and self.pos == self.bad else ""
    def activatedCheckIntegrity(self): return self.check
    def setActivatedCheckIntegrity(self, on): self.check = on
    def commitBuffer(self):
        if self.mode == 0: self.rows.append(self.buffer)
        else: self.rows[self.pos] = self.buffer
        self.mode = 3
        return True
    def curName(self): return "fake"
)PY";

// Every case also checks that the cursor is left as found or holds the whole write. FakeCursor
// pushes a deep copy of the rows for each transaction and pops it on commit or rollback, so an
// empty levels list proves that each one opened was closed. Mode 3 is KZSql.Browse, the mode the
// cursor starts in.
TEST_F(KzObjects, KzSqlWritesAllRecordsOrNone) {
    LogCapture log(QStringLiteral("kzsobjects"));
    // The cursor's source goes first so that the cases can use the class. With bad=1 the second
    // row fails its check: update raises IntegrityError and all three rows must read False again,
    // even if the first had been written. A refused delete answers False instead of raising.
    // commitBuffer can only append or overwrite, so a delete that goes through would still leave
    // three rows here. The last case answers False by itself once HXSqlCursor is no longer
    // missing.
    EXPECT_EQ(failingCases(QString::fromUtf8(kFakeCursor) + QStringLiteral(R"PY(
from corvanelib.hxlegacy.kzsobjects.kzsobjectfactory import IntegrityError

def rows():
    return [{"id": 1, "actual": False}, {"id": 2, "actual": False}, {"id": 3, "actual": False}]

def all_updated():
    c = FakeCursor(rows())
    return (KZSql.update(c, ["actual"], [True]), [r["actual"] for r in c.rows], c.levels, c.check)

def second_fails():
    c = FakeCursor(rows(), bad=1)
    try:
        KZSql.update(c, ["actual"], [True])
        raised = None
    except IntegrityError as e:
        raised = str(e)
    return (raised, [r["actual"] for r in c.rows], c.levels, c.mode)

def inserted():
    c = FakeCursor(rows())
    ok = KZSql.insert(c, ["a", "b", "c", "d", "e", "f"], [1, 2, 3, 4, 5, 6])
    return (ok, c.rows[-1], c.levels)

def short_values():
    c = FakeCursor(rows())
    return (KZSql.update(c, ["actual", "id"], [True]), [r["actual"] for r in c.rows])

def deleted_refused():
    c = FakeCursor(rows(), bad=0)
    return (KZSql.del_(c), len(c.rows), c.levels, c.mode)

cases = [
    ("update sets every record", all_updated, (True, [True, True, True], [], True)),
    ("an integrity failure leaves all unchanged", second_fails, ("Clave duplicada", [False, False, False], [], 3)),
    ("insert sets six fields", inserted, (True, {"a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6}, [])),
    ("fewer values than fields", short_values, (False, [False, False, False])),
    ("delete refused by the check", deleted_refused, (False, 3, [], 3)),
    ("a table without a cursor class yet", lambda: KZSql.update("clientes", ["a"], [1]) if is_missing(HXSqlCursor) else False,
     False),
]
from corvanelib.xjcontrolsfactory import is_missing
)PY")),
              QStringList());
    // Two fields with one value are refused as a whole: not even actual, which has its value, is
    // written.
    EXPECT_EQ(log.matching(QStringLiteral("KZSql.update: 2 campos y solo 1 valores")).size(), 1);
    // Two cases meet this message, the update that raises and the delete that is refused, but it
    // may be logged only once.
    EXPECT_EQ(log.matching(QStringLiteral("Clave duplicada")).size(), 1);
}

}  // namespace
