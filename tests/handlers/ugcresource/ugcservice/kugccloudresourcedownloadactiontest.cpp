#include "handlers/ugcresource/ugcservice/kugccloudresourcedownloadaction.h"

#include "control/kpivrabasecontrol.h"
#include "control/resnetworkcontrol.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "plax/plaxdirs.h"
#include "support/testenvironment.h"
#include "support/ugcsteptest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using storestub::StoreStubCloud;

QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString ugcRoot()
{
    return QDir::cleanPath(plax::dirs::officeHome() + QStringLiteral("/templates/pivraresourceshop/ugc"));
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class UgcCloudDownloadActionTest : public pivratest::UgcStepTest {
protected:
    void SetUp() override
    {
        UgcStepTest::SetUp();
        proxy = std::make_unique<KxCloudFileProxyExLib>(nullptr);
    }

    // A record of a slide file in the cloud, its download folder emptied.
    std::shared_ptr<KUgcResourceInfo> slideRecord(const QString& id, const QByteArray& cloudBytes)
    {
        auto info = std::make_shared<KUgcResourceInfo>();
        info->id = id;
        info->resType = KUgcEnum::SLIDE;
        info->suffix = QStringLiteral("pptx");
        info->name = id + QStringLiteral(".pptx");
        info->md5 = md5Of(cloudBytes);
        info->cloudFileId = QString::number(cloud().addFile(QStringLiteral("My Resource"), info->name, cloudBytes));
        QDir(folderOf(*info)).removeRecursively();
        return info;
    }

    QString folderOf(const KUgcResourceInfo& info)
    {
        return QDir::fromNativeSeparators(UGCPath::getDownloadSavedDirPath(info));
    }

    void writeInto(const KUgcResourceInfo& info, const QString& name, const QByteArray& bytes)
    {
        QFile file(folderOf(info) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList filesIn(const KUgcResourceInfo& info)
    {
        return QDir(folderOf(info)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QString download(std::shared_ptr<KUgcResourceInfo> info)
    {
        KUgcCloudResourceDownloadAction step(proxy.get());
        return runStep(step, std::move(info));
    }

    std::unique_ptr<KxCloudFileProxyExLib> proxy;
};

TEST_F(UgcCloudDownloadActionTest, MissingInputFailsWithoutARequest)
{
    KUgcCloudResourceDownloadAction noProxy(nullptr);
    attach(noProxy, slideRecord("pre-1", "x"));
    noProxy.exec();
    KUgcCloudResourceDownloadAction noRecord(proxy.get());
    noRecord.failureCallback = [this](KUgcResourceInfo r) { calls << QStringLiteral("failure:%1").arg(r.errorCode); };
    noRecord.exec();
    KUgcCloudResourceDownloadAction noFileId(proxy.get());
    auto withoutFile = slideRecord("pre-2", "x");
    withoutFile->cloudFileId.clear();
    attach(noFileId, withoutFile);
    noFileId.exec();
    KUgcCloudResourceDownloadAction noName(proxy.get());
    auto unnamed = slideRecord("pre-3", "x");
    unnamed->name = QStringLiteral("/../");
    attach(noName, unnamed);
    noName.exec();
    EXPECT_EQ(calls, (QStringList { "failure:65535", "failure:65535", "failure:65535", "failure:65535" }));
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_TRUE(control::sdkDownloads().isEmpty());
}

TEST_F(UgcCloudDownloadActionTest, DownloadsIntoTheFolderWithProgressThenTheCheck)
{
    const QByteArray bytes(3 * 1024 * 1024, 's');
    auto info = slideRecord("dl-1", bytes);
    ASSERT_EQ(download(info), "success") << testing::PrintToString(calls);
    const QString saved = folderOf(*info) + "/dl-1.pptx";
    EXPECT_EQ(QDir::fromNativeSeparators(record->localFilePath), saved);
    EXPECT_EQ(reported.localFilePath, record->localFilePath);
    EXPECT_TRUE(contentOf(saved) == bytes);
    EXPECT_EQ(filesIn(*info), QStringList { "dl-1.pptx" }) << "no partial file is left";

    // The transfer's own percentages (Qt reports a fast one only at its end), its 100 included, come
    // before the step's 100.
    ASSERT_GE(calls.size(), 3) << testing::PrintToString(calls);
    EXPECT_EQ(calls[calls.size() - 2], "progress:100");
    EXPECT_EQ(calls[calls.size() - 3], "progress:100");
    int last = -1;
    for (int i = 0; i < calls.size() - 1; ++i) {
        ASSERT_TRUE(calls[i].startsWith("progress:")) << testing::PrintToString(calls);
        const int percent = calls[i].mid(9).toInt();
        EXPECT_GE(percent, last);
        last = percent;
    }
    const auto downloads = control::sdkDownloads();
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(QFileInfo(downloads[0].savePath).absolutePath(), saved.left(saved.lastIndexOf('/')));
    EXPECT_FALSE(QFileInfo(downloads[0].savePath).fileName().contains('.')) << "a name no lookup matches";

    // A second download finds the first one's file.
    control::clearKpivrabase();
    control::clearSdkDownloads();
    auto again = std::make_shared<KUgcResourceInfo>(*info);
    again->localFilePath.clear();
    download(again);
    EXPECT_EQ(calls, (QStringList { "progress:100", "success" }));
    EXPECT_EQ(QDir::fromNativeSeparators(again->localFilePath), saved);
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_TRUE(control::sdkDownloads().isEmpty());
}

TEST_F(UgcCloudDownloadActionTest, ASavedFileCountsOnlyWithTheRecordsMd5)
{
    const QByteArray bytes = "the slide deck";
    auto info = slideRecord("saved-1", bytes);
    writeInto(*info, "renamed by the user.PPTX", bytes);
    writeInto(*info, "notes.txt", "other");
    download(info);
    EXPECT_EQ(calls, (QStringList { "progress:100", "success" }));
    EXPECT_EQ(QFileInfo(record->localFilePath).fileName(), "renamed by the user.PPTX");
    EXPECT_TRUE(control::networkRequests().isEmpty());

    // Files that do not match are the user's (an edited copy, one kept beside it): they stay, and the
    // cloud's file is fetched again to a name of its own.
    auto stale = slideRecord("saved-2", bytes);
    writeInto(*stale, "saved-2.pptx", "edited by the user");
    writeInto(*stale, "old copy.pptx", "older");
    ASSERT_EQ(download(stale), "success");
    EXPECT_EQ(QFileInfo(record->localFilePath).fileName(), "saved-2 (1).pptx");
    EXPECT_TRUE(contentOf(record->localFilePath) == bytes);
    EXPECT_EQ(filesIn(*stale), (QStringList { "old copy.pptx", "saved-2 (1).pptx", "saved-2.pptx" }));
    EXPECT_TRUE(contentOf(folderOf(*stale) + "/saved-2.pptx") == "edited by the user");
    EXPECT_TRUE(contentOf(folderOf(*stale) + "/old copy.pptx") == "older");
    EXPECT_EQ(control::sdkDownloads().size(), 1);

    // Without an md5 any file with the suffix is taken.
    auto unchecked = slideRecord("saved-3", bytes);
    unchecked->md5.clear();
    writeInto(*unchecked, "any.pptx", "whatever");
    download(unchecked);
    EXPECT_EQ(calls, (QStringList { "progress:100", "success" }));
    EXPECT_EQ(QFileInfo(record->localFilePath).fileName(), "any.pptx");
}

TEST_F(UgcCloudDownloadActionTest, FailuresRemoveOnlyTheDownload)
{
    const struct {
        const char* name;
        std::function<void(storestub::StoreStubServer&, KUgcResourceInfo&)> prepare;
    } cases[] = {
        { "content differs from the md5", [](auto&, KUgcResourceInfo& r) { r.md5 = md5Of("something else"); } },
        { "saved name lacks the suffix", [](auto&, KUgcResourceInfo& r) { r.name = r.id + ".bin"; } },
        { "unknown cloud file", [](auto&, KUgcResourceInfo& r) { r.cloudFileId = "999999"; } },
        { "transfer fails",
            [](storestub::StoreStubServer& s, KUgcResourceInfo&) {
                s.cloud().setRule(StoreStubCloud::Download, StoreStubCloud::Rule());
            } },
        { "address names another host",
            [](storestub::StoreStubServer& s, KUgcResourceInfo&) {
                s.cloud().setTransferBaseUrl(QStringLiteral("http://localhost:%1").arg(s.port()));
            } },
    };
    int n = 0;
    for (const auto& c : cases) {
        cloud().clearRules();
        cloud().setTransferBaseUrl(QString());
        auto info = slideRecord(QStringLiteral("fail-%1").arg(++n), "cloud bytes");
        c.prepare(server, *info);
        writeInto(*info, "mine.pptx", "the user's own");
        EXPECT_EQ(download(info), "failure:4") << c.name;
        EXPECT_EQ(reported.errorCode, KUgcEnum::CLOUD_NETWORK_ERROR) << c.name;
        EXPECT_TRUE(record->localFilePath.isEmpty()) << c.name;
        EXPECT_EQ(filesIn(*info), QStringList { "mine.pptx" }) << c.name << ": only the download is removed";
    }
}

TEST_F(UgcCloudDownloadActionTest, PageValuesCannotLeaveTheUgcFolder)
{
    const QByteArray bytes = "deck";
    auto info = slideRecord("../../../../escape", bytes);
    info->name = QStringLiteral("../../../outside.pptx");
    ASSERT_EQ(download(info), "success");
    const QString saved = QDir::cleanPath(QDir::fromNativeSeparators(record->localFilePath));
    EXPECT_TRUE(saved.startsWith(ugcRoot() + "/slide/")) << qPrintable(saved);
    EXPECT_EQ(QFileInfo(saved).fileName(), "......outside.pptx");
    EXPECT_TRUE(contentOf(saved) == bytes);
}

} // namespace
