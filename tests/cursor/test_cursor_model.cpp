// The cursor table model: composed conditions, fetching, key lookups, cell roles
// under the es_ES locale and sorting.
#include "cursorfixture.h"

#include <QBrush>
#include <QDate>
#include <QRegularExpression>
#include <QSignalSpy>
#include <locale.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class ModelTest : public CursorDb {};

// One input row and its answer: the two filters and the sort order that go in, and the text
// composeWhere must give back. It is compared character by character, so brackets and spaces
// count.
struct WhereCase {
    const char* filter;
    const char* mainFilter;
    const char* sort;
    const char* where;
};

TEST_F(ModelTest, ComposedConditionKeepsPartsWhole) {
    HXSqlCursor cur("numeros");
    XJCursorTableModel* m = cur.model();
    ASSERT_NE(m, nullptr);
    // Each part keeps its own brackets, so an OR inside one can't bind with the AND that joins
    // them. A main filter that already stands in the filter isn't added twice, but "a = 10" merely
    // contains the text "a = 1", so there both must appear. An ORDER BY inside the filter wins
    // over the sort order, and a semicolon within quotes must survive.
    const WhereCase cases[] = {
        {"", "", "", "1 = 1"},
        {"", "", "id ASC", "1 = 1 ORDER BY id ASC"},
        {"a = 1", "a = 1", "", "(a = 1)"},
        {"a = 1", "", "", "(a = 1)"},
        {"a = 10", "a = 1", "", "(a = 10) AND (a = 1)"},
        {"x = 1 OR y = 2", "z = 3", "", "(x = 1 OR y = 2) AND (z = 3)"},
        {"(a = 1) AND (b = 2)", "b = 2", "", "(a = 1) AND (b = 2)"},
        {"a = ';' ORDER BY id DESC", "", "valor", "(a = ';') ORDER BY id DESC"},
        {"a = ';'", "", "valor", "(a = ';') ORDER BY valor"},
    };
    for (const WhereCase& c : cases) {
        // One model serves all the rows, so all three inputs are set on every pass, empty ones
        // included; otherwise a filter from the row before would leak into the next condition.
        m->where_filters().insert("filter", c.filter);
        m->where_filters().insert("main-filter", c.mainFilter);
        m->setSortOrder(QString::fromUtf8(c.sort));
        EXPECT_EQ(m->composeWhere(), QString::fromUtf8(c.where)) << c.filter << " | " << c.mainFilter;
    }
}

TEST_F(ModelTest, EachRefreshHasItsOwnCursorNameAndRows) {
    fillNumeros(30);
    HXSqlCursor a("numeros"), b("numeros");
    ASSERT_TRUE(a.select("valor < 10"));
    ASSERT_TRUE(b.select("valor >= 10"));
    // The anchors allow just the prefix, the table and exactly eight digits. Both cursors read the
    // same table, so the digits are what must tell their names apart.
    const QRegularExpression name("^cur_numeros_\\d{8}$");
    EXPECT_TRUE(name.match(a.model()->curname()).hasMatch()) << a.model()->curname().toStdString();
    EXPECT_NE(a.model()->curname(), b.model()->curname());
    // Both models are read to the end first, so the sizes don't depend on how many rows the
    // selects had loaded.
    a.model()->fetchToEnd();
    b.model()->fetchToEnd();
    EXPECT_EQ(a.size(), 10);
    EXPECT_EQ(b.size(), 20);
    EXPECT_EQ(a.model()->value(0, "valor"), QVariant(qlonglong(0)));
    EXPECT_EQ(b.model()->value(0, "valor"), QVariant(qlonglong(10)));
    // Ten rows use indexes 0 to 9, so 10 is the first one past the end. Outside the range, on
    // either side, the model answers with an invalid QVariant.
    EXPECT_FALSE(a.model()->value(10, "valor").isValid());
    EXPECT_FALSE(a.model()->value(-1, "valor").isValid());
}

TEST_F(ModelTest, KeyLookupsAndTheirErrors) {
    fillNumeros(5);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString()));
    EXPECT_EQ(cur.model()->findPKRow({3}), QVariant(3));
    // Keys match by value across types: the text 3 finds the same row as the number 3.
    EXPECT_EQ(cur.model()->findPKRow({QString("3")}), QVariant(3));
    EXPECT_FALSE(cur.model()->findPKRow({99}).isValid());
    // An unknown key only gives an invalid result, but a bare value where a list of keys is due
    // throws.
    EXPECT_THROW(XJCursorTableModel::requireList(QVariant(3), false), HXModelError);
    EXPECT_NO_THROW(XJCursorTableModel::requireList(QVariantList{3}, false));
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (1, 'A', 2024, '0001')");
    HXSqlCursor s("series");
    ASSERT_TRUE(s.select(QString()));
    // The values come in the order codserie, ejercicio, and row 0 is the only row in the table.
    EXPECT_EQ(s.model()->findCKRow({QString("A"), 2024}), QVariant(0));
}

