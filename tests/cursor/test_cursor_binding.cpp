// The cursor, its model and buffer, the flag states, session variables, the free
// query and the utility object as scripts see them.
#include "../script/pyembed.h"

#include "cursorfixture.h"
#include "project/hxvar.h"

using namespace corvane;
using namespace corvane::test;

namespace {

class CursorBindingTest : public CursorDb {
protected:
    // Runs once for the whole suite, before the first SetUp, so the tests share one interpreter.
    static void SetUpTestSuite() { startInterpreter(); }
    void SetUp() override {
        CursorDb::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, and the
        // import below must not run without a database.
        if (HasFatalFailure() || IsSkipped()) return;
        // The full qualification is needed: inside the fixture a bare exec would find
        // CursorDb::exec, which runs SQL instead of Python.
        ASSERT_TRUE(corvane::test::exec("from _corvane import HXSqlCursor, HXVar, HXSqlQuery, HXUtil, KZBoolFlagState, "
                         "KZBoolFlagStateList\n"));
    }
    // Compares with the True object itself, not with truthiness, so 1 or a filled list fails.
    // Since Python's "and" returns its last operand, expressions must end in a comparison or
    // another real bool. They see the names that the script left behind.
    static void expectTrue(const char* expression) {
        PyRef r = eval(QString::fromUtf8(expression));
        EXPECT_EQ(r.get(), Py_True) << expression;
    }
};

TEST_F(CursorBindingTest, InsertCommitWalkAndSignals) {
    seedCustomers();
    ASSERT_TRUE(corvane::test::exec(QStringLiteral(
        "changed = []\n"
        "c = HXSqlCursor('facturas')\n"
        "c.bufferChanged.connect(lambda name: changed.append(name))\n"
        "c.setModeAccess(c.Insert)\n"
        "ok_prime = c.refreshBuffer()\n"
        "serial = c.valueBuffer('idfactura')\n"
        "c.setValueBuffer('codcliente', '000001')\n"
        "c.setValueBuffer('fecha', '2018-12-31')\n"
        "c.setValueBuffer('total', 12.5)\n"
        "committed = c.commitBuffer()\n"
        "c.setModeAccess(c.Insert)\n"
        "c.refreshBuffer()\n"
        "c.setValueBuffer('total', 3)\n"
        "committed2 = c.commitBuffer()\n"
        "c.select('1 = 1', 'idfactura')\n"
        "walked = []\n"
        "while c.next():\n"
        "    walked.append((c.valueBuffer('idfactura'), c.valueBuffer('fecha'), c.valueBuffer('total')))\n"
)));
    expectTrue("ok_prime is True and committed is True and committed2 is True");
    expectTrue("serial == 0");  // the first serial of an empty SQLite table
    // Only the first three entries are compared because the second invoice appends to the same
    // list.
    expectTrue("changed[:3] == ['codcliente', 'fecha', 'total']");
    // The second invoice never got a date, so its null reads as an empty text, and the integer 3
    // written to total comes back as the float 3.0.
    expectTrue("walked == [(0, '2018-12-31', 12.5), (1, '', 3.0)]");
    expectTrue("(c.Insert, c.Edit, c.Del, c.Browse) == (0, 1, 2, 3)");
    // Walking past the last row leaves the cursor at -2, and a further next() keeps answering
    // False.
    expectTrue("c.at() == -2 and c.next() is False");
    expectTrue("c.filter() is None");
    // The result is a row position, not a key. Key 1 sits in row 1 only because the keys 0 and 1
    // were selected in order; an absent key gives None.
    expectTrue("c.model().findPKRow([1]) == 1 and c.model().findPKRow([9]) is None");
    expectTrue("c.model().value(0, 'total') == 12.5");
    // Running off the end does not reload the buffer: it still holds the last invoice visited,
    // while the model can be read at any row.
    expectTrue("c.buffer().value('total') == 3.0");
    EXPECT_EQ(scalar("SELECT count(*) FROM facturas").toInt(), 2);
}

TEST_F(CursorBindingTest, MembersErrorsAndTextConnect) {
    ASSERT_TRUE(corvane::test::exec(QStringLiteral(
        "from PyQt5 import QtCore\n"
        "c = HXSqlCursor('numeros')\n"
        "names = list(c)\n"
        "try:\n"
        "    c.model().findPKRow(3)\n"
        "    pk_error = None\n"
        "except Exception as e:\n"
        "    pk_error = str(e)\n"
        "c.setModeAccess(c.Insert)\n"
        "c.refreshBuffer()\n"
        "try:\n"
        "    c.setValueBuffer('texto', object())\n"
        "    kind_error = None\n"
        "except TypeError as e:\n"
        "    kind_error = str(e)\n"
        "seen = []\n"
        "class R(QtCore.QObject):\n"
        "    @QtCore.pyqtSlot(str)\n"
        "    def on(self, n):\n"
        "        seen.append(n)\n"
        "r = R()\n"
        "signal_index = c.metaObject().indexOfSignal('bufferChanged(QString)')\n"
        "getattr(c, 'bufferChanged').connect(r.on)\n"
        "c.setValueBuffer('texto', 'x')\n")));
    // Iterating a cursor yields the names of its members, sorted and without those that start with
    // an underscore, not its rows.
    expectTrue("names == sorted(names) and 'valueBuffer' in names and 'commitBuffer' in names");
    expectTrue("not any(n.startswith('_') for n in names)");
    // The key has to come as a list, even when it is a single value. A bare 3 raises an error
    // instead of being taken as a key.
    expectTrue("pk_error.startswith('findPKRow expects a list')");
    expectTrue("kind_error is not None");
    // The signal is fetched by its name and connected to a decorated slot. The index shows that it
    // is also registered in Qt's meta-object with the signature bufferChanged(QString). The
    // receiver stays alive because the script keeps r.
    expectTrue("seen == ['texto'] and signal_index >= 0");
}

TEST_F(CursorBindingTest, FlagStatesVariablesQueryAndUtility) {
    HXVar::setSession("2026-12-26T11:00:00");
    ASSERT_TRUE(corvane::test::exec(QStringLiteral(
        "l = KZBoolFlagStateList()\n"
        "empty = l.current()\n"
        "s = KZBoolFlagState()\n"
        "s.prevValue_ = True\n"
        "l.append(s)\n"
        "v = HXVar()\n"
        "set1 = v.set('clave', 'uno')\n"
        "set2 = v.set('clave', 'dos')\n"
        "got = v.get('clave')\n"
        "u = HXUtil()\n"
        "ins = u.sqlInsert('numeros', 'id,texto,valor', '1,uno,1')\n"
        "sel = u.sqlSelect('numeros', 'texto', 'id = 1')\n"
        "q = HXSqlQuery()\n"
        "q.setTablesList('numeros')\n"
        "q.setSelect('texto, valor')\n"
        "q.setFrom('numeros')\n"
        "q.setWhere('1 = 1')\n"
        "ran = q.exec_()\n"
        "rows = []\n"
        "while q.next():\n"
        "    rows.append((q.value(0), q.value('valor')))\n")));
    expectTrue("empty is None");
    // "is" demands the same Python object back from the list, not a new wrapper around the same
    // state.
    expectTrue("l.current() is s and l.current().prevValue_ is True and l.count() == 1");
    expectTrue("set1 is True and set2 is True and got == 'dos'");
    expectTrue("ins is True and sel == 'uno'");
    // A result column can be read by position or by field name, as the two halves of the tuple
    // show.
    expectTrue("ran is True and rows == [('uno', 1)]");
    // The digest is in upper case; a comparison with Python's lower-case hexdigest would need
    // converting.
    expectTrue("HXUtil.sha1('abc') == 'A9993E364706816ABA3E25717850C26C9CD0D89D'");
    // Two successful set calls leave one row: the second replaced the value stored for that key in
    // this session.
    EXPECT_EQ(scalar("SELECT count(*) FROM hxvar").toInt(), 1);
}

}  // namespace

