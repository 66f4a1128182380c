// The questions and notices the SQL layer puts to the user. The display
// interface installs an implementation that shows dialogs; without one nothing
// is shown: questions answer no and notices go to the log.
//
// The layer that owns the dialogs installs one adapter at start-up, e.g. over the
// display interface's prompt: askYesNo -> an information box with Yes/No, askOkNo
// -> a warning box with Ok/No, isLocalDesktop -> the interface's local flag,
// hideSplash -> the application's splash screen.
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

    // The process-wide prompt; null when none is installed. Not owned.
    static XJUserPrompt* instance();
    static void setInstance(XJUserPrompt* prompt);
};

}  // namespace corvane
