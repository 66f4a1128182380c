// A widget tree as indented text, one line per widget, layout, spacer, tab page,
// action, menu and tool bar: class, object name, the layout's margins and
// spacing, and the key properties that differ from the class's defaults. Widgets
// a layout places show no geometry (it depends on the style); the others do.
#pragma once

#include <QString>

class QWidget;

namespace corvane {
namespace formloader {

QString dumpWidgetTree(const QWidget* root);

}  // namespace formloader
}  // namespace corvane