// Key lookups give the same rows whatever order the keys arrive in, over rows fetched in blocks.
TEST_F(ModelTest, KeyLookupsFollowEveryOrderAndEdit) {
    // One transaction around the loop spares a separate commit for each of the 2500 inserts.
    exec("BEGIN");
    // Ids are multiples of 3 from 0 to 7497, which leaves gaps to look for. valor cycles through 0
    // to 6, so sorting by it scatters the ids: id 21 (i = 7) has valor 0 and comes right after id
    // 0.
    for (int i = 0; i < 2500; ++i)
        exec(QStringLiteral("INSERT INTO numeros (id, texto, valor) VALUES (%1, 't%1', %2)").arg(i * 3).arg(i % 7));
    exec("COMMIT");
    struct Case {
        const char* sort;
        // The lambdas capture nothing, so a plain function pointer can hold them. Null means there
        // is no formula for the row, and only the id found there is checked.
        int (*rowOf)(int i);  // the row of key i * 3
    };
    const Case cases[] = {
        {"id ASC", [](int i) { return i; }},
        {"id DESC", [](int i) { return 2499 - i; }},
        {"valor ASC, id ASC", nullptr},  // out of order: checked against the rows themselves
    };
    for (const Case& c : cases) {
        HXSqlCursor cur("numeros");
        ASSERT_TRUE(cur.select(QString(), c.sort));
        XJCursorTableModel* m = cur.model();
        m->fetchToEnd();
        ASSERT_EQ(m->rowCount(), 2500) << c.sort;
        // Both ends and some keys between them. In descending order i = 777, which is id 2331,
        // must be at row 2499 - 777 = 1722.
        for (int i : {0, 1, 777, 1250, 2498, 2499}) {
            const QVariant row = m->findPKRow({i * 3});
            ASSERT_TRUE(row.isValid()) << c.sort << " key " << i * 3;
            if (c.rowOf) {
                EXPECT_EQ(row.toInt(), c.rowOf(i)) << c.sort;
            }
            EXPECT_EQ(m->value(row.toInt(), "id"), QVariant(qlonglong(i * 3))) << c.sort;
        }
        // A key in a gap, one below the first, one just past the last (7497 + 3) and a text that
        // is no number. None of them may settle on a neighbouring row.
        for (const QVariant& missing : {QVariant(1), QVariant(-3), QVariant(7500), QVariant(QString("x"))})
            EXPECT_FALSE(m->findPKRow({missing}).isValid()) << c.sort;
        // An edited key is found under its new value, and (as before) under the one it was fetched with.
        const int row = m->findPKRow({30}).toInt();
        // 100001 is no multiple of 3, so it can't clash with a fetched key. The row stays where it
        // is, which leaves the ids out of order in the sorted cases; a lookup that still relied on
        // that order could miss the new key or a neighbour such as 33.
        m->setValue(row, "id", qlonglong(100001));
        EXPECT_EQ(m->findPKRow({100001}), QVariant(row)) << c.sort;
        EXPECT_EQ(m->findPKRow({30}), QVariant(row)) << c.sort;
        EXPECT_EQ(m->findPKRow({33}).isValid(), true) << c.sort;
        // Other edits leave the lookups alone.
        m->setValue(row, "valor", qlonglong(5));
        EXPECT_EQ(m->findPKRow({3 * 2499}).isValid(), true) << c.sort;
    }
}

TEST_F(ModelTest, DisabledRefreshKeepsRowsUntilEmpty) {
    fillNumeros(3);
    HXSqlCursor cur("numeros");
    // With this set, the first select still loads its rows, but a later refresh on a model that
    // has rows leaves them and the cursor name as they were.
    cur.setForwardOnly(true);
    ASSERT_TRUE(cur.select(QString()));
    EXPECT_EQ(cur.size(), 3);
    const QString name = cur.model()->curname();
    // The table is emptied behind the model's back, so a real re-read would show up as a size of
    // 0.
    exec("DELETE FROM numeros");
    cur.model()->refresh();
    EXPECT_EQ(cur.model()->curname(), name);
    EXPECT_EQ(cur.size(), 3);
}

// Sets LC_ALL for as long as the object lives. The destructor puts the old value back, so a failed
// ASSERT that leaves the test early restores it too. Only the environment changes, as setlocale
// isn't called: formatting code sees the new locale only if it consults the environment.
class LocaleGuard {
public:
    LocaleGuard() : old_(qgetenv("LC_ALL")) { qputenv("LC_ALL", "es_ES.UTF-8"); }
    ~LocaleGuard() {
        // qgetenv gives an empty array for an unset variable as well as for an empty one, so both
        // end up unset here.
        if (old_.isEmpty()) qunsetenv("LC_ALL");
        else qputenv("LC_ALL", old_);
    }
    // Asks the C library by building the locale, which gives null if the system lacks it. The
    // handle is freed at once, and the locale in use doesn't change.
    static bool available() {
        locale_t l = newlocale(LC_ALL_MASK, "es_ES.UTF-8", nullptr);
        if (l) freelocale(l);
        return l != nullptr;
    }

private:
    QByteArray old_;
};

