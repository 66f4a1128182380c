/*
 * Checks that questions, messages and progress reach whichever prompt is installed, whether they
 * start at UserPrompt::get() or at the SQL layer's XJUserPrompt. Most tests install a recording
 * fake through a guard object, set its answer and then compare what it was asked. The others use
 * Qt's own prompt off screen, where the text goes to the log and defaults or empty values come
 * back. The installed prompt is global state, so each guard is declared after its prompt and
 * removes it first when the scope ends.
 */
#include "dgi/userprompt.h"
#include "tests/dgi/fakeprompt.h"
#include "tests/dgi/logcapture.h"
#include "sql/xjuserprompt.h"

#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakePrompt;
using corvane::test::Installed;

namespace {

// Stands for a lower subsystem that must ask before discarding changes.
bool discardChangesAllowed() {
    // Only an explicit Yes discards. No is also the default, so without anyone to answer the
    // changes are kept.
    return UserPrompt::get().question(nullptr, QStringLiteral("Cancelar"), QStringLiteral("¿Descartar los cambios?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

TEST(UserPrompt, LowerLayerGetsTheInstalledAnswerWithoutAWindow) {
    FakePrompt fake;
    Installed guard(&fake);
    // One question per turn, with opposite answers: a fixed result could not pass both, and two
    // entries must be recorded.
    for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        fake.answer = answer;
        EXPECT_EQ(discardChangesAllowed(), answer == QMessageBox::Yes);
    }
    EXPECT_EQ(fake.asked.size(), 2);
    EXPECT_EQ(fake.asked.first(), "question:Cancelar:¿Descartar los cambios?");
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(UserPrompt, ProgressGoesThroughTheInstalledPrompt) {
    FakePrompt fake;
    Installed guard(&fake);
    UserPrompt::get().progressStart(QStringLiteral("Cargando"), QStringLiteral("módulos"), 3);
    UserPrompt::get().progressSet(2);
    UserPrompt::get().progressEnd();
    // The fake records the title and the total of a start, then each step and the end. The label
    // text módulos is not part of the record.
    EXPECT_EQ(fake.asked, (QStringList{"progress:Cargando:3", "step:2", "end"}));
}

// The SQL layer's cancellable progress, its labels and the cancel answer reach the
// installed prompt; off screen Qt's prompt shows nothing and is never cancelled.
TEST(UserPrompt, CancellableProgressAndLabelsReachThePrompt) {
    FakePrompt fake;
    {
        // The inner scope removes the fake before Qt's prompt is installed below.
        Installed guard(&fake);
        XJUserPrompt* p = XJUserPrompt::instance();
        p->progressStartCancelable(QStringLiteral("Tabla modificada"), QStringLiteral("Reestructurando"), 2,
                                   QStringLiteral("Cancelar"));
        p->progressSetLabel(QStringLiteral("Borrando tabla t"));
        EXPECT_FALSE(p->progressCanceled());
        // The flag is changed while the progress runs, so progressCanceled() has to ask the prompt
        // each time and cannot keep the earlier false.
        fake.cancelProgress = true;
        EXPECT_TRUE(p->progressCanceled());
        p->progressEnd();
    }
    // The text of the cancel button is recorded before the start. The two progressCanceled() calls
    // leave no entry.
    EXPECT_EQ(fake.asked, (QStringList{"cancel:Cancelar", "progress:Tabla modificada:2", "label:Borrando tabla t",
                                       "end"}));
    QtUserPrompt qt;
    Installed guard(&qt);
    qt.progressStartCancelable(QStringLiteral("Tabla"), QStringLiteral("texto"), 3, QStringLiteral("Cancelar"));
    qt.progressSetLabel(QStringLiteral("fila"));
    qt.progressSet(1);
    EXPECT_FALSE(qt.progressCanceled());
    qt.progressEnd();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(UserPrompt, UninstallingRestoresTheLoggingPrompt) {
    FakePrompt fake;
    {
        Installed guard(&fake);
        EXPECT_EQ(&UserPrompt::get(), &fake);
        EXPECT_EQ(UserPrompt::installed(), &fake);
    }
    // Nothing is installed now, yet get() still returns a usable object: the logging prompt. Code
    // that needs to know whether a prompt was installed must ask installed() instead.
    EXPECT_EQ(UserPrompt::installed(), nullptr);
    EXPECT_NE(dynamic_cast<LogUserPrompt*>(&UserPrompt::get()), nullptr);
    EXPECT_FALSE(UserPrompt::get().localDesktop());
}

// Off screen (the platform of these tests) nobody could answer: Qt's prompt
// shows nothing, logs the text and gives the default answer; the SQL layer's
// questions go through it and answer no.
TEST(QtUserPrompt, OffscreenCountsAsNoLocalDesktop) {
    // The whole test rests on this platform. On a real display the calls below would open windows
    // and wait, so the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    test::LogCapture log;
    QtUserPrompt qt;
    Installed guard(&qt);
    EXPECT_FALSE(QtUserPrompt::dialogsCanShow());
    EXPECT_FALSE(qt.localDesktop());
    // The default is Yes this time, so the result shows that the default is returned and not a
    // fixed No.
    EXPECT_EQ(qt.question(nullptr, QStringLiteral("Salir"), QStringLiteral("¿Salir?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::Yes);
    qt.information(nullptr, QStringLiteral("Aviso"), QStringLiteral("hecho"));
    // An empty optional stands for no answer, which callers can tell apart from an empty text or
    // an invalid colour.
    EXPECT_FALSE(qt.getText(nullptr, QStringLiteral("Parámetro"), QStringLiteral("cod")).has_value());
    EXPECT_FALSE(qt.getItem(nullptr, QStringLiteral("Elegir"), QStringLiteral("uno"), {"a", "b"}).has_value());
    EXPECT_FALSE(qt.getColor(nullptr, Qt::red).has_value());
    EXPECT_FALSE(qt.getOpenFileName(nullptr, QStringLiteral("Abrir"), QString(), QString()).has_value());
    EXPECT_FALSE(qt.getExistingDirectory(nullptr, QStringLiteral("Carpeta"), QString()).has_value());
    // A dialog a script built is not run: nobody could close it.
    {
        // A dialog without a parent is a top-level widget even when hidden. It has to be destroyed
        // in this scope, or the last check of the test would find it.
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Opciones"));
        EXPECT_EQ(qt.execDialog(&dialog), QDialog::Rejected);
    }
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("Opciones (no display: the dialog is not shown)")));
    EXPECT_FALSE(XJUserPrompt::instance()->isLocalDesktop());
    // askOkNo passes No as its default, so without a display the answer is false and nothing is
    // created.
    EXPECT_FALSE(XJUserPrompt::instance()->askOkNo(QStringLiteral("Corvane"), QStringLiteral("¿Desea crearla?")));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("Salir: ¿Salir? (no display: default answer)")));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("Aviso: hecho")));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("Corvane: ¿Desea crearla? (no display: default answer)")));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// The SQL layer's questions reach the installed prompt with their buttons.
TEST(XJUserPrompt, ForwardsToTheUserPrompt) {
    FakePrompt fake;
    Installed guard(&fake);
    fake.answer = QMessageBox::Yes;
    EXPECT_TRUE(XJUserPrompt::instance()->askYesNo(QStringLiteral("Cancelar Cambios"), QStringLiteral("¿Seguro?")));
    EXPECT_EQ(fake.lastIcon, QMessageBox::Information);
    EXPECT_EQ(fake.lastButtons, QMessageBox::Yes | QMessageBox::No);
    // Ok and not Yes, because the next question offers Ok and No. The two kinds also differ in
    // their icon: Information for askYesNo, Warning for askOkNo.
    fake.answer = QMessageBox::Ok;
    EXPECT_TRUE(XJUserPrompt::instance()->askOkNo(QStringLiteral("Corvane"), QStringLiteral("¿Crear?")));
    EXPECT_EQ(fake.lastIcon, QMessageBox::Warning);
    EXPECT_EQ(fake.lastButtons, QMessageBox::Ok | QMessageBox::No);
    XJUserPrompt::instance()->information(QStringLiteral("Aviso"), QStringLiteral("hecho"));
    EXPECT_TRUE(fake.asked.contains("info:Aviso:hecho"));
    EXPECT_TRUE(XJUserPrompt::instance()->isLocalDesktop());
}
