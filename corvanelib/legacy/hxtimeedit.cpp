/*
 * Turns a text or a time value into a QTime; only a valid one changes the editor and is then
 * posted to the remote side.
 */
#include "legacy/hxtimeedit.h"

#include "dgi/remoteevents.h"

#include <QStringList>

namespace corvane {
namespace legacy {

HXTimeEdit::HXTimeEdit(QWidget* parent) : ::QTimeEdit(parent), _parent(parent) {
    setDisplayFormat(QStringLiteral("hh:mm:ss"));
    setMinimumWidth(90);
    setMaximumWidth(90);
}

void HXTimeEdit::setTimeValue(const QVariant& value) {
    QTime t;
    if (value.type() == QVariant::String) {
        const QStringList parts = value.toString().split(QLatin1Char(':'));
        if (parts.size() != 3) return;
        int hms[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            hms[i] = parts[i].trimmed().toInt(&ok);
            if (!ok) return;
        }
        // "7:5:0" gives 07:05:00; "25:0:0" also parses but makes an invalid time, which the check
        // below drops.
        t = QTime(hms[0], hms[1], hms[2]);
    } else {
        t = value.toTime();
    }
    if (!t.isValid()) return;
    setTime(t);
    postRemoteEvent(_parent, QStringLiteral("setTime"), t.toString());
}

}  // namespace legacy
}  // namespace corvane
