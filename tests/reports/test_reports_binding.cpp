// Reports as scripts use them, from the embedded interpreter: the viewer with a
// template, a query's rows, renders and exec_; barcodes; the calculated
// field's node; members forwarded to the inner viewer and the engine.
#include "tests/script/pyembed.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "core/decorators.h"
#include "cursor/hxsqlquery.h"
#include "metadata/hxmanager.h"
#include "reports/hxreportviewer.h"
#include "script/pycall.h"
#include "sql/xjconnection.h"
#include "tests/reports/reportsupport.h"

using namespace corvane;

namespace {

// Definition of the one table these tests use. Its field names must agree with the INSERT
// statements, the query and the template in SetUp.
const char* const kArticulos = R"(<!DOCTYPE TMD><TMD><name>articulos</name><alias>Articulos</alias>
<field><name>ref</name><alias>R</alias><null>false</null><pk>true</pk><type>string</type><length>10</length></field>
<field><name>familia</name><alias>F</alias><pk>false</pk><type>string</type><length>10</length></field>
<field><name>precio</name><alias>P</alias><pk>false</pk><type>double</type><partI>8</partI><partD>2</partD></field>
</TMD>)";

// Stands in for the module files of a connection. It knows the table definition alone and answers
// nullopt to any other name; report templates do not pass through here but through the files map
// of ReportEnv.
class Files : public HXModuleFiles {
public:
    std::optional<QString> contentCached(const QString& name) override {
        if (name == QLatin1String("articulos.mtd")) return QString::fromUtf8(kArticulos);
        return std::nullopt;
    }
};

// Gives each test a fresh SQLite database with three articles, a grouped query over them, the
// template tarifa.kut, and the query as the global q of the interpreter. The interpreter is shared
// by the suite, so names left in it by one test are visible to the next unless removed.
class ReportBindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startInterpreter(); }
    void SetUp() override {
        resetMarkerThrottle();
        HXManager::registerFactory();
        // The provider holds a pointer to this fixture, so TearDown has to unset it before the
        // fixture goes away. The connection passed in is ignored.
        HXManager::setModuleFilesProvider([this](XJConnection*) -> HXModuleFiles* { return &files_; });
        // The database file lies in the temporary folder of env_, so no rows carry over between
        // tests.
        conn_ = std::make_unique<XJConnection>(env_.tmp.filePath("a.sqlite3"), QString(), QString(), QString(),
                                               QString(), "SQLite3");
        ASSERT_TRUE(conn_->isOpen());
        // This must follow the setting of the provider, since the definition of articulos comes
        // from files_.
        ASSERT_TRUE(qobject_cast<HXManager*>(conn_->manager())->createTable("articulos"));
        for (const char* r : {"('A1', 'tornillos', 0.25)", "('A2', 'tornillos', 0.5)", "('B1', 'tuercas', 0.1)"})
            ASSERT_TRUE(conn_->execute_query(QStringLiteral("INSERT INTO articulos (ref, familia, precio) VALUES ") + r));
        query_ = std::make_unique<HXSqlQuery>(conn_.get());
        query_->setSelect("articulos.familia,articulos.ref,articulos.precio");
        query_->setFrom("articulos");
        query_->setTablesList("articulos");
        // Sorting by ref also keeps the rows of a family together: A1 and A2 are tornillos, B1 is
        // tuercas. Were the families interleaved, the grouping would open a new group at each
        // change.
        query_->setOrderBy("articulos.ref");
        // Level 0 opens when the family changes and the rows themselves come at level 1. The three
        // articles therefore give the levels 0, 1, 1, 0, 1, which the DOM test checks.
        query_->addGroup(HXGroupByQuery(0, "articulos.familia"));
        // The key carries the extension while scripts ask for 'tarifa' without it. Level 0 draws
        // the family once per group, and level 1 draws the reference and the price with two
        // decimals.
        env_.files["tarifa.kut"] = test::kutDoc(
            "<Detail Level=\"0\" Height=\"20\"><Field Field=\"articulos.familia\" X=\"0\" Y=\"0\" Width=\"200\" "
            "Height=\"16\" FontSize=\"12\" FontWeight=\"75\"/></Detail>"
            "<Detail Level=\"1\" Height=\"18\"><Field Field=\"articulos.ref\" X=\"10\" Y=\"0\" Width=\"80\" "
            "Height=\"16\" FontSize=\"10\"/><Field Field=\"articulos.precio\" X=\"100\" Y=\"0\" Width=\"80\" "
            "Height=\"16\" FontSize=\"10\" DataType=\"2\" Precision=\"2\" HAlignment=\"2\"/></Detail>");
        PyRef q = script::wrap(query_.get());
        script::GilLock gil;
        // PyImport_AddModule returns a borrowed reference, so main is not released. Setting the
        // attribute takes a reference of its own, which keeps the wrapper of the query alive after
        // q goes out of scope.
        PyObject* main = PyImport_AddModule("__main__");
        PyObject_SetAttrString(main, "q", q.get());
        ASSERT_TRUE(test::exec("import _corvane\n"));
    }
    void TearDown() override {
        // The Python names go first, and the collector then frees cycles, so that no script object
        // still refers to the query or the connection when they are destroyed below. A name the
        // test never set is ignored by pop.
        test::exec("for _n in ('q', 'v', 'b', 'n'):\n    globals().pop(_n, None)\nimport gc\ngc.collect()\n");
        // The query was built on the connection, so it is destroyed before it.
        query_.reset();
        HXManager::setModuleFilesProvider(nullptr);
        conn_.reset();
    }
    // The result is compared by identity with Python's True, so a merely truthy value such as 1 or
    // a non-empty list fails. Expressions must end in a comparison or a real bool.
    static void expectTrue(const QString& expression) {
        PyRef r = test::eval(expression);
        EXPECT_EQ(r.get(), Py_True) << expression.toStdString();
    }

    // Declared first and so destroyed last: its temporary folder holds the database file, and its
    // destructor resets the report services.
    test::ReportEnv env_;
    Files files_;
    std::unique_ptr<XJConnection> conn_;
    std::unique_ptr<HXSqlQuery> query_;
};

