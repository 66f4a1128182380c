// The master, record and search forms over the cursor fixtures (SQLite), with no
// script: buttons by mode, accept and cancel inside the form's own transaction
// level, wrapping navigation, leaked levels, the second show, geometry, the
// concurrency question, the closing with an open autocompletion, the search form's
// run and the field editor's relation search through it.
#include "../cursor/cursorfixture.h"

#include "core/hxsettings.h"
#include "core/utils.h"
#include "dataaware/hxfielddb.h"
#include "forms/hxformdb.h"
#include "forms/hxformrecorddb.h"
#include "forms/hxformsearchdb.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the master, record and search forms over database cursors and checks both what the user
// meets (buttons, titles, questions) and what reaches the customer table. A typical test positions
// a cursor in one mode, builds a form on it, shows it, writes to the cursor's buffer and ends with
// accept or reject. Showing a record form for insertion opens a transaction level that closing has
// to give back. Questions are recorded and answered by the shared prompt object. A search form
// blocks in its own event loop, so its answer must be scheduled before the search starts.
class FormsTest : public CursorDb {
protected:
    void SetUp() override {
        qputenv("CORVANE_TEST_DATA", CORVANE_TEST_DATA_DIR);
        CursorDb::SetUp();
        // A fatal failure or a skip inside the base set-up returns only from that function, so it
        // is tested here before anything touches the database.
        if (HasFatalFailure() || IsSkipped()) return;
        seedCustomers();
        action_ = std::make_shared<HXAction>(QStringLiteral("clientes"));
        action_->setTable(QStringLiteral("clientes"));
    }
    // Returns a cursor on the customer with the lowest key, 000001, with its buffer loaded for the
    // given mode. The mode is set before refreshBuffer so that the buffer is filled for that mode.
    // Tests that need another row must move the cursor and refresh the buffer again.
    HXSqlCursor* cursor(int mode) {
        auto* c = new HXSqlCursor(QStringLiteral("clientes"), true, db(), nullptr, nullptr, &owner_);
        c->select(QString(), QStringLiteral("codcliente ASC"));  // PostgreSQL keeps no insertion order
        c->first();
        c->setModeAccess(mode);
        c->refreshBuffer();
        return c;
    }
    // The form comes back set up but not shown. Tests rely on this to read the transaction level
    // before or after the show, whichever they need.
    HXFormRecordDB* record(HXSqlCursor* c) {
        auto* f = new HXFormRecordDB(c, nullptr, action_);
        f->setup(false);
        return f;
    }
    // Asks isHidden and not isVisible, since a button in a form that has not been shown yet is
    // never visible but need not be hidden. The names are sorted, so expected lists must be in
    // alphabetical order.
    static QStringList shownButtons(HXFormDB* f) {
        QStringList names;
        for (QToolButton* b : f->findChildren<QToolButton*>())
            if (!b->isHidden()) names << b->objectName();
        names.sort();
        return names;
    }
    int customers() { return scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(); }

    QObject owner_;
    HXActionPtr action_;
};

TEST_F(FormsTest, BrowseModeShowsNavigationAndTheCloseText) {
    HXFormRecordDB* f = record(cursor(HXSqlCursor::Browse));
    f->show();
    EXPECT_EQ(shownButtons(f), (QStringList{"pushButtonCancel", "pushButtonFirst", "pushButtonLast", "pushButtonNext",
                                            "pushButtonPrevious"}));
    // Browsing has no accept button, so the cancel button carries the accept-and-close text here.
    EXPECT_EQ(f->pushButtonCancel->toolTip(), QStringLiteral("Aceptar y cerrar formulario (Esc)"));
    EXPECT_EQ(f->pushButtonFirst->shortcut(), QKeySequence(QStringLiteral("F5")));
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("Visualizar ")));
    f->reject();
}

TEST_F(FormsTest, InsertAcceptWritesOneRowAndCancelNone) {
    struct Case {
        bool accept;
        // Counted from the two seeded customers: an accepted insert makes three, a cancelled one
        // leaves two.
        int rows;
    } cases[] = {{true, 3}, {false, 2}};
    for (const Case& k : cases) {
        HXSqlCursor* c = cursor(HXSqlCursor::Insert);
        HXFormRecordDB* f = record(c);
        f->show();
        EXPECT_EQ(shownButtons(f), (QStringList{"pushButtonAccept", "pushButtonAcceptContinue", "pushButtonCancel"}));
        // Read after the show, so it already includes the form's own level. If showing raised the
        // level from 0 to 1, both ways of closing must end at 0.
        const int outer = c->transactionLevel();
        c->setValueBuffer(QStringLiteral("codcliente"), QStringLiteral("000009"));
        c->setValueBuffer(QStringLiteral("nombre"), QStringLiteral("Eva"));
        if (k.accept)
            f->accept();
        else
            f->reject();
        EXPECT_EQ(c->transactionLevel(), outer - 1) << k.accept;
        EXPECT_EQ(customers(), k.rows) << k.accept;
        // Removes the accepted row, so that the next case starts from two customers and a free
        // key.
        exec("DELETE FROM clientes WHERE codcliente = '000009'");
    }
}

