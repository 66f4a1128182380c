/*
 * Forwards the SQL layer's prompts to the shared UserPrompt without a parent widget and reduces
 * its button answers to booleans. The adapter keeps no progress state, so the start, set and end
 * calls pass straight through.
 */
#include "main/sqlprompt.h"

#include "dgi/dgi_schema.h"
#include "dgi/userprompt.h"

namespace corvane {

bool SqlPromptAdapter::isLocalDesktop() const { return dgi_ && dgi_->localDesktop(); }

// True for Yes alone; No is the default button, so a prompt that is merely dismissed does not
// count as consent.
bool SqlPromptAdapter::askYesNo(const QString& title, const QString& text) {
    return UserPrompt::get().question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                      QMessageBox::Information) == QMessageBox::Yes;
}

bool SqlPromptAdapter::askOkNo(const QString& title, const QString& text) {
    return UserPrompt::get().question(nullptr, title, text, QMessageBox::Ok | QMessageBox::No, QMessageBox::No,
                                      QMessageBox::Warning) == QMessageBox::Ok;
}

void SqlPromptAdapter::information(const QString& title, const QString& text) {
    UserPrompt::get().information(nullptr, title, text);
}

void SqlPromptAdapter::hideSplash() {
    // The QPointer turns null once the splash screen is deleted, so a late call does nothing.
    if (splash_) splash_->hide();
}

void SqlPromptAdapter::progressStart(const QString& title, const QString& text, int steps) {
    UserPrompt::get().progressStart(title, text, steps);
}

void SqlPromptAdapter::progressSet(int step) { UserPrompt::get().progressSet(step); }

void SqlPromptAdapter::progressEnd() { UserPrompt::get().progressEnd(); }

}  // namespace corvane
