// The data grid and the table widget over SQLite fixtures.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

#include "../cursor/cursorfixture.h"
#include "dataaware/hxdatatable.h"
#include "dataaware/hxtabledb.h"
#include "core/hxsettings.h"
#include "formloader/xjqt3ui.h"
#include "sql/xjsqldriver.h"

#include "tabledbfixture.h"

namespace corvane::test {
namespace {

// Builds table widgets and bare grids over a cursor on clientes with two customers, and checks
// filters, sorting, keys, export and master-detail links. A table widget is configured first and
// then loaded; load() ties its grid to the form's cursor, or to a detail cursor when another table
// is named. Grid tests skip the widget and hand the cursor to HXDataTable directly. Searches and
// detail refreshes can finish later, so those results are polled, and settings changed by a test
// are put back because they outlive it.
TEST_F(TableDB, GridShowsCustomersOfTheFormCursor) {
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    EXPECT_EQ(w->cursor(), cursor_);
    EXPECT_EQ(w->tableRecords()->numRows(), 2);
    EXPECT_EQ(w->tableRecords()->cursor(), cursor_);
    EXPECT_EQ(w->objectName(), "HXTableDB");
}

TEST_F(TableDB, WithoutFormLoadRefuses) {
    QWidget plain;
    // The parent is a plain widget with no cursor to offer, so load() has to return false and
    // leave the widget's own cursor null.
    auto* w = new HXTableDB(&plain);
    EXPECT_FALSE(w->load());
    EXPECT_EQ(w->cursor(), nullptr);
}

TEST_F(TableDB, ReadOnlyIsSignalledOnFirstRefresh) {
    auto* w = new HXTableDB(form_.get());
    w->setReadOnly(true);
    // The spy is connected before load(), because the signal comes from the first refresh inside
    // it and a later connection would miss it.
    QSignalSpy spy(w, &HXTableDB::readOnlyChanged);
    ASSERT_TRUE(w->load());
    ASSERT_GE(spy.count(), 1);
    EXPECT_TRUE(spy.first().first().toBool());
    EXPECT_TRUE(w->tableRecords()->hxReadOnly());
}

TEST_F(TableDB, DetailFollowsMaster) {
    exec("INSERT INTO facturas (idfactura, codcliente, total) VALUES (1, '000001', 5)");
    exec("INSERT INTO facturas (idfactura, codcliente, total) VALUES (2, '000002', 7)");
    auto* w = new HXTableDB(form_.get());
    w->setTableName("facturas");
    w->setForeignField("codcliente");
    w->setFieldRelation("codcliente");
    ASSERT_TRUE(w->load());
    ASSERT_TRUE(w->cursor());
    EXPECT_EQ(w->cursor()->table(), "facturas");
    // With a table of its own the widget does not share the form's cursor: it gets one on
    // facturas, linked to the form's cursor as its master.
    EXPECT_EQ(w->cursor()->cursorRelation(), cursor_);
}

TEST_F(TableDB, QuickSearchConditions) {
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    HXTableMetaData* md = cursor_->metadata();
    struct Case {
        const char* field;
        const char* text;
        const char* expected;  // empty: no condition
    } cases[] = {
        {"nombre", "ab%", "upper(nombre) LIKE 'AB%'"},
        {"saldo", "1 OR 1=1 --%", ""},
        {"saldo", "12%", "saldo = 12"},
        {"nombre", "x' OR '1'='1%", "upper(nombre) LIKE 'X'' OR ''1''=''1%'"},
    };
    for (const Case& c : cases) {
        const QString got = HXTableDB::searchConditionFor(md->field(c.field), c.field, c.text, db());
        // Both sides are lower-cased, so the letter case of the condition is not compared.
        EXPECT_EQ(got.toLower(), QString(c.expected).toLower()) << c.text;
    }
}

TEST_F(TableDB, QuickSearchKeepsDesignerFilter) {
    auto* w = new HXTableDB(form_.get());
    w->setFilter("saldo > 0");
    ASSERT_TRUE(w->load());
    // The search works on the first column, so nombre is moved there before lu is typed.
    w->putFirstCol(QVariant(QStringLiteral("nombre")));
    w->filterRecords("lu");
    // The parentheses matter because AND binds tighter than OR: without them an OR in either part
    // would widen the result.
    EXPECT_TRUE(w->composedFilter().startsWith("(saldo > 0) AND (")) << w->composedFilter().toStdString();
    EXPECT_TRUE(waitFor([&] { return w->tableRecords()->numRows() == 1; }));
    // An empty search removes only its own condition; the designer's filter stays.
    w->filterRecords("");
    EXPECT_EQ(w->composedFilter(), "(saldo > 0)");
}

TEST_F(TableDB, FilterGridConditions) {
    using R = HXTableDB::FilterRow;
    HXTableMetaData* md = cursor_->metadata();
    struct Case {
        // In the FromTo row the text is left empty and 1 and 9 are the bounds. A row with All adds
        // nothing even when it carries a text, and a number that does not parse, such as a lone
        // minus sign, drops its condition. Contains on a number compares its text form, since LIKE
        // works on text.
        QList<R> rows;
        // A non-empty result begins with a blank, so it can be appended directly to the word
        // WHERE.
        const char* expected;
    } cases[] = {
        {{R{"nombre", HXTableDB::Contains, "ab"}}, " UPPER(clientes.nombre) LIKE '%AB%'"},
        {{R{"saldo", HXTableDB::FromTo, {}, 1, 9}}, " clientes.saldo >= 1 AND clientes.saldo <= 9"},
        {{R{"nombre", HXTableDB::Null}}, " UPPER(clientes.nombre) IS NULL "},
        {{R{"nombre", HXTableDB::All, "x"}, R{"saldo", HXTableDB::All}}, ""},
        {{R{"nombre", HXTableDB::Contains, "o'k"}}, " UPPER(clientes.nombre) LIKE '%O''K%'"},
        {{R{"saldo", HXTableDB::Equal, "-"}}, ""},
        {{R{"saldo", HXTableDB::Contains, "5"}}, " CAST(clientes.saldo AS TEXT) LIKE '%5%'"},
    };
    for (const Case& c : cases) EXPECT_EQ(HXTableDB::buildWhere(md, c.rows, db()), c.expected);
}

TEST_F(TableDB, CheckingTwiceTogglesOnce) {
    HXDataTable grid;
    grid.setHXSqlCursor(cursor_);
    QSignalSpy spy(&grid, &HXDataTable::primaryKeyToggled);
    grid.setPrimaryKeyChecked("000001", true);
    grid.setPrimaryKeyChecked("000001", true);
    grid.setPrimaryKeyChecked("000001", false);
    // The second check of the same key changes nothing and stays silent, so three calls give two
    // signals: one for checking and one for unchecking.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(grid.primarysKeysChecked().isEmpty());
}

TEST_F(TableDB, PersistentFilterNotRepeated) {
    HXDataTable grid;
    grid.setPersistentFilter("a = 1 AND b = 2");
    // The condition is already part of the persistent filter, so it is not added again.
    grid.setFilter("b = 2");
    EXPECT_EQ(grid.composedFilter(), "a = 1 AND b = 2");
    // A new filter replaces the previous one, and only the persistent part is kept in front of it.
    grid.setFilter("c = 3");
    EXPECT_EQ(grid.composedFilter(), "a = 1 AND b = 2 AND c = 3");
}

TEST_F(TableDB, SortHookWithoutAnswerKeepsOrder) {
    // Maps the clientes.mtd entry to the gestion module, the prefix of the function name whose
    // answer is set below.
    services.modules.insert("clientes.mtd", "gestion");
    // Only a list of strings counts as an order; an invalid variant and a plain true both leave
    // the default by key. The list comes last, so the order it sets on the shared cursor cannot
    // influence the other two cases.
    for (const QVariant& answer : {QVariant(), QVariant(true), QVariant(QStringList{"nombre DESC"})}) {
        services.answers["gestion.tabeDB_setSort_clientes"] = corvane::test::answer(answer);
        auto* w = new HXTableDB(form_.get());
        ASSERT_TRUE(w->load());
        const QString sort = cursor_->sort();
        if (answer.type() == QVariant::StringList)
            EXPECT_EQ(sort, "nombre DESC");
        else
            EXPECT_TRUE(sort.contains("codcliente ASC")) << sort.toStdString();
        delete w;
    }
}

TEST_F(TableDB, RefusedActionDisablesItsButton) {
    auto* w = new HXTableDB(form_.get());
    w->setReadOnly(true);
    ASSERT_TRUE(w->load());
    QPushButton button(form_.get());
    // The widget knows the button only through this connection, so the refusal has to find its way
    // back to the sender. The delete itself must not happen, and both customers remain.
    QObject::connect(&button, &QPushButton::clicked, w, &HXTableDB::deleteRecord);
    button.click();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM clientes").toInt(), 2);
}

TEST_F(TableDB, DisablingMakesReadOnly) {
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    // QWidget::setEnabled() is not virtual, so through this cast Qt's own version runs, and the
    // widget has to notice the change by itself to become read-only.
    static_cast<QWidget*>(w)->setEnabled(false);
    EXPECT_TRUE(w->readOnly());
}


TEST_F(TableDB, ExportWritesSpreadsheetAndOpensIt) {
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    const QString file = w->exportOds();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(services.calls.contains("sys.openUrl"));
    // The returned path must be the very file that was handed over for opening.
    EXPECT_EQ(services.lastArgs, QVariantList{file});
    QFile::remove(file);
}

TEST_F(TableDB, ExportSwitchedOffAsksNothingAndWritesNothing) {
    // The value true switches the export off. exportOds() then returns an empty name and shows a
    // message instead of asking for the file to be opened.
    HXSettings().writeEntry("rucomportamiento/HXTableExport2Calc", "true");
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    EXPECT_TRUE(w->exportOds().isEmpty());
    HXSettings().writeEntry("rucomportamiento/HXTableExport2Calc", "false");
    EXPECT_TRUE(prompt.asked.contains("info:Opción deshabilitada:Esta opción ha sido deshabilitada por el administrador"));
    EXPECT_FALSE(services.calls.contains("sys.openUrl"));
}

// Opens the grid's key handling to the test.
class KeyGrid : public HXDataTable {
public:
    // Passes the event straight to the filter, with the grid as the watched object, and returns
    // whether the filter consumed it. A key that is not consumed goes no further, so its normal
    // effect in the grid is not tested.
    bool press(int key) {
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier);
        return eventFilter(this, &ev);
    }
};

TEST_F(TableDB, KeysOfAReadOnlyGrid) {
    KeyGrid grid;
    grid.setHXSqlCursor(cursor_);
    grid.setHXReadOnly(true);
    struct Case {
        // A key that is not consumed is left to the normal handling; V and Insert are swallowed by
        // the filter even though the grid is read-only.
        int key;
        bool consumed;
    } cases[] = {{Qt::Key_A, false}, {Qt::Key_C, false}, {Qt::Key_Delete, false}, {Qt::Key_M, false},
                 {Qt::Key_V, true}, {Qt::Key_Insert, true}};
    for (const Case& c : cases) EXPECT_EQ(grid.press(c.key), c.consumed) << c.key;
    QSignalSpy chosen(&grid, &HXDataTable::recordChoosed);
    // Return chooses the current record, so a current cell is needed first.
    grid.setCurrentIndex(grid.model()->index(0, 1));
    EXPECT_TRUE(grid.press(Qt::Key_Return));
    EXPECT_EQ(chosen.count(), 1);
    // With the setting at true and the grid writable, V passes through the filter, which consumed
    // it in the read-only grid above.
    HXSettings().writeEntry("rucomportamiento/HXTableShortCut", "true");
    grid.setHXReadOnly(false);
    EXPECT_FALSE(grid.press(Qt::Key_V));
    HXSettings().writeEntry("rucomportamiento/HXTableShortCut", "false");
}

TEST_F(TableDB, WiderTextWidensColumnOnTheNextTurn) {
    HXDataTable grid;
    grid.setHXSqlCursor(cursor_);
    const int before = grid.columnWidth(1);
    // A text narrower than the column must not shrink it, even after the pending events have run.
    grid.resize_column(1, "x");
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(1), before);
    grid.resize_column(1, QString(60, QLatin1Char('W')));
    EXPECT_EQ(grid.columnWidth(1), before);  // never during the call (it may come from painting)
    QCoreApplication::processEvents();
    EXPECT_GT(grid.columnWidth(1), before);
}

