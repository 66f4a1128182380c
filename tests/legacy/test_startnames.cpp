// The start sequence enters the widget set in the local interface's names.
#include <gtest/gtest.h>

#include "dgi/dgi_qt.h"
#include "legacy/qtable.h"
#include "main/mainscript.h"

TEST(LegacyStartNames, TheStartEntersTheWidgetSet) {
    corvane::registerStartComponents();
    corvane::dgi_qt qt;
    EXPECT_EQ(qt.resolveObject(QStringLiteral("QTable")), &corvane::legacy::QTable::staticMetaObject);
    EXPECT_EQ(qt.resolveBinding(QStringLiteral("HXSpinBox")), "_corvane.HXSpinBox");
}
