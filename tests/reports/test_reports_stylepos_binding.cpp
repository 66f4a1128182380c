// The receipt printer from the script namespace and the style painter from the
// binding, as scripts reach them.
#include "tests/script/runtimefixture.h"

using namespace corvane::test;

namespace {

// SetUp may call startRuntime before each test because a static flag makes later calls return at
// once. The interpreter is shared by the tests, but each script runs in a newly made `ns` dict, so
// functions and cases defined by one test are not seen by the next.
class StylePosBinding : public ::testing::Test {
protected:
    void SetUp() override { startRuntime(); }
};

// The case runner compares the type of the outermost result as well as its value, so "bound class"
// needs a real bool and "columns" a list. The `declared` case pins that after
// setPrinterName("srv:cola") printerName() still answers "", while parsePrinterName does split
// "server:queue" into its two parts.
TEST_F(StylePosBinding, ReceiptPrinterFromTheNamespace) {
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
import _corvane

def cols(mm):
    p = HXPosPrinter()
    p.setPaperWidth(mm)
    return p.paperWidthToCols()

def split(name):
    p = HXPosPrinter()
    p.parsePrinterName(name)
    return (p.server(), p.queueName())

def declared():
    p = HXPosPrinter()
    p.setPrinterName("srv:cola")
    return (p.printerName(), p.metric(1), p.cmd(2, [1]), p.send("hola"), p.flush())

cases = [
    ("bound class", lambda: HXPosPrinter is _corvane.HXPosPrinter, True),
    ("widths", lambda: (HXPosPrinter().paperWidths(), HXPosPrinter().PaperWidth()), ([57, 69, 76], 76)),
    ("constants", lambda: (HXPosPrinter.P57_5MM, HXPosPrinter.P69_5MM, HXPosPrinter.P76MM), (57, 69, 76)),
    ("columns", lambda: [cols(mm) for mm in (76, 69, 57)], [80, 65, 55]),
    ("server:queue", lambda: split("server:queue"), ("server", "queue")),
    ("declared", declared, ("", None, None, None, None)),
]
)PY")),
              QStringList());
}

// The class tuples compare equal when the names are bound to PyQt5's own classes; a subclass or
// wrapper would fail. In data_node the element handed to setReportData has to come back as the
// document element of reportData(), with its Row and the level "0" still below it.
TEST_F(StylePosBinding, DomClassesFromTheNamespace) {
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
from PyQt5 import QtXml

def data_node():
    doc = HXDomDocument("QUERY_DATA")
    root = doc.createElement("queryData")
    doc.appendChild(root)
    row = doc.createElement("Row")
    row.setAttribute("level", "0")
    root.appendChild(row)
    viewer = HXReportViewer()
    engine = viewer.reportEngine()
    return (engine.setReportData(root), engine.reportData().documentElement().firstChildElement("Row").attribute("level"))

cases = [
    ("documents", lambda: (HXDomDocument, QDomDocument), (QtXml.QDomDocument, QtXml.QDomDocument)),
    ("elements and nodes", lambda: (HXDomElement, HXDomNode), (QtXml.QDomElement, QtXml.QDomNode)),
    ("a data node a script builds", data_node, (True, "0")),
]
)PY")),
              QStringList());
}

// The simple label must report True while pixel (10, 10) stays white, so the return value alone
// does not prove that anything was painted there. painter().end() comes before the image is read
// and released, since a QPainter must not outlive its device while active. A style file that does
// not exist shows up as False from drawRect, with errCode() still NoError.
TEST_F(StylePosBinding, StylePainterFromTheBinding) {
    EXPECT_EQ(failingCases(QStringLiteral(R"PY(
import _corvane
from PyQt5 import QtCore, QtGui

def simple_label():
    img = QtGui.QImage(20, 20, QtGui.QImage.Format_RGB32)
    img.fill(QtGui.QColor("white"))
    sp = _corvane.HXStylePainter()
    sp.setStyleName("_simple")
    sp.painter().begin(img)
    label = QtCore.QObject()
    label.setObjectName("_##Label0")
    drawn = sp.drawText("Hola", 0, label)
    sp.painter().end()
    return (drawn, sp.styleName(), img.pixel(10, 10) == QtGui.QColor("white").rgb())

def missing():
    sp = _corvane.HXStylePainter()
    sp.setStyleName("file:/nonexistent.svg")
    obj = QtCore.QObject()
    obj.setObjectName("_##Label0")
    return (sp.drawRect(obj), sp.errCode())

cases = [
    ("simple label", simple_label, (True, "_simple", True)),
    ("no document", missing, (False, _corvane.HXStylePainter.NoError)),
    ("enums", lambda: (_corvane.HXStylePainter.IdNotFound, _corvane.HXStylePainter.NoError), (1, 0)),
    ("relDpi", lambda: _corvane.HXStylePainter().relDpi(), 1.0),
]
)PY")),
              QStringList());
}

}  // namespace
