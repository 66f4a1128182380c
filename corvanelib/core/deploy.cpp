/*
 * Fills a deployed program's work folder by copying its library and share trees there. The copy
 * goes depth first, files before subfolders, and stops at the first failure, leaving what was
 * already copied in place.
 */
#include "core/deploy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

bool copy_dir_recursive(const QString& source, const QString& target, bool replace) {
    const QString src = source.endsWith('/') ? source : source + '/';
    const QString dst = target.endsWith('/') ? target : target + '/';
    QDir srcDir(src);
    if (!QDir().mkpath(dst)) return false;

    for (const QString& name : srcDir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QString targetName = name;
        // "start.qs.src" is written as "start.qs"; the checks below use this shortened name.
        if (targetName.endsWith(QLatin1String(".src"))) targetName.chop(4);
        const QString targetFile = dst + targetName;
        // exists() follows links and is false for a dangling one, so the link itself is tested
        // too.
        if (QFileInfo::exists(targetFile) || QFileInfo(targetFile).isSymLink()) {
            if (!replace) continue;
            if (!QFile::remove(targetFile)) return false;
        }
        if (!QFile::copy(src + name, targetFile)) return false;
        // Files of the resource tree are read-only; the copies are the user's to edit.
        QFile::setPermissions(targetFile, QFile::permissions(targetFile) | QFileDevice::WriteOwner);
    }
    for (const QString& name : srcDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!QDir().mkpath(dst + name)) return false;
        if (!copy_dir_recursive(src + name, dst + name, replace)) return false;
    }
    return true;
}

void download_files(bool isDeployed, const QString& workDir, const QString& corvanelibSource, const QString& shareSource) {
    if (!isDeployed) return;
    const QDir work(workDir);
    // The forms folder marks an earlier copy; while it exists nothing is copied again, so the
    // user's edited files stay as they are.
    if (QFileInfo::exists(work.filePath(QStringLiteral("corvanelib/forms")))) return;
    copy_dir_recursive(corvanelibSource, work.filePath(QStringLiteral("corvanelib")));
    copy_dir_recursive(shareSource, work.filePath(QStringLiteral("share")));
    work.mkpath(QStringLiteral("tempdata"));
}

}  // namespace corvane
