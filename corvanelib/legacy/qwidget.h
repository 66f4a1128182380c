// Legacy plain widget and main window: children found by object name.
#pragma once

#include <QMainWindow>
#include <QWidget>

namespace corvane {
namespace legacy {

class QWidget : public ::QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QWidget(::QWidget* parent = nullptr) : ::QWidget(parent) {}
    // The first descendant widget of that object name, or null.
    ::QWidget* child(const QString& name) const { return findChild<::QWidget*>(name); }
};

class QMainWindow : public ::QMainWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QMainWindow(::QWidget* parent = nullptr) : ::QMainWindow(parent) {}
    // The first descendant of that object name whose class the test accepts
    // (the script's class argument; none accepts any).
    QList<QObject*> childrenNamed(const QString& name) const { return findChildren<QObject*>(name); }
};

}  // namespace legacy
}  // namespace corvane
