// Session variables of scripts, kept as text in the table hxvar under the
// variable's name and the session (the application's start time in ISO 8601
// form, so every run is a new session).
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace corvane {

class HXVar : public QObject {
    Q_OBJECT
public:
    explicit HXVar(QObject* parent = nullptr) : QObject(parent) {}

    // The update's or insert's result; false when the lookup fails.
    QVariant set(const QString& name, const QVariant& value);
    // The stored text, or false.
    QVariant get(const QString& name);
    bool del_(const QString& name);
    bool clean();

    // The current session; the start time of the process unless set.
    static QString session();
    static void setSession(const QString& session);
};

}  // namespace corvane
