// The attribute bag a calculated field hands to its script function: every
// attribute of the data row (level included, names in their marked form).
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace corvane {

class KutNode : public QObject {
    Q_OBJECT
public:
    explicit KutNode(QObject* parent = nullptr) : QObject(parent) {}
    void setAttribute(const QString& name, const QString& value) { attributes_.insert(name, value); }
    // The value, or none when the row has no such attribute.
    QVariant attributeValue(const QString& name) const {
        auto it = attributes_.constFind(name);
        return it == attributes_.constEnd() ? QVariant() : QVariant(*it);
    }

private:
    QHash<QString, QString> attributes_;
};

}  // namespace corvane
