#include "handlers/ugcresource/ugcservice/kugcthumbuploadobxaction.h"

#include "base/kpivrabaselib.h"
#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "coreapp/kdomainmgr.h"
#include "handlers/ugcresource/ugcservice/kugciconprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugcpictureprepareaction.h"
#include "plax/kpluginssettings.h"
#include "storestub/storestubcloud.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"
#include "support/ugcsteplog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>

#include <memory>

using pivratest::failureCall;
using pivratest::UgcStepLog;
using pivratest::waitFor;
using storestub::StoreStubCloud;

namespace {

const QString kBucket = QStringLiteral("vym-cdn-pivra/vym_cdn_pivra");

// The expected progress of n uploads: count x 100 / n, at most 99, then 100.
QStringList expectedProgress(int n)
{
    QStringList calls;
    for (int done = 1; done <= n; ++done)
        calls << QStringLiteral("progress:%1").arg(qMin(done * 100 / n, 99));
    return calls << "progress:100"
                 << "success";
}

class UgcThumbUploadOBXActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        *pivraNetWorkEntrySlot() = nullptr;
        {
            plax::KPluginsSettings settings;
            settings.beginGroup(QStringLiteral("kpivracommon"));
            settings.remove(QStringLiteral("ugcThumbnailMaxSize"));
            settings.endGroup();
        }
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        ASSERT_TRUE(server.start());
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        newStep();
    }
    void TearDown() override
    {
        // Lets uploads still running end before the server goes.
        waitFor([]() { return false; }, 50);
        *pivraNetWorkEntrySlot() = nullptr;
        pivra::base::KThreadRunnerRegistry::releaseAll();
    }

    StoreStubCloud& cloud() { return server.cloud(); }

    void newStep()
    {
        record = std::make_shared<KUgcResourceInfo>();
        record->resType = KUgcEnum::PICTURE;
        record->previewCdnLinks = QStringList { "/existing/link.png" };
        step = std::make_unique<KUgcThumbUploadOBXAction>();
        step->setResInfo(record);
        log = UgcStepLog();
        log.attach(*step);
    }

    // A PNG thumbnail whose bytes hold marker, so that a server rule can pick its upload.
    QString writeThumb(const QString& name, const QString& marker)
    {
        QImage image(QSize(24, 16), QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.setText(QStringLiteral("marker"), marker);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The link of the stored object that holds the file's bytes; empty when none does.
    QString linkOfStored(const QString& path)
    {
        const QByteArray bytes = readFile(path);
        for (const StoreStubCloud::Object& object : cloud().objects()) {
            if (object.bytes == bytes)
                return QStringLiteral("/%1/%2").arg(object.folder, object.name);
        }
        return QString();
    }

    static StoreStubCloud::Rule delayed(const QString& marker, int delayMs)
    {
        StoreStubCloud::Rule rule;
        rule.status = 0;
        rule.delayMs = delayMs;
        rule.matchBody = marker.toUtf8();
        return rule;
    }

    storestub::StoreStubServer server;
    QTemporaryDir dir;
    std::shared_ptr<KUgcResourceInfo> record;
    std::unique_ptr<KUgcThumbUploadOBXAction> step;
    UgcStepLog log;
};

TEST_F(UgcThumbUploadOBXActionTest, StoresEveryThumbnailAndAppendsTheLinksInThumbnailOrder)
{
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        cloud().reset();
        newStep();
        QStringList thumbs;
        for (int i = 0; i < n; ++i)
            thumbs << writeThumb(
                QStringLiteral("n%1-thumb%2.png").arg(n).arg(i), QStringLiteral("n%1-%2").arg(n).arg(i));
        record->localThumbFilePaths = thumbs;
        step->exec();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, expectedProgress(n));

        ASSERT_EQ(cloud().objectCount(), n);
        QStringList links = { "/existing/link.png" };
        for (const QString& thumb : thumbs)
            links << linkOfStored(thumb);
        EXPECT_FALSE(links.contains(QString())) << "a thumbnail was not stored as it is";
        EXPECT_EQ(record->previewCdnLinks, links);
        EXPECT_EQ(log.record.previewCdnLinks, links);
        for (const StoreStubCloud::Object& object : cloud().objects()) {
            EXPECT_EQ(object.bucket, kBucket);
            EXPECT_TRUE(
                QRegularExpression("^storage/pivraresource/ugc/picture/\\d{13}$").match(object.folder).hasMatch())
                << object.folder.toStdString();
            EXPECT_TRUE(object.name.endsWith(".png")) << object.name.toStdString();
        }
    }
}

