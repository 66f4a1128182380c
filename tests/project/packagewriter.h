// A small writer of module packages for the tests: length-prefixed records,
// compressed text and binary records, raw length fields for hostile files.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QTextCodec>
#include <QtEndian>

namespace corvane::test {

struct PackageWriter {
    QByteArray bytes;
    void length(quint32 n) {
        uchar b[4];
        qToBigEndian(n, b);
        bytes.append(reinterpret_cast<const char*>(b), 4);
    }
    void raw(const QByteArray& data) {
        length(quint32(data.size()));
        bytes += data;
    }
    void empty() { length(0xFFFFFFFFu); }
    void text(const QString& t) { raw(qCompress(t.toUtf8())); }
    void binary(const QByteArray& b) { raw(qCompress(b)); }
    bool save(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

// The checksum of a text as packages carry it: SHA-1 of its ISO-8859-15 bytes.
inline QString packSha(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QTextCodec::codecForName("ISO-8859-15")->fromUnicode(text), QCryptographicHash::Sha1)
            .toHex()
            .toUpper());
}

}  // namespace corvane::test
