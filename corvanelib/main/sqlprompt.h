// The SQL layer's questions, answered through the user prompt of the display
// interface; the start sequence installs it for the run.
#pragma once

#include "sql/xjuserprompt.h"

#include <QPointer>
#include <QSplashScreen>

namespace corvane {

class dgi_schema;

class SqlPromptAdapter : public XJUserPrompt {
public:
    explicit SqlPromptAdapter(const dgi_schema* dgi) : dgi_(dgi) {}
    void setSplash(QSplashScreen* splash) { splash_ = splash; }

    bool isLocalDesktop() const override;
    bool askYesNo(const QString& title, const QString& text) override;
    bool askOkNo(const QString& title, const QString& text) override;
    void information(const QString& title, const QString& text) override;
    void hideSplash() override;
    void progressStart(const QString& title, const QString& text, int steps) override;
    void progressSet(int step) override;
    void progressEnd() override;

private:
    const dgi_schema* dgi_;
    QPointer<QSplashScreen> splash_;
};

}  // namespace corvane