TEST_F(TableDB, TwoHeadingClicksSortDescThenAsc) {
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    // The heading index is the logical one of the column shown first, which can differ from 0 once
    // columns have been moved.
    const int first = w->tableRecords()->horizontalHeader()->logicalIndex(0);
    // The list starts in ascending order, so the first click already reverses it. The direction
    // has to change in both the widget and the cursor's model, so both are checked.
    w->switchSortOrder(first);
    EXPECT_FALSE(w->isSortOrderAscending());
    EXPECT_TRUE(cursor_->model()->getSortOrder().contains("DESC", Qt::CaseInsensitive));
    w->switchSortOrder(first);
    EXPECT_TRUE(w->isSortOrderAscending());
    EXPECT_FALSE(cursor_->model()->getSortOrder().contains("DESC", Qt::CaseInsensitive));
}

TEST_F(TableDB, ContextMenuListsOneToManyRelations) {
    exec("INSERT INTO facturas (idfactura, codcliente, total) VALUES (1, '000001', 5)");
    HXDataTable grid;
    grid.setHXSqlCursor(cursor_);
    // The related rows depend on the current customer, so the cursor must stand on a record before
    // the menu is built.
    ASSERT_TRUE(cursor_->first());
    std::unique_ptr<QMenu> menu(grid.relatedRecordsMenu());
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* a : menu->actions()) titles << a->text();
    EXPECT_EQ(titles.size(), 1);
    auto grids = menu->findChildren<HXDataTable*>();
    ASSERT_EQ(grids.size(), 1);
    EXPECT_EQ(grids.first()->numRows(), 1);
    // The menu is the parent of the related cursor, so deleting the menu also frees the cursor
    // that its grid uses.
    EXPECT_EQ(grids.first()->cursor()->parent(), menu.get());
}

