/*
 * Passes widget changes to the remote queue of the loaded interface, which is looked up anew on
 * each call, so no set-up is needed here.
 */
#include "dgi/remoteevents.h"

#include "dgi/dgi_schema.h"

#include <QObject>

namespace corvane {

bool remoteDesktop() {
    const dgi_schema* dgi = loadedDgi();
    return dgi && !dgi->localDesktop();
}

QString remoteEventName(const QObject* owner, const QString& event) {
    // Without an owner the event "changed" is named "_changed".
    return (owner ? owner->objectName() : QString()) + QLatin1Char('_') + event;
}

void postRemoteEvent(const QObject* owner, const QString& event, const QVariant& value) {
    dgi_schema* dgi = loadedDgi();
    if (!dgi || dgi->localDesktop()) return;
    if (DgiRemoteQueue* queue = dgi->_par()) queue->addQueque(remoteEventName(owner, event), value);
}

}  // namespace corvane
