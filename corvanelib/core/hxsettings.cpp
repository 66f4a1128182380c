/*
 * Reads and writes the per-user settings by opening a new QSettings for each call, so an
 * HXSettings object holds no state of its own. The readers fetch the raw value through stored(),
 * then each applies its own rule for when the default takes over. A text-based store can hand a
 * number or flag back as a string, so the readers parse text as well as typed values.
 */
#include "core/hxsettings.h"

#include <QSettings>

namespace corvane {

const char* const HXSettings::kOrganization = "Talmir";
const char* const HXSettings::kApplication = "Corvane";

namespace {

QVariant stored(const QString& key) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(HXSettings::kOrganization),
                QString::fromLatin1(HXSettings::kApplication));
    return s.value(key);
}

bool isEmptyValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    switch (v.userType()) {
    case QMetaType::QString: return v.toString().isEmpty();
    case QMetaType::QStringList: return v.toStringList().isEmpty();
    case QMetaType::QVariantList: return v.toList().isEmpty();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: return v.toDouble() == 0;
    default: return false;
    }
}

}  // namespace

HXSettings::HXSettings(QObject* parent) : QObject(parent) {}

QVariant HXSettings::readEntry(const QString& key, const QVariant& def) const {
    QVariant v = stored(key);
    // The match is on a substring, and isEmptyValue goes by the stored type: an integer 0 gives
    // def here, while the text "0" is returned.
    if (key.contains(QLatin1String("geo")))
        return isEmptyValue(v) ? def : v;
    if (!v.isValid() || v.isNull()) return def;
    if (v.userType() == QMetaType::QString && v.toString().isEmpty()) return def;
    return v;
}

QVariant HXSettings::readBoolEntry(const QString& key, const QVariant& def) const {
    QVariant v = stored(key);
    if (!v.isValid()) return def;
    // The comparison is case-sensitive and does not fall back: "True" or "1" gives false, not def.
    if (v.userType() == QMetaType::QString) return QVariant(v.toString() == QLatin1String("true"));
    return v;
}

bool HXSettings::boolValue(const QString& key, bool def) const {
    QVariant v = readBoolEntry(key, def);
    // A stored integer 1 passes through readBoolEntry unchanged, and as it is not a Bool the
    // result is def.
    return v.userType() == QMetaType::Bool ? v.toBool() : def;
}

int HXSettings::readNumEntry(const QString& key, int def, bool* ok) const {
    QVariant v = stored(key);
    // A missing key is no failure: def is returned and ok stays true.
    if (ok) *ok = true;
    if (!v.isValid()) return def;
    bool good = false;
    // Going through text treats a stored 42 and " 42 " alike; "4.5" is no integer, so it gives def
    // with ok false.
    int n = v.toString().trimmed().toInt(&good);
    if (!good && ok) *ok = false;
    return good ? n : def;
}

double HXSettings::readDoubleEntry(const QString& key, double def, bool* ok) const {
    QVariant v = stored(key);
    if (ok) *ok = true;
    if (!v.isValid()) return def;
    bool good = false;
    double d = v.toString().trimmed().toDouble(&good);
    if (!good && ok) *ok = false;
    return good ? d : def;
}

QStringList HXSettings::readListEntry(const QString& key) const {
    QVariant v = stored(key);
    if (!v.isValid()) return {};
    if (v.userType() == QMetaType::QString) return {v.toString()};
    return v.toStringList();
}

void HXSettings::writeEntry(const QString& key, const QVariant& value) {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kOrganization),
                QString::fromLatin1(kApplication));
    s.setValue(key, value);
}

void HXSettings::writeEntryList(const QString& key, const QStringList& list) {
    // A single item is stored as plain text; readListEntry wraps such a text into a list again.
    if (list.size() == 1) writeEntry(key, list.first());
    else writeEntry(key, list);
}

}  // namespace corvane
