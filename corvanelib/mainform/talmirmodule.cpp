// The style module "talmir": its window is made when the module is loaded.
#include "mainform/mainformenv.h"
#include "mainform/talmirmainform.h"

#include <QPointer>
#include <cstdlib>

namespace corvane {

namespace {

// A script's exit request ends the process through exit(): the module then goes
// with the static registry, after the display plug-in; its window is left to the
// process end rather than torn down against a platform that is gone.
bool& exiting() {
    static bool flag = false;
    return flag;
}

class TalmirModule : public HXMainFormModule {
public:
    TalmirModule() : window_(new TalmirMainForm(projectMainFormEnv())) {
        static const bool registered = std::atexit([] { exiting() = true; }) == 0;
        Q_UNUSED(registered);
    }
    ~TalmirModule() override {
        if (!exiting()) delete window_.data();
    }
    HXMainWindow* mainWindow() override { return window_.data(); }
    void clearMainWindow() override {
        delete window_.data();
        window_ = nullptr;
    }
    void setDebugLevel(int level) override { TalmirMainForm::setDebugLevel(level); }

private:
    QPointer<TalmirMainForm> window_;
};

}  // namespace

void registerTalmirMainForm() {
    registerMainFormModule(QStringLiteral("corvanelib.plugins.mainform.talmir.talmir"),
                           [] { return new TalmirModule; });
}

}  // namespace corvane
