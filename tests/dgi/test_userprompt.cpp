#include "dgi/userprompt.h"
#include "tests/dgi/fakeprompt.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakePrompt;
using corvane::test::Installed;

namespace {

// Stands for a lower subsystem that must ask before discarding changes.
bool discardChangesAllowed() {
    return UserPrompt::get().question(nullptr, QStringLiteral("Cancelar"), QStringLiteral("¿Descartar los cambios?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace

TEST(UserPrompt, LowerLayerGetsTheInstalledAnswerWithoutAWindow) {
    FakePrompt fake;
    Installed guard(&fake);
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
    EXPECT_EQ(fake.asked, (QStringList{"progress:Cargando:3", "step:2", "end"}));
}

TEST(UserPrompt, UninstallingRestoresTheLoggingPrompt) {
    FakePrompt fake;
    {
        Installed guard(&fake);
        EXPECT_EQ(&UserPrompt::get(), &fake);
        EXPECT_EQ(UserPrompt::installed(), &fake);
    }
    EXPECT_EQ(UserPrompt::installed(), nullptr);
    EXPECT_NE(dynamic_cast<LogUserPrompt*>(&UserPrompt::get()), nullptr);
    EXPECT_FALSE(UserPrompt::get().localDesktop());
}
