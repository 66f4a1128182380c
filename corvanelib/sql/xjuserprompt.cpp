/*
 * Hands the SQL layer either the prompt installed by setInstance or a built-in forwarder that
 * turns its calls into calls on UserPrompt. The forwarder holds no state and asks
 * UserPrompt::get() anew on each call. The installed pointer is atomic, so it can be swapped and
 * read from different threads, but the caller has to keep the object alive while it is installed.
 */
#include "sql/xjuserprompt.h"

#include "core/userprompt.h"

#include <atomic>

namespace corvane {

namespace {

std::atomic<XJUserPrompt*> current{nullptr};

class Forwarder : public XJUserPrompt {
public:
    bool isLocalDesktop() const override { return UserPrompt::get().localDesktop(); }
    bool askYesNo(const QString& title, const QString& text) override {
        // Only the Yes button counts as consent: any other answer, the default No included, gives
        // false.
        return UserPrompt::get().question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                          QMessageBox::Information) == QMessageBox::Yes;
    }
    bool askOkNo(const QString& title, const QString& text) override {
        return UserPrompt::get().question(nullptr, title, text, QMessageBox::Ok | QMessageBox::No, QMessageBox::No,
                                          QMessageBox::Warning) == QMessageBox::Ok;
    }
    void information(const QString& title, const QString& text) override {
        UserPrompt::get().information(nullptr, title, text);
    }
    void hideSplash() override { UserPrompt::get().hideSplash(); }
    void progressStart(const QString& title, const QString& text, int steps) override {
        UserPrompt::get().progressStart(title, text, steps);
    }
    void progressSet(int step) override { UserPrompt::get().progressSet(step); }
    void progressEnd() override { UserPrompt::get().progressEnd(); }
    void progressStartCancelable(const QString& title, const QString& text, int steps,
                                 const QString& cancelText) override {
        UserPrompt::get().progressStartCancelable(title, text, steps, cancelText);
    }
    void progressSetLabel(const QString& text) override { UserPrompt::get().progressSetLabel(text); }
    bool progressCanceled() override { return UserPrompt::get().progressCanceled(); }
};

}  // namespace

XJUserPrompt* XJUserPrompt::instance()
{
    static Forwarder forwarder;
    // Loaded once into p, so the null test and the returned pointer agree even if setInstance runs
    // in between.
    XJUserPrompt* p = current.load();
    return p ? p : &forwarder;
}

void XJUserPrompt::setInstance(XJUserPrompt* prompt)
{
    current.store(prompt);
}

}  // namespace corvane
