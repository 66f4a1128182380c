/*
 * Passes the desktop questions to a borrowed dgi_schema, answering false when there is none, and
 * shows warnings through UserPrompt.
 */
#include "dgi/dgidisplayprompt.h"

#include "dgi/dgi_schema.h"
#include "dgi/userprompt.h"

#include <QApplication>

namespace corvane {

bool DgiDisplayPrompt::useDesktop() const { return dgi_ && dgi_->useDesktop(); }

bool DgiDisplayPrompt::localDesktop() const { return dgi_ && dgi_->localDesktop(); }

bool DgiDisplayPrompt::warningBox(const QString& title, const QString& text) {
    // Widgets need a QApplication; a plain QCoreApplication gets false and no box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    UserPrompt::get().warning(nullptr, title, text);
    return true;
}

}  // namespace corvane
