#include "handlers/ugcresource/ugcservice/kugccloudresourcedeleteaction.h"

#include "control/cloudfilecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "support/ugcsteptest.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using storestub::StoreStubCloud;

const QString kDeletePath = QStringLiteral("/cloud/api/v1/files/delete");
const QString kLogTag = QStringLiteral("KUgcCloudResourceDeleteAction");

class UgcCloudDeleteActionTest : public pivratest::UgcStepTest {
protected:
    void SetUp() override
    {
        UgcStepTest::SetUp();
        control::setCorpSpecialGroupId(QStringLiteral("9007199254740993"));
        proxy = std::make_unique<KxCloudFileProxyExLib>(nullptr);
    }

    std::shared_ptr<KUgcResourceInfo> recordOf(const QString& id, const QString& fileId)
    {
        auto info = std::make_shared<KUgcResourceInfo>();
        info->id = id;
        info->cloudFileId = fileId;
        return info;
    }

    QString remove(std::shared_ptr<KUgcResourceInfo> info)
    {
        KUgcCloudResourceDeleteAction step(proxy.get());
        return runStep(step, std::move(info));
    }

    std::unique_ptr<KxCloudFileProxyExLib> proxy;
};

TEST_F(UgcCloudDeleteActionTest, PostsBothIdsExactlyToTheConfiguredUrl)
{
    cloud().setNextIds(1, 12345678901234567LL, 1);
    const qint64 fileId = cloud().addFile(QStringLiteral("My Resource"), QStringLiteral("a.png"), "png");
    ASSERT_EQ(fileId, 12345678901234567LL);
    const qint64 other = cloud().addFile(QStringLiteral("My Resource"), QStringLiteral("b.png"), "png");
    EXPECT_EQ(remove(recordOf("r5", QString::number(fileId))), "success");
    EXPECT_EQ(calls, (QStringList { "progress:100", "success" }));
    EXPECT_FALSE(cloud().hasFile(fileId));
    EXPECT_TRUE(cloud().hasFile(other));

    const auto deletions = cloud().deletions();
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(deletions[0].operation, StoreStubCloud::CloudDelete);
    EXPECT_EQ(deletions[0].groupId, 9007199254740993LL);
    EXPECT_EQ(deletions[0].fileId, 12345678901234567LL);
    const auto uploads = control::sdkUploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].urls, QStringList { server.url(kDeletePath) });
    EXPECT_EQ(uploads[0].requestKind, 3);
    EXPECT_EQ(uploads[0].headers, (QVariantMap { { "Content-Type", "application/json; charset=utf8" } }));
    EXPECT_FALSE(uploads[0].moduleName.isEmpty());
    EXPECT_FALSE(uploads[0].moduleVersion.isEmpty());
    EXPECT_TRUE(uploads[0].body.contains("\"file_id\": 12345678901234567")) << uploads[0].body.constData();
    EXPECT_TRUE(uploads[0].body.contains("\"group_id\": 9007199254740993")) << uploads[0].body.constData();
    EXPECT_TRUE(control::findLogLines(kLogTag).isEmpty());
}

TEST_F(UgcCloudDeleteActionTest, FailuresAreLoggedWithBothIds)
{
    const struct {
        int status;
        const char* body; // scripted; the cloud's own answer when null
        const char* fileId;
    } cases[] = {
        { 200, nullptr, "424242" },
        { 200, "not json", "1" },
        { 200, R"({"data":{}})", "1" },
        { 200, R"({"result":"OK"})", "1" },
        { 503, R"({"result":"ok"})", "1" },
    };
    for (const auto& c : cases) {
        server.clearResponses();
        if (c.body) {
            storestub::ScriptedResponse scripted;
            scripted.status = c.status;
            scripted.body = c.body;
            server.setResponse(QStringLiteral("POST"), kDeletePath, scripted);
        }
        control::clearRecords();
        EXPECT_EQ(remove(recordOf("rec-7", c.fileId)), "failure:4") << (c.body ? c.body : "unknown file");
        const auto lines = control::findLogLines(kLogTag);
        ASSERT_EQ(lines.size(), 1) << (c.body ? c.body : "unknown file");
        EXPECT_EQ(lines[0].level, "error");
        EXPECT_TRUE(lines[0].text.contains("rec-7") && lines[0].text.contains(c.fileId)) << qPrintable(lines[0].text);
    }
}

TEST_F(UgcCloudDeleteActionTest, MissingInputFailsWithoutARequest)
{
    EXPECT_EQ(remove(recordOf(QString(), "5")), "failure:65535");
    EXPECT_EQ(remove(recordOf("r1", QString())), "failure:65535");
    calls.clear();
    KUgcCloudResourceDeleteAction noProxy(nullptr);
    attach(noProxy, recordOf("r1", "5"));
    noProxy.exec();
    EXPECT_EQ(calls, QStringList { "failure:65535" });
    EXPECT_TRUE(control::sdkUploads().isEmpty());
    EXPECT_TRUE(server.requestsTo(kDeletePath).isEmpty());
}

} // namespace
