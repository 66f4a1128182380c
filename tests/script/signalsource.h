// A C++ signal with a text and a number, for the binding tests.
#pragma once

#include <QObject>
#include <QString>

class SignalSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void fire(const QString& text, int number) { emit changed(text, number); }

signals:
    void changed(const QString& text, int number);
};
