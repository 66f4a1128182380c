// A main-window style module whose window (of class W, made on the program's
// environment) exists from the moment the module is loaded.
#pragma once

#include "dgi/mainformmodule.h"
#include "mainform/mainformenv.h"

#include <QPointer>
#include <cstdlib>

namespace corvane {

namespace detail {
// A script's exit request ends the process through exit(): the module then goes
// with the static registry, after the display plug-in; its window is left to the
// process end rather than torn down against a platform that is gone.
inline bool& styleModulesExiting() {
    static bool flag = false;
    return flag;
}
}  // namespace detail

template <class W>
class StyleModule : public HXMainFormModule {
public:
    StyleModule() : window_(new W(projectMainFormEnv())) {
        static const bool registered = std::atexit([] { detail::styleModulesExiting() = true; }) == 0;
        Q_UNUSED(registered);
    }
    ~StyleModule() override {
        if (!detail::styleModulesExiting()) delete window_.data();
    }
    HXMainWindow* mainWindow() override { return window_.data(); }
    void clearMainWindow() override {
        delete window_.data();
        window_ = nullptr;
    }
    void setDebugLevel(int level) override { W::setDebugLevel(level); }

private:
    QPointer<W> window_;
};

}  // namespace corvane
