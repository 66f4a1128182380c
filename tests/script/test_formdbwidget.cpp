// FormDBWidget on the C++ side: what closing it does.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QSignalSpy>

#include "core/logging.h"
#include "script/formdbwidget.h"

using corvane::FormDBWidget;

namespace {

// The tests close forms and check what follows: one closed signal, one clean-up call and one log
// line naming the form's action. CleaningForm counts doCleanUp calls and notes whether closed had
// been seen exactly once by then, while the fixture gathers the messages of the form's logger in
// lines_.
class CleaningForm : public FormDBWidget {
public:
    using FormDBWidget::FormDBWidget;
    int cleanUps = 0;
    bool closedBeforeCleanUp = false;
    int closedSeen = 0;

protected:
    void doCleanUp() override {
        ++cleanUps;
        closedBeforeCleanUp = closedSeen == 1;
    }
};

class FormDBWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::Logger::get(QStringLiteral("xjControlsFactory.FormDBWidget")).setLevel(corvane::Level::Debug);
        corvane::setStderrLogging(false);
        sink_ = corvane::addLogSink([this](const corvane::LogRecord& r) {
            if (r.name == QLatin1String("xjControlsFactory.FormDBWidget")) lines_ << r.message;
        });
    }
    void TearDown() override {
        // The sink captures this, so it has to go before the fixture is destroyed.
        corvane::removeLogSink(sink_);
        corvane::setStderrLogging(true);
    }
    int sink_ = 0;
    QStringList lines_;
};

TEST_F(FormDBWidgetTest, CloseEmitsClosedAcceptsAndCleansUpOnce) {
    QObject action;
    action.setObjectName(QStringLiteral("clientes"));
    CleaningForm form(&action, nullptr);
    // This slot runs inside the emit, so when closed comes first closedSeen is already 1 as
    // doCleanUp reads it; the other order would leave it at 0 and fail the check.
    QObject::connect(&form, &FormDBWidget::closed, [&] { ++form.closedSeen; });
    QSignalSpy closed(&form, &FormDBWidget::closed);
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(form.cleanUps, 1);
    EXPECT_TRUE(form.closedBeforeCleanUp);
    EXPECT_EQ(lines_, QStringList{QStringLiteral("closeEvent para accion 'clientes'")});
}

TEST_F(FormDBWidgetTest, WithoutAnActionItTakesTheParentsOrLogsNone) {
    QObject action;
    action.setProperty("name", QStringLiteral("pedidoscli"));
    FormDBWidget parentForm(&action, nullptr);
    auto* child = new CleaningForm(nullptr, nullptr, &parentForm);
    EXPECT_EQ(child->parent_(), &parentForm);
    child->close();
    EXPECT_EQ(child->action(), &action);

    CleaningForm orphan;
    EXPECT_EQ(orphan.parent_(), nullptr);
    orphan.close();
    // One line for each close, in order: the child reports its parent's action, identified here by
    // the name property, and the orphan writes None without quotes.
    EXPECT_EQ(lines_, (QStringList{QStringLiteral("closeEvent para accion 'pedidoscli'"),
                                   QStringLiteral("closeEvent para accion None")}));
}

}  // namespace
