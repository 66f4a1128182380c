// The display interface's answers and warning box for the core's helpers
// (the dependency check), through the user prompt.
#pragma once

#include "core/package.h"

namespace corvane {

class dgi_schema;

class DgiDisplayPrompt : public IDisplayPrompt {
public:
    explicit DgiDisplayPrompt(const dgi_schema* dgi) : dgi_(dgi) {}
    bool useDesktop() const override;
    bool localDesktop() const override;
    bool warningBox(const QString& title, const QString& text) override;

private:
    const dgi_schema* dgi_;
};

}  // namespace corvane
