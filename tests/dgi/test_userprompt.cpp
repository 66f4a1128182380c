#include "dgi/userprompt.h"
#include "tests/dgi/logcapture.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Answers every question with a preset button and records what was asked.
class FakePrompt : public UserPrompt {
public:
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList asked;
    std::optional<QFont> font;
    void information(QWidget*, const QString& t, const QString& x) override { asked << "info:" + t + ":" + x; }
    void warning(QWidget*, const QString& t, const QString& x) override { asked << "warning:" + t + ":" + x; }
    void critical(QWidget*, const QString& t, const QString& x) override { asked << "critical:" + t + ":" + x; }
    QMessageBox::StandardButton question(QWidget*, const QString& t, const QString& x, QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override {
        asked << "question:" + t + ":" + x;
        return answer;
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return font; }
    void aboutQt(QWidget*) override { asked << "aboutQt"; }
    void progressStart(const QString& t, const QString&, int steps) override {
        asked << QStringLiteral("progress:%1:%2").arg(t).arg(steps);
    }
    void progressSet(int step) override { asked << QStringLiteral("step:%1").arg(step); }
    void progressEnd() override { asked << "end"; }
};

struct Installed {
    explicit Installed(UserPrompt* p) { UserPrompt::install(p); }
    ~Installed() { UserPrompt::install(nullptr); }
};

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

TEST(UserPrompt, UninstallingRestoresTheQtPrompt) {
    FakePrompt fake;
    {
        Installed guard(&fake);
        EXPECT_EQ(&UserPrompt::get(), &fake);
    }
    EXPECT_NE(dynamic_cast<QtUserPrompt*>(&UserPrompt::get()), nullptr);
}
