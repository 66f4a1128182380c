// The field editor's autocompletion: the pop-up grid, its keys and timer, the
// inline completion and the copied relation field (SQLite, or PostgreSQL with
// CORVANE_CURSOR_PG).
#include "fielddbfixture.h"

#include "dataaware/hxdatatable.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTextEdit>
#include <QtTest/QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the completion list with simulated key events on a shown, active form, then compares the
// pop-up, the text in the editor and the value in the cursor buffer. SetUp() adds customers whose
// keys tell a prefix match from a plain containing match. Most tests start from codcliente(),
// which opens an Insert cursor, builds the editor and gives it the focus, and then read the list
// through shown() and offered(). Opening after typing runs on a half-second timer, so such results
// are waited for, while closing is checked at once.
class AutoCompTest : public FieldDb {
protected:
    void SetUp() override {
        FieldDb::SetUp();
        // A fatal failure or a skip inside the base SetUp() returns from that function only, so it
        // is tested here before any statement runs.
        if (HasFatalFailure() || IsSkipped()) return;
        seedCustomers();
        // Each string holds two quoted SQL values, so the first one gives VALUES ('AB02',
        // 'Beatriz', 'ES', false, 0). AB02 goes in before AB01 so that a sorted list cannot come
        // from insertion order, and XAB contains AB without starting with it, so it must stay out
        // of a search for ab.
        for (const char* row : {"'AB02', 'Beatriz'", "'AB01', 'Alberto'", "'AC01', 'Carmen'", "'XAB', 'Xavi'"})
            exec(QStringLiteral("INSERT INTO clientes (codcliente, nombre, codpais, bloqueo, saldo) "
                                "VALUES (%1, 'ES', false, 0)")
                     .arg(QLatin1String(row)));
    }
    // A shown editor of codcliente (related to clientes) in the mode.
    HXFieldDB* codcliente(const QString& mode = QStringLiteral("OnDemandF4")) {
        cursorIn(HXSqlCursor::Insert);
        HXFieldDB* w = field("codcliente", [&](HXFieldDB* f) { f->setAutoCompletionMode(mode); });
        showForm();
        line(w)->setFocus();
        return w;
    }
    // Shown and active, so no late activation moves the focus.
    void showForm() {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    // Reads column 0 of the list's cursor in row order. The cursor is used without a null check,
    // so call this only after a completion has been started.
    static QStringList offered(HXFieldDB* w) {
        QStringList out;
        HXSqlCursor* c = w->autoComCursor();
        for (int r = 0; r < c->size(); ++r) out << c->model()->data(c->model()->index(r, 0)).toString();
        return out;
    }
    // The frame does not exist until a completion needs it, so the pointer is tested before its
    // visibility.
    static bool shown(HXFieldDB* w) { return w->autoComFrame() && w->autoComFrame()->isVisible(); }
    void TearDown() override {
        // A keyboard grab holds for the whole application, so one left by a list still open would
        // take the keys of the next test.
        if (QWidget* g = QWidget::keyboardGrabber()) g->releaseKeyboard();
        FieldDb::TearDown();
    }
};

TEST_F(AutoCompTest, F4ListsTheRelatedKeysStartingWithTheTextSorted) {
    HXFieldDB* w = codcliente();
    line(w)->setText("ab");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    // Lower-case ab finds AB01 and AB02, so the match ignores case; AC01 and XAB do not start with
    // it.
    EXPECT_EQ(offered(w), (QStringList{"AB01", "AB02"}));
    HXDataTable* grid = w->autoComPopup();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->objectName(), "autoComPopup");
    EXPECT_TRUE(grid->isPopup());
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    EXPECT_TRUE(grid->verticalHeader()->isHidden());
    EXPECT_EQ(w->autoComFrame()->windowTitle(), "autoComFrame");
    EXPECT_EQ(w->autoComFrame()->height(), 300);
    // At the label's bottom-left corner (the platform may add a frame of a few pixels).
    const QPoint corner = w->label()->mapToGlobal(QPoint(0, w->label()->height()));
    // The distance is the sum of both offsets: 2 and 2 pixels pass, 3 and 2 do not.
    EXPECT_LE((w->autoComFrame()->pos() - corner).manhattanLength(), 4);
    EXPECT_EQ(line(w)->text(), "ab");  // typing goes on in the editor
    EXPECT_TRUE(line(w)->hasFocus());

    line(w)->setText("AB0'1");  // a quote stays a value
    // The direct call searches with the new text at once, without a key press or the timer.
    w->toggleAutoCompletion();
    EXPECT_TRUE(offered(w).isEmpty());
}