namespace {

TEST_F(CursorBindingTest, MetadataAndADetailCursorByRelation) {
    seedCustomers();
    seedInvoiceLines();
    ASSERT_TRUE(corvane::test::exec(QStringLiteral(
        "from _corvane import HXTableMetaData, HXRelationMetaData\n"
        "m = HXSqlCursor('facturas')\n"
        "md = m.metadata()\n"
        "lmd = HXSqlCursor('lineas').metadata()\n"
        "rel = lmd.relation('idfactura', 'idfactura', 'facturas')\n"
        "no_rel = lmd.relation('descripcion', 'idfactura', 'facturas')\n"
        "d = HXSqlCursor('lineas', True, 'default', m, rel)\n"
        "plain = HXSqlCursor('lineas', True, 'default', None, None)\n"
        "m.select('1 = 1', 'idfactura')\n"
        "m.next()\n"
        "d.select()\n"
        "first = d.size()\n"
        "m.next()\n"
        "d.select()\n"
        "second = d.size()\n"
        "made = HXRelationMetaData('facturas', 'idfactura', 'M1')\n")));
    // Repeated calls return the identical wrapper, so scripts may compare metadata with "is".
    expectTrue("isinstance(md, HXTableMetaData) and md is m.metadata()");
    expectTrue("md.name() == 'facturas' and md.primaryKey() == 'idfactura' and md.isQuery() is False");
    // An unknown field answers None rather than False, which keeps "no such field" apart from "not
    // the key".
    expectTrue("md.fieldType('total') == 19 and md.fieldIsPrimaryKey('nada') is None");
    // Passing True puts the table name in front of each field; without it the list equals
    // fieldsNames().
    expectTrue("'facturas.total' in md.fieldList(True) and md.fieldList() == md.fieldsNames()");
    expectTrue("isinstance(rel, HXRelationMetaData) and rel.field() == 'idfactura'");
    expectTrue("rel.foreignTable() == 'facturas' and rel.cardinality() == 'M1' and rel.deleteCascade() is True");
    // There are two kinds of miss. A known field without a matching relation gives False, as does
    // an empty field name, whereas an unknown field gives None. Scripts that test only for None
    // would take False for a relation.
    expectTrue("no_rel is False and lmd.relation('nada', 'a', 'b') is None and md.relation('', 'a', 'b') is False");
    expectTrue("d.cursorRelation() is m and d.relation().foreignField() == 'idfactura'");
    expectTrue("plain.relation() is None and plain.cursorRelation() is None");
    expectTrue("(first, second) == (2, 1)");
    // The three-argument constructor names only the foreign side, the field and the cardinality;
    // checkIn then defaults to true.
    expectTrue("made.foreignTable() == 'facturas' and made.checkIn() is True");
}

}  // namespace
