/*
 * Checks recursive folder copying and the deployment step that fills a working folder from library
 * and shared files, all inside temporary directories. A copy keeps files that already exist unless
 * told to overwrite, strips a trailing .src from names, and reports failure by its return value.
 * Deployment happens only when its flag is set, and the presence of corvanelib/forms marks it as
 * done.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/deploy.h"

using namespace corvane;

namespace {

// ASSERT_TRUE needs a void function and leaves only this helper on failure; the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& data) {
    // QFile does not create missing parent folders when it opens a file for writing.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The marker text keeps a file that cannot be opened distinct from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(Deploy, CopyKeepsEditedFilesAndDropsSrc) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src"), dst = tmp.filePath("dst");
    writeFile(src + "/forms/a.ui", "new ui");
    writeFile(src + "/scripts/sys.qs.py.src", "print(1)");
    writeFile(src + "/scripts/deep/b.txt", "b");
    writeFile(src + "/top.txt", "new top");
    writeFile(dst + "/top.txt", "edited by the user");

    ASSERT_TRUE(copy_dir_recursive(src, dst));
    EXPECT_EQ(readFile(dst + "/top.txt"), "edited by the user");
    EXPECT_EQ(readFile(dst + "/forms/a.ui"), "new ui");
    EXPECT_EQ(readFile(dst + "/scripts/sys.qs.py"), "print(1)");
    EXPECT_FALSE(QFileInfo::exists(dst + "/scripts/sys.qs.py.src"));
    EXPECT_EQ(readFile(dst + "/scripts/deep/b.txt"), "b");

    // The third argument turns on overwriting, so the user's edit is now replaced.
    ASSERT_TRUE(copy_dir_recursive(src, dst, true));
    EXPECT_EQ(readFile(dst + "/top.txt"), "new top");
}

TEST(Deploy, CopyFromTheResourceTreeGivesWritableFiles) {
    QTemporaryDir tmp;
    // a read-only source, as the files of the resource tree are
    writeFile(tmp.filePath("ro/f.txt"), "x");
    // Qt's file copy carries the source's permissions along, so the copy needs owner write added
    // or the user could not edit it.
    QFile::setPermissions(tmp.filePath("ro/f.txt"), QFileDevice::ReadOwner);
    ASSERT_TRUE(copy_dir_recursive(tmp.filePath("ro"), tmp.filePath("out")));
    EXPECT_TRUE(QFile::permissions(tmp.filePath("out/f.txt")) & QFileDevice::WriteOwner);
}

TEST(Deploy, CopyFailureIsReported) {
    QTemporaryDir tmp;
    writeFile(tmp.filePath("src/f.txt"), "x");
    // A plain file at the target path stops the folder from being created, even for a user whom
    // permissions would not stop.
    writeFile(tmp.filePath("blocker"), "a file where the target folder should be");
    EXPECT_FALSE(copy_dir_recursive(tmp.filePath("src"), tmp.filePath("blocker")));
}

TEST(Deploy, DownloadFilesOnlyWhenDeployedAndNotYetCopied) {
    QTemporaryDir tmp, work;
    writeFile(tmp.filePath("lib/forms/f.ui"), "ui");
    writeFile(tmp.filePath("lib/sys.qs.py.src"), "py");
    writeFile(tmp.filePath("share/icons/i.png"), "png");

    // With the flag off the working folder must stay empty, without even tempdata.
    download_files(false, work.path(), tmp.filePath("lib"), tmp.filePath("share"));
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    download_files(true, work.path(), tmp.filePath("lib"), tmp.filePath("share"));
    EXPECT_EQ(readFile(work.filePath("corvanelib/forms/f.ui")), "ui");
    EXPECT_EQ(readFile(work.filePath("corvanelib/sys.qs.py")), "py");
    EXPECT_EQ(readFile(work.filePath("share/icons/i.png")), "png");
    EXPECT_TRUE(QFileInfo(work.filePath("tempdata")).isDir());

    // with corvanelib/forms present nothing more is copied
    writeFile(tmp.filePath("share/new.txt"), "n");
    // The first run has left corvanelib/forms in place, so the absence of new.txt shows that the
    // share folder is skipped as well, not just the library.
    download_files(true, work.path(), tmp.filePath("lib"), tmp.filePath("share"));
    EXPECT_FALSE(QFileInfo::exists(work.filePath("share/new.txt")));
}