TEST_F(ReportBindingTest, ScriptBuildsAndShowsAReport) {
    // The viewer is rendered and shown twice with the same template and data. In these tests exec_
    // opens no window on the result: the path of the PDF reaches the openUrl service, which adds
    // it to env_.opened.
    ASSERT_TRUE(test::exec("v = _corvane.HXReportViewer()\n"
                           "ok_t = v.setReportTemplate('tarifa')\n"
                           "ok_d = v.setReportData(q)\n"
                           "ok_r = v.renderReport()\n"
                           "v.exec_()\n"
                           "ok_r2 = v.renderReport(0, 0, False, False)\n"
                           "v.exec_()\n"));
    expectTrue("ok_t is True and ok_d is True and ok_r is True and ok_r2 is True");
    // The viewer's own count stays at 0 even though pdfinfo finds two pages in the second file.
    expectTrue("v.pageCount() == 0");
    // A4 portrait in points, 72 to the inch.
    expectTrue("v.pageDimensions() == [595.0, 842.0]");
    // Two runs in one second: two files, both kept, each the whole document.
    ASSERT_EQ(env_.opened.size(), 2);
    EXPECT_NE(env_.opened[0], env_.opened[1]);
    for (const QString& path : env_.opened) {
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_TRUE(path.startsWith(env_.tmp.path()));
    }
    // The final dash sends the text to standard output, which tool() returns. If pdftotext cannot
    // run, the text is empty and the checks below fail.
    const QString text = test::tool("pdftotext", {"-layout", env_.opened[1], "-"});
    // One rendering draws tornillos once, in the level 0 row of its group. Two occurrences,
    // together with the two pages counted below, fit a second file that carries both renderings.
    EXPECT_EQ(text.count("tornillos"), 2) << text.toStdString();
    // The price 0.25 is drawn with a comma because ReportEnv sets a Spanish locale.
    EXPECT_TRUE(text.contains("0,25"));
    EXPECT_EQ(test::tool("pdfinfo", {env_.opened[1]}).contains(QRegularExpression("Pages:\\s+2")), true);
}

