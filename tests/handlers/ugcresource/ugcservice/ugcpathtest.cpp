/*
 * Checks how UGCPath turns a resource record into local folders, finds a downloaded file again,
 * names cloud folders and storage prefixes, and makes temporary folders. The tests work on the
 * real file system, since the functions create folders as well as return their paths. The clock
 * and TMPDIR belong to the whole process, so the tests that change them set them back at the end.
 */
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "base/kclock.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"
#include "plax/plaxdirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString ugcRoot()
{
    return QDir::cleanPath(plax::dirs::officeHome() + QStringLiteral("/templates/pivraresourceshop/ugc"));
}

KUgcResourceInfo record(int resType, const QString& id, const QString& md5, const QString& suffix = QString())
{
    KUgcResourceInfo info;
    info.resType = resType;
    info.id = id;
    info.md5 = md5;
    info.suffix = suffix;
    return info;
}

TEST(UgcPathTest, DownloadFolderIsCreatedWithEveryMissingLevel)
{
    // Only this case uses the picture folder, so none of its levels exist yet.
    ASSERT_FALSE(QFileInfo::exists(ugcRoot() + "/picture"));
    // The call itself creates the folders, so the check that they are missing has to come before
    // it.
    const QString folder = UGCPath::getDownloadSavedDirPath(record(KUgcEnum::PICTURE, "123", "abc"));
    EXPECT_EQ(folder, QDir::toNativeSeparators(ugcRoot() + "/picture/123/abc"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Empty levels are left out: no type key for 4, no id.
    const QString shorter = UGCPath::getDownloadSavedDirPath(record(4, "", "m5"));
    EXPECT_EQ(shorter, QDir::toNativeSeparators(ugcRoot() + "/m5"));
    EXPECT_TRUE(QFileInfo(shorter).isDir());
}

TEST(UgcPathTest, DownloadFolderStaysInsideTheUgcFolderWhateverThePageSends)
{
    struct Case {
        const char* id;
        const char* md5;
        const char* expectedTail;
    };
    // Separators and characters such as : * ? and line breaks are dropped, not replaced.
    // "../../../../escape" loses its four slashes and becomes one level of eight dots and
    // "escape". A level of dots alone, even three, is left out, so ".." with ".." ends at /audio.
    const QList<Case> cases = {
        { "../../../../escape", "x", "/audio/........escape/x" },
        { "..", "..", "/audio" },
        { ".", "...", "/audio" },
        { "a/b", "c\\d", "/audio/ab/cd" },
        { "/abs/olute", "C:\\win", "/audio/absolute/Cwin" },
        { "id*?<>|\"", "m:d", "/audio/id/md" },
        { "line\nbreak", "ok", "/audio/linebreak/ok" },
    };
    for (const Case& c : cases) {
        const QString folder = UGCPath::getDownloadSavedDirPath(
            record(KUgcEnum::AUDIO, QString::fromUtf8(c.id), QString::fromUtf8(c.md5)));
        EXPECT_EQ(QDir::fromNativeSeparators(folder), ugcRoot() + c.expectedTail) << c.id;
        ASSERT_TRUE(QFileInfo(folder).isDir()) << c.id;
        // canonicalPath() resolves links and dot levels, so this compares where the folder really
        // lies, not how its path is spelled. It is empty for a folder that does not exist, which
        // is why the check above stops the test.
        EXPECT_TRUE(QDir(folder).canonicalPath().startsWith(QDir(ugcRoot()).canonicalPath() + "/audio")) << c.id;
    }
}

TEST(UgcPathTest, DownloadedFileIsFoundByItsLiteralSuffix)
{
    QTemporaryDir dir;
    for (const char* name : { "a.png", "b.txt", "odd.p?g" }) {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.gif"));

    struct Case {
        const char* suffix;
        const char* expected;
    };
    // The suffix is compared whole and without regard to case, never as a pattern. As a wildcard
    // "p?g" would also fit a.png, yet it finds only odd.p?g. "ng" is just the end of a suffix and
    // finds nothing, and folder.gif is skipped because it is a directory.
    const QList<Case> cases = {
        { "png", "a.png" },
        { "PNG", "a.png" },
        { "txt", "b.txt" },
        { "p?g", "odd.p?g" },
        { "*", "" },
        { "[pt]*", "" },
        { "gif", "" },
        { "ng", "" },
    };
    for (const Case& c : cases) {
        const QString found
            = UGCPath::getCloudDownloadedFilePath(dir.path(), record(KUgcEnum::PICTURE, "1", "m", c.suffix));
        // An empty expected name stands for nothing found. A hit is returned as an absolute path,
        // not as a bare file name.
        const QString expected = *c.expected ? QDir(dir.path()).absoluteFilePath(c.expected) : QString();
        EXPECT_EQ(found, expected) << c.suffix;
    }
    EXPECT_TRUE(UGCPath::getCloudDownloadedFilePath(QString(), record(KUgcEnum::PICTURE, "1", "m", "png")).isEmpty());
    EXPECT_TRUE(UGCPath::getCloudDownloadedFilePath(dir.path() + "/missing", record(KUgcEnum::PICTURE, "1", "m", "png"))
                    .isEmpty());
}

TEST(UgcPathTest, CloudFoldersAndObjectKeyPrefixes)
{
    EXPECT_EQ(UGCPath::getCloudDirPath(KUgcEnum::ICON), "My Resource|Pivra Resource|Icon");
    EXPECT_EQ(UGCPath::getCloudDirPath(KUgcEnum::AUDIO), "My Resource|Pivra Resource|Audio");
    EXPECT_EQ(UGCPath::getCloudDirPath(KUgcEnum::TEMPLATE), "My Template");

    // The last level of the prefix is the current time in milliseconds, so the clock is fixed to
    // make the whole text predictable.
    KClock::setNowFunctionForTesting([] { return qint64(1700000000123); });
    EXPECT_EQ(UGCPath::getObxDirPath(KUgcEnum::AUDIO), "storage/pivraresource/ugc/audio/1700000000123");
    EXPECT_EQ(UGCPath::getObxDirPath(KUgcEnum::PICTURES), "storage/pivraresource/ugc/pictures/1700000000123");
    KClock::setNowFunctionForTesting({});
}

TEST(UgcPathTest, EveryTemporaryFolderIsNewAndExists)
{
    QTemporaryDir temp;
    const QByteArray previous = qgetenv("TMPDIR");
    // On Unix Qt reads the temporary folder from TMPDIR, so the new folders land inside this
    // test's own directory and are removed with it.
    qputenv("TMPDIR", temp.path().toLocal8Bit());

    const QString first = UGCPath::createNewTempDirPath();
    const QString second = UGCPath::createNewTempDirPath();
    EXPECT_NE(first, second);
    for (const QString& folder : { first, second }) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        // absolutePath() of a QFileInfo is the parent folder, so this shows that the new folder
        // lies directly in the temporary folder.
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(temp.path()).absolutePath());
        EXPECT_TRUE(QDir(folder).isEmpty());
        EXPECT_EQ(folder, QDir::toNativeSeparators(folder));
        // The owner's alone: rwx for the owner, nothing for group and others.
        const QFileDevice::Permissions permissions = QFileInfo(folder).permissions();
        EXPECT_EQ(permissions & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // In Qt's permission flags 0x0070 covers the group and 0x0007 all others. A folder with
        // mode 755 would leave 0x0055 here and fail.
        EXPECT_EQ(permissions & 0x0077, 0);
    }
    qputenv("TMPDIR", previous);
}

} // namespace