TEST_F(UgcThumbUploadOBXActionTest, LinksFollowTheThumbnailsWhateverOrderTheUploadsFinishIn)
{
    const QStringList thumbs
        = { writeThumb("a.png", "first-one"), writeThumb("b.png", "second-one"), writeThumb("c.png", "third-one") };
    // Finishing order 2, 0, 1.
    cloud().setRule(StoreStubCloud::ObjectUpload, delayed("first-one", 300));
    cloud().setRule(StoreStubCloud::ObjectUpload, delayed("second-one", 700));
    record->localThumbFilePaths = thumbs;
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, QStringList({ "progress:33", "progress:66", "progress:99", "progress:100", "success" }));
    ASSERT_EQ(cloud().objectCount(), 3);
    EXPECT_EQ(cloud().objects().first().bytes, readFile(thumbs.at(2)));
    EXPECT_EQ(record->previewCdnLinks,
        QStringList({ "/existing/link.png", linkOfStored(thumbs.at(0)), linkOfStored(thumbs.at(1)),
            linkOfStored(thumbs.at(2)) }));
}

TEST_F(UgcThumbUploadOBXActionTest, SendsTheCompleteSuffixAndKeepsTheLinkReadable)
{
    const QString svg = dir.filePath("logo.b c.svg");
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
    file.close();
    record->resType = KUgcEnum::ICON;
    record->previewCdnLinks.clear();
    record->localThumbFilePaths = QStringList { svg };
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, expectedProgress(1));
    ASSERT_EQ(cloud().objectCount(), 1);
    const StoreStubCloud::Object object = cloud().objects().first();
    EXPECT_TRUE(object.folder.startsWith("storage/pivraresource/ugc/icon/")) << object.folder.toStdString();
    EXPECT_TRUE(object.name.endsWith(".b c.svg")) << object.name.toStdString();
    EXPECT_EQ(record->previewCdnLinks, QStringList({ "/" + object.folder + "/" + object.name }));
}

TEST_F(UgcThumbUploadOBXActionTest, NoThumbnailsSucceedWithTheLinksUnchanged)
{
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, QStringList({ "progress:100", "success" }));
    EXPECT_EQ(record->previewCdnLinks, QStringList({ "/existing/link.png" }));
    EXPECT_EQ(cloud().objectCount(), 0);
}

TEST_F(UgcThumbUploadOBXActionTest, AFailedUploadFailsOnceAndLaterUploadsReportNothing)
{
    const QStringList thumbs = { writeThumb("a.png", "slow-one"), writeThumb("b.png", "failing-one") };
    cloud().setRule(StoreStubCloud::ObjectUpload, delayed("slow-one", 400));
    StoreStubCloud::Rule failing;
    failing.matchBody = "failing-one";
    cloud().setRule(StoreStubCloud::ObjectUpload, failing);
    record->localThumbFilePaths = thumbs;
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcEnum::OBX_UPLOAD_ERROR) }));
    EXPECT_EQ(record->errorCode, KUgcEnum::OBX_UPLOAD_ERROR);
    // The slow upload still ends, unreported; no links are added.
    ASSERT_TRUE(waitFor([this]() { return cloud().objectCount() == 1; }));
    waitFor([]() { return false; }, 200);
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcEnum::OBX_UPLOAD_ERROR) }));
    EXPECT_EQ(record->previewCdnLinks, QStringList({ "/existing/link.png" }));
}