TEST_F(ReportBindingTest, MembersForwardedAndDeclared) {
    ASSERT_TRUE(test::exec("v = _corvane.HXReportViewer()\nv.setReportTemplate('tarifa')\n"));
    // The types are compared by identity, so a wrapper of a base class or a generic object would
    // not pass.
    expectTrue("type(v.rptViewer()) is _corvane.internalReportViewer");
    expectTrue("type(v.reportEngine()) is _corvane.HXReportEngine");
    // The inner viewer, then the engine, then nothing.
    expectTrue("v.resolution() == 300");
    expectTrue("v.rptNameTemplate() == 'tarifa'");
    expectTrue("v.relDpi() == 78.0");
    // An unknown member reads as None instead of raising AttributeError, so a misspelt name in a
    // script shows up only when its value is used.
    expectTrue("v.noSuchMember is None");
    expectTrue("(v.Display, v.Append, v.PageBreak) == (1, 1, 1)");
    // A template alone is not enough: without data the rendering is refused with False.
    expectTrue("v.renderReport() is False");
    // The viewer answers False to None, whereas the engine answers None to it, as the DOM test
    // shows.
    expectTrue("v.setReportData('texto') is False and v.setReportData(None) is False");
    test::LogCapture log;
    Logger& markers = Logger::get("corvanelib.decorators");
    // The logger is looked up by name and outlives the test, so its level is put back to NotSet
    // once the marker messages have been collected.
    markers.setLevel(Level::Info);
    ASSERT_TRUE(test::exec("r = v.slotZoomUp(2)\nv.setName('rep')\nn = v.name()\n"));
    // slotZoomUp gives nothing back, while setName really keeps the name although it logs the same
    // kind of marker.
    expectTrue("r is None and n == 'rep'");
    const QString lines = log.messages().join('\n');
    EXPECT_TRUE(lines.contains("WARN: Beta impl.: slotZoomUp(")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("WARN: Beta impl.: setName(")) << lines.toStdString();
    markers.setLevel(Level::NotSet);
}

TEST_F(ReportBindingTest, BarcodesAndNodes) {
    ASSERT_TRUE(test::exec("b = _corvane.HXCodBar('8412345678905', _corvane.HXCodBar.BARCODE_EAN_13, 10, 2.0)\n"
                           "p = b.pixmap()\n"
                           "d = _corvane.HXCodBar()\n"
                           "n = _corvane.Node()\n"
                           "n.setAttribute('articulos.ref', 'A1')\n"));
    // The record returned by data() is updated by the drawing: its x entry is the width in pixels
    // of the picture just made.
    expectTrue("not p.isNull() and b.validBarcode() and b.data()['x'] == p.width()");
    expectTrue("d.value() == '1234567890' and d.type_() == _corvane.HXCodBar.BARCODE_39");
    expectTrue("_corvane.HXCodBar.nameToType('code128') == _corvane.HXCodBar.BARCODE_128");
    expectTrue("_corvane.HXCodBar.typeToName(12) == 'Code39'");
    // Attribute names may contain a dot, as table.field names do. An attribute that was not set
    // reads as None, not as an empty string.
    expectTrue("n.attributeValue('articulos.ref') == 'A1' and n.attributeValue('x') is None");
}

