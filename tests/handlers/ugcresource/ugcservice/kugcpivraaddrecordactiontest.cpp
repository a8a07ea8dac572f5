/*
 * Runs the step that adds an uploaded file's record to the store, against a stub server, and
 * checks the request sent, the ids taken from the reply and the answer given. The base fixture
 * supplies the server, its cloud state, the shared record and the list of calls. Requests are
 * looked at from both ends: as the network layer recorded them and as the stub received them. A
 * further concern is the claim on the cloud file, which decides after a failed add whether the
 * upload's undo may delete that file.
 */
#include "handlers/ugcresource/ugcservice/kugcpivraaddrecordaction.h"

#include "base/kpivrautils.h"
#include "control/kpivrabasecontrol.h"
#include "coreapp/kdomainmgr.h"
#include "handlers/ugcresource/ugcservice/kugccloudfileclaims.h"
#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"
#include "support/ugcsteptest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

const QString kAddPath = QStringLiteral("/proxy/resource-lib/user_collect/v2/add");
// Above 2147483647, the largest signed 32-bit value: cut to 32 bits it would turn into
// -1073741824.
constexpr quint64 kThreeGiB = 3221225472ULL;

// The base record for the tests, which they vary as needed. Its id "local-1" shows whether a reply
// replaced it, and the "kept" entry shows whether the step adds to the extra info or overwrites
// it.
std::shared_ptr<KUgcResourceInfo> uploadedPicture()
{
    auto info = std::make_shared<KUgcResourceInfo>();
    info->id = QStringLiteral("local-1");
    info->resType = KUgcEnum::PICTURE;
    info->appType = KUgcEnum::SLIDRA;
    info->name = QStringLiteral("sunset.png");
    info->suffix = QStringLiteral("png");
    info->size = kThreeGiB;
    info->md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Longer than a JSON number held as a double can carry exactly, being above 2^53; the request
    // is expected to send it as a string.
    info->cloudFileId = QStringLiteral("12345678901234567");
    info->previewCdnLinks = QStringList { QStringLiteral("https://cdn.example/big.png"), QStringLiteral("second") };
    info->internExtraInfo.insert(QStringLiteral("kept"), QStringLiteral("yes"));
    return info;
}

class UgcAddRecordActionTest : public pivratest::UgcStepTest {
protected:
    QString add(std::shared_ptr<KUgcResourceInfo> info)
    {
        KUgcPivraAddRecordAction step;
        return runStep(step, std::move(info));
    }

    // Runs the step with a claim on the cloud file; whether the upload's undo may then delete the file.
    bool addLeavesTheFileFree(QString* answer)
    {
        auto claims = KUgcCloudFileClaims::create();
        {
            // The inner block destroys the step before the claims are asked, so the outcome is
            // looked at once the step has answered and is gone.
            KUgcPivraAddRecordAction step;
            step.setCloudFileClaims(claims);
            *answer = runStep(step, uploadedPicture());
        }
        // Two flags are needed because free starts as false: without settled, a callback that did
        // not run would look just like a file that must stay. The lambda writes to these locals,
        // so it is expected to run before this method returns.
        bool settled = false;
        bool free = false;
        claims->whenSettled([&](bool f) {
            settled = true;
            free = f;
        });
        EXPECT_TRUE(settled);
        return free;
    }
};

