// The grid and the table widget as scripts see them.
#include "../script/pyembed.h"

#include "../cursor/cursorfixture.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Starts the embedded Python interpreter once, then checks from a script how the grid and the
// table widget behave over the customers that seedCustomers() puts in the database. The script
// leaves its objects as Python globals, and a later expression reads them back, so the script has
// to run first.
class TableBinding : public CursorDb {
protected:
    static void SetUpTestSuite() { startInterpreter(); }
};

TEST_F(TableBinding, GridOverCursorAndConstants) {
    seedCustomers();
    // The same key is checked twice on purpose: toggled must end with one entry, since the second
    // call changes nothing. An unknown method on the widget is callable and gives None, while a
    // name with a leading underscore raises AttributeError.
    ASSERT_TRUE(corvane::test::exec(QStringLiteral(
        "from _corvane import HXSqlCursor, HXDataTable, HXTableDB\n"
        "c = HXSqlCursor('clientes')\n"
        "g = HXDataTable()\n"
        "g.setHXSqlCursor(c)\n"
        "g.setFilter(\"codpais = 'ES'\")\n"
        "g.refresh()\n"
        "toggled = []\n"
        "g.primaryKeyToggled.connect(lambda k, on: toggled.append((k, on)))\n"
        "g.setPrimaryKeyChecked('000001', True)\n"
        "g.setPrimaryKeyChecked('000001', True)\n"
        "w = HXTableDB()\n"
        "w.setCheckColumnEnabled(True)\n"
        "w.setInitSearch('ab')\n"
        "unknown = w.setSomethingRicher(1, 'a')\n"
        "try:\n"
        "    w._private\n"
        "    private_raised = False\n"
        "except AttributeError:\n"
        "    private_raised = True\n")));
    // Python's "and" hands back its first falsy operand, or else the last one. The last term here
    // is a comparison, so the result is the True object exactly when each term holds.
    PyRef r = eval("g.numRows() == 1 and g.cursor() is c and toggled == [('000001', True)] and "
                   "g.header() is g.horizontalHeader() and g.fieldName(1) == 'nombre' and "
                   "g.column_name_to_column_index('saldo') == 4 and g.column_name_to_column_index(3) == -1 and "
                   "g.visual_index_to_logical_index(2) == 2 and g.onlyTable() is False and "
                   "(HXTableDB.All, HXTableDB.FromTo, HXTableDB.NotNull) == (0, 8, 10) and "
                   "unknown is None and private_raised and w.tableName() == '' and "
                   "HXTableDB.mapCondType()[1] == 'Contiene Valor' and len(HXTableDB.mapCondType()) == 11 and "
                   "HXTableDB.decodeCondType('Desde - Hasta') == HXTableDB.FromTo and "
                   "HXTableDB.decodeCondType('nada') == HXTableDB.All and "
                   "w.putFirstCol('nombre') is False and w.orderCols() == [] and w.isSortOrderAscending() and "
                   "w.primarysKeysChecked() == [] and w.tdbFilterBuildWhere() == '' and w.checkColumnEnabled() and w.initSearch() == 'ab'");
    EXPECT_EQ(r.get(), Py_True);
}

}  // namespace
