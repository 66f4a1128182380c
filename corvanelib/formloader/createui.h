// The module manager's form building: a form file (a disk path, else the project
// file of that name; ".ui" appended when missing) built into a widget. A Designer 3
// document (version below "4.0" as text) goes to this folder's loader, a later one
// to Qt's QUiLoader (which also knows the classes of the display interface and of
// the data-aware modules); off a local desktop the display interface's loadUI takes
// the file. The receiving widget is the parent's "widget" property when it holds a
// widget, else the parent; without a parent one of the document's top class is made.
#pragma once

#include <QString>

class QWidget;

namespace corvane {
namespace formloader {

// The widget that received the form; the parent untouched when the file does not
// read; null with *error "File %r not found in project" when there is no such file.
QWidget* createUI(const QString& n, QWidget* parent = nullptr, QString* error = nullptr);

// Installs createUI as the module manager's and loadProperty as the XML record
// reader's property reader; safe to call more than once.
void registerFormLoader();

}  // namespace formloader
}  // namespace corvane