TEST_F(FormsTest, AcceptContinueStaysInInsertWithTheActionName) {
    HXSqlCursor* c = cursor(HXSqlCursor::Insert);
    HXFormRecordDB* f = record(c);
    f->show();
    c->setValueBuffer(QStringLiteral("codcliente"), QStringLiteral("000009"));
    c->setValueBuffer(QStringLiteral("nombre"), QStringLiteral("Eva"));
    f->acceptContinue();
    // The row is counted while the form is still open, so it was written by acceptContinue and not
    // by a later close.
    EXPECT_EQ(customers(), 3);
    EXPECT_EQ(c->modeAccess(), HXSqlCursor::Insert);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Insertar clientes"));
    EXPECT_TRUE(f->isVisible());
    f->reject();
}

TEST_F(FormsTest, NextOnTheLastRowWrapsToTheFirst) {
    HXSqlCursor* c = cursor(HXSqlCursor::Edit);
    // Moving the cursor does not by itself stand for loading the record, so the buffer is
    // refreshed before the form is built on this row.
    c->last();
    c->refreshBuffer();
    HXFormRecordDB* f = record(c);
    f->show();
    ASSERT_EQ(c->at(), c->size() - 1);
    // With two customers the position goes from 1 to 0, and the step back goes from 0 to 1.
    f->nextRecord();
    EXPECT_EQ(c->at(), 0);
    f->previousRecord();
    EXPECT_EQ(c->at(), c->size() - 1);
    f->reject();
}

TEST_F(FormsTest, LeakedLevelsRollBackAtClose) {
    HXSqlCursor* c = cursor(HXSqlCursor::Edit);
    // Read before the show, unlike in the insert test, so closing must come back to exactly this
    // level.
    const int outer = c->transactionLevel();
    HXFormRecordDB* f = record(c);
    f->show();
    // Two levels are opened above the form's own and never closed. Starting from 0, the show gives
    // 1 and these give 3; the close has to unwind all of them.
    c->transaction();
    c->transaction();
    f->reject();
    EXPECT_EQ(c->transactionLevel(), outer);
    // Taking the last entry of an empty list is undefined, so an absent message must stop the test
    // here.
    ASSERT_FALSE(prompt.asked.isEmpty());
    // The message counts only the two leaked levels, not the one that belongs to the form.
    EXPECT_TRUE(prompt.asked.last().contains(QStringLiteral("HXFormRecordDB::closeEvent: 2 formRecordclientes")))
        << prompt.asked.join('|').toStdString();
}

TEST_F(FormsTest, SecondShowGivesTheNotice) {
    HXFormRecordDB* f = record(cursor(HXSqlCursor::Edit));
    f->show();
    f->show();
    ASSERT_FALSE(prompt.asked.isEmpty());
    // Recorded prompts read as kind, title and text joined by colons.
    EXPECT_TRUE(prompt.asked.last().startsWith(QStringLiteral("question:Aviso:Ya hay abierto")));
    f->reject();
}

TEST_F(FormsTest, IntegrityCheckingIsOnAgainAfterAFailedCommit) {
    HXSqlCursor* c = cursor(HXSqlCursor::Insert);
    HXFormRecordDB* f = record(c);
    f->show();
    // A duplicate key passes the integrity check only on a commit without it.
    c->setValueBuffer(QStringLiteral("codcliente"), QStringLiteral("000001"));
    c->setValueBuffer(QStringLiteral("nombre"), QStringLiteral("Otro"));
    f->accept();
    // The flag has to be restored on the failing path too, or later commits through this cursor
    // would run without the check.
    EXPECT_TRUE(c->activatedCheckIntegrity());
    EXPECT_EQ(customers(), 2);
    f->reject();
}

