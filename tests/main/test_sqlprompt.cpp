/*
 * Checks that questions asked through XJUserPrompt reach the user prompt by way of
 * SqlPromptAdapter, and that the adapter follows the dgi's desktop flag and hides the splash
 * screen it was given. FakePrompt plays the user: it returns the answer set beforehand and records
 * the icon, buttons and text.
 */
#include "dgi/dgi_qt.h"
#include "main/sqlprompt.h"
#include "tests/dgi/fakeprompt.h"

#include <QPixmap>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakePrompt;
using corvane::test::Installed;

TEST(SqlPromptAdapter, SqlQuestionsReachTheUserPrompt) {
    FakePrompt fake;
    Installed guard(&fake);
    dgi_qt dgi;
    SqlPromptAdapter adapter(&dgi);
    XJUserPrompt::setInstance(&adapter);

    fake.answer = QMessageBox::Yes;
    EXPECT_TRUE(XJUserPrompt::instance()->askYesNo(QStringLiteral("Cancelar Cambios"), QStringLiteral("¿Seguro?")));
    EXPECT_EQ(fake.lastIcon, QMessageBox::Information);
    EXPECT_EQ(fake.lastButtons, QMessageBox::Yes | QMessageBox::No);
    fake.answer = QMessageBox::Ok;
    EXPECT_TRUE(XJUserPrompt::instance()->askOkNo(QStringLiteral("Corvane"), QStringLiteral("¿Crear?")));
    EXPECT_EQ(fake.lastIcon, QMessageBox::Warning);
    fake.answer = QMessageBox::No;
    EXPECT_FALSE(XJUserPrompt::instance()->askOkNo(QStringLiteral("Corvane"), QStringLiteral("¿Crear?")));
    XJUserPrompt::instance()->information(QStringLiteral("Aviso"), QStringLiteral("hecho"));
    EXPECT_EQ(fake.asked.last(), "info:Aviso:hecho");

    EXPECT_TRUE(adapter.isLocalDesktop());
    // Changed after the adapter was built, so a value copied in its constructor would fail the
    // next check.
    dgi.setLocalDesktop(false);
    EXPECT_FALSE(adapter.isLocalDesktop());
    // The adapter is a local, so the global pointer must be cleared before it is destroyed.
    XJUserPrompt::setInstance(nullptr);
}

TEST(SqlPromptAdapter, HidesTheRunsSplashScreen) {
    dgi_qt dgi;
    SqlPromptAdapter adapter(&dgi);
    adapter.hideSplash();  // none yet: nothing
    QPixmap image(20, 20);
    image.fill(Qt::blue);
    QSplashScreen splash(image);
    splash.show();
    adapter.setSplash(&splash);
    adapter.hideSplash();
    EXPECT_FALSE(splash.isVisible());
}
