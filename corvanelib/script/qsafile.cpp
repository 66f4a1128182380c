/*
 * Reads and writes whole text files for scripts and answers folder questions for them. The file
 * object settles its path and encoding once, in the constructor, and its read and write pass them
 * to static functions that open a separate file by path, so the object's own open state plays no
 * part. Encodings are resolved through script::codecNamed, which throws for an unknown name.
 */
#include "script/qsafile.h"

#include "core/logging.h"
#include "script/scriptruntime.h"
#include "core/package.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>
#include <cstdio>
#include <stdexcept>

namespace corvane {

namespace {

QString pathOf(const QVariant& v) {
    // A file dialog's pair such as ("/tmp/a.txt", "Text") yields "/tmp/a.txt"; an empty list falls
    // through to toString and gives an empty path.
    if (v.canConvert<QVariantList>() && v.type() != QVariant::String) {
        const QVariantList l = v.toList();
        if (!l.isEmpty()) return l.first().toString();
    }
    return v.toString();
}

}  // namespace

QsaFile::QsaFile(const QVariant& rutaFichero, const QString& encode)
    : QFile(pathOf(rutaFichero)),
      fichero_(pathOf(rutaFichero)),
      path_(QFileInfo(fichero_).path()),
      encode_text_(encode.isEmpty() ? QStringLiteral("iso-8859-15") : encode) {}

QString QsaFile::readText() const { return readPath(fichero_, encode_text_); }

bool QsaFile::writeText(const QString& text) const { return writePath(fichero_, text, encode_text_); }

QString QsaFile::readPath(const QString& path, const QString& encoding) {
    QTextCodec* codec = script::codecNamed(encoding);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
    return codec->toUnicode(f.readAll());
}

bool QsaFile::writePath(const QString& path, const QString& text, const QString& encoding) {
    // The codec is looked up before the file is touched, so an unknown encoding throws and leaves
    // the existing content as it was.
    QTextCodec* codec = script::codecNamed(encoding);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        Logger::get(QStringLiteral("corvanelib.qsa")).warning(QStringLiteral("File.write: %s: %s"), path, f.errorString());
        return false;
    }
    f.write(codec->fromUnicode(text));
    // QSaveFile writes to a temporary file and replaces the target only here. An earlier failed
    // write makes commit return false, which is why the result of write is not tested.
    return f.commit();
}

bool QsaFile::isDir(const QString& name) { return QFileInfo(name).isDir(); }

QStringList QsaDir::entryList(const QString& patron, const QVariant&) const {
    const QString folder = path_.isEmpty() ? QStringLiteral(".") : path_;
    QDir dir(folder);
    if (!dir.exists()) {
        std::printf("Dir_Class.entryList: %s\n", qUtf8Printable(QStringLiteral("no such folder: ") + folder));
        std::fflush(stdout);
        return {};
    }
    // Anchoring makes the pattern cover the whole name: "*.qs" takes "a.qs" but not "a.qs.bak".
    // Matching is case-sensitive.
    const QRegularExpression re(
        QRegularExpression::anchoredPattern(QRegularExpression::wildcardToRegularExpression(patron)));
    QStringList out;
    for (const QString& n : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                          QDir::Unsorted))
        if (re.match(n).hasMatch()) out << n;
    return out;
}

bool QsaDir::fileExists(const QString& name) { return QFileInfo::exists(name); }

bool QsaDir::setCurrent(const QString& val) {
    return QDir::setCurrent(val.isEmpty() ? filedir(QStringLiteral(".")) : val);
}

bool QsaDir::mkdir(const QString& name) const {
    const QString target = name.isEmpty() ? path_ : name;
    // Having nothing to create counts as success. QDir::mkdir makes one level, so a missing parent
    // folder gives false.
    if (target.isEmpty() || QFileInfo(target).isDir()) return true;
    return QDir().mkdir(target);
}

QString QsaDir::home() {
    // Worked out on the first call and kept, so later changes to the environment do not show.
    static const QString h = QDir::homePath();
    return h;
}

}  // namespace corvane