TEST_F(FormsTest, MasterFormCaptionButtonsAndReentrantClose) {
    // Written explicitly so that the outcome does not depend on a value already in the settings.
    HXSettings().writeEntry(QStringLiteral("application/isDebuggerMode"), false);
    auto noTable = std::make_shared<HXAction>(QStringLiteral("nada"));
    auto* f = new HXFormDB(nullptr, noTable);
    // The action names no table, so setup finds no metadata: the caption falls back to a fixed
    // text and there is no cursor.
    f->setup(true);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("No hay metadatos"));
    EXPECT_EQ(f->cursor(), nullptr);
    EXPECT_EQ(shownButtons(f), QStringList{"pushButtonCancel"});
    EXPECT_EQ(f->pushButtonCancel->toolTip(), QStringLiteral("Cerrar formulario (Esc)"));
    bool inner = false;
    // Closes the form again from inside its own closed signal. The nested call must report success
    // without starting a second round of signals, which the two counts below verify.
    QObject::connect(f, &HXFormDB::closed, f, [&] { inner = f->close(); });
    QSignalSpy closed(f, &HXFormDB::closed), gone(f, &HXFormDB::formClosed);
    f->show();
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(inner);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(f->loaded());
}

TEST_F(FormsTest, StoredSizeRestoresNeverAsOneOrNineThousandPixels) {
    auto* f = new HXFormDB(nullptr, action_);
    f->setup(true);
    // No cursor was passed in; the form made one from the table its action names.
    EXPECT_NE(f->cursor(), nullptr);
    struct Case {
        QSize stored;
        bool maximized;
        int width;
    } cases[] = {{QSize(321, 222), false, 321}, {QSize(1, 222), false, -1}, {QSize(9999, 222), true, -1}};
    for (const Case& k : cases) {
        saveGeometryForm(f->geoName(), k.stored);
        // The stored size is applied on showing, so the form has to be hidden first for the new
        // value to take effect.
        f->hide();
        f->show();
        // A window system may report the maximized state only after some events have been handled.
        waitFor([&] { return f->isMaximized() == k.maximized; }, 1000);
        EXPECT_EQ(f->isMaximized(), k.maximized) << k.stored.width();
        if (k.width > 0) {
            EXPECT_EQ(f->width(), k.width);
        }
        // The width of a maximized form depends on the screen, so the bounds apply only to normal
        // windows.
        if (!k.maximized) {
            EXPECT_GT(f->width(), 1);
            EXPECT_LT(f->width(), 9999);
        }
        // Leaves the maximized state, so that a case added after this one would start from a
        // normal window.
        f->showNormal();
    }
    f->close();
}

TEST_F(FormsTest, SearchFormFilterAndRun) {
    HXSqlCursor* c = cursor(HXSqlCursor::Browse);
    c->setAction(action_);
    auto* f = new HXFormSearchDB(QString(), c);
    f->setup(false);
    f->setFilter(QStringLiteral("saldo > 0"));
    EXPECT_EQ(c->mainFilter(), QStringLiteral("saldo > 0"));
    // Setting the same filter again must not append it, which would give saldo > 0 AND saldo > 0.
    // A different filter is joined with AND, as the next call shows.
    f->setFilter(QStringLiteral("saldo > 0"));
    EXPECT_EQ(c->mainFilter(), QStringLiteral("saldo > 0"));
    f->setFilter(QStringLiteral("codpais = 'ES'"));
    EXPECT_EQ(c->mainFilter(), QStringLiteral("saldo > 0 AND codpais = 'ES'"));

    // A chosen record answers the field's value; the form stays hidden for the caller.
    QTimer::singleShot(50, f, [c] { emit c->recordChoosed(); });
    EXPECT_EQ(f->execSearch(QStringLiteral("codcliente")).toString(), QStringLiteral("000001"));
    EXPECT_TRUE(f->isHidden());
    f->close();
}

// An answer given while the form is still being shown (a busy machine lets a
// timer in there) ends the run: the search never waits for a second answer.
TEST_F(FormsTest, SearchFormAnsweredDuringItsShowDoesNotWait) {
    // Accepts the form from within its Show event, before the search can start waiting. The slot
    // is called by name because the filter sees only a QObject, and returning false lets the event
    // go on to the form.
    struct AcceptOnShow : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show) QMetaObject::invokeMethod(o, "accept", Qt::DirectConnection);
            return false;
        }
    } acceptOnShow;
    HXSqlCursor* c = cursor(HXSqlCursor::Browse);
    c->setAction(action_);
    c->select();
    c->first();
    auto* f = new HXFormSearchDB(QString(), c);
    f->setup(false);
    f->installEventFilter(&acceptOnShow);
    bool waited = false;
    QTimer::singleShot(3000, [&] {
        waited = true;
        QCoreApplication::exit();  // leaves every loop, also the search's
    });
    // The search has to notice that the answer is already there and return the field of the
    // current row at once.
    EXPECT_EQ(f->execSearch(QStringLiteral("codcliente")).toString(), QStringLiteral("000001"));
    EXPECT_FALSE(waited);
    f->removeEventFilter(&acceptOnShow);
    f->close();
}

