/*
 * Runs the network service and the SDK against a local StoreStubServer and compares their answers
 * with what its StoreStubCloud recorded. SetUp starts the server and points a domain name at it
 * before fetching the network service. The helpers request(), upload() and uploadInfo() turn the
 * callback-style clients into calls that wait and return a result. A file upload takes three
 * dependent steps: open a session, send the bytes to the address the session gave, then commit
 * with values from both earlier answers.
 */
#include "storestub/storestubcloud.h"

#include "base/ikpivranetwork.h"
#include "base/kpivrabaselib.h"
#include "control/resnetworkcontrol.h"
#include "coreapp/kdomainmgr.h"
#include "qlolite/kpivraresnetworksdk.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>

using pivratest::waitFor;
using storestub::StoreStubCloud;

namespace {

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

QJsonObject parse(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// One answer of the network service or the SDK.
struct Outcome {
    // Set by the success and the failure callback alike, since the helpers wait for it; ok then
    // tells the two apart.
    bool done = false;
    bool ok = false;
    QByteArray body;
    QVariantMap values;
    // On success the helpers write 200 here themselves, so only a failure's status comes from the
    // client.
    int status = 0;
};

// The stand-in cloud spoken to by the clients the library uses: the network service and the SDK.
class StoreStubCloudTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        ASSERT_TRUE(server.start());
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        network = getPivraNetWork();
        ASSERT_NE(network, nullptr);
        control::clearSdkUploads();
    }

    StoreStubCloud& cloud() { return server.cloud(); }

    // The callbacks write to the local outcome by reference, so the function waits for one of them
    // before it returns. The content type is sent only together with a body.
    Outcome request(const QString& path, int method, const QByteArray& body = QByteArray())
    {
        Outcome outcome;
        QVariantMap args;
        if (!body.isEmpty()) {
            args.insert(QStringLiteral("data"), body);
            args.insert(QStringLiteral("header"),
                QVariantMap { { QStringLiteral("Content-Type"), QStringLiteral("application/json") } });
        }
        network->request(
            QUrl(server.url(path)), args, method,
            [&](const QByteArray& reply) {
                outcome = { true, true, reply, {}, 200 };
            },
            [&](const kpivraresnetwork::DownloadFailInfo& info) {
                outcome = { true, false, info.content.toUtf8(), {}, info.httpStatusCode };
            },
            5000, 0, 1);
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome;
    }

    // Sends either body or the contents of file; callers leave the other one empty. progress may
    // be null and otherwise collects the percentages in the order they are reported.
    Outcome upload(const QString& url, const QVariantMap& headers, const QByteArray& body, const QString& file,
        QList<int>* progress = nullptr)
    {
        Outcome outcome;
        kpivraresnetwork::UploadArgs args;
        args.urls = QStringList { url };
        args.requestKind = 3;
        args.headers = headers;
        args.localFilePath = file;
        KPivraResNetworkSDK::getInstance()->upload(
            args, body,
            [&](const QString&, const kpivraresupload::UploadSuccessInfo& info) {
                outcome = { true, true, info.response.toUtf8(), info.values, 200 };
            },
            [progress](const QString&, int percent) {
                if (progress)
                    progress->append(percent);
            },
            [&](const QString&, const kpivraresnetwork::DownloadFailInfo& info) {
                outcome = { true, false, info.content.toUtf8(), {}, info.httpStatusCode };
            });
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome;
    }

    // Opens a session and returns the data part of its answer, with the transfer url, headers,
    // parent_id and store. The size of 5 fits "hello" and "bytes", which the tests then send, and
    // the commits repeat it.
    QJsonObject uploadInfo(const QString& name)
    {
        const Outcome info = request(QStringLiteral("/proxy/tools/api/cloud/v2/upload"), 3,
            json({ { "folder", "My Resource/Pictures" }, { "name", name }, { "size", 5 }, { "sha256", "s" } }));
        EXPECT_TRUE(info.ok) << info.body.constData();
        return parse(info.body).value("data").toObject();
    }

