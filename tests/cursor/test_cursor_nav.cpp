// Navigation over many rows, the delayed first select, refresh by key, locks and
// access overlays, record actions and the edition flags.
#include "cursorfixture.h"

#include <QSignalSpy>

using namespace corvane;
using namespace corvane::test;

namespace {

class NavTest : public CursorDb {};

TEST_F(NavTest, NextAndPrevAtTheEnds) {
    fillNumeros(3);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString()));
    // A select leaves the cursor on no record: -1 stands before the first row and -2 past the
    // last.
    EXPECT_EQ(cur.at(), -1);
    EXPECT_FALSE(cur.seek(1));  // no buffer yet: no move
    ASSERT_TRUE(cur.next());
    // From row 0 prev returns false but still moves, to -1; next does the same at the other end,
    // to -2. A caller that ignores the result is left off the rows.
    EXPECT_FALSE(cur.prev());
    EXPECT_EQ(cur.at(), -1);
    ASSERT_TRUE(cur.last());
    EXPECT_EQ(cur.at(), 2);
    EXPECT_FALSE(cur.next());
    EXPECT_EQ(cur.at(), -2);
    ASSERT_TRUE(cur.first());
    EXPECT_EQ(cur.valueBuffer("id"), QVariant(qlonglong(0)));
}

TEST_F(NavTest, WalkingPastTheLoadedRowsFetchesMore) {
    fillNumeros(3000);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString(), "id"));
    // A select brings in only the first block, so the walk below reaches 3000 only if next loads
    // more whenever it runs past the loaded rows.
    EXPECT_LE(cur.model()->rowsLoaded(), 1001);
    int seen = 0;
    while (cur.next()) ++seen;
    EXPECT_EQ(seen, 3000);
    // Selecting again drops back to the first block, so seek has to load up to row 2999 by itself.
    // It needs the buffer that next provides; move, tried further down, gets there without one.
    ASSERT_TRUE(cur.select(QString(), "id"));
    ASSERT_TRUE(cur.next());
    ASSERT_TRUE(cur.seek(2999));
    EXPECT_EQ(cur.valueBuffer("id"), QVariant(qlonglong(2999)));
    ASSERT_TRUE(cur.select(QString(), "id"));
    EXPECT_TRUE(cur.move(2999));
    EXPECT_EQ(cur.at(), 2999);
}

TEST_F(NavTest, RefreshNeverLoadsAnotherRecord) {
    fillNumeros(3000);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString(), "id"));
    ASSERT_TRUE(cur.next());
    ASSERT_TRUE(cur.seek(2500));
    ASSERT_TRUE(cur.select(QString(), "id"));  // back to the first 1000 rows
    // The buffer from primeInsert serves only to carry a key. atFrom looks for id 2500, which lies
    // beyond the loaded block, and must find its real row, not settle for one that happens to be
    // in memory.
    cur.primeInsert();
    cur.buffer()->field("id")->value = qlonglong(2500);
    EXPECT_EQ(cur.atFrom(), 2500);
    cur.refresh();
    ASSERT_NE(cur.buffer(), nullptr);
    EXPECT_EQ(cur.valueBuffer("id"), QVariant(qlonglong(2500)));
    EXPECT_EQ(cur.atFromBinarySearch("texto", "t0"), 0);
}

TEST_F(NavTest, FirstSelectRunsAfterTheDelay) {
    fillNumeros(5);
    HXSqlCursor cur("numeros");
    // The spy is set up before the wait, since the signal it counts comes during it.
    QSignalSpy fresh(&cur, &HXSqlCursor::newBuffer);
    // Nothing has been read right after construction. No select is called in this test: the rows
    // must arrive by themselves while waitFor waits.
    EXPECT_EQ(cur.size(), 0);
    EXPECT_TRUE(waitFor([&] { return cur.size() == 5; }, 2000));
    EXPECT_GE(fresh.count(), 1);
}

