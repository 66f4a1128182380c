#include "dgi/userprompt.h"
#include "tests/dgi/logcapture.h"

#include <gtest/gtest.h>

using namespace corvane;

// Without a widget application nothing is shown: the text is logged and the
// default answer comes back.
TEST(QtUserPrompt, WithoutDisplayLogsAndGivesTheDefault) {
    test::LogCapture log;
    QtUserPrompt prompt;
    EXPECT_EQ(prompt.question(nullptr, QStringLiteral("Salir"), QStringLiteral("¿Salir?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::No);
    EXPECT_FALSE(prompt.chooseFont(nullptr, QFont()).has_value());
    prompt.warning(nullptr, QStringLiteral("Aviso"), QStringLiteral("texto"));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("Salir: ¿Salir?")));
    EXPECT_TRUE(log.has(Level::Warning, QStringLiteral("Aviso: texto")));
}