    // Uses one fixed name, so a second call replaces the earlier file. The QFile closes on return,
    // so the bytes are written out before the path is used.
    QString writeFile(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("upload.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    storestub::StoreStubServer server;
    IKPivraNetWork* network = nullptr;
    QTemporaryDir dir;
};

TEST_F(StoreStubCloudTest, FileGoesUpInThreeRequestsAndComesBackDown)
{
    const QJsonObject data = uploadInfo(QStringLiteral("a.png"));
    EXPECT_EQ(cloud().uploadSessionCount(), 1);
    // The session says where the commit's values will be found: "headers.x-object-key" and
    // "headers.etag" mean response headers of the transfer. The SDK hands them back in values
    // under the part after "headers.".
    EXPECT_EQ(data.value("response").toObject().value("args_key").toString(), "headers.x-object-key");
    EXPECT_EQ(data.value("response").toObject().value("args_etag").toString(), "headers.etag");
    EXPECT_TRUE(data.value("parent_id").isDouble());

    QList<int> progress;
    const Outcome transfer = upload(data.value("url").toString(),
        data.value("request").toObject().value("headers").toObject().toVariantMap(), QByteArray(), writeFile("hello"),
        &progress);
    ASSERT_TRUE(transfer.ok) << transfer.body.constData();
    EXPECT_FALSE(progress.isEmpty());
    const QString key = transfer.values.value("x-object-key").toString();
    const QString etag = transfer.values.value("etag").toString();
    EXPECT_FALSE(key.isEmpty());
    // Until the commit, the bytes count as a pending transfer and not as a file.
    EXPECT_EQ(cloud().pendingTransfers().size(), 1);
    EXPECT_EQ(cloud().fileCount(), 0);

    const QByteArray commitBody = json({ { "name", "a.png" }, { "size", 5 }, { "etag", etag }, { "key", key },
        { "sha1", "h" }, { "parentid", data.value("parent_id") }, { "store", data.value("store") } });
    const Outcome commit = upload(server.url("/proxy/tools/api/cloud/v2/upload"), {}, commitBody, QString());
    ASSERT_TRUE(commit.ok) << commit.body.constData();
    const qint64 id = parse(commit.body).value("data").toObject().value("id").toVariant().toLongLong();
    ASSERT_TRUE(cloud().hasFile(id));
    EXPECT_EQ(cloud().file(id).bytes, "hello");
    // The commit body names no folder, so this one must come from the session.
    EXPECT_EQ(cloud().file(id).folder, "My Resource/Pictures");
    EXPECT_TRUE(cloud().pendingTransfers().isEmpty());

    const Outcome address = request(QStringLiteral("/proxy/tools/api/cloud/v1/file_url?file_id=%1").arg(id), 1);
    const QString url = parse(address.body).value("data").toObject().value("url").toString();
    ASSERT_FALSE(url.isEmpty());
    kpivraresnetwork::DownloadArgs args;
    args.urls = QStringList { url };
    // The test does not create the folder "down", so the SDK has to. No failure callback is
    // passed, so a failed download shows as the wait running out.
    args.savePath = dir.filePath(QStringLiteral("down/a.png"));
    bool downloaded = false;
    KPivraResNetworkSDK::getInstance()->startDownload(
        args, [&](const QString&, const kpivraresnetwork::DownloadSuccessInfo&) { downloaded = true; }, nullptr,
        nullptr);
    ASSERT_TRUE(waitFor([&] { return downloaded; }));
    QFile saved(args.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "hello");

    const Outcome removed = upload(server.url("/proxy/tools/api/cloud/v1/delete_file"), {},
        json({ { "group_id", 4 }, { "file_id", QString::number(id) } }), QString());
    EXPECT_EQ(parse(removed.body).value("result").toString(), "ok");
    EXPECT_EQ(cloud().fileCount(), 0);
    ASSERT_EQ(cloud().deletions().size(), 1);
    EXPECT_EQ(cloud().deletions()[0].operation, StoreStubCloud::RollbackDelete);
    EXPECT_EQ(cloud().deletions()[0].groupId, 4);
}

TEST_F(StoreStubCloudTest, TransfersAndCommitsMustMatchTheirSession)
{
    const QJsonObject data = uploadInfo(QStringLiteral("b.png"));
    const QString url = data.value("url").toString();
    EXPECT_EQ(upload(url, {}, "bytes", QString()).status, 403) << "the session's token is required";

    const QVariantMap headers = data.value("request").toObject().value("headers").toObject().toVariantMap();
    const Outcome transfer = upload(url, headers, "bytes", QString());
    ASSERT_TRUE(transfer.ok);
    QJsonObject commit { { "name", "b.png" }, { "size", 5 }, { "etag", transfer.values.value("etag").toString() },
        { "key", transfer.values.value("x-object-key").toString() }, { "sha1", "h" },
        { "parentid", data.value("parent_id") }, { "store", data.value("store") } };
    const QString commitUrl = server.url("/proxy/tools/api/cloud/v2/upload");
    // Each round spoils one field and leaves the rest right, so the 400 can be put down to that
    // field alone.
    for (const char* broken : { "etag", "size", "parentid", "store" }) {
        QJsonObject wrong = commit;
        wrong.insert(QString::fromLatin1(broken), QStringLiteral("999"));
        EXPECT_EQ(upload(commitUrl, {}, json(wrong), QString()).status, 400) << broken;
    }
    EXPECT_EQ(cloud().fileCount(), 0);

    cloud().setCommitAnswersZeroId(true);
    const Outcome zero = upload(commitUrl, {}, json(commit), QString());
    // toInt(-1) keeps a missing id, which would give -1, apart from a real 0. No file is stored
    // for such an answer.
    EXPECT_EQ(parse(zero.body).value("data").toObject().value("id").toInt(-1), 0);
    EXPECT_EQ(cloud().fileCount(), 0);
}

TEST_F(StoreStubCloudTest, IdsAboveTwoToTheFiftyThreeTravelExactly)
{
    // Above 2^53 = 9007199254740992 a double holds only even integers: 9007199254740993 would
    // become ...992, and both ...995 and ...997 would become ...996. The three are handed out as
    // parent id, file id and record id, in that order.
    cloud().setNextIds(9007199254740993LL, 9007199254740995LL, 9007199254740997LL);
    const QJsonObject data = uploadInfo(QStringLiteral("c.png"));
    EXPECT_EQ(data.value("parent_id").toVariant().toLongLong(), 9007199254740993LL);

    const QByteArray records = QJsonDocument(QJsonArray { QJsonObject { { "mb_name", "c.png" } } }).toJson();
    const Outcome added = request(QStringLiteral("/proxy/resource-lib/user_collect/v2/add?rmsp=r"), 2, records);
    const QJsonObject first = parse(added.body).value("data").toObject().value("list").toArray().at(0).toObject();
    EXPECT_EQ(first.value("id").toVariant().toString(), "9007199254740997");

    const qint64 fileId = cloud().addFile(QStringLiteral("f"), QStringLiteral("n"), "x");
    EXPECT_EQ(fileId, 9007199254740995LL);
    // Written by hand so that the digits go out unchanged as a JSON number; the other delete test
    // sends the id as text.
    const QByteArray exactBody = "{\"group_id\": 0, \"file_id\": 9007199254740995}";
    upload(server.url("/cloud/api/v1/files/delete"), {}, exactBody, QString());
    EXPECT_FALSE(cloud().hasFile(fileId));
}

TEST_F(StoreStubCloudTest, StoreRecordsAreAddedAndRemovedById)
{
    const QByteArray body = QJsonDocument(QJsonArray { QJsonObject { { "mb_name", "d.png" } } }).toJson();
    const Outcome added = request(QStringLiteral("/proxy/resource-lib/user_collect/v2/add?rmsp=abc"), 2, body);
    ASSERT_EQ(cloud().recordCount(), 1);
    const StoreStubCloud::Record record = cloud().records().at(0);
    EXPECT_EQ(record.rmsp, "abc");
    EXPECT_EQ(record.body.value("mb_name").toString(), "d.png");
    const QJsonObject first = parse(added.body).value("data").toObject().value("list").toArray().at(0).toObject();
    EXPECT_EQ(first.value("collect_id").toString(), record.collectId);

    // Removal takes record.id, although the query field is called collect_ids and the record has a
    // collectId as well. The next id up belongs to no record and gives 404, and the existing
    // record can still be removed afterwards.
    const QString remove = QStringLiteral("/proxy/resource-lib/user_collect/v1/del?rmsp=abc&collect_ids=%1");
    const Outcome unknown = request(remove.arg(record.id + 1), 4);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(parse(unknown.body).value("result").toString(), "error");
    EXPECT_EQ(parse(request(remove.arg(record.id), 4).body).value("result").toString(), "ok");
    EXPECT_EQ(cloud().recordCount(), 0);
}

TEST_F(StoreStubCloudTest, ObjectsAreStoredUnderTheirBucketAndFolder)
{
    std::optional<QString> name;
    std::optional<int> failure;
    // Both optionals are reset first, so the second call cannot be judged by the outcome of the
    // first.
    const auto store = [&](const QByteArray& bytes) {
        name.reset();
        failure.reset();
        // The space and the ampersand in the folder would be altered or cut off in a URL without
        // encoding, so finding them unchanged shows that they survive the trip. The extension is
        // given without its leading dot.
        network->uploadObject(
            bytes, QStringLiteral("bucket/sub"), QStringLiteral("pictures/17 x&y"), [&](const QString& n) { name = n; },
            [&](const kpivraresnetwork::DownloadFailInfo& info) { failure = info.httpStatusCode; }, 60000,
            QStringLiteral("tar.gz"), QString());
        EXPECT_TRUE(waitFor([&] { return name || failure; }));
    };
    store("thumb");
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(name->endsWith(".tar.gz")) << qPrintable(*name);
    ASSERT_EQ(cloud().objectCount(), 1);
    EXPECT_EQ(cloud().objects()[0].bucket, "bucket/sub");
    EXPECT_EQ(cloud().objects()[0].folder, "pictures/17 x&y");
    EXPECT_EQ(cloud().objects()[0].name, *name);
    EXPECT_EQ(cloud().objects()[0].bytes, "thumb");

    store(QByteArray());
    EXPECT_EQ(failure.value_or(0), 400) << "an empty object is refused";
    EXPECT_EQ(cloud().objectCount(), 1);
}

TEST_F(StoreStubCloudTest, RulesReplaceChosenAnswers)
{
    // Lets the first upload containing "third" through and answers the next one. The status is 200
    // but the body holds no name, and the client must count that as a failure.
    StoreStubCloud::Rule refuse;
    refuse.status = 200;
    refuse.body = "{\"result\":\"fail\"}";
    refuse.matchBody = "third";
    refuse.skip = 1;
    cloud().setRule(StoreStubCloud::ObjectUpload, refuse);
    // Status 0 keeps the normal answer and only holds it back by 200 ms, so "slow" is still
    // stored. Both rules are set for the same operation and stay in force together.
    StoreStubCloud::Rule slow;
    slow.status = 0;
    slow.delayMs = 200;
    slow.matchBody = "slow";
    cloud().setRule(StoreStubCloud::ObjectUpload, slow);

    QStringList order;
    int failures = 0;
    // The four uploads start without waiting for one another. Three end with a name and one fails,
    // which makes the sum of 4 and three stored objects. bytes is captured by value because the
    // callback runs after the loop variable is gone.
    for (const QByteArray& bytes :
        { QByteArray("slow"), QByteArray("second"), QByteArray("third"), QByteArray("third") }) {
        network->uploadObject(
            bytes, QStringLiteral("b"), QStringLiteral("f"), [&, bytes](const QString&) { order.append(bytes); },
            [&](const kpivraresnetwork::DownloadFailInfo&) { ++failures; }, 60000, QStringLiteral("png"), QString());
    }
    ASSERT_TRUE(waitFor([&] { return order.size() + failures == 4; }));
    EXPECT_EQ(failures, 1) << "only the second request matching the rule fails (an answer without a name)";
    EXPECT_EQ(order.last(), "slow") << "the delayed upload finishes last";
    EXPECT_EQ(cloud().objectCount(), 3);
}

} // namespace