TEST_F(NavTest, LockedRecordIsReadOnlyInItsOwnCursorOnly) {
    seedCustomers();
    // Two cursors on one table, one on a locked record and one on a free one, to show that the
    // lock of the first doesn't spread.
    HXSqlCursor locked("clientes"), other("clientes");
    ASSERT_TRUE(locked.select("codcliente = '000002'"));
    ASSERT_TRUE(locked.next());
    EXPECT_TRUE(locked.isLocked());
    // On a locked record refreshBuffer turns Edit into Browse and still succeeds. Del, tried
    // below, is refused with false and a message, and ends in Browse as well.
    locked.setModeAccess(HXSqlCursor::Edit);
    ASSERT_TRUE(locked.refreshBuffer());
    EXPECT_EQ(locked.modeAccess(), int(HXSqlCursor::Browse));
    locked.doAcl();
    EXPECT_FALSE(locked.metadata()->field("nombre")->editable());
    locked.setModeAccess(HXSqlCursor::Del);
    EXPECT_FALSE(locked.refreshBuffer());
    EXPECT_TRUE(prompt.asked.last().contains(QString::fromUtf8("Registro bloqueado, no se puede eliminar")));
    EXPECT_EQ(locked.modeAccess(), int(HXSqlCursor::Browse));

    ASSERT_TRUE(other.select("codcliente = '000001'"));
    ASSERT_TRUE(other.next());
    other.doAcl();
    EXPECT_FALSE(other.isLocked());
    EXPECT_TRUE(other.metadata()->field("nombre")->editable());
    // This asks the manager for the table's metadata directly. If doAcl wrote its restrictions
    // there, nombre would turn read-only for other cursors of the table too.
    EXPECT_TRUE(mgr()->metadata("clientes")->field("nombre")->editable());
    other.setModeAccess(HXSqlCursor::Edit);
    ASSERT_TRUE(other.refreshBuffer());
    EXPECT_EQ(other.modeAccess(), int(HXSqlCursor::Edit));
}

TEST_F(NavTest, RecordActionsGoThroughPromptAndServices) {
    seedCustomers();
    HXSqlCursor cur("clientes");
    ASSERT_TRUE(cur.select("1 = 0"));
    cur.editRecord();
    EXPECT_TRUE(prompt.asked.last().contains(QString::fromUtf8("No hay ningún registro seleccionado")));
    ASSERT_TRUE(cur.select("1 = 1"));  // an empty filter would keep the last one
    cur.editRecord();
    // Just one entry, so the earlier call without a row opened no form. The second call moved to
    // row 0 by itself, as next was never called.
    EXPECT_EQ(services.opened, QStringList{"clientes"});
    EXPECT_EQ(cur.at(), 0);
    // Delete asks first; No leaves the row.
    cur.setModeAccess(HXSqlCursor::Browse);
    // The answer is set beforehand because the delete question is put to this prompt object during
    // the call.
    prompt.answer = QMessageBox::No;
    cur.deleteRecord();
    EXPECT_EQ(scalar("SELECT count(*) FROM clientes").toInt(), 2);
    prompt.answer = QMessageBox::Ok;
    cur.deleteRecord();
    EXPECT_EQ(scalar("SELECT count(*) FROM clientes").toInt(), 1);
    EXPECT_EQ(cur.transactionLevel(), 0);
}

TEST_F(NavTest, ChooseRecordFollowsTheFlags) {
    seedCustomers();
    HXSqlCursor cur("clientes");
    ASSERT_TRUE(cur.select(QString()));
    QSignalSpy chosen(&cur, &HXSqlCursor::recordChoosed);
    QObject form;
    // With edition and browse both off, chooseRecord opens nothing and only signals the choice.
    // The same form object is passed here and to restoreEditionFlag, which brings the earlier flag
    // back.
    cur.setEdition(false, &form);
    cur.setBrowse(false);
    cur.chooseRecord();
    EXPECT_TRUE(services.opened.isEmpty());
    EXPECT_EQ(chosen.count(), 1);
    cur.restoreEditionFlag(&form);
    EXPECT_TRUE(cur.edition());
    // Only edition was restored and setBrowse isn't undone, yet that is enough for a form to open.
    cur.chooseRecord();
    EXPECT_EQ(services.opened.size(), 1);
}

