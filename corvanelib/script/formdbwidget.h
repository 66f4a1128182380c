// Base class of every script form object: the generated FormInternalObj of a
// script derives from it in Python and overrides what it needs.
#pragma once

#include <QPointer>
#include <QWidget>

class QCloseEvent;

namespace corvane {

class FormDBWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* _action READ action)
public:
    // The widget is made with the parent; action and project are the live
    // action and the project the script belongs to (either may be null).
    FormDBWidget(QObject* action = nullptr, QObject* project = nullptr, QWidget* parent = nullptr);

    QObject* action() const { return action_; }
    QObject* project() const { return project_; }

    FormDBWidget* obj() { return this; }
    // The parent given at construction (null when none was given).
    QWidget* parent_() const { return parent_widget_; }

    // The object named childName among this widget's descendants, then among
    // each ancestor's, going up. A data-aware widget whose "loaded" property is
    // false is loaded first (its load()). Not found: the warning
    // "WARN: No se encontro el control %s" and null.
    QObject* child(const QString& childName);

    // Hooks a script overrides; empty here.
    void _class_init() {}
    void init() {}

signals:
    void closed();

protected:
    // Takes the parent's action when none is held, logs, emits closed, accepts
    // the event and runs doCleanUp.
    void closeEvent(QCloseEvent* event) override;
    // The script side drops its connections and interface here.
    virtual void doCleanUp() {}

private:
    QPointer<QObject> action_;
    QPointer<QObject> project_;
    QPointer<QWidget> parent_widget_;
};

}  // namespace corvane
