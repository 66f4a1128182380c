// Test environment for the core suites when CTest has not set it: the fixture
// folder and a private settings folder, so no test touches the user's own store.
#include <QByteArray>
#include <QtGlobal>

namespace {
struct CoreTestEnv {
    CoreTestEnv() {
        if (qEnvironmentVariableIsEmpty("CORVANE_TEST_DATA")) qputenv("CORVANE_TEST_DATA", CORE_TEST_DATA);
        if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) qputenv("XDG_CONFIG_HOME", CORE_TEST_CONFIG);
    }
} coreTestEnv;
}  // namespace
