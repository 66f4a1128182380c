// The scripts' File and Dir objects. read and write work on the path and need
// no open file; File keeps Qt's file operations (open, close ...). Texts are
// read and written in the object's encoding, ISO-8859-15 unless given.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace corvane {

class QsaFile : public QFile {
    Q_OBJECT
public:
    // A path, or a pair from a file dialog (its first element).
    explicit QsaFile(const QVariant& rutaFichero, const QString& encode = QString());

    QString fichero() const { return fichero_; }
    QString path() const { return path_; }
    QString encode_() const { return encode_text_; }

    // The whole content decoded; an unreadable file throws.
    QString readText() const;
    // Replaces the content; false when it cannot be written.
    bool writeText(const QString& text) const;
    QString name() const { return fileName(); }

    static QString readPath(const QString& path, const QString& encoding = QStringLiteral("iso-8859-15"));
    static bool writePath(const QString& path, const QString& text,
                          const QString& encoding = QStringLiteral("iso-8859-15"));
    static bool isDir(const QString& name);

private:
    QString fichero_;
    QString path_;
    QString encode_text_;
};

class QsaDir {
public:
    explicit QsaDir(const QString& path = QString()) : path_(path) {}

    QString path_;

    // The names in the folder matching the shell-style pattern, unsorted; a
    // failure prints "Dir_Class.entryList:" and the reason.
    QStringList entryList(const QString& patron, const QVariant& type_ = QVariant()) const;
    // Relative paths count from the process's current folder.
    static bool fileExists(const QString& name);
    static QString cleanDirPath(const QString& name) { return name; }
    static QString convertSeparators(const QString& filename) { return filename; }
    // The program's base folder when val is empty.
    static bool setCurrent(const QString& val = QString());
    // One level; nothing when it exists.
    bool mkdir(const QString& name = QString()) const;

    static QString home();
};

}  // namespace corvane
