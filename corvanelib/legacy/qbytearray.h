// Legacy byte array: SHA-1 in upper-case hexadecimal, text appended as UTF-8.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace corvane {
namespace legacy {

class QByteArray : public ::QByteArray {
public:
    QByteArray() = default;
    QByteArray(const ::QByteArray& bytes) : ::QByteArray(bytes) {}
    QString sha1() const {
        return QString::fromLatin1(QCryptographicHash::hash(*this, QCryptographicHash::Sha1).toHex().toUpper());
    }
    // The bytes as UTF-8 text, in upper case.
    QString string() const { return QString::fromUtf8(*this).toUpper(); }
    void appendString(const QString& text) { append(text.toUtf8()); }
};

}  // namespace legacy
}  // namespace corvane
