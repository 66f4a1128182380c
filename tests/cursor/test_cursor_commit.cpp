// Integrity checks and the commit pipeline: messages, hook order and answers,
// cascade deletes, failed writes and master-first commits.
#include "cursorfixture.h"

#include <QSignalSpy>

using namespace corvane;
using namespace corvane::test;

namespace {

class CommitTest : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        // The customers can be inserted only if the base SetUp finished; its ASSERTs and skips do
        // not stop this function.
        if (HasFatalFailure() || IsSkipped()) return;
        seedCustomers();
    }
};

// A way to fill a buffer and the whole message it must produce. An empty message means that the
// record passes.
struct IntegrityCase {
    const char* name;
    std::function<void(HXSqlCursor&)> prepare;
    const char* table;
    QString message;
};

TEST_F(CommitTest, IntegrityMessagesOnePerCheck) {
    // Occupies the pair A and 2024 for the "ck" case, whose compound key may not repeat.
    exec("INSERT INTO series (id, codserie, ejercicio, numero) VALUES (1, 'A', 2024, '0001')");
    // Builds a prepare step. The inner lambda copies the map because the outer parameter is gone
    // by the time it runs. QVariantMap iterates by key, so fields are written in alphabetical
    // order and not in the order listed in a case.
    auto insert = [](QVariantMap values) {
        return [values](HXSqlCursor& c) {
            c.setModeAccess(HXSqlCursor::Insert);
            c.refreshBuffer();
            for (auto it = values.begin(); it != values.end(); ++it) c.setValueBuffer(it.key(), it.value());
        };
    };
    // The complete text is compared, so each case has to trip one check and no other: "unique"
    // repeats the name Ana but takes the free code 000009, and "pk" does the reverse.
    const IntegrityCase cases[] = {
        {"null", insert({{"codcliente", "000009"}}), "clientes", "\nclientes:Nombre : No puede ser nulo"},
        {"unique", insert({{"codcliente", "000009"}, {"nombre", "Ana"}}), "clientes",
         QString::fromUtf8("\nclientes:Nombre : Requiere valores únicos, y ya hay otro registro con el valor Ana en "
                           "este campo")},
        {"pk", insert({{"codcliente", "000001"}, {"nombre", "Otra"}}), "clientes",
         QString::fromUtf8("\nclientes:Código : Es clave primaria y requiere valores únicos, y ya hay otro registro "
                           "con el valor 000001 en este campo")},
        {"m1", insert({{"codcliente", "000009"}, {"nombre", "Eva"}, {"codpais", "XX"}}), "clientes",
         QString::fromUtf8("\nclientes:País : El valor XX no existe en la tabla paises")},
        {"m1 letter case", insert({{"codcliente", "000009"}, {"nombre", "Eva"}, {"codpais", "es"}}), "clientes", ""},
        {"ck", insert({{"codserie", "A"}, {"ejercicio", 2024}}), "series",
         QString::fromUtf8("\nSerie+Ejercicio : Requiere valor único, y ya hay otro registro con el valor A+2024")},
        {"del", [](HXSqlCursor& c) {
             c.select("codpais = 'ES'");
             c.next();
             c.setModeAccess(HXSqlCursor::Del);
             c.refreshBuffer();
         },
         "paises", QString::fromUtf8("\npaises:País : Con el valor ES hay registros en la tabla clientes:Clientes")},
    };
    for (const IntegrityCase& c : cases) {
        SCOPED_TRACE(c.name);
        HXSqlCursor cur(c.table);
        c.prepare(cur);
        EXPECT_EQ(cur.msgCheckIntegrity(), c.message);
        if (QLatin1String(c.name) == QLatin1String("m1 letter case")) {
            // The typed "es" matches the stored ES, and the buffer then holds the stored spelling,
            // so the foreign key fits exactly.
            EXPECT_EQ(cur.valueBuffer("codpais"), "ES");
        }
    }
    // Without refreshBuffer there is no buffer to check, and that is reported as a message of its
    // own instead of an empty one, which would mean success.
    HXSqlCursor none("clientes");
    EXPECT_EQ(none.msgCheckIntegrity(), QString::fromUtf8("\nBuffer vacío o no hay metadatos"));
}