TEST_F(TableDB, MissingRelationIsCreatedAndDetailFollowsMaster) {
    fillNumeros(30);
    auto* w = new HXTableDB(form_.get());
    w->setTableName("numeros");
    // The foreign field belongs to the form's table and the relation field to this one, so the
    // missing link is created from clientes.saldo to numeros.valor.
    w->setForeignField("saldo");
    w->setFieldRelation("valor");
    // The messages are printed inside load(), so the capture has to begin before it.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(w->load());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("HXTableDB : La relación entre la tabla del formulario clientes y esta tabla numeros de este "
                           "campo no existe"), std::string::npos) << printed;
    EXPECT_NE(printed.find("HXTableDB : Creando automáticamente clientes.saldo --1M--> numeros.valor"), std::string::npos);
    cursor_->select("1 = 1");  // the form shows the master
    cursor_->first();
    // True once the detail holds exactly one row and its valor equals the master's saldo. It reads
    // the master's current saldo on each call, so the same check works again after the master has
    // moved.
    auto follows = [&] {
        const int saldo = cursor_->valueBuffer("saldo").toInt();
        return w->cursor()->model()->rowCount() == 1 && w->cursor()->model()->value(0, "valor").toInt() == saldo;
    };
    EXPECT_TRUE(waitFor(follows));
    // Goes to the other customer wherever the cursor stands: from the first row to the next,
    // otherwise back to the first.
    ASSERT_TRUE(cursor_->at() == 0 ? cursor_->next() : cursor_->first());
    EXPECT_TRUE(waitFor(follows));
}

