// The legacy line edit: made without a parent, its owner remembered.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "legacy/qlineedit.h"

namespace {

TEST(LegacyQLineEdit, StartsWithoutParentAndTheLayoutAdoptsIt) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new corvane::legacy::QLineEdit(&form);
    EXPECT_EQ(edit->parent(), nullptr);
    EXPECT_EQ(edit->owner(), &form);
    layout->addWidget(edit);
    EXPECT_EQ(edit->parentWidget(), &form);
}

TEST(LegacyQLineEdit, ForgetsAnOwnerThatIsGone) {
    corvane::legacy::QLineEdit edit(new QWidget);
    delete edit.owner();
    EXPECT_EQ(edit.owner(), nullptr);
}

}  // namespace