TEST_F(UgcAddRecordActionTest, PostsTheRecordAsJsonAndKeepsTheStoreIds)
{
    // The last of the three numbers is the next record id. The stub's reply then carries id 123
    // and collect id "c123".
    cloud().setNextIds(1, 1, 123);
    EXPECT_EQ(add(uploadedPicture()), "success");
    EXPECT_EQ(calls, (QStringList { "progress:100", "success" }));
    EXPECT_EQ(record->id, "123");
    EXPECT_EQ(record->internExtraInfo.value("collect_id").toString(), "c123");
    EXPECT_EQ(record->internExtraInfo.value("kept").toString(), "yes");
    EXPECT_EQ(reported.id, "123");

    const auto sent = control::networkRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, 2);
    EXPECT_EQ(sent[0].timeoutMs, 5000);
    EXPECT_EQ(sent[0].args.value("header").toMap(), (QVariantMap { { "Content-Type", "application/json" } }));
    EXPECT_EQ(sent[0].url.path(), kAddPath);
    // Checked for being non-empty first, since two empty values would also compare equal below.
    // The query value is compared after decoding, as it may be percent-encoded in the URL.
    const QString rmsp = KPivraUtils::rmspValue(UGCResourceLib::moduleName());
    EXPECT_FALSE(rmsp.isEmpty());
    EXPECT_EQ(QUrlQuery(sent[0].url).queryItemValue("rmsp", QUrl::FullyDecoded), rmsp);

    const auto received = server.requestsTo(kAddPath);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].headers.value("content-type"), "application/json");
    const auto records = cloud().records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].rmsp, rmsp);
    const QJsonObject body = records[0].body;
    EXPECT_EQ(body.value("mb_name").toString(), "sunset.png");
    EXPECT_EQ(body.value("resource_type").toInt(), KUgcEnum::PICTURE);
    EXPECT_EQ(body.value("file_format").toString(), "png");
    EXPECT_EQ(body.value("mb_app").toInt(), KUgcEnum::SLIDRA);
    EXPECT_EQ(body.value("platform").toInt(), 8);
    EXPECT_EQ(body.value("resource_from").toString(), "user");
    EXPECT_EQ(body.value("position").toInt(), 1);
    EXPECT_TRUE(body.value("previews").isArray());
    EXPECT_TRUE(body.value("previews").toArray().isEmpty()) << "only templates send previews";
    const QJsonObject meta = body.value("meta").toObject();
    EXPECT_EQ(meta.value("file_id").toString(), "12345678901234567");
    EXPECT_EQ(meta.value("moban_type").toInt(), 1);
    // Read through a variant as a 64-bit number, because toInt cannot hold this size.
    EXPECT_EQ(meta.value("filesize").toVariant().toLongLong(), qint64(kThreeGiB)) << "3 GiB stays positive";
    EXPECT_EQ(meta.value("md5").toString(), "0123456789abcdef0123456789abcdef");
    // The big and the small thumbnail both take the first preview link; the second link is not
    // used for a picture.
    EXPECT_EQ(meta.value("thumb_big_url").toString(), "https://cdn.example/big.png");
    EXPECT_EQ(meta.value("thumb_small_url").toString(), "https://cdn.example/big.png");
    EXPECT_EQ(meta.value("state").toInt(), 1);
    // A missing key yields an undefined value, which does not equal an empty string. The loop
    // therefore requires these keys to be present and empty, not left out.
    for (const char* empty : { "storage_url", "author", "author_url", "ext" })
        EXPECT_EQ(meta.value(empty), QJsonValue(QString())) << empty;
}

TEST_F(UgcAddRecordActionTest, PreviewsAndThumbnailsFollowTheLinks)
{
    auto templ = uploadedPicture();
    // The template type makes the step send one preview for each link, in the order of the links.
    templ->resType = KUgcEnum::TEMPLATE;
    EXPECT_EQ(add(templ), "success");
    ASSERT_EQ(cloud().recordCount(), 1);
    const QJsonArray previews = cloud().records()[0].body.value("previews").toArray();
    ASSERT_EQ(previews.size(), 2);
    EXPECT_EQ(previews[0].toObject(), (QJsonObject { { "image_url", "https://cdn.example/big.png" }, { "type", 1 } }));
    EXPECT_EQ(previews[1].toObject().value("image_url").toString(), "second");

    auto bare = uploadedPicture();
    // With no links there is no first one to take, and both thumbnail fields must still be sent as
    // empty strings.
    bare->previewCdnLinks.clear();
    EXPECT_EQ(add(bare), "success");
    ASSERT_EQ(cloud().recordCount(), 2);
    const QJsonObject meta = cloud().records()[1].body.value("meta").toObject();
    EXPECT_EQ(meta.value("thumb_big_url"), QJsonValue(QString()));
    EXPECT_EQ(meta.value("thumb_small_url"), QJsonValue(QString()));
}

