// Legacy tool bar, signal mapper and action.
#pragma once

#include <QAction>
#include <QSignalMapper>
#include <QToolBar>

namespace corvane {
namespace legacy {

class QToolBar : public ::QToolBar {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QToolBar(QWidget* parent = nullptr) : ::QToolBar(parent) {}
    QString label;
};

class QSignalMapper : public ::QSignalMapper {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QSignalMapper(QObject* parent = nullptr, const QString& name = QString())
        : ::QSignalMapper(parent) {
        if (!name.isEmpty()) setObjectName(name);
    }
};

// Emits activated() on every triggered().
class QAction : public ::QAction {
    Q_OBJECT
public:
    Q_INVOKABLE explicit QAction(QObject* parent = nullptr) : ::QAction(parent) {
        connect(this, &::QAction::triggered, this, [this] { emit activated(); });
    }
    QString menuText;  // stored only

signals:
    void activated();
};

}  // namespace legacy
}  // namespace corvane
