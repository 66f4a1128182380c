// A module's window form (a Qt Designer 3 main-window description such as
// "sys.ui") built as a hidden main window whose QAction children carry the
// described actions: name, texts, tips, shortcut, icon, enabled, visible and
// toggle state. The form loader replaces this reader through setWindowFormBuilder
// once it builds window forms itself.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace corvane {

// Null when the text is not a Designer 3 document with a main window.
QWidget* buildWindowForm(const QString& fileName, const QString& text);

using WindowFormBuilder = std::function<QWidget*(const QString& fileName, const QString& text)>;
void setWindowFormBuilder(WindowFormBuilder builder);

}  // namespace corvane
