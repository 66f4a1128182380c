// Reader of module packages (".talmirpkg"): length-prefixed records one after the
// other, the first one the package's version text.
//
// Contract:
// - A record is a 32-bit big-endian length and that many bytes; 0xFFFFFFFF is an
//   empty record with no bytes after it. A length larger than the bytes left is
//   refused before anything is allocated.
// - Text and binary records hold Qt's compressed form: a 32-bit big-endian size of
//   the inflated data, then a zlib stream. The declared size is bounded
//   (kMaxInflated) before inflating; a stream that does not inflate to exactly that
//   size is refused. Text is UTF-8, else ISO-8859-15.
// - Every failure (file not opened, short read, bad compressed data) adds a message
//   to this reader's own list and marks the record failed: `lastOk` is false after
//   such a read and the reader answers empty records from then on. An earlier
//   reader's errors never reach a later one.
// - Reading past the end gives empty records and is an error for `lastOk`.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QStringList>

namespace corvane {

class KZUnpacker : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 kMaxInflated = 256u * 1024u * 1024u;

    explicit KZUnpacker(const QString& path, QObject* parent = nullptr);
    ~KZUnpacker() override;

    QStringList errorMessages() const { return errors_; }
    QString getVersion() const { return package_version_; }
    QString getText();
    QByteArray getBinary();
    void jump();
    // Whether the last record read whole and valid.
    bool lastOk() const { return lastOk_; }

    // UTF-8 when the bytes are valid UTF-8, else ISO-8859-15.
    static QString decodeText(const QByteArray& bytes);

private:
    bool readRecord(QByteArray* out);
    bool inflate(const QByteArray& packed, QByteArray* out);
    void fail(const QString& message);

    QFile file_;
    QString package_version_;
    QStringList errors_;
    bool lastOk_ = true;
    bool broken_ = false;
};

}  // namespace corvane
