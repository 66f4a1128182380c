/*
 * Gives the field editor its default view of the surrounding forms, found by class name and by
 * property, so no form class is needed here. One shared pointer lets another host take its place.
 */
#include "dataaware/hxfielddbhost.h"

#include "cursor/hxsqlcursor.h"

#include <QWidget>

namespace corvane {

namespace {

HXFieldDBHost* installed = nullptr;

}  // namespace

QWidget* HXFieldDBHost::formOf(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w->inherits("corvane::HXFormDB")) return w;
    return nullptr;
}

HXSqlCursor* HXFieldDBHost::cursorOf(QWidget* form) {
    return form ? qobject_cast<HXSqlCursor*>(form->property("cursor").value<QObject*>()) : nullptr;
}

std::optional<QVariant> HXFieldDBHost::search(HXSqlCursor*, const QString&, const QString&, QWidget*) {
    return std::nullopt;
}

HXFieldDBHost* HXFieldDBHost::get() {
    static HXFieldDBHost builtin;
    return installed ? installed : &builtin;
}

// The pointer is only stored, so the host must live as long as it is installed.
void HXFieldDBHost::install(HXFieldDBHost* host) { installed = host; }

}  // namespace corvane