TEST_F(CommitTest, HooksRunOnTheOwningModuleInOrder) {
    // The owner is looked up by the table's metadata file name. The module found there prefixes
    // the hook names; paises below has no entry and uses sys.
    services.modules.insert("clientes.mtd", "ventas");
    HXSqlCursor cur("clientes");
    QSignalSpy updated(&cur, &HXSqlCursor::cursorUpdated), committed(&cur, &HXSqlCursor::bufferCommited);
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("codcliente", "000003");
    cur.setValueBuffer("nombre", "Eva");
    // Cleared right before the commit so that calls made while preparing the record do not count.
    services.calls.clear();
    ASSERT_TRUE(cur.commitBuffer());
    EXPECT_EQ(services.calls, (QStringList{"ventas.iface.beforeCommit_clientes", "ventas.iface.afterCommit_clientes"}));
    // After a successful insert the cursor goes on editing the new row, so a second commit would
    // not insert it again.
    EXPECT_EQ(cur.modeAccess(), int(HXSqlCursor::Edit));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(scalar("SELECT nombre FROM clientes WHERE codcliente = '000003'"), QVariant("Eva"));
    EXPECT_EQ(cur.valueBuffer("codcliente"), "000003");

    HXSqlCursor paises("paises");
    paises.setModeAccess(HXSqlCursor::Insert);
    paises.refreshBuffer();
    paises.setValueBuffer("codpais", "PT");
    services.calls.clear();
    ASSERT_TRUE(paises.commitBuffer());
    EXPECT_EQ(services.calls, (QStringList{"sys.iface.beforeCommit_paises", "sys.iface.afterCommit_paises"}));
}

// One answer of the before-commit hook, and whether the record is written in spite of it.
struct HookCase {
    QVariant answer;
    bool commits;
};

TEST_F(CommitTest, OnlyATrueNonBooleanHookAnswerRefuses) {
    // A bool never refuses, not even false. Other types refuse when they would be true in Python:
    // "no" and 1 stop the commit, while an empty text, 0 and no answer let it pass.
    const HookCase cases[] = {{QString("no"), false}, {1, false}, {false, true}, {true, true}, {QVariant(), true},
                              {QString(""), true},   {0, true}};
    int n = 10;
    for (const HookCase& c : cases) {
        SCOPED_TRACE(pyrepr(c.answer).toStdString());
        services.answers.insert("sys.iface.beforeCommit_paises", answer(c.answer));
        HXSqlCursor cur("paises");
        cur.setModeAccess(HXSqlCursor::Insert);
        cur.refreshBuffer();
        // A new key for each case, 10 to 16, keeps an earlier committed row from causing a primary
        // key refusal that would look like the hook's.
        const QString code = QString::number(n++);
        cur.setValueBuffer("codpais", code);
        EXPECT_EQ(cur.commitBuffer(), c.commits);
        EXPECT_EQ(scalar("SELECT count(*) FROM paises WHERE codpais = '" + code + "'").toInt(), c.commits ? 1 : 0);
    }
}

TEST_F(CommitTest, UnchangedEditWritesNothingButCommits) {
    HXSqlCursor cur("clientes");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    cur.setModeAccess(HXSqlCursor::Edit);
    ASSERT_TRUE(cur.refreshBuffer());
    QSignalSpy updated(&cur, &HXSqlCursor::cursorUpdated), committed(&cur, &HXSqlCursor::bufferCommited);
    services.calls.clear();
    ASSERT_TRUE(cur.commitBuffer());
    // Both hooks run even though there is nothing to write, so scripts cannot take a hook call as
    // proof of a change.
    EXPECT_EQ(services.calls.size(), 2);
    // An edit without changes ends in Browse, and only bufferCommited is emitted; cursorUpdated is
    // kept for commits that wrote something.
    EXPECT_EQ(cur.modeAccess(), int(HXSqlCursor::Browse));
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(committed.count(), 1);
}