TEST_F(ReportBindingTest, RecordedPictures) {
    test::LogCapture log;
    Logger& markers = Logger::get("corvanelib.decorators");
    markers.setLevel(Level::Info);
    // The rectangle is drawn before translate, so the offset of 2 and 3 does not move it. The
    // picture is played while still active, before end(), and the copy is made once recording has
    // finished.
    ASSERT_TRUE(test::exec("from PyQt5 import QtGui, QtCore\n"
                           "pic = _corvane.HXPicture()\n"
                           "idle = (pic.isActive(), pic.rasterOp(), pic.font() == QtGui.QFont())\n"
                           "pic.begin()\n"
                           "pic.setPen(QtGui.QColor('red'), 3)\n"
                           "pic.drawRect(1, 1, 8, 8)\n"
                           "pic.translate(2, 3)\n"
                           "moved = (pic.translationX(), pic.translationY())\n"
                           "pm = QtGui.QPixmap(20, 20)\n"
                           "pm.fill(QtGui.QColor('white'))\n"
                           "back = pic.playOnPixmap(pm)\n"
                           "pic.end()\n"
                           "shared = _corvane.HXPicture(pic)\n"
                           "red = QtGui.QColor(pm.toImage().pixel(1, 5)).red()\n"));
    markers.setLevel(Level::NotSet);
    expectTrue("idle == (False, _corvane.HXPicture.NotROP, True)");
    expectTrue("moved == (2.0, 3.0)");
    // playOnPixmap paints on the pixmap it is given and returns that same Python object, not a
    // copy.
    expectTrue("back is pm and red > 200");
    expectTrue("not pic.isNull()");
    expectTrue("not shared.isNull()");
    expectTrue("pic.picture().size() > 0");
    expectTrue("_corvane.HXPicture.DashDotLine == 4 and _corvane.HXPicture.NorROP == 15");
    EXPECT_TRUE(log.messages().join('\n').contains("WARN: Beta impl.: drawRect("));
    // TearDown removes only q, v, b and n, so a test that makes other globals holding Qt objects
    // deletes them itself.
    test::exec("del pic, shared, pm, back\n");
}

TEST_F(ReportBindingTest, DataAndTemplateAsDomDocuments) {
    // Covers the three kinds of data the engine can be given: a query, a DOM element, and values
    // it does not accept. The DOM element is then used through a viewer up to the finished PDF.
    ASSERT_TRUE(test::exec("from PyQt5 import QtXml\n"
                           "e = _corvane.HXReportEngine()\n"
                           "before = (e.rptXmlData(), e.reportTemplate(), e.reportData())\n"
                           "ok_t = e.setHXReportTemplate('tarifa')\n"
                           "ok_q = e.setReportData(q)\n"
                           "doc = e.rptXmlData()\n"
                           "levels = [doc.documentElement().elementsByTagName('Row').item(i).toElement().attribute('level')\n"
                           "          for i in range(doc.documentElement().elementsByTagName('Row').count())]\n"
                           "tpl = e.reportTemplate()\n"
                           "d = QtXml.QDomDocument()\n"
                           "d.setContent('<queryData><Row level=\"0\" articulos.familia=\"nodos\" articulos.ref=\"X9\" '\n"
                           "             'articulos.precio=\"1.5\"/><Row level=\"1\" articulos.familia=\"nodos\" '\n"
                           "             'articulos.ref=\"X9\" articulos.precio=\"1.5\"/></queryData>')\n"
                           "ok_n = e.setReportData(d.documentElement())\n"
                           "prepared = e.reportData()\n"
                           "ok_none = e.setReportData(None)\n"
                           "ok_text = e.setReportData('texto')\n"
                           "v = _corvane.HXReportViewer()\n"
                           "v.setReportTemplate('tarifa')\n"
                           "ok_v = v.setReportData(d.documentElement())\n"
                           "ok_r = v.renderReport()\n"
                           "v.exec_()\n"
                           "seen = v.reportData()\n"));
    // Before anything is set, rptXmlData gives None while the other two give a null QDomDocument,
    // so scripts need a different test for each.
    expectTrue("before[0] is None");
    expectTrue("isinstance(before[1], QtXml.QDomDocument) and before[1].isNull()");
    expectTrue("isinstance(before[2], QtXml.QDomDocument) and before[2].documentElement().isNull()");
    expectTrue("ok_t is True and ok_q is True");
    expectTrue("isinstance(doc, QtXml.QDomDocument) and doc.doctype().name() == 'QUERY_DATA'");
    // One level 0 row per family followed by its articles: tornillos, A1, A2, tuercas, B1.
    expectTrue("levels == ['0', '1', '1', '0', '1']");
    // Once a template is set, reportTemplate returns its text as a str and no longer a
    // QDomDocument.
    expectTrue("isinstance(tpl, str) and 'KugarTemplate' in tpl");
    // The two refusals differ: None is answered with None, and a plain string with False.
    expectTrue("ok_n is True and ok_none is None and ok_text is False");
    expectTrue("prepared.documentElement().tagName() == 'queryData'");
    expectTrue("prepared.documentElement().firstChildElement('Row').attribute('articulos.ref') == 'X9'");
    // The query given earlier is not reported once other data has followed it.
    expectTrue("e.rptQueryData() is None");
    expectTrue("ok_v is True and ok_r is True");
    expectTrue("seen.documentElement().firstChildElement('Row').attribute('articulos.familia') == 'nodos'");
    // Only the viewer's exec_ hands over a file; the calls on the bare engine open nothing.
    ASSERT_EQ(env_.opened.size(), 1);
    const QString text = test::tool("pdftotext", {"-layout", env_.opened[0], "-"});
    EXPECT_TRUE(text.contains("nodos")) << text.toStdString();
    // The node holds 1.5. The template asks for two decimals and the locale for a comma, hence
    // 1,50.
    EXPECT_TRUE(text.contains(QRegularExpression("X9\\s+1,50"))) << text.toStdString();
    test::exec("del e, d, doc, prepared, seen, before, tpl\n");
}

