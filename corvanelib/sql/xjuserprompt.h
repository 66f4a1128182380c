// The SQL layer's questions and notices, in the words its Parts use. They go
// through the program's one user prompt (core/userprompt.h): without an own
// instance installed, `instance` answers a forwarder to UserPrompt::get(), so
// askYesNo is an information box with Yes/No (default No), askOkNo a warning
// box with Ok/No (default No), isLocalDesktop the prompt's localDesktop and
// hideSplash the prompt's. Without a desktop questions answer no and notices
// go to the log.
#pragma once

#include <QString>

namespace corvane {

class XJUserPrompt {
public:
    virtual ~XJUserPrompt() = default;
    // Whether dialogs can be shown on a local desktop.
    virtual bool isLocalDesktop() const = 0;
    // Information box over the active window with the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // Warning box with the buttons Ok and No; true for Ok.
    virtual bool askOkNo(const QString& title, const QString& text) = 0;
    // Information box with one button.
    virtual void information(const QString& title, const QString& text) = 0;
    // Hides the splash screen before a dialog appears.
    virtual void hideSplash() = 0;
    // A progress indicator: start with the number of steps, set steps, end.
    virtual void progressStart(const QString& title, const QString& text, int steps) {}
    virtual void progressSet(int step) {}
    virtual void progressEnd() {}
    // With a cancel button of that text; progressCanceled: whether it was pressed.
    virtual void progressStartCancelable(const QString& title, const QString& text, int steps,
                                         const QString& /*cancelText*/) {
        progressStart(title, text, steps);
    }
    // The text shown for the item at work.
    virtual void progressSetLabel(const QString& /*text*/) {}
    virtual bool progressCanceled() { return false; }

    // The installed prompt (tests), else the forwarder to the user prompt; never null.
    static XJUserPrompt* instance();
    // Installs a prompt (not owned); null restores the forwarder.
    static void setInstance(XJUserPrompt* prompt);
};

}  // namespace corvane
