// The widget set as scripts see it: every name through the display interface,
// the property-style API, most-derived wrappers, signals into Python slots,
// the dialogs answered by the test's prompt, and the console's streams.
#include "tests/script/pyembed.h"

#include <gtest/gtest.h>

#include "core/package.h"
#include "dgi/dgi_qt.h"
#include "dgi/dgiregistry.h"
#include "legacy/legacywidgets.h"
#include "legacy/qtable.h"
#include "script/pycall.h"
#include "tests/dgi/fakeprompt.h"

using corvane::PyRef;
namespace test = corvane::test;

namespace {

// The interpreter and its global names are shared by the whole suite. A name set by one run() is
// there for the next call and for later tests, so each test binds the names it needs afresh.
class LegacyBindingTest : public ::testing::Test {
protected:
    // The order matters: the interpreter starts first, then the interfaces and classes are
    // registered and the display interface is installed. Only then does the script bind D, through
    // which the tests look up their classes.
    static void SetUpTestSuite() {
        test::startInterpreter();
        corvane::registerDgiInterfaces();
        corvane::legacy::registerLegacyClasses();
        // Static, because the package keeps a pointer to it that is used long after this function
        // has returned.
        static corvane::dgi_qt qt;
        corvane::package().dgi = &qt;
        ASSERT_TRUE(test::exec(QStringLiteral("import _corvane, sys\n"
                                              "from PyQt5 import QtCore, QtWidgets, QtGui\n"
                                              "D = _corvane.resolveDgiObject\n")));
    }
    // Compares with the True object itself, so a merely truthy result such as 1 or a non-empty
    // string fails, and so does a null result. Expressions therefore have to end in a real bool.
    static void expectTrue(const QString& expression) {
        PyRef r = test::eval(expression);
        EXPECT_EQ(r.get(), Py_True) << expression.toStdString();
    }
    // The assertion returns only from this helper. After a failed script the test goes on, and the
    // expectations that follow may fail as a consequence.
    static void run(const QString& source) { ASSERT_TRUE(test::exec(source)) << source.toStdString(); }
};

TEST_F(LegacyBindingTest, EveryNameResolvesAndConstructs) {
    // name, constructor arguments as scripts pass them
    const char* const cases[][2] = {
        {"QWidget", ""},           {"QMainWindow", ""},          {"QToolBar", ""},
        {"QSignalMapper", "None, 'mapa'"},                        {"QAction", "None"},
        {"QPushButton", "w"},      {"QToolButton", "w"},         {"QLabel", "w"},
        {"QGroupBox", "w"},        {"QButtonGroup", "w"},        {"QListView", "w"},
        {"QTabWidget", "w"},       {"QTable", "w"},              {"HXTable", "w"},
        {"QDataView", "w"},        {"QComboBox", "w"},           {"QLineEdit", "w"},
        {"QTextEdit", "w"},        {"QCheckBox", "w"},           {"QDateEdit", "w, 'fecha'"},
        {"QDialog", ""},           {"QByteArray", ""},           {"CheckBox", ""},
        {"LineEdit", ""},          {"RadioButton", ""},          {"GroupBox", ""},
        {"Dialog", "'Título', None, None"},                      {"MessageBox", ""},
        {"FileDialog", ""},        {"Process", ""},              {"Process", "'echo', 'x'"},
        {"QProcess", "['ls', '-l']"},                            {"HXLineEdit", "w, 'campo'"},
        {"HXDateEdit", "w, 'fecha'"},                            {"HXTimeEdit", "w"},
        {"HXSpinBox", ""},         {"HXCheckBox", "w, 3"},       {"HXPixmapView", "w"},
        {"QLayoutWidget", ""},     {"QFrame", ""},               {"QVBoxLayout", ""},
        {"QHBoxLayout", ""},       {"QMenu", ""},                {"QTreeWidget", ""},
        {"QTreeWidgetItem", ""},   {"QListWidgetItem", ""},      {"QListViewWidget", ""},
        {"QDoubleValidator", ""},  {"QActionGroup", "None"},     {"QDomDocument", ""},
        {"QDomElement", ""},       {"QDomNode", ""},             {"HXDomDocument", ""},
        {"HXDomElement", ""},      {"HXDomNode", ""},            {"QPixmap", ""},
        {"QImage", ""},            {"QIcon", ""},                {"QColor", "'red'"},
        {"QMessageBox", ""},       {"HXListViewItem", ""},       {"HXTextEditOutput", ""},
    };
    // The list keeps a reference to each object, so none is collected while the remaining classes
    // are still being built.
    run(QStringLiteral("w = QtWidgets.QWidget()\nmade = []\n"));
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c[0]);
        run(QStringLiteral("cls = D('%1')\n").arg(name));
        expectTrue(QStringLiteral("cls is not None"));
        run(QStringLiteral("o = cls(%1)\nmade.append(o)\n").arg(QString::fromUtf8(c[1])));
        // The resolved name must be a real class and not just a factory function, since scripts
        // use it in isinstance and derive from it.
        expectTrue(QStringLiteral("isinstance(o, cls)"));
    }
    // Some legacy classes carry a prefix inside the module, as LegacyQLineEdit does, while scripts
    // ask for the plain Qt name. Whole PyQt5 modules resolve by name as well.
    expectTrue(QStringLiteral("D('QTable') is _corvane.QTable"));
    expectTrue(QStringLiteral("D('QLineEdit') is _corvane.LegacyQLineEdit"));
    expectTrue(QStringLiteral("D('QtWidgets') is QtWidgets"));
    // An iterator over an empty tree starts at its end, so value() gives None. It is deleted
    // before the tree it walks.
    run(QStringLiteral("tree = QtWidgets.QTreeWidget()\nit = D('QTreeWidgetItemIterator')(tree)\n"));
    expectTrue(QStringLiteral("it.value() is None"));
    run(QStringLiteral("del it, tree\n"));
    // Names that stand for no class resolve to None instead of raising an error.
    expectTrue(QStringLiteral("D('exec_') is None and D('_par') is None"));
    // The console object has taken over sys.stdout and sys.stderr. It is destroyed at once with
    // sip.delete, which gives the streams back, rather than whenever Python happens to collect it.
    run(QStringLiteral("for o in made:\n"
                       "    if isinstance(o, _corvane.HXTextEditOutput): __import__('PyQt5.sip').sip.delete(o)\n"
                       "del made, o, w\n"));
}

