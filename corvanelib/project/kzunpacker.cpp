/*
 * Reads a package front to back as length-prefixed records. readRecord takes the raw bytes,
 * inflate unpacks them, and getBinary and getText chain the two, so records must be asked for in
 * the order they were written. A failure sets broken_, which is not cleared again, so one bad
 * record ends the reading.
 */
#include "project/kzunpacker.h"

#include <QDir>
#include <QTextCodec>
#include <QtEndian>

namespace corvane {

KZUnpacker::KZUnpacker(const QString& path, QObject* parent) : QObject(parent) {
    const QString clean = QDir::cleanPath(path);
    file_.setFileName(clean);
    if (!file_.open(QIODevice::ReadOnly)) {
        errors_ << QStringLiteral("Error opening file %1").arg(clean);
        broken_ = true;
        return;
    }
    // The version is stored as plain text, so unlike later texts it does not go through inflate.
    QByteArray version;
    if (readRecord(&version)) package_version_ = QString::fromUtf8(version);
}

KZUnpacker::~KZUnpacker() = default;

void KZUnpacker::fail(const QString& message) {
    errors_ << message;
    lastOk_ = false;
    broken_ = true;
}

bool KZUnpacker::readRecord(QByteArray* out) {
    out->clear();
    lastOk_ = true;
    if (broken_) {
        lastOk_ = false;
        return false;
    }
    uchar head[4];
    if (file_.read(reinterpret_cast<char*>(head), 4) != 4) {
        fail(QStringLiteral("Fin inesperado del paquete %1").arg(file_.fileName()));
        return false;
    }
    const quint32 length = qFromBigEndian<quint32>(head);
    // Tested before the size check, which would refuse this marker as a length of 4294967295
    // bytes.
    if (length == 0xFFFFFFFFu) return true;
    const qint64 left = file_.size() - file_.pos();
    if (qint64(length) > left) {
        fail(QStringLiteral("Registro truncado en %1 (posición %2: %3 bytes declarados, %4 disponibles)")
                 .arg(file_.fileName())
                 .arg(file_.pos() - 4)
                 .arg(length)
                 .arg(left));
        return false;
    }
    *out = file_.read(length);
    if (out->size() != int(length)) {
        out->clear();
        fail(QStringLiteral("Error leyendo %1").arg(file_.fileName()));
        return false;
    }
    return true;
}

bool KZUnpacker::inflate(const QByteArray& packed, QByteArray* out) {
    out->clear();
    if (packed.isEmpty()) return true;
    if (packed.size() < 4) {
        fail(QStringLiteral("Registro comprimido no válido en %1").arg(file_.fileName()));
        return false;
    }
    const quint32 declared = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(packed.constData()));
    if (declared > kMaxInflated) {
        fail(QStringLiteral("Registro comprimido demasiado grande en %1 (%2 bytes)").arg(file_.fileName()).arg(declared));
        return false;
    }
    *out = qUncompress(packed);
    // qUncompress reads the four-byte size itself, so it gets the whole record. On bad data it
    // returns an empty array, which differs from a declared size above zero.
    if (out->size() != int(declared)) {
        out->clear();
        fail(QStringLiteral("Error al descomprimir un registro de %1").arg(file_.fileName()));
        return false;
    }
    return true;
}

QString KZUnpacker::decodeText(const QByteArray& bytes) {
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a sequence cut off at the end. The bytes 61 F1 6F are not valid
    // UTF-8, so they are read as ISO-8859-15 and give "año".
    if (state.invalidChars == 0 && state.remainingChars == 0) return text;
    return QTextCodec::codecForName("ISO-8859-15")->toUnicode(bytes);
}

QString KZUnpacker::getText() { return decodeText(getBinary()); }

QByteArray KZUnpacker::getBinary() {
    QByteArray packed, data;
    if (!readRecord(&packed) || !inflate(packed, &data)) return QByteArray();
    return data;
}

// Moves past one record without inflating it, so only its length is checked.
void KZUnpacker::jump() {
    QByteArray skipped;
    readRecord(&skipped);
}

}  // namespace corvane
