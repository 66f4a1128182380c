/*
 * Handles closing and control lookup for script forms: closing announces itself and then cleans
 * up, while child searches outward from the form and loads what it finds when needed.
 */
#include "script/formdbwidget.h"

#include <QCloseEvent>

#include "core/logging.h"

namespace corvane {

namespace {

const Logger& log() { return Logger::get(QStringLiteral("xjControlsFactory.FormDBWidget")); }

// An action's name: its "name" property when it has one, else its object name.
QVariant actionName(const QObject* action) {
    if (!action) return QVariant();
    QVariant name = action->property("name");
    return name.isValid() ? QVariant(name.toString()) : QVariant(action->objectName());
}

}  // namespace

FormDBWidget::FormDBWidget(QObject* action, QObject* project, QWidget* parent)
    : QWidget(parent), action_(action), project_(project), parent_widget_(parent) {}

void FormDBWidget::closeEvent(QCloseEvent* event) {
    if (!action_ && parent_widget_)
        action_ = parent_widget_->property("_action").value<QObject*>();
    log().debug("closeEvent para accion %r", actionName(action_));
    // Listeners of closed run before doCleanUp, so directly connected ones still find the script's
    // connections in place.
    emit closed();
    event->accept();
    doCleanUp();
}

QObject* FormDBWidget::child(const QString& childName) {
    QObject* found = nullptr;
    // findChild searches the whole subtree, so the nearest scope holding the name wins.
    for (QObject* scope = this; scope && !found; scope = scope->parent())
        found = scope->findChild<QObject*>(childName);
    if (!found) {
        log().warning("WARN: No se encontro el control %s", childName);
        return nullptr;
    }
    const QVariant loaded = found->property("loaded");
    // Called by name through the meta-object, so load has to be a slot or invokable.
    if (loaded.isValid() && !loaded.toBool()) QMetaObject::invokeMethod(found, "load");
    return found;
}

}  // namespace corvane