TEST_F(AutoCompTest, ASingleMatchHidesTheListAndCompletesInline) {
    HXFieldDB* w = codcliente();
    line(w)->setText("ab");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    // The list is open with two rows when the text changes to one that only AC01 matches. The new
    // search must therefore close it and complete in the editor, where the typed ac also takes the
    // case of the key.
    line(w)->setText("ac");
    w->toggleAutoCompletion();
    EXPECT_FALSE(shown(w));
    EXPECT_EQ(line(w)->text(), "AC01");
    EXPECT_EQ(line(w)->selectedText(), "01");  // typing goes on over the completed part
    EXPECT_EQ(host.cursor->valueBuffer("codcliente").toString(), "AC01");
    // The selected 01 is replaced by the typed letter, so AC01 becomes ACx.
    QTest::keyClick(w->editor(), Qt::Key_X);
    EXPECT_EQ(line(w)->text(), "ACx");
}

TEST_F(AutoCompTest, DownMovesIntoTheListAndEnterTakesTheRow) {
    HXFieldDB* w = codcliente();
    line(w)->setText("ab");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    // The first Down only moves the focus from the editor to the grid and leaves the list open.
    QTest::keyClick(w->editor(), Qt::Key_Down);
    HXDataTable* grid = w->autoComPopup();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_TRUE(shown(w));
    // The second Down goes from AB01 to AB02. The editor may follow on a later turn of the event
    // loop, so its text is waited for.
    QTest::keyClick(grid, Qt::Key_Down);  // moving in the list shows the row's value
    ASSERT_TRUE(waitFor([&] { return line(w)->text() == "AB02"; })) << line(w)->text().toStdString();
    // Return in the grid has to do three things: close the list, leave AB02 in both text and
    // buffer, and hand the focus back to the editor.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(shown(w));
    EXPECT_EQ(line(w)->text(), "AB02");
    EXPECT_EQ(host.cursor->valueBuffer("codcliente").toString(), "AB02");
    EXPECT_TRUE(line(w)->hasFocus());
}

TEST_F(AutoCompTest, EnterInTheEditorTakesTheFirstRow) {
    HXFieldDB* w = codcliente();
    line(w)->setText("ab");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    // No row was chosen with Down, so the first one, AB01, is taken. The list closes during the
    // key press but the text may arrive later, which is why the buffer is read only after the
    // wait.
    QTest::keyClick(w->editor(), Qt::Key_Return);
    EXPECT_FALSE(shown(w));
    ASSERT_TRUE(waitFor([&] { return line(w)->text() == "AB01"; })) << line(w)->text().toStdString();
    EXPECT_EQ(host.cursor->valueBuffer("codcliente").toString(), "AB01");
}

TEST_F(AutoCompTest, ALetterClosesTheListAndReopensItWithTheNewText) {
    HXFieldDB* w = codcliente();
    line(w)->setText("a");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    // AB01, AB02 and AC01 start with a; XAB does not.
    EXPECT_EQ(offered(w).size(), 3);
    // The letter hides the list immediately, and the timer opens it again with the rows for ab, so
    // the closed state has to be checked before waiting.
    QTest::keyClick(w->editor(), Qt::Key_B);
    EXPECT_FALSE(shown(w));
    EXPECT_EQ(line(w)->text(), "ab");
    ASSERT_TRUE(waitFor([&] { return shown(w); }));
    EXPECT_EQ(offered(w), (QStringList{"AB01", "AB02"}));

    // A letter typed while the list has the focus is typed in the editor.
    QTest::keyClick(w->editor(), Qt::Key_Down);
    ASSERT_TRUE(w->autoComPopup()->hasFocus());
    QTest::keyClick(w->autoComPopup(), Qt::Key_Z);
    EXPECT_FALSE(shown(w));
    // Only the ending is compared, because moving into the list may already have put a row's key
    // in the editor.
    EXPECT_TRUE(line(w)->text().endsWith("z")) << line(w)->text().toStdString();
    EXPECT_TRUE(waitFor([&] { return line(w)->hasFocus(); }));
}

