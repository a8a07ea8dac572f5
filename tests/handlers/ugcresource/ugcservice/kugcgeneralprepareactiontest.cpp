#include "handlers/ugcresource/ugcservice/kugcgeneralprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugcvideoprepareaction.h"

#include "support/ugcsteplog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using pivratest::failureCall;
using pivratest::UgcStepLog;

namespace {

const QStringList kSucceeded = { "progress:100", "success" };

class UgcGeneralPrepareActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        step.setResInfo(record);
        log.attach(step);
    }

    QString writeImage(const QString& name, const char* format)
    {
        QImage image(QSize(30, 20), QImage::Format_RGB32);
        image.fill(Qt::yellow);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QString writeBytes(const QString& name, const QByteArray& data)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }

    // A picture one byte over the default thumbnail limit of 10 MiB.
    QString oversized()
    {
        QFile file(writeImage("large.png", "PNG"));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(10485760 + 1));
        return file.fileName();
    }

    QTemporaryDir dir;
    std::shared_ptr<KUgcResourceInfo> record = std::make_shared<KUgcResourceInfo>();
    KUgcGeneralPrepareAction step;
    UgcStepLog log;
};

TEST_F(UgcGeneralPrepareActionTest, SucceedsWhenEveryThumbnailIsAPicture)
{
    const QString svg = writeBytes("shape.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    // Judged by content: a PNG under another name serves.
    record->localThumbFilePaths = QStringList { writeImage("table.png", "PNG"), writeImage("chart.jpg", "JPEG"), svg,
        writeImage("named.txt", "PNG") };
    const QStringList paths = record->localThumbFilePaths;
    step.exec();
    EXPECT_EQ(log.calls, kSucceeded);
    EXPECT_EQ(record->localThumbFilePaths, paths);
    EXPECT_EQ(record->errorCode, 0);
}

TEST_F(UgcGeneralPrepareActionTest, AThumbnailThatIsNoPictureFailsWithTheThumbnailCode)
{
    const QString good = writeImage("good.png", "PNG");
    const struct {
        const char* name;
        QString bad;
    } cases[] = {
        { "missing", dir.filePath("missing.png") },
        { "a folder", dir.path() },
        { "a private text file", writeBytes("id_key.png", "-----BEGIN PRIVATE KEY-----\nMIIE\n") },
        { "empty", writeBytes("empty.png", QByteArray()) },
        { "empty path", QString() },
        { "a picture over the size limit", oversized() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log = UgcStepLog();
        log.attach(step);
        record->errorCode = 0;
        record->localThumbFilePaths = QStringList { good, c.bad, good };
        step.exec();
        EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR) }));
        EXPECT_EQ(record->errorCode, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
    }
}

TEST_F(UgcGeneralPrepareActionTest, NoThumbnailsOrNoRecordFailWithoutTheThumbnailCode)
{
    step.exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcAsyncAction::GeneralErrorCode) }));

    // A code the record carries stays.
    log = UgcStepLog();
    log.attach(step);
    record->errorCode = KUgcEnum::CLOUD_SPACE_NOT_ENOUGH;
    step.exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcEnum::CLOUD_SPACE_NOT_ENOUGH) }));

    KUgcGeneralPrepareAction bare;
    log = UgcStepLog();
    log.attach(bare);
    bare.exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcAsyncAction::GeneralErrorCode) }));
}

TEST(UgcVideoPrepareActionTest, SucceedsOnlyForAnExistingFile)
{
    QTemporaryDir dir;
    QFile video(dir.filePath("clip.mp4"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("not decoded");
    video.close();
    const struct {
        QString path;
        int code;
        QStringList calls;
    } cases[] = {
        { video.fileName(), 0, kSucceeded },
        { dir.filePath("gone.mp4"), 0, { failureCall(KUgcAsyncAction::GeneralErrorCode) } },
        { dir.path(), KUgcEnum::FILE_SIZE_OVER_LIMIT, { failureCall(KUgcEnum::FILE_SIZE_OVER_LIMIT) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto record = std::make_shared<KUgcResourceInfo>();
        record->localFilePath = c.path;
        record->errorCode = c.code;
        KUgcVideoPrepareAction step;
        step.setResInfo(record);
        UgcStepLog log;
        log.attach(step);
        step.exec();
        EXPECT_EQ(log.calls, c.calls);
        EXPECT_TRUE(record->localThumbFilePaths.isEmpty());
    }
    KUgcVideoPrepareAction bare;
    UgcStepLog log;
    log.attach(bare);
    bare.exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcAsyncAction::GeneralErrorCode) }));
}

} // namespace