TEST_F(CommitTest, CascadeDeletesChildrenThroughTheirOwnCommits) {
    seedInvoiceLines();
    HXSqlCursor cur("facturas");
    ASSERT_TRUE(cur.select("idfactura = 1"));
    ASSERT_TRUE(cur.next());
    cur.setModeAccess(HXSqlCursor::Del);
    ASSERT_TRUE(cur.refreshBuffer());
    services.calls.clear();
    ASSERT_TRUE(cur.commitBuffer());
    EXPECT_EQ(scalar("SELECT count(*) FROM lineas").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM facturas").toInt(), 1);
    // Two calls for two lines: the children are deleted one by one through cursors with hooks of
    // their own, not by a single SQL statement.
    EXPECT_EQ(services.calls.count("sys.iface.beforeCommit_lineas"), 2);
    EXPECT_EQ(services.calls.count("recordDelBeforelineas"), 2);
    // The invoice's hooks enclose those of its lines: its before hook is the first call and its
    // after hook the last, so the latter runs when the children are already gone.
    EXPECT_EQ(services.calls.first(), "sys.iface.beforeCommit_facturas");
    EXPECT_EQ(services.calls.last(), "sys.iface.afterCommit_facturas");
    // The parent is announced for deletion before its children are.
    EXPECT_LT(services.calls.indexOf("recordDelBeforefacturas"), services.calls.indexOf("recordDelBeforelineas"));
}

TEST_F(CommitTest, ARefusedChildStopsTheCascade) {
    exec("INSERT INTO facturas (idfactura, codcliente) VALUES (1, '000001')");
    exec("INSERT INTO lineas (idlinea, idfactura) VALUES (1, 1)");
    // A text answer refuses the line's commit, and the refusal has to travel up: the invoice must
    // not be deleted while its line remains.
    services.answers.insert("sys.iface.beforeCommit_lineas", answer(QString("no")));
    HXSqlCursor cur("facturas");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    cur.setModeAccess(HXSqlCursor::Del);
    ASSERT_TRUE(cur.refreshBuffer());
    EXPECT_FALSE(cur.commitBuffer());
    EXPECT_EQ(scalar("SELECT count(*) FROM facturas").toInt(), 1);
}

TEST_F(CommitTest, FailedUpdateKeepsMarksEditsAndTheGridValue) {
    fillNumeros(2);
    // RAISE(ABORT) makes SQLite reject each UPDATE, which gives a failed write on a healthy
    // connection.
    exec("CREATE TRIGGER numeros_ro BEFORE UPDATE ON numeros BEGIN SELECT RAISE(ABORT, 'solo lectura'); END");
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    cur.setModeAccess(HXSqlCursor::Edit);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("texto", "nuevo");
    EXPECT_FALSE(cur.commitBuffer());
    // After a failed write the user's work has to survive: the edit and its mark stay in the
    // buffer and the mode stays Edit, while the model still shows the stored t0 so that the grid
    // does not claim a save.
    EXPECT_TRUE(cur.isModifiedBuffer());
    EXPECT_EQ(cur.valueBuffer("texto"), "nuevo");
    EXPECT_EQ(cur.model()->value(0, "texto"), "t0");
    EXPECT_EQ(cur.modeAccess(), int(HXSqlCursor::Edit));
    // One failure does not fail the next commit.
    exec("DROP TRIGGER numeros_ro");
    // The same buffer is committed again without being edited anew, which works only because its
    // marks were kept. The model takes over the new text once the write succeeds.
    EXPECT_TRUE(cur.commitBuffer());
    EXPECT_FALSE(cur.isModifiedBuffer());
    EXPECT_EQ(cur.model()->value(0, "texto"), "nuevo");
    EXPECT_EQ(scalar("SELECT texto FROM numeros WHERE id = 0"), QVariant("nuevo"));
}

TEST_F(CommitTest, AFailedInsertIsReportedAsFailure) {
    exec("CREATE TRIGGER numeros_ni BEFORE INSERT ON numeros BEGIN SELECT RAISE(ABORT, 'no'); END");
    HXSqlCursor cur("numeros");
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("id", 5);
    EXPECT_FALSE(cur.commitBuffer());
    // The mode stays Insert, so another attempt inserts the record instead of updating a row that
    // does not exist.
    EXPECT_EQ(cur.modeAccess(), int(HXSqlCursor::Insert));
}

TEST_F(CommitTest, DeleteUsesTheBufferKeyAndNeverANoneKey) {
    fillNumeros(3);
    HXSqlCursor cur("numeros");
    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    cur.setModeAccess(HXSqlCursor::Del);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.buffer()->field("id")->value = qlonglong(2);  // the buffer, not the grid's current row
    ASSERT_TRUE(cur.commitBuffer());
    // The cursor stands on id 0, but the delete follows the key in the buffer, so row 2 goes and
    // row 0 stays.
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros WHERE id = 2").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros WHERE id = 0").toInt(), 1);

    ASSERT_TRUE(cur.select(QString()));
    ASSERT_TRUE(cur.next());
    cur.setModeAccess(HXSqlCursor::Del);
    ASSERT_TRUE(cur.refreshBuffer());
    // A null key identifies no record, so the commit has to fail and leave both remaining rows
    // alone.
    cur.buffer()->field("id")->value = QVariant();
    EXPECT_FALSE(cur.commitBuffer());
    EXPECT_EQ(scalar("SELECT count(*) FROM numeros").toInt(), 2);
}

TEST_F(CommitTest, NotGeneratedFieldsStayOutOfInserts) {
    HXSqlCursor cur("numeros");
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    cur.setValueBuffer("id", 40);
    cur.setValueBuffer("texto", "fuera");
    // The field keeps its text in the buffer but is left out of the INSERT, so the column ends up
    // null in the database.
    cur.buffer()->setGenerated("texto", false);
    ASSERT_TRUE(cur.commitBuffer());
    // A missing row would also give an invalid value; the asserted commit above is what makes this
    // mean a null column.
    EXPECT_FALSE(scalar("SELECT texto FROM numeros WHERE id = 40").isValid());
}

