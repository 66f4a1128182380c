// The per-user settings store: Qt's native format, user scope,
// organisation "Talmir", application "Corvane". Nothing is cached between
// objects, so a value written through one object is read by the next.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace corvane {

class HXSettings : public QObject {
    Q_OBJECT
public:
    explicit HXSettings(QObject* parent = nullptr);

    // Stored value; an empty text or no value gives the default. For keys holding
    // "geo" any empty value (none, "", 0, empty list) gives the default.
    QVariant readEntry(const QString& key, const QVariant& def = QVariant()) const;
    // A text value is true exactly when it is "true"; no value gives the default;
    // any other stored value comes back as it is.
    QVariant readBoolEntry(const QString& key, const QVariant& def = QVariant(false)) const;
    // ok (when given) turns false for a stored value that is not a number.
    int readNumEntry(const QString& key, int def = 0, bool* ok = nullptr) const;
    double readDoubleEntry(const QString& key, double def = 0, bool* ok = nullptr) const;
    QStringList readListEntry(const QString& key) const;
    void writeEntry(const QString& key, const QVariant& value);
    void writeEntryList(const QString& key, const QStringList& list);

    // Typed convenience for C++ callers: readBoolEntry compared with true.
    bool boolValue(const QString& key, bool def = false) const;

    static const char* const kOrganization;  // "Talmir"
    static const char* const kApplication;   // "Corvane"
};

}  // namespace corvane