TEST_F(NavTest, CopyRecordLeavesKeysOut) {
    exec("INSERT INTO series (id, codserie, ejercicio, numero, activa) VALUES (1, 'A', 2024, '0007', true)");
    HXSqlCursor cur("series");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    // The copy is a new record in Insert mode. Ordinary fields such as activa carry over, but the
    // key field codserie is left null and id must not repeat the 1 of the source row.
    cur.copyRecord();
    EXPECT_EQ(cur.modeAccess(), int(HXSqlCursor::Insert));
    EXPECT_EQ(cur.valueBuffer("activa"), QVariant(true));
    EXPECT_TRUE(cur.isNull("codserie"));
    EXPECT_NE(cur.valueBuffer("id"), QVariant(qlonglong(1)));
}

TEST_F(NavTest, CounterFallsBackOnEveryFailureOfTheScript) {
    // The fallback has to pass over XXXX, which is no number, and take 0041 + 1, padded back to
    // four digits: 0042.
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (1, 'A', 2024, '0041')");
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (2, 'B', 2024, 'XXXX')");
    // The lambda runs on the spot, so the result can be const although a member has to be set
    // first.
    const HXCallResult raised = [] {
        HXCallResult r;
        r.raised = true;
        return r;
    }();
    // Three ways for the script to give no number: it raises, answers false or answers with an
    // empty value. Nothing is committed in the loop, so the next free number is 0042 on each pass.
    for (const HXCallResult& r : {raised, answer(false), answer(QVariant())}) {
        services.answers.insert("series.widget.calculateCounter", r);
        HXSqlCursor cur("series");
        cur.setModeAccess(HXSqlCursor::Insert);
        ASSERT_TRUE(cur.refreshBuffer());
        EXPECT_EQ(cur.valueBuffer("numero"), "0042");
    }
    // A usable answer is taken as it stands, even though 0100 leaves a gap after 0041.
    services.answers.insert("series.widget.calculateCounter", answer("0100"));
    HXSqlCursor cur("series");
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    EXPECT_EQ(cur.valueBuffer("numero"), "0100");
}

