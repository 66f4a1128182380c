// Changes of widgets and forms on a display interface that is not local: they
// are not shown here but recorded on the interface's remote queue (its _par()),
// one change per name "<owner's object name>_<event>", a later change under the
// same name replacing the earlier one. On the local interface, or before an
// interface is loaded, nothing is recorded.
#pragma once

#include <QString>
#include <QVariant>

class QObject;

namespace corvane {

// True when the loaded interface is not local: widgets post their changes.
bool remoteDesktop();
// Records the change under owner's object name, "_" and the event name; does
// nothing on a local desktop or when the interface has no queue.
void postRemoteEvent(const QObject* owner, const QString& event, const QVariant& value);
// The name the change is recorded under.
QString remoteEventName(const QObject* owner, const QString& event);

}  // namespace corvane
