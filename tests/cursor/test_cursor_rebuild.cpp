// Table rebuilds copying through the insert cursor, the lock-risk question of a
// commit and the model's lock icons.
#include "cursorfixture.h"

#include "core/package.h"
#include "sql/xjmaintenance.h"

#include <QImage>

using namespace corvane;
using namespace corvane::test;

namespace {

// Supplies the two texts a rebuild needs: the definition numeros has now and a changed one. Tests
// hand both to alterTable, old first, and then look at the rows and the transaction level that
// remain.
class CursorRebuildTest : public CursorDb {
protected:
    QString numerosText() { return *cursorFixture(QStringLiteral("numeros.mtd")); }
    // numeros with a not-null field added and a default for valor.
    static QString widened() {
        // The %1 stands at the end of the texto field. An empty argument leaves that field as it
        // is, while a <unique> tag makes its values have to differ. The new field extra forbids
        // null, so existing rows can be copied just because it has a default, 5.
        return QStringLiteral(
            "<!DOCTYPE TMD><TMD><name>numeros</name><alias>Numeros</alias>"
            "<field><name>id</name><alias>Id</alias><null>false</null><pk>true</pk><type>int</type></field>"
            "<field><name>texto</name><alias>Texto</alias><pk>false</pk><type>string</type><length>30</length>"
            "%1</field>"
            "<field><name>valor</name><alias>Valor</alias><pk>false</pk><type>int</type><default>7</default></field>"
            "<field><name>extra</name><alias>Extra</alias><null>false</null><pk>false</pk><type>int</type>"
            "<default>5</default></field></TMD>");
    }
};

TEST_F(CursorRebuildTest, RowsArriveThroughTheInsertCursor) {
    // Checked first, because the copied values below tell something about the insert cursor only
    // if a row writer is registered.
    ASSERT_TRUE(maintenance::XJRowWriter::hasFactory());
    // valor is 0 here and NULL in the next row. The zero must arrive as 0, which shows that a
    // default replaces null and not a mere zero.
    exec("INSERT INTO numeros (id, texto, valor) VALUES (1, 'uno', 0)");
    exec("INSERT INTO numeros (id, texto, valor) VALUES (2, NULL, NULL)");
    ASSERT_TRUE(db()->alterTable(numerosText(), widened().arg(QString()), QString()));
    EXPECT_EQ(db()->transactionLevel(), 0);
    auto st = db()->cursor();
    ASSERT_TRUE(st->execute("SELECT id, texto, valor, extra FROM numeros ORDER BY id"));
    // The cursor's insert gives a null value its field's default (valor of row 2).
    EXPECT_EQ(st->fetchAll(), XJRows({{1LL, "uno", 0LL, 5LL}, {2LL, QVariant(), 7LL, 5LL}}));
}

// Both rows hold 'mismo', which the old definition allows and the unique texto of the new one does
// not. The copy cannot finish, so alterTable answers false and the old table has to remain, with
// both rows and no open transaction.
TEST_F(CursorRebuildTest, AFailedInsertKeepsTheOldTable) {
    exec("INSERT INTO numeros (id, texto, valor) VALUES (1, 'mismo', 1)");
    exec("INSERT INTO numeros (id, texto, valor) VALUES (2, 'mismo', 2)");
    EXPECT_FALSE(db()->alterTable(numerosText(), widened().arg("<unique>true</unique>"), QString()));
    EXPECT_EQ(db()->transactionLevel(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros").toInt(), 2);
    // The structure must also be the old one: a table left with the extra field would no longer
    // match its definition.
    EXPECT_FALSE(db()->mismatchedTable("numeros", "numeros"));
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select("id = 2"));
    ASSERT_TRUE(cur.next());
    EXPECT_EQ(cur.valueBuffer("texto"), QVariant("mismo"));
}

// A lock-risk check that reports the records as locked.
class RiskyCursor : public HXSqlCursor {
public:
    using HXSqlCursor::HXSqlCursor;
    // Counts the two phases apart: a call with terminate true ends the check, one with false
    // starts it. The answer is true in both, so a commit that asks sees a risk.
    bool checkRisksLocks(bool terminate) override {
        (terminate ? ended : checked)++;
        // The flag is on from the check until the terminating call.
        d_()->inRisksLocks_ = !terminate;
        return true;
    }
    int checked = 0, ended = 0;
};

// Each case inserts one new record and looks at three results: what commitBuffer returned, whether
// the row is in the table and whether the question was put.
TEST_F(CursorRebuildTest, ALockRiskAsksBeforeTheCommit) {
    const QString title = QStringLiteral("question:Bloqueo inminente:");
    struct Case {
        bool risky, checkLocks, interactive;
        QMessageBox::StandardButton answer;
        bool committed, asked;
    };
    // In the first three cases one condition for asking is missing and the prepared answer is No.
    // A question put by mistake would therefore stop the commit and fail the case.
    const std::vector<Case> cases{
        {false, true, true, QMessageBox::No, true, false},   // the stub reports no risk
        {true, false, true, QMessageBox::No, true, false},   // not asked to check
        {true, true, false, QMessageBox::No, true, false},   // no interactive connection
        {true, true, true, QMessageBox::No, false, true},    // No refuses
        {true, true, true, QMessageBox::Ok, true, true},     // Ok goes on
    };
    // Doubles as the record key, 1 to 5, so the count in each case sees just the row of that case.
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        db()->setInteractiveGUI(c.interactive);
        // Questions of the previous case must go, or they would be counted again.
        prompt.asked.clear();
        prompt.answer = c.answer;
        std::unique_ptr<HXSqlCursor> cur(c.risky ? new RiskyCursor("numeros") : new HXSqlCursor("numeros"));
        cur->setModeAccess(HXSqlCursor::Insert);
        ASSERT_TRUE(cur->refreshBuffer());
        cur->setValueBuffer("id", id);
        EXPECT_EQ(cur->commitBuffer(true, c.checkLocks), c.committed) << id;
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM numeros WHERE id = %1").arg(id)).toInt(),
                  c.committed ? 1 : 0) << id;
        const QStringList asked = prompt.asked.filter(title);
        EXPECT_EQ(asked.size(), c.asked ? 1 : 0) << id;
        if (c.asked) {
            EXPECT_TRUE(asked.first().contains(QString::fromUtf8("¿ Desa continuar aunque exista riesgo de bloqueo ?")));
            EXPECT_EQ(prompt.lastButtons, QMessageBox::Ok | QMessageBox::No);
        }
        // Reached by the last two cases. After No the check is terminated once by the time
        // commitBuffer returns; after Ok no terminating call is expected.
        if (auto* r = dynamic_cast<RiskyCursor*>(cur.get()); r && c.checkLocks && c.interactive) {
            EXPECT_EQ(r->ended, c.committed ? 0 : 1) << id;
        }
    }
    db()->setInteractiveGUI(true);
}

