#include "sql/xjuserprompt.h"

#include <atomic>

namespace corvane {

namespace {
std::atomic<XJUserPrompt*> current{nullptr};
}

XJUserPrompt* XJUserPrompt::instance()
{
    return current.load();
}

void XJUserPrompt::setInstance(XJUserPrompt* prompt)
{
    current.store(prompt);
}

}  // namespace corvane