TEST_F(LegacyBindingTest, PropertyStyleApi) {
    // Everything is set by plain assignment, the way scripts write it, and read back below. Values
    // of other types are passed on purpose, such as the number 5 for a label's text.
    run(QStringLiteral(
        "lab = D('QLabel')()\nlab.text = 5\n"
        "combo = D('QComboBox')()\ncombo.insertStringList(['a', 'b'])\ncombo.insertStringList(['c'])\n"
        "combo.currentItem = 2\ncombo.currentItem = 0\ncombo.currentItem = None\n"
        "chk = D('QCheckBox')()\n"
        "btn = D('QPushButton')()\nbtn.toggleButton = True\nbtn.on = True\nbtn.enabled = False\nbtn.text = 7\n"
        "dlg = D('QDialog')()\ndlg.caption = 'Hola'\n"
        "te = D('QTextEdit')()\nte.text = '<b>negrita</b>'\n"
        "ba = D('QByteArray')()\nba.string = 'ab'\nba.string = 'c'\n"
        "act = D('QAction')(None)\nact.name = 'accion'\nact.menuText = 'Menú'\n"
        "bar = D('QToolBar')()\nbar.label = 'Barra'\n"
        "de = D('QDateEdit')(None)\n"
        "rb = D('RadioButton')()\nrb.text = 'uno'\nrb.checked = True\n"
        "gb = D('QGroupBox')()\ngb.title = 3\n"
        "le = D('LineEdit')()\nle.label = 'Nombre'\nle.text = 'Ana'\n"
        "cb = D('CheckBox')()\ncb.text = 'Activo'\ncb.checked = True\n"));
    expectTrue(QStringLiteral("lab.text == '5'"));
    // currentItem can be assigned like a field and called like a method. The last assignment,
    // None, is ignored, so the 0 set before it stays.
    expectTrue(QStringLiteral("callable(combo.currentItem) and combo.currentItem() == 0"));
    expectTrue(QStringLiteral("combo.count() == 3 and combo.itemText(2) == 'c'"));
    // Among texts only the exact lower-case 'true' checks the box; 'True' unchecks it.
    run(QStringLiteral("chk.checked = 'true'\nfirst = chk.checked\nchk.checked = 'True'\n"));
    expectTrue(QStringLiteral("first is True and chk.checked is False"));
    expectTrue(QStringLiteral("btn.on and btn.toggleButton and btn.enabled is False and btn.text == '7'"));
    // An empty icon assigned to pixmap removes the picture set before it.
    run(QStringLiteral("pm = QtGui.QPixmap(8, 8)\npm.fill(QtGui.QColor('red'))\nbtn.pixmap = pm\n"
                       "had = not btn.pixmap.isNull()\nbtn.pixmap = QtGui.QIcon()\n"));
    expectTrue(QStringLiteral("had and btn.pixmap.isNull()"));
    expectTrue(QStringLiteral("dlg.caption == 'Hola' and dlg.windowTitle() == 'Hola' and dlg.enable"));
    // Markup assigned to text is rendered, so both properties read back the bare words without the
    // tags.
    expectTrue(QStringLiteral("te.PlainText == 'negrita' and te.text == 'negrita'"));
    // Assigning to string appends instead of replacing, so 'ab' followed by 'c' holds three
    // characters. Reading it gives them in upper case, and the digest comes as upper-case hex too.
    expectTrue(QStringLiteral("ba.string == 'ABC' and ba.sha1() == 'A9993E364706816ABA3E25717850C26C9CD0D89D'"));
    expectTrue(QStringLiteral("act.name == 'accion' and act.objectName() == 'accion' and act.menuText == 'Menú'"));
    expectTrue(QStringLiteral("bar.label == 'Barra'"));
    // Reading an unknown member gives None where Python would normally raise AttributeError. A
    // date not yet set reads as None as well.
    expectTrue(QStringLiteral("de.date is None and de.nosuchmember is None"));
    run(QStringLiteral("de.date = QtCore.QDate(2018, 5, 31)\n"));
    expectTrue(QStringLiteral("de.date == '2018-05-31'"));
    // The separator changes the display only, so the property still takes and returns the ISO
    // form.
    run(QStringLiteral("de.setSeparator('/')\nde.date = '2019-01-02'\n"));
    expectTrue(QStringLiteral("de.date == '2019-01-02' and de.separator() == '/'"));
    expectTrue(QStringLiteral("rb.text == 'uno' and rb.checked and rb.nosuchmember is None"));
    expectTrue(QStringLiteral("gb.title == '3' and gb.selectedId == 0"));
    expectTrue(QStringLiteral("le.label == 'Nombre' and le.text == 'Ana' and cb.text == 'Activo' and cb.checked"));
    // Qt's own methods stay reachable where nothing shadows them.
    expectTrue(QStringLiteral("lab.isVisible() is False and combo.currentText() == 'a'"));
    expectTrue(QStringLiteral("_corvane.HXTable.AlwaysOff is None and _corvane.HXDateEdit.DMY == 'dd-MM-yyyy'"));
    expectTrue(QStringLiteral("_corvane.QTextEdit if False else D('QTextEdit').LogText == 0"));
}