TEST_F(CommitTest, SameValueTwiceEmitsOneBufferChanged) {
    HXSqlCursor cur("clientes");
    cur.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(cur.refreshBuffer());
    // Created after refreshBuffer, so signals from preparing the record are not counted. The
    // second write finds the value already there and stays silent.
    QSignalSpy changed(&cur, &HXSqlCursor::bufferChanged);
    cur.setValueBuffer("nombre", "Eva");
    cur.setValueBuffer("nombre", "Eva");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "nombre");
}

class MasterDetailTest : public CommitTest {};

TEST_F(MasterDetailTest, DetailFollowsItsMaster) {
    exec("INSERT INTO facturas (idfactura, codcliente) VALUES (1, '000001')");
    exec("INSERT INTO facturas (idfactura, codcliente) VALUES (2, '000002')");
    HXSqlCursor master("clientes");
    HXTableMetaData* md = master.metadata();
    // Seen from facturas: many invoices to one customer. The constructor names the foreign table
    // and field, and setField adds the local field, which the detail needs to tie its rows to the
    // master's current key.
    auto rel = std::make_shared<HXRelationMetaData>("clientes", "codcliente", HXRelationMetaData::RELATION_M1);
    rel->setField("codcliente");
    ASSERT_TRUE(md);
    // The detail works with the master through a pointer. Being declared later, it is destroyed
    // first and never outlives it.
    HXSqlCursor detail("facturas", true, db(), &master, rel);
    master.setMainFilter("codcliente = '000001' OR codcliente = '000002'", false);
    ASSERT_TRUE(master.select(QString()));
    ASSERT_TRUE(master.next());
    detail.select(QString());
    // All rows are fetched before counting, so an unwanted second row could not go unnoticed by
    // still waiting to be read.
    detail.model()->fetchToEnd();
    EXPECT_EQ(detail.size(), 1);
    EXPECT_EQ(detail.model()->value(0, "idfactura"), QVariant(qlonglong(1)));
    // An OR in the detail's main filter cannot show another master's rows.
    detail.setMainFilter("idfactura = 1 OR idfactura = 2", false);
    // AND binds tighter than OR in SQL. Joined to the relation's condition without parentheses,
    // "idfactura = 2" would stand alone and bring in the invoice of customer 000002.
    detail.select(QString());
    detail.model()->fetchToEnd();
    EXPECT_EQ(detail.size(), 1);
    EXPECT_TRUE(detail.fieldDisabled("CODCLIENTE") == false);  // Browse
}

TEST_F(MasterDetailTest, InsertUnderAnInsertingMaster) {
    HXSqlCursor master("clientes");
    auto rel = std::make_shared<HXRelationMetaData>("clientes", "codcliente", HXRelationMetaData::RELATION_M1);
    rel->setField("codcliente");
    HXSqlCursor detail("facturas", true, db(), &master, rel);
    master.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(master.refreshBuffer());
    master.setValueBuffer("codcliente", "000007");
    detail.select(QString());
    EXPECT_EQ(detail.size(), 0);  // a detail of a master in Insert shows no rows

    // The master's commit fails (no name): the detail cannot prepare its record.
    detail.setModeAccess(HXSqlCursor::Insert);
    // Preparing the detail commits the master first, and that fails here because nombre may not be
    // null. The detail drops back to Browse, so the caller has to set Insert again before the next
    // attempt.
    EXPECT_FALSE(detail.refreshBuffer());
    EXPECT_EQ(detail.modeAccess(), int(HXSqlCursor::Browse));
    EXPECT_EQ(scalar("SELECT count(*) FROM clientes WHERE codcliente = '000007'").toInt(), 0);

    master.setValueBuffer("nombre", "Eva");
    detail.setModeAccess(HXSqlCursor::Insert);
    ASSERT_TRUE(detail.refreshBuffer());  // commits the master first
    EXPECT_EQ(scalar("SELECT count(*) FROM clientes WHERE codcliente = '000007'").toInt(), 1);
    // The master's row now exists, so the master has moved on to Edit and later changes to it
    // become updates.
    EXPECT_EQ(master.modeAccess(), int(HXSqlCursor::Edit));
    // The new invoice takes its customer code from the master without anyone writing it.
    EXPECT_EQ(detail.valueBuffer("codcliente"), "000007");
    // The linking field is locked while inserting under a master, since another code would detach
    // the record from it. The mixed-case name shows that letter case is ignored.
    EXPECT_TRUE(detail.fieldDisabled("CodCliente"));
    ASSERT_TRUE(detail.commitBuffer());
    EXPECT_EQ(scalar("SELECT codcliente FROM facturas").toString(), "000007");
}

}  // namespace
