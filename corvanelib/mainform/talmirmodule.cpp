// The style module "talmir": its window is made when the module is loaded.
#include "mainform/mainformenv.h"
#include "mainform/talmirmainform.h"

#include <QPointer>

namespace corvane {

namespace {

class TalmirModule : public HXMainFormModule {
public:
    TalmirModule() : window_(new TalmirMainForm(projectMainFormEnv())) {}
    ~TalmirModule() override { delete window_.data(); }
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