TEST_F(UgcThumbUploadOBXActionTest, NothingIsSentUnlessEveryThumbnailIsAReadablePicture)
{
    const QString good = writeThumb("good.png", "good");
    QFile secret(dir.filePath("notes.png"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("user name and password\n");
    secret.close();
    // A picture of one byte over the default limit of 10 MiB.
    const QString large = writeThumb("large.png", "large");
    QFile grown(large);
    ASSERT_TRUE(grown.open(QIODevice::ReadWrite));
    ASSERT_TRUE(grown.resize(10485760 + 1));
    grown.close();
    const struct {
        const char* name;
        QString bad;
        int code;
    } cases[] = {
        { "a file that is no picture", secret.fileName(), KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { "a missing file", dir.filePath("gone.png"), KUgcEnum::OBX_UPLOAD_ERROR },
        { "a folder", dir.path(), KUgcEnum::OBX_UPLOAD_ERROR },
        { "a picture over the size limit", large, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newStep();
        record->localThumbFilePaths = QStringList { good, c.bad };
        step->exec();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, QStringList({ failureCall(c.code) }));
        waitFor([]() { return false; }, 100);
        EXPECT_EQ(cloud().objectCount(), 0);
        EXPECT_EQ(record->previewCdnLinks, QStringList({ "/existing/link.png" }));
    }
}

TEST_F(UgcThumbUploadOBXActionTest, ThumbnailsAreReadOnTheWorkerAndHeldToTheConfiguredLimit)
{
    const QString thumb = writeThumb("a.png", "a");
    const qint64 size = QFileInfo(thumb).size();
    const auto setLimit = [](qint64 limit) {
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kpivracommon"));
        if (limit < 0)
            settings.remove(QStringLiteral("ugcThumbnailMaxSize"));
        else
            settings.setValue(QStringLiteral("ugcThumbnailMaxSize"), limit);
        settings.endGroup();
    };
    const struct {
        qint64 limit;
        QStringList expected;
    } cases[] = {
        { size, expectedProgress(1) },
        { size - 1, QStringList { failureCall(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        setLimit(c.limit);
        newStep();
        record->localThumbFilePaths = QStringList { thumb };
        const std::shared_ptr<QSemaphore> release = pivratest::blockDefaultWorker();
        step->exec();
        waitFor([]() { return false; }, 100);
        // Refused by its size at once; otherwise read on the worker, so nothing happens while it is busy.
        EXPECT_EQ(log.calls, c.limit < size ? c.expected : QStringList());
        release->release();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, c.expected);
    }
    setLimit(-1);
    EXPECT_EQ(cloud().objectCount(), 1);

    // The resource that is its own thumbnail was sent to the cloud already: no limit applies to it.
    setLimit(1);
    newStep();
    record->localFilePath = thumb;
    record->localThumbFilePaths = QStringList { thumb };
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, expectedProgress(1));
    setLimit(-1);
}

TEST_F(UgcThumbUploadOBXActionTest, WithoutANetworkObjectOrARecordTheStepFails)
{
    *pivraNetWorkEntrySlot() = []() -> void* { return nullptr; };
    record->localThumbFilePaths = QStringList { writeThumb("a.png", "a"), writeThumb("b.png", "b") };
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    waitFor([]() { return false; }, 50);
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcEnum::OBX_UPLOAD_ERROR) }));
    EXPECT_EQ(cloud().objectCount(), 0);

    KUgcThumbUploadOBXAction bare;
    log = UgcStepLog();
    log.attach(bare);
    bare.exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcAsyncAction::GeneralErrorCode) }));
}

TEST_F(UgcThumbUploadOBXActionTest, AStepDestroyedDuringItsUploadsAnswersNothing)
{
    cloud().setRule(StoreStubCloud::ObjectUpload, delayed("held", 200));
    record->localThumbFilePaths = QStringList { writeThumb("a.png", "held") };
    step->exec();
    waitFor([]() { return false; }, 50);
    step.reset();
    ASSERT_TRUE(waitFor([this]() { return cloud().objectCount() == 1; }));
    waitFor([]() { return false; }, 100);
    EXPECT_TRUE(log.calls.isEmpty());
}

// The preparation and the upload together: the stored objects are the thumbnails made.
TEST_F(UgcThumbUploadOBXActionTest, PicturesAndIconsGetTheirMadeThumbnailsStored)
{
    QImage picture(QSize(1600, 400), QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString source = dir.filePath("holiday.photo.jpeg");
    ASSERT_TRUE(picture.save(source, "JPEG"));
    for (const bool icon : { false, true }) {
        SCOPED_TRACE(icon);
        cloud().reset();
        newStep();
        record->resType = icon ? KUgcEnum::ICON : KUgcEnum::PICTURE;
        record->localFilePath = source;
        record->suffix = "jpeg";
        std::unique_ptr<KUgcPicturePrepareAction> prepare = icon
            ? std::unique_ptr<KUgcPicturePrepareAction>(std::make_unique<KUgcIconPrepareAction>())
            : std::make_unique<KUgcPicturePrepareAction>();
        prepare->setResInfo(record);
        UgcStepLog prepared;
        prepared.attach(*prepare);
        prepare->exec();
        ASSERT_TRUE(prepared.waitForAnswer());
        ASSERT_EQ(record->localThumbFilePaths.size(), 1);
        const QString thumb = record->localThumbFilePaths.first();
        EXPECT_EQ(QImage(thumb).size(), icon ? QSize(256, 64) : QSize(800, 200));

        step->exec();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, expectedProgress(1));
        ASSERT_EQ(cloud().objectCount(), 1);
        EXPECT_EQ(cloud().objects().first().bytes, readFile(thumb));
        EXPECT_EQ(record->previewCdnLinks, QStringList({ "/existing/link.png", linkOfStored(thumb) }));
        prepare.reset();
        EXPECT_FALSE(QFileInfo::exists(thumb));
    }
}

} // namespace