TEST_F(ModelTest, DisplayRolesUnderSpanishLocale) {
    // Checked before the guard is built, so a skipped test leaves LC_ALL alone.
    if (!LocaleGuard::available()) GTEST_SKIP() << "es_ES.UTF-8 is not generated (scripts/setup generates it)";
    LocaleGuard es;
    exec("INSERT INTO tipos (id, s, i, d, b, fe, h) VALUES (7, 'x', 12345, 1234.5, true, '2018-12-31', '10:20:30')");
    exec("INSERT INTO tipos (id, b) VALUES (8, NULL)");
    HXSqlCursor cur("tipos");
    ASSERT_TRUE(cur.select(QString()));
    XJCursorTableModel* m = cur.model();
    auto col = [&](const char* f) { return m->metadata()->indexPos(f).toInt(); };
    auto cell = [&](int row, const char* f, int role) { return m->data(m->index(row, col(f)), role); };
    EXPECT_EQ(cell(0, "fe", Qt::DisplayRole).toString(), "31-12-2018");
    EXPECT_EQ(cell(0, "i", Qt::DisplayRole).toString(), "12.345");
    // Spanish format has a point for thousands and a comma for decimals; 1234.5 is also padded to
    // two decimals.
    EXPECT_EQ(cell(0, "d", Qt::DisplayRole).toString(), "1.234,50");
    EXPECT_EQ(cell(0, "id", Qt::DisplayRole), QVariant(qlonglong(7)));  // a serial shows as fetched
    EXPECT_EQ(cell(0, "b", Qt::DisplayRole).toString(), QString::fromUtf8("Sí"));
    EXPECT_EQ(cell(0, "b", Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::green));
    EXPECT_EQ(cell(0, "b", Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    // b is NULL in this row and must look just like false: No, in white on red.
    EXPECT_EQ(cell(1, "b", Qt::DisplayRole).toString(), "No");
    EXPECT_EQ(cell(1, "b", Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(cell(1, "b", Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    // The role returns both alignment flags combined in one number, hence the comparison as int.
    // Numbers go to the right, dates to the centre.
    EXPECT_EQ(cell(0, "i", Qt::TextAlignmentRole).toInt(), int(Qt::AlignVCenter | Qt::AlignRight));
    EXPECT_EQ(cell(0, "fe", Qt::TextAlignmentRole).toInt(), int(Qt::AlignVCenter | Qt::AlignHCenter));
    // s was left out of this row's insert. The cell must hold an empty string, not an invalid
    // value.
    EXPECT_EQ(cell(1, "s", Qt::DisplayRole), QVariant(QString("")));
    EXPECT_EQ(m->headerData(col("s"), Qt::Horizontal).toString(), "S");
    // Sections count from 0 and the labels from 1, so section 4 reads 5, even though the table has
    // only two rows.
    EXPECT_EQ(m->headerData(4, Qt::Vertical), QVariant(5));
}

TEST_F(ModelTest, SortingByTheCurrentOrderDoesNotReRead) {
    fillNumeros(3);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString(), "valor DESC"));
    XJCursorTableModel* m = cur.model();
    // A re-read gives the model a new cursor name, so an unchanged name after sort shows that
    // nothing was read again.
    const QString name = m->curname();
    const int valor = m->metadata()->indexPos("valor").toInt();
    m->sort(valor, Qt::DescendingOrder);
    EXPECT_EQ(m->curname(), name);
    EXPECT_EQ(m->getSortOrder(), "valor DESC");
    // The other direction on the same column counts as a new order: the model re-reads, and valor
    // 0 moves from the last row to the first.
    m->sort(valor, Qt::AscendingOrder);
    EXPECT_NE(m->curname(), name);
    EXPECT_EQ(m->getSortOrder(), "valor ASC");
    EXPECT_EQ(m->value(0, "valor"), QVariant(qlonglong(0)));
}

TEST_F(ModelTest, ParentViewHookIsKept) {
    HXSqlCursor cur("numeros");
    QObject view;
    cur.model()->set_parent_view(&view);
    EXPECT_EQ(cur.model()->parentView(), &view);
}

}  // namespace

namespace {

class ModelColorTest : public CursorDb {};

TEST_F(ModelColorTest, ColourFunctionIsAskedPerCell) {
    fillNumeros(1);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select("1 = 1"));
    services.answers.insert("mod.color", answer(QString("red")));
    cur.model()->setColorFunction("mod.color");
    const int valor = cur.model()->metadata()->indexPos("valor").toInt();
    // The returned text doesn't matter here; asking for the display role is what sets off the call
    // to the colour function.
    cur.model()->data(cur.model()->index(0, valor), Qt::DisplayRole);
    EXPECT_EQ(services.calls.count("mod.color"), 1);
    EXPECT_EQ(services.lastArgs.value(0).toString(), "valor");
    EXPECT_EQ(services.lastArgs.value(4).toString(), "int");
    // The answer is kept per cell, under a text key made of row, comma and column number, not
    // under the field name.
    EXPECT_EQ(cur.model()->dict_color_function().value(QStringLiteral("0,%1").arg(valor)), QVariant("red"));
}

}  // namespace