TEST_F(CursorRebuildTest, UnlockFieldsShowTheLockIcons) {
    // The package object is shared, so its directory is kept here and put back once both icons are
    // loaded.
    std::optional<QString> base = package().base_dir;
    package().base_dir = QStringLiteral(CORVANE_SYSTEM_TABLES "/../../../corvanelib");
    seedCustomers();
    HXSqlCursor cur("clientes");
    // The order decides which customer is row 0, expected unlocked, and which is row 1, expected
    // locked.
    ASSERT_TRUE(cur.select(QString(), "codcliente"));
    XJCursorTableModel* model = cur.model();
    const int col = model->metadata()->fieldsNames().indexOf("bloqueo");
    ASSERT_GE(col, 0);
    const QString icons = QStringLiteral(CORVANE_SYSTEM_TABLES "/../../icons/");
    const QImage open = model->data(model->index(0, col), Qt::DecorationRole).value<QPixmap>().toImage();
    const QImage shut = model->data(model->index(1, col), Qt::DecorationRole).value<QPixmap>().toImage();
    package().base_dir = base;
    // Two null images compare equal, so without this an icon that failed to load could match a
    // file that failed to load.
    EXPECT_FALSE(open.isNull());
    // Images of different formats are never equal, so the file is converted to the format the
    // pixmap came back in.
    EXPECT_EQ(open, QImage(icons + "unlock.png").convertToFormat(open.format()));
    EXPECT_EQ(shut, QImage(icons + "lock.png").convertToFormat(shut.format()));
    EXPECT_NE(open, shut);
}

}  // namespace