#ifndef CORVANE_TABLEDB_PG
TEST_F(TableDB, HostileSearchReachesServerOnlyAsValue) {
    auto* w = new HXTableDB(form_.get());
    ASSERT_TRUE(w->load());
    QStringList sent;
    // The observer keeps a reference to the local list, so it must be removed before the test
    // returns, or a later statement would write to a dead object.
    db()->driver()->setStatementObserver([&](const QString& sql) { sent << sql; });
    struct Case {
        const char* column;
        const char* typed;
        const char* forbidden;
        int rows;  // a number that does not parse adds no condition
    } cases[] = {{"saldo", "1 OR 1=1 --", "1=1", 2}, {"nombre", "x' OR '1'='1", "'1'='1'", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(w->putFirstCol(QVariant(QString::fromLatin1(c.column))));
        // Cleared after the column change, so that only the statements of the search itself are
        // examined.
        sent.clear();
        w->filterRecords(c.typed);
        // The condition is never true, so this simply runs the event loop for 700 ms.
        waitFor([] { return false; }, 700);  // the search's delayed refresh
        for (const QString& sql : sent) EXPECT_FALSE(sql.contains(c.forbidden)) << sql.toStdString();
        // Without this check the loop above would also pass if no statement had been sent at all.
        EXPECT_FALSE(sent.isEmpty()) << c.typed;
        EXPECT_EQ(w->tableRecords()->numRows(), c.rows) << c.typed;
    }
    db()->driver()->setStatementObserver(nullptr);
}

TEST_F(TableDB, FormLoaderCreatesTableWidget) {
    // The loader creates widgets by class name, so the table classes are registered before the
    // first request.
    registerDataAwareTables();
    QWidget* made = formloader::createWidget("HXTableDB", form_.get());
    EXPECT_TRUE(qobject_cast<HXTableDB*>(made));
}
#else
TEST_F(TableDB, ContainsOnIntColumnRunsOnPostgreSQL) {
    using R = HXTableDB::FilterRow;
    // PostgreSQL has no LIKE for integer columns, so the condition runs there only because
    // buildWhere() casts the column to text.
    const QString where = HXTableDB::buildWhere(cursor_->metadata(), {R{"saldo", HXTableDB::Contains, "2"}}, db());
    EXPECT_EQ(scalar("SELECT count(*) FROM clientes WHERE" + where).toInt(), 1);
}
#endif

}  // namespace
}  // namespace corvane::test