TEST_F(FormsTest, SearchFormEscAndTitleBarCloseAnswerFalse) {
    for (int how = 0; how < 3; ++how) {
        HXSqlCursor* c = cursor(HXSqlCursor::Browse);
        c->setAction(action_);
        // The form deletes itself after these answers, and the guarded pointer turns null when it
        // does.
        QPointer<HXFormSearchDB> f = new HXFormSearchDB(QString(), c);
        f->setup(false);
        QTimer::singleShot(100, f, [f, how] {
            if (how == 0) f->reject();
            if (how == 1) f->QWidget::close();  // the title-bar close
            if (how == 2) f->accept();          // accepted, but no field asked
        });
        const QVariant r = f->execSearch();
        // Accepting without naming a field has no value to hand back, so it answers false just
        // like the two ways of leaving.
        EXPECT_EQ(r, QVariant(false)) << how;
        // Deferred deletions wait for the right event loop level, so they are delivered by hand
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull()) << how;
    }
}

TEST_F(FormsTest, SearchFormRecursiveCallAnswersNone) {
    HXSqlCursor* c = cursor(HXSqlCursor::Browse);
    c->setAction(action_);
    auto* f = new HXFormSearchDB(QString(), c);
    f->setup(false);
    // Starts as a valid value, so that an invalid one afterwards proves the nested call returned
    // and was assigned.
    QVariant inner = QStringLiteral("unset");
    QTimer::singleShot(50, f, [&] {
        // Runs inside the outer search's loop. The nested call must return at once with nothing
        // and leave the outer search waiting, which the reject then ends.
        inner = f->execSearch();
        f->reject();
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(f->execSearch(), QVariant(false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(inner.isValid());
    EXPECT_NE(out.find("HXFormSearchDB::exec(): Se ha detectado una llamada recursiva"), std::string::npos);
}

// Another connection stores a new name while the record is edited: with the
// table's concurrency warnings on, accepting asks once per changed field.
TEST_F(FormsTest, ConcurrencyQuestionPerChangedField) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool otherWrites;
        bool closed;
        const char* storedName;
    } cases[] = {
        {QMessageBox::Cancel, true, false, "Otra mano"},  // back to editing, nothing committed
        {QMessageBox::No, true, true, "Otra mano"},       // the other's value kept
        {QMessageBox::Yes, true, true, "Eva"},            // ours written over it
        {QMessageBox::Cancel, false, true, "Eva"},        // no change stored: no question
    };
    for (const Case& k : cases) {
        // Undoes what the previous case stored, so each one starts from the same name and balance.
        exec("UPDATE clientes SET nombre = 'Ana', saldo = 10 WHERE codcliente = '000001'");
        prompt.asked.clear();
        prompt.answer = k.answer;
        HXSqlCursor* c = cursor(HXSqlCursor::Edit);
        c->metadata()->setConcurWarn(true);
        HXFormRecordDB* f = record(c);
        f->show();
        // The other write comes after the form is shown, so the record being edited still holds
        // the old name.
        if (k.otherWrites) {
#ifdef CORVANE_CURSOR_PG
            // The other write needs a connection of its own: a separate session for PostgreSQL, a
            // second named connection otherwise.
            XJConnection session(dbName_, pgHost_, pgPort_, pgUser_, QString(), connAlias());
            auto other = session.cursor();
#else
            auto other = db()->useConn(QStringLiteral("otra"))->cursor();
#endif
            ASSERT_TRUE(other->execute(QStringLiteral("UPDATE clientes SET nombre = 'Otra mano' WHERE codcliente = '000001'")));
        }
        c->setValueBuffer(QStringLiteral("nombre"), QStringLiteral("Eva"));
        // Both fields are changed here but the other connection touched only the name, so one
        // question is expected and not two.
        c->setValueBuffer(QStringLiteral("saldo"), 30);
        f->accept();
        const QStringList questions = prompt.asked.filter(QStringLiteral("question:Aviso de concurrencia:"));
        EXPECT_EQ(questions.size(), k.otherWrites ? 1 : 0) << k.answer;
        if (!questions.isEmpty()) {
            EXPECT_TRUE(questions.first().contains(QStringLiteral("¿ Desea realmente modificar este campo ?")));
        }
        EXPECT_EQ(!f->isVisible(), k.closed) << k.answer;
        EXPECT_EQ(scalar(QStringLiteral("SELECT nombre FROM clientes WHERE codcliente = '000001'")).toString(),
                  QString::fromUtf8(k.storedName))
            << k.answer;
        if (k.closed) {
            // The balance is stored even when the answer for the name was No: the answer settles
            // one field, not the whole record.
            EXPECT_EQ(scalar(QStringLiteral("SELECT saldo FROM clientes WHERE codcliente = '000001'")).toInt(), 30);
        }
        // After Cancel the form is still open, and it has to be closed before the next case edits
        // the same row.
        if (f->isVisible()) f->reject();
    }
}

// A close while a field editor's autocompletion pop-up is open only hides it.
TEST_F(FormsTest, CloseHidesAnOpenAutocompletionFirst) {
    HXFormRecordDB* f = record(cursor(HXSqlCursor::Edit));
    auto* fdb = new HXFieldDB(f);
    fdb->setFieldName(QStringLiteral("codpais"));
    f->show();
    fdb->load();
    f->cursor()->setValueBuffer(QStringLiteral("codpais"), QVariant());  // every country starts with ""
    fdb->toggleAutoCompletion();
    // Without an open pop-up the first close would close the form itself, so the test stops here
    // if it did not appear.
    ASSERT_TRUE(fdb->autoComFrame() && fdb->autoComFrame()->isVisible());
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(fdb->autoComFrame()->isVisible());
    f->close();
    EXPECT_FALSE(f->isVisible());
}

// The field editor's search button runs the search form on the related table's
// action; the chosen key is written into the record, a cancelled search leaves it.
TEST_F(FormsTest, FieldEditorSearchWritesTheChosenKey) {
    registerForms();
    struct Case {
        bool f2;  // the key, else the button
        const char* filter;
        bool accept;
        int rows;
        // There are two countries and the chooser takes the last, FR, unless a filter leaves only
        // ES. In the filtered case the value would be ES anyway, so there the row count is what
        // proves that the filter arrived.
        const char* value;
    } cases[] = {{false, "", true, 2, "FR"},
                 {true, "", true, 2, "FR"},
                 {false, "", false, 2, "ES"},
                 {false, "nombre = 'España'", true, 1, "ES"}};
    for (const Case& k : cases) {
        HXSqlCursor* c = cursor(HXSqlCursor::Edit);
        HXFormRecordDB* f = record(c);
        auto* fdb = new HXFieldDB(f);
        fdb->setFieldName(QStringLiteral("codpais"));
        fdb->setFilter(QString::fromUtf8(k.filter));
        f->show();
        fdb->load();
        ASSERT_EQ(c->valueBuffer(QStringLiteral("codpais")).toString(), QStringLiteral("ES"));
        // Stays at -1 if the chooser never finds a running search form.
        int rows = -1;
        QString title;
        // Answers the search form once it runs.
        QTimer chooser;
        // The click or key press may not return until the search ends, so the answer comes from a
        // timer running inside that search. It polls until a visible form with a cursor exists,
        // then stops itself first so that it answers only once.
        QObject::connect(&chooser, &QTimer::timeout, f, [&] {
            auto* s = f->findChild<HXFormSearchDB*>();
            if (!s || !s->isVisible() || !s->cursor()) return;
            chooser.stop();
            s->cursor()->select();  // what the form's grid does
            rows = s->cursor()->size();
            title = s->windowTitle();
            s->cursor()->last();
            if (k.accept)
                s->accept();
            else
                s->reject();
        });
        chooser.start(20);
        if (k.f2)
            QTest::keyClick(fdb->editor(), Qt::Key_F2);
        else
            fdb->pushButton()->click();
        waitFor([&] { return !chooser.isActive(); }, 5000);
        // The search form may be hidden or already deleted by now, so it is looked up again on
        // each check and no pointer is kept.
        waitFor([&] { return !f->findChild<HXFormSearchDB*>() || !f->findChild<HXFormSearchDB*>()->isVisible(); }, 1000);
        EXPECT_EQ(rows, k.rows) << k.filter << k.f2;
        EXPECT_EQ(title, QStringLiteral("Países")) << k.filter;
        EXPECT_EQ(c->valueBuffer(QStringLiteral("codpais")).toString(), QString::fromUtf8(k.value)) << k.filter << k.f2;
        f->reject();
    }
}

}  // namespace