TEST_F(LegacyBindingTest, FieldEditorWidgetsFromScripts) {
    // There is no owning field here, so the script sets _tipo and partDecimal itself before the
    // text. The False asks for the formatted form whatever the focus.
    run(QStringLiteral("le = D('HXLineEdit')(None, 'campo')\nle._tipo = 'double'\nle.partDecimal = 2\n"
                       "le.setText('12.5', False)\n"
                       "de = D('HXDateEdit')(None, 'f')\nde.setDate(None)\nnone = de.date\n"
                       "de.setDate('2018-05-31')\n"
                       "t = D('HXTimeEdit')(None)\nt.setTime('9:5:0')\n"
                       "sb = D('HXSpinBox')()\nsb.setMaxValue(77)\n"));
    // The system locale of the test run formats; the value reads back plain.
    expectTrue(QStringLiteral("le.text() == '12.5'"));
    // none was read straight after setDate(None), so it shows the empty state before the real date
    // was set.
    expectTrue(QStringLiteral("none is None and de.date == '2018-05-31'"));
    expectTrue(QStringLiteral("t.time() == QtCore.QTime(9, 5, 0)"));
    expectTrue(QStringLiteral("sb.maximum() == 77"));
}

// The widgets sit under inner, one level below form, so child() has to search the whole tree. It
// must also return each one as its own legacy class, or scripts would lose the legacy methods.
TEST_F(LegacyBindingTest, ChildGivesTheLegacyClass) {
    // The dialog is created without arguments and gets its parent afterwards. The del drops only
    // the Python names; the widgets live on as children of inner.
    run(QStringLiteral("form = D('QWidget')()\ninner = QtWidgets.QWidget(form)\n"
                       "t = D('QTable')(inner)\nt.setObjectName('tabla')\n"
                       "h = D('HXTable')(inner)\nh.setObjectName('hx')\n"
                       "for cls, name in (('GroupBox', 'g'), ('QButtonGroup', 'bg'), ('HXDateEdit', 'hd'),\n"
                       "                  ('QDateEdit', 'qd'), ('Dialog', 'dl')):\n"
                       "    o = D(cls)() if cls == 'Dialog' else D(cls)(inner)\n"
                       "    o.setParent(inner) if cls == 'Dialog' else None\n"
                       "    o.setObjectName(name)\n"
                       "del t, h, o\n"
                       "mw = D('QMainWindow')()\nlab = D('QLabel')(mw)\nlab.setObjectName('x')\n"
                       "cmb = D('QComboBox')(mw)\ncmb.setObjectName('x')\n"));
    // type() is compared exactly, because isinstance would also accept a subclass.
    expectTrue(QStringLiteral("type(form.child('tabla')) is _corvane.QTable"));
    expectTrue(QStringLiteral("type(form.child('hx')) is _corvane.HXTable"));
    expectTrue(QStringLiteral("form.child('nada') is None"));
    expectTrue(QStringLiteral("[type(form.child(n)).__name__ for n in ('g', 'bg', 'hd', 'qd', 'dl')] == "
                              "['GroupBox', 'LegacyQButtonGroup', 'HXDateEdit', 'LegacyQDateEdit', 'Dialog']"));
    // Two children share the name 'x'. With a class given, the search skips the label and finds
    // the combo box; without one the label, created first, is returned. A class that matches
    // neither gives None.
    expectTrue(QStringLiteral("mw.child('x', D('QComboBox')) is cmb and mw.child('x') is lab"));
    expectTrue(QStringLiteral("mw.child('x', QtWidgets.QLineEdit) is None"));
    // A table made in C++ comes to Python as the legacy class too.
    auto* made = new corvane::legacy::QTable;
    made->setObjectName(QStringLiteral("desdeCpp"));
    PyRef w = corvane::script::wrap(made);
    ASSERT_TRUE(w);
    // Both calls return borrowed references, so nothing is released here. The dictionary takes its
    // own reference to the wrapper when the name is set.
    PyObject* mainDict = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyDict_SetItemString(mainDict, "cpp", w.get());
    expectTrue(QStringLiteral("type(cpp) is _corvane.QTable and cpp.objectName() == 'desdeCpp'"));
    run(QStringLiteral("del cpp\n"));
    // The table has no parent and was made in C++, so it is deleted here. The script's name for it
    // is removed first, so that no global refers to a deleted widget.
    delete made;
}

