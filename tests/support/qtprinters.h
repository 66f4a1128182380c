// Readable gtest output for Qt values; force-included into every test.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// gtest finds PrintTo through the namespace of the argument's type, so the overloads must stand in
// Qt's namespace, even when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    // The separator is written before each element but the first.
    for (int i = 0; i < l.size(); ++i) *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ')';
}
QT_END_NAMESPACE