TEST_F(UgcAddRecordActionTest, RepliesDecideTheAnswerAndWhetherTheCloudFileMayGo)
{
    // Only a definite refusal by the store, or a request that never left, frees the cloud file for
    // the undo; any other failure may have come after the store made a record naming it.
    constexpr int kNothingListens = -1;
    // Of several list entries the first counts. An id may come as a number or as a string of
    // digits, and has to be a positive whole number within 64 bits: 9223372036854776000 is past
    // the maximum of 9223372036854775807. The id 12345678901234567 must survive exactly; read as a
    // double it would become 12345678901234568. After "ok" with an unusable id the step fails but
    // the file stays, as the store may hold a record naming it. An "error" result frees the file
    // with status 200 or 400, but not with 500.
    const struct {
        int status;
        const char* body;
        const char* answer;
        const char* id;
        const char* collectId;
        bool fileGoes;
    } cases[] = {
        { 200, R"({"result":"ok","data":{"list":[{"id":123,"collect_id":"c9"},{"id":5}]}})", "success", "123", "c9",
            false },
        { 200, R"({"result":"ok","data":{"list":[{"id":12345678901234567,"collect_id":"c1"}]}})", "success",
            "12345678901234567", "c1", false },
        { 200, R"({"result":"ok","data":{"list":[{"id":"77","collect_id":"c77"}]}})", "success", "77", "c77", false },
        // No id the page could ever delete the record by.
        { 200, R"({"result":"ok"})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[]}})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[{"collect_id":"c1"}]}})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[{"id":{"n":5}}]}})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[{"id":-5}]}})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[{"id":0}]}})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[{"id":9223372036854776000}]}})", "failure:6", "local-1", nullptr,
            false },
        { 200, R"({"result":"ok","data":{"list":[{"id":1.5}]}})", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"list":[{"id":"5x"}]}})", "failure:6", "local-1", nullptr, false },
        // The store refused.
        { 200, R"({"result":"error","data":{"list":[{"id":1}]}})", "failure:6", "local-1", nullptr, true },
        { 400, R"({"result":"error","msg":"bad record"})", "failure:6", "local-1", nullptr, true },
        { kNothingListens, "", "failure:6", "local-1", nullptr, true },
        // Unknown outcome.
        { 200, "", "failure:6", "local-1", nullptr, false },
        { 200, "not json", "failure:6", "local-1", nullptr, false },
        { 200, "<html><body>Bad Gateway</body></html>", "failure:6", "local-1", nullptr, false },
        { 200, R"({"result":"ok","data":{"li)", "failure:6", "local-1", nullptr, false },
        { 200, R"(["ok"])", "failure:6", "local-1", nullptr, false },
        { 404, R"({"message":"no route"})", "failure:6", "local-1", nullptr, false },
        { 500, R"({"result":"ok"})", "failure:6", "local-1", nullptr, false },
        { 500, R"({"result":"error"})", "failure:6", "local-1", nullptr, false },
        { 502, "<html>Bad Gateway</html>", "failure:6", "local-1", nullptr, false },
        { 504, "<html>Gateway Time-out</html>", "failure:6", "local-1", nullptr, false },
    };
    for (const auto& c : cases) {
        // Started and stopped again just to obtain an address on which nothing listens any more,
        // so that the connection fails before a request can leave.
        storestub::StoreStubServer closed;
        if (c.status == kNothingListens) {
            ASSERT_TRUE(closed.start());
            closed.stop();
            KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), closed.baseUrl());
        } else {
            storestub::ScriptedResponse scripted;
            scripted.status = c.status;
            scripted.body = c.body;
            server.setResponse(QStringLiteral("POST"), kAddPath, scripted);
        }
        QString answer;
        EXPECT_EQ(addLeavesTheFileFree(&answer), c.fileGoes) << c.status << " " << c.body;
        // Put back after every case, so that the next one reaches the stub server again whichever
        // branch this one took.
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        EXPECT_EQ(answer, c.answer) << c.body;
        EXPECT_EQ(record->id, c.id) << c.body;
        // After a failure the record must not gain a collect id, and its own id stays "local-1";
        // the entry that was there before survives either way.
        EXPECT_EQ(record->internExtraInfo.contains("collect_id"), c.collectId != nullptr) << c.body;
        if (c.collectId) {
            EXPECT_EQ(record->internExtraInfo.value("collect_id").toString(), c.collectId) << c.body;
        }
        EXPECT_EQ(record->internExtraInfo.value("kept").toString(), "yes") << c.body;
    }
}

TEST_F(UgcAddRecordActionTest, WithoutARecordNothingIsSent)
{
    KUgcPivraAddRecordAction step;
    // The callback is attached by hand because this step is given no record. The calls are read
    // directly after exec, so the failure has to come within it.
    step.failureCallback = [this](KUgcResourceInfo r) { calls << QStringLiteral("failure:%1").arg(r.errorCode); };
    step.exec();
    EXPECT_EQ(calls, (QStringList { "failure:65535" }));
    EXPECT_TRUE(control::networkRequests().isEmpty());
}

TEST_F(UgcAddRecordActionTest, AReplyAfterTheStepIsGoneIsDropped)
{
    storestub::StoreStubCloud::Rule slow;
    slow.status = 0;
    // The reply is held back for 200 ms, which leaves time to destroy the step while its request
    // is still under way.
    slow.delayMs = 200;
    cloud().setRule(storestub::StoreStubCloud::AddRecord, slow);
    auto add = std::make_unique<KUgcPivraAddRecordAction>();
    attach(*add, uploadedPicture());
    add->exec();
    add.reset();
    // The store has to have made the record, which proves the request really went out before the
    // silence is checked.
    ASSERT_TRUE(pivratest::waitFor([this]() { return cloud().recordCount() == 1; }));
    // The condition is never true, so this waits the full 300 ms, longer than the reply's delay; a
    // reply that still reached the step's callbacks would show in calls.
    pivratest::waitFor([]() { return false; }, 300);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(record->id, "local-1");
}

} // namespace