TEST_F(LegacyBindingTest, DoubleClickReachesAPythonSlot) {
    // Emitting Qt's own cellDoubleClicked stands in for the mouse. The table passes row and column
    // on through the legacy doubleClicked signal, from where they reach the lambda as (1, 2).
    run(QStringLiteral("t = D('QTable')()\nt.setNumRows(3)\nt.setNumCols(3)\ngot = []\n"
                       "t.doubleClicked.connect(lambda r, c: got.append((r, c)))\n"
                       "t.cellDoubleClicked.emit(1, 2)\n"
                       "t.setText(0, 0, 12)\n"));
    expectTrue(QStringLiteral("got == [(1, 2)]"));
    // A number is stored as its text, and a cell never written reads as None rather than as an
    // empty string.
    expectTrue(QStringLiteral("t.text(0, 0) == '12' and t.text(2, 2) is None"));
}

TEST_F(LegacyBindingTest, DialogsAnswerWithoutAPerson) {
    test::FakePrompt prompt;
    test::Installed installed(&prompt);
    prompt.answer = QMessageBox::Yes;
    // Only Ok is offered, yet the prompt answers Yes and r is Yes: the answer is handed back
    // without being matched against the buttons.
    run(QStringLiteral("MB = D('MessageBox')\nr = MB.information('Hecho', MB.Ok)\n"));
    EXPECT_EQ(prompt.lastIcon, QMessageBox::Information);
    // NoButton fills the third place and adds nothing, so the prompt is offered just Yes and No.
    // The last argument is the title, which is the application's name when left out.
    run(QStringLiteral("q = MB.question('¿Seguir?', MB.Yes, MB.No, MB.NoButton, 'Pregunta')\n"));
    expectTrue(QStringLiteral("r == MB.Yes and q == MB.Yes"));
    EXPECT_EQ(prompt.asked.value(0), "question:Corvane:Hecho");
    EXPECT_EQ(prompt.asked.value(1), "question:Pregunta:¿Seguir?");
    EXPECT_EQ(prompt.lastIcon, QMessageBox::Question);
    EXPECT_EQ(prompt.lastButtons, QMessageBox::Yes | QMessageBox::No);
    run(QStringLiteral(
        "d = D('Dialog')('Opciones')\nd.okButtonText = 'Vale'\nd.cancelButtonText = 'Nada'\n"
        "d.add(D('LineEdit')())\n"));
    // The prompt's result is changed between the calls, so one dialog object is accepted with 1
    // and then rejected with 0.
    prompt.dialogResult = 1;
    run(QStringLiteral("accepted = d.exec_()\n"));
    prompt.dialogResult = 0;
    run(QStringLiteral("rejected = d.exec_()\nq = D('QDialog')()\nq.caption = 'Otro'\nplain = q.exec_()\n"));
    expectTrue(QStringLiteral("accepted == 1 and rejected == 0 and plain == 0 and d.caption == 'Opciones'"));
    EXPECT_EQ(prompt.asked.last(), "dialog:Otro");
}