TEST_F(AutoCompTest, EscapeClosesTheListAndKeepsTheText) {
    HXFieldDB* w = codcliente();
    line(w)->setText("ab");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    QTest::keyClick(w->editor(), Qt::Key_Escape);
    EXPECT_FALSE(shown(w));
    // The wait is longer than the half-second delay, so a timer that survived Escape would have
    // reopened the list by now.
    QTest::qWait(600);
    EXPECT_FALSE(shown(w));
    EXPECT_EQ(line(w)->text(), "ab");
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

TEST_F(AutoCompTest, AlwaysAutoOpensTheListHalfASecondAfterTyping) {
    HXFieldDB* w = codcliente(QStringLiteral("AlwaysAuto"));
    EXPECT_EQ(line(w)->toolTip(), "Para buscar un valor en la tabla relacionada pulsar F2");
    QTest::keyClick(w->editor(), Qt::Key_A);
    // Straight after the key the timer has not fired yet, so an open list here would mean that the
    // delay was skipped.
    EXPECT_FALSE(shown(w));
    ASSERT_TRUE(waitFor([&] { return shown(w); }));
    EXPECT_EQ(offered(w).size(), 3);

    // In this mode neither typing nor F4 may start a completion. After a wait longer than the
    // delay the frame has not even been created, which is stricter than being hidden.
    HXFieldDB* never = codcliente(QStringLiteral("NeverAuto"));
    QTest::keyClick(never->editor(), Qt::Key_A);
    QTest::keyClick(never->editor(), Qt::Key_F4);
    QTest::qWait(600);
    EXPECT_FALSE(never->autoComFrame());
}

TEST_F(AutoCompTest, AReadOnlyEditorIsNeverCompleted) {
    cursorIn(HXSqlCursor::Browse);
    HXFieldDB* w = field("codcliente");
    showForm();
    // QLineEdit accepts setText() even when it is read-only, so the text ac, which would complete
    // to AC01 in an editable field, can still be put in.
    line(w)->setText("ac");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    EXPECT_FALSE(w->autoComFrame());
    EXPECT_EQ(line(w)->text(), "ac");
}

TEST_F(AutoCompTest, TheCopiedFieldFillsTheRelationField) {
    cursorIn(HXSqlCursor::Insert);
    // This editor shows the customer's name, and codcliente is the field that links it to
    // clientes. Completing car therefore has to write two buffer fields: Carmen in nomcliente and
    // the key AC01 in codcliente.
    HXFieldDB* w = field("nomcliente", [](HXFieldDB* f) {
        f->setFieldRelation("codcliente");
        f->setForeignField("nombre");
    });
    showForm();
    line(w)->setText("car");
    w->toggleAutoCompletion();
    EXPECT_EQ(w->autoComCursor()->table(), "clientes");
    EXPECT_FALSE(shown(w));
    EXPECT_EQ(line(w)->text(), "Carmen");
    EXPECT_EQ(host.cursor->valueBuffer("nomcliente").toString(), "Carmen");
    EXPECT_EQ(host.cursor->valueBuffer("codcliente").toString(), "AC01");
}

TEST_F(AutoCompTest, TheRelationFieldsEditorFilterRestrictsTheList) {
    cursorIn(HXSqlCursor::Insert);
    // The filter is set on the codcliente editor, not on the one that opens the list, so the list
    // must look up the editor of its relation field.
    field("codcliente", [](HXFieldDB* f) { f->setFilter("codcliente <> 'AB01'"); });
    HXFieldDB* w = field("nomcliente", [](HXFieldDB* f) {
        f->setFieldRelation("codcliente");
        f->setForeignField("nombre");
    });
    showForm();
    w->toggleAutoCompletion();  // nothing typed: every customer the filter leaves
    EXPECT_FALSE(offered(w).contains("AB01"));
    // Two seeded customers and the four from SetUp() make six, and the filter removes AB01.
    EXPECT_EQ(w->autoComCursor()->size(), 5);
}

TEST_F(AutoCompTest, AMultiLineEditorTakesTheRowsValue) {
    exec("INSERT INTO fichas (nombre, fecha, notas) VALUES ('a', '2024-01-01', 'Primera nota')");
    exec("INSERT INTO fichas (nombre, fecha, notas) VALUES ('b', '2024-01-02', 'Segunda nota')");
    cursorIn(HXSqlCursor::Insert);
    HXFieldDB* w = field("notas");
    showForm();
    auto* te = qobject_cast<QTextEdit*>(w->editor());
    ASSERT_TRUE(te);
    EXPECT_EQ(te->toolTip(), "Para completado automático pulsar F4");
    te->setPlainText("pri");
    QTest::keyClick(te, Qt::Key_F4);
    // The frame is created even when a single match keeps it hidden, so its existence shows that
    // F4 ran the search.
    ASSERT_TRUE(w->autoComFrame());
    EXPECT_FALSE(shown(w));  // one match
    EXPECT_EQ(te->toPlainText(), "Primera nota");
    EXPECT_EQ(host.cursor->valueBuffer("notas").toString(), "Primera nota");
}

TEST_F(AutoCompTest, AClosingRecordFormHidesTheListOnce) {
    HXFieldDB* w = codcliente();
    line(w)->setText("ab");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    // What the record form asks before closing.
    EXPECT_TRUE(w->property("autoComPopupVisible").toBool());
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "hideAutoCompletionPopup"));
    EXPECT_FALSE(shown(w));
    EXPECT_FALSE(w->property("autoComPopupVisible").toBool());
    // With the list already closed there is nothing to hide, and the return value says so.
    EXPECT_FALSE(w->hideAutoCompletion());
}

TEST_F(AutoCompTest, AWidgetDeletedWhileItsTimerRunsIsNeverCalled) {
    HXFieldDB* w = codcliente();
    line(w)->setText("AB");
    QTest::keyClick(w->editor(), Qt::Key_F4);
    ASSERT_TRUE(shown(w));
    QTest::keyClick(w->editor(), Qt::Key_X);  // restarts the half-second timer
    delete w;
    // The wait runs past the half-second delay, so a timer that outlived the widget would call
    // into freed memory here. Reaching the end without a crash is the whole check.
    QTest::qWait(700);
    SUCCEED();
}

}  // namespace