TEST_F(ReportBindingTest, PageCollection) {
    // Pages can be any Python object, so a string, a dict and a number are used to show that each
    // comes back as it was put in.
    ASSERT_TRUE(test::exec("P = _corvane.HXReportPages\n"
                           "p = P()\n"
                           "empty = (p.pageCount(), p.getCurrentIndex(), p.getFirstPage(), p.getNextPage(), p.getCurrentPage())\n"
                           "p.appendPage('uno')\n"
                           "p.appendPage({'n': 2})\n"
                           "p.appendPage(3)\n"
                           "walk = [p.getFirstPage(), p.getNextPage(), p.getNextPage(), p.getNextPage(), p.getCurrentIndex(),\n"
                           "        p.getPreviousPage(), p.getLastPage(), p.getPageAt(1), p.getPageAt(7), p.getCurrentIndex()]\n"
                           "p.setCurrentPage(0)\n"
                           "first = (p.getCurrentIndex(), p.getPreviousPage(), p.getCurrentIndex())\n"
                           "p.setCurrentPage(5)\n"
                           "dims = [p.pageDimensions()]\n"
                           "p.setPageOrientation(P.Landscape)\n"
                           "dims.append(p.pageDimensions())\n"
                           "p.setPageSize(P.Letter)\n"
                           "dims.append(p.pageDimensions())\n"
                           "p.setPageSize(P.Custom)\n"
                           "p.setPageOrientation(P.Portrait)\n"
                           "p.setPageDimensions(200, 300)\n"
                           "dims.append(p.pageDimensions())\n"
                           "kept = (p.pageSize(), p.pageOrientation(), p.pageCount())\n"
                           "p.clear()\n"
                           "cleared = (p.pageCount(), p.getCurrentIndex(), p.getCurrentPage())\n"));
    expectTrue("empty == (0, -1, None, None, None)");
    // The collection keeps a current index that the getters move. After the third page,
    // getNextPage gives None and the index stays at 2; getPreviousPage moves to 1, getLastPage to
    // 2 and getPageAt(1) to 1. getPageAt(7) is out of range, so it gives None and leaves the index
    // at 1.
    expectTrue("walk == ['uno', {'n': 2}, 3, None, 2, {'n': 2}, 3, {'n': 2}, None, 1]");
    // Stepping back from the first page gives None and keeps the index at 0.
    expectTrue("first == (0, None, 0)");
    // Landscape swaps the sides of A4. Letter is set while still in landscape, so its longer side,
    // 791, comes first. The last pair is the custom size as given, in portrait.
    expectTrue("dims == [[595.0, 842.0], [842.0, 595.0], [791.0, 612.0], [200.0, 300.0]]");
    // Changing size or orientation leaves the pages in place.
    expectTrue("kept == (P.Custom, P.Portrait, 3)");
    // After clear the index is -1 again, as in a new collection.
    expectTrue("cleared == (0, -1, None)");
    expectTrue("(P.A4, P.Comm10E, P.Tabloid, P.CustomOld, P.Landscape) == (0, 25, 29, 31, 1)");
    test::exec("del p, P\n");
}

}  // namespace