TEST_F(LegacyBindingTest, ProcessOutputInClassAndInstanceFields) {
    // The channel has to be closed after writing: cat ends only at the end of its input, and
    // waitForFinished() would otherwise run into its timeout.
    run(QStringLiteral("P = D('Process')\nP.execute('echo hola')\n"
                       "p = P('cat')\nbefore = p.stdout\np.start()\np.waitForStarted()\n"
                       "p.writeToStdin('eco')\np.closeWriteChannel()\np.waitForFinished()\n"
                       "QtWidgets.QApplication.processEvents()\n"));
    expectTrue(QStringLiteral("P.stdout == 'hola\\n' and P.stderr == ''"));
    // An instance without output of its own shows the class field, here still the text left by
    // execute(). Once cat has answered, the instance has its own text and the class field stays as
    // it was.
    expectTrue(QStringLiteral("before == 'hola\\n'"));
    expectTrue(QStringLiteral("p.stdout == 'eco' and P.stdout == 'hola\\n'"));
    expectTrue(QStringLiteral("p.exitcode() == 0 and p.running is False and P.normalExit == 0 and P.crashExit == 1"));
    // Given a list, each element reaches the program as one argument, so sh receives 'echo uno
    // dos' whole.
    run(QStringLiteral("P.execute(['sh', '-c', 'echo uno dos'])\n"));
    expectTrue(QStringLiteral("P.stdout == 'uno dos\\n'"));
}

TEST_F(LegacyBindingTest, ConsoleTeesAndGivesTheStreamsBack) {
    // The sink replaces sys.stdout before the console is created, because the console keeps the
    // stream it finds then and passes the output on to it.
    run(QStringLiteral("import io\nsaved_out, saved_err = sys.stdout, sys.stderr\n"
                       "sink = io.StringIO()\nsys.stdout = sink\n"
                       "con = D('HXTextEditOutput')()\n"
                       "print('hola')\nsys.stderr.write('aviso\\n')\n"));
    expectTrue(QStringLiteral("con.toPlainText() == 'hola\\naviso\\n'"));
    // Only stdout was pointed at the sink, yet the line written to stderr arrives there too, in
    // the order of writing.
    expectTrue(QStringLiteral("sink.getvalue() == 'hola\\naviso\\n'"));
    // Destroying the console must put the former streams back. Otherwise the next print would go
    // to an object that no longer exists.
    run(QStringLiteral("__import__('PyQt5.sip').sip.delete(con)\nprint('después')\n"));
    expectTrue(QStringLiteral("sys.stdout is sink and sys.stderr is saved_err"));
    expectTrue(QStringLiteral("sink.getvalue().endswith('después\\n')"));
    run(QStringLiteral("sys.stdout = saved_out\n"));
}

}  // namespace