TEST_F(NavTest, AtomicUpdateWritesNothingOnNoneOrFalse) {
    fillNumeros(1);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    // An empty answer and false both mean that nothing is written. scalar reads the table and not
    // the buffer, so it shows what really reached the database.
    for (const QVariant& a : {QVariant(), QVariant(false)}) {
        services.answers.insert("mod.calcula", answer(a));
        cur.setAtomicValueBuffer("valor", "mod.calcula");
        EXPECT_EQ(scalar("SELECT valor FROM numeros").toInt(), 0);
    }
    services.answers.insert("mod.calcula", answer(9));
    // Created after the two refused passes, so the count of 1 belongs to the successful update
    // alone.
    QSignalSpy changed(&cur, &HXSqlCursor::bufferChanged);
    cur.setAtomicValueBuffer("valor", "mod.calcula");
    EXPECT_EQ(scalar("SELECT valor FROM numeros").toInt(), 9);
    EXPECT_EQ(cur.valueBuffer("valor"), QVariant(qlonglong(9)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(services.lastArgs.value(0).toString(), "valor");
}

TEST_F(NavTest, DestroyingWithOpenLevelsRollsBackSilently) {
    fillNumeros(1);
    {
        // The block ends this cursor's life with a level open and an unsaved edit in its buffer,
        // so the rollback is left to the destructor.
        HXSqlCursor cur("numeros");
        ASSERT_TRUE(cur.select(QString()));
        ASSERT_TRUE(cur.transaction());
        ASSERT_TRUE(cur.next());
        cur.setModeAccess(HXSqlCursor::Edit);
        ASSERT_TRUE(cur.refreshBuffer());
        cur.setValueBuffer("texto", "perdido");
        // This edit does reach the table, but inside the open level, so t0 must be back once the
        // cursor is gone.
        ASSERT_TRUE(cur.commitBuffer());
        cur.setModeAccess(HXSqlCursor::Edit);
        cur.refreshBuffer();
        cur.setValueBuffer("texto", "x");
        // Interactive mode is on while the destructor runs, so that a question could be asked; the
        // empty prompt list at the end shows that none was.
        db()->setInteractiveGUI(true);
        EXPECT_EQ(cur.transactionLevel(), 1);
    }
    db()->setInteractiveGUI(false);
    EXPECT_EQ(db()->transactionLevel(), 0);
    EXPECT_EQ(scalar("SELECT texto FROM numeros").toString(), "t0");
    EXPECT_TRUE(prompt.asked.isEmpty());
}

}  // namespace

namespace {

class NavMoreTest : public CursorDb {};

TEST_F(NavMoreTest, DetailOutlivesItsMaster) {
    seedCustomers();
    auto* master = new HXSqlCursor("clientes");
    // The relation is held by a shared pointer, so deleting the master doesn't take it along.
    auto rel = std::make_shared<HXRelationMetaData>("clientes", "codcliente", HXRelationMetaData::RELATION_M1);
    rel->setField("codcliente");
    HXSqlCursor detail("facturas", true, db(), master, rel);
    delete master;  // a form closed mid-script
    // The detail must report null here, not the old address. The select, the buffer refresh and
    // fieldDisabled that follow all have to cope without a master, and codcliente, the field
    // linked to it, must not be disabled.
    EXPECT_EQ(detail.cursorRelation(), nullptr);
    EXPECT_TRUE(detail.select("1 = 1"));
    detail.setModeAccess(HXSqlCursor::Insert);
    EXPECT_TRUE(detail.refreshBuffer());
    EXPECT_FALSE(detail.fieldDisabled("codcliente"));
}

TEST_F(NavMoreTest, SetUnLockWritesTheField) {
    seedCustomers();
    HXSqlCursor cur("clientes");
    ASSERT_TRUE(cur.select("codcliente = '000002'"));
    ASSERT_TRUE(cur.next());
    ASSERT_TRUE(cur.isLocked());
    cur.setUnLock("nombre", true);  // not an unlock field: refused
    // In bloqueo false is the locked state, so false here means that the refused call wrote
    // nothing.
    EXPECT_FALSE(scalar("SELECT bloqueo FROM clientes WHERE codcliente = '000002'").toBool());
    cur.setUnLock("bloqueo", true);
    EXPECT_TRUE(scalar("SELECT bloqueo FROM clientes WHERE codcliente = '000002'").toBool());
    // The lock state follows the write at once, with no new select or refresh.
    EXPECT_FALSE(cur.isLocked());
}

TEST_F(NavMoreTest, ChangeConnectionMovesTheCursor) {
    fillNumeros(2);
    HXSqlCursor cur("numeros");
    QSignalSpy moved(&cur, &HXSqlCursor::connectionChanged);
    cur.changeConnection("otra");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(cur.connectionName(), "otra");
    // The two rows were inserted through the first connection and must be found through this one
    // as well.
    ASSERT_TRUE(cur.select("1 = 1"));
    cur.model()->fetchToEnd();
    EXPECT_EQ(cur.size(), 2);
    // Changing to the connection already in use does nothing, so the signal count stays at 1.
    cur.changeConnection("otra");
    EXPECT_EQ(moved.count(), 1);
}

}  // namespace
