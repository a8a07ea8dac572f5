/*
 * Runs the UGCUtil request functions against a local stub server and compares what the callbacks
 * received with what was sent, as noted by the control recorders and the server. A fixture helper
 * starts one call and returns an Answer that the call's callbacks fill in, and wait() lets the
 * test go on once either a result or a failure is there. A full upload asks for upload
 * information, transfers the file to the address in it and commits the transfer for an id. Input
 * that is refused before sending is reported inside the call, so those tests read the Answer
 * without waiting.
 */
#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include "base/kpivrabaselib.h"
#include "control/kpivrabasecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "coreapp/kdomainmgr.h"
#include "storestub/storestubcloud.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"
#include "support/ugctransferhosts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <ostream>

using pivratest::waitFor;
using storestub::StoreStubCloud;

namespace {

// Both the request for upload information and the commit post to this path, so a scripted response
// set on it answers either of them.
const QString kUploadPath = QStringLiteral("/proxy/tools/api/cloud/v2/upload");
const QString kFileUrlPath = QStringLiteral("/proxy/tools/api/cloud/v1/file_url");

QJsonObject parse(const QByteArray& text)
{
    // Text that is not a JSON object gives an empty object, so the field checks that follow fail
    // on empty values instead of crashing.
    return QJsonDocument::fromJson(text).object();
}

// What one call answered: the result callback's values or the failure record.
struct Answer {
    // Results and failures are counted, not flagged, so a callback that runs twice or a call that
    // reports both outcomes can be noticed.
    int results = 0;
    int failures = 0;
    QString text;
    QVariantMap map;
    QByteArray bytes;
    kpivraresnetwork::DownloadFailInfo failure;
    QList<int> progress;

    // A failure ends the wait as well as a result does, so a test still has to check which of the
    // two it got.
    bool done() const { return results + failures > 0; }
    UGCUtil::UgcFailCallback onFail()
    {
        // The callback keeps a bare pointer to this Answer, so the Answer must stay at its address
        // and outlive the request. The same holds for onProgress().
        return [this](const kpivraresnetwork::DownloadFailInfo& info) {
            ++failures;
            failure = info;
        };
    }
    UGCUtil::UgcProgressCallback onProgress()
    {
        return [this](int percent) { progress.append(percent); };
    }
};

class UgcRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Requests for a download address or for upload information fail at once without this
        // module. It is installed for each test because another test in the program removes it.
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        ASSERT_TRUE(server.start());
        // The base address is read after start(), when the server is listening. Host list and
        // domain are set again for each test, since some tests change the list.
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        pivratest::setUgcTransferHosts({ QStringLiteral("127.0.0.1") });
        // The recorders are shared by the whole program. Clearing them lets a test count its
        // requests from zero and use index 0 for its own first one.
        control::clearKpivrabase();
        control::clearSdkUploads();
        control::clearSdkDownloads();
        control::clearRecords();
    }

    StoreStubCloud& cloud() { return server.cloud(); }

    static void wait(Answer& answer)
    {
        // A timeout is noted as a failure but does not stop the test, so the checks after it then
        // run on an Answer that is still empty.
        EXPECT_TRUE(waitFor([&] { return answer.done(); }));
    }

    std::unique_ptr<Answer> downloadInfo(const QString& fileId)
    {
        // The Answer is on the heap so that its address stays the same when the unique_ptr passes
        // to the caller. The callbacks hold the bare pointer, so the caller must keep the result
        // until the request has ended.
        auto answer = std::make_unique<Answer>();
        Answer* a = answer.get();
        UGCUtil::requestUgcDownloadInfo(
            fileId, [a](const QString& url) { ++a->results, a->text = url; }, a->onFail());
        return answer;
    }

    std::unique_ptr<Answer> uploadInfoMap(const QVariantMap& body)
    {
        auto answer = std::make_unique<Answer>();
        Answer* a = answer.get();
        // requestUgcUploadInfo is overloaded on the result callback. The lambda's QVariantMap
        // parameter selects the form that answers with the data of the reply.
        UGCUtil::requestUgcUploadInfo(
            body, [a](const QVariantMap& data) { ++a->results, a->map = data; }, a->onFail());
        return answer;
    }

    std::unique_ptr<Answer> uploadInfoId(const QVariantMap& body)
    {
        auto answer = std::make_unique<Answer>();
        Answer* a = answer.get();
        // The QString parameter selects the other overload, which commits an upload and answers
        // with the new file's id as text.
        UGCUtil::requestUgcUploadInfo(
            body, [a](const QString& id) { ++a->results, a->text = id; }, a->onFail());
        return answer;
    }

    std::unique_ptr<Answer> uploadAction(const QVariantMap& headers, const QString& url, const QString& file)
    {
        auto answer = std::make_unique<Answer>();
        Answer* a = answer.get();
        // The result callback gets the reply text and a map of reply entries. The map is where the
        // commit later finds the object key and the entity tag.
        UGCUtil::requestUgcUploadAction(
            headers, url, file,
            [a](const QString& text, const QVariantMap& map) { ++a->results, a->text = text, a->map = map; },
            a->onFail(), a->onProgress());
        return answer;
    }

    std::unique_ptr<Answer> downloadAction(const QString& url, const QString& savePath)
    {
        auto answer = std::make_unique<Answer>();
        Answer* a = answer.get();
        UGCUtil::requestUgcDownloadAction(
            url, savePath, [a](const QByteArray& bytes) { ++a->results, a->bytes = bytes; }, a->onFail(),
            a->onProgress());
        return answer;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // The file is closed when this object goes out of scope, so the bytes are on disk before
        // an upload opens the returned path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Must be called without a wait, because it also shows that the failure came before the
    // request function returned. Missing input carries no details: both codes are 0 and both texts
    // are empty.
    static void expectDefaultFailureAtOnce(const Answer& answer)
    {
        EXPECT_EQ(answer.failures, 1) << "reported before the call returns";
        EXPECT_EQ(answer.results, 0);
        EXPECT_EQ(answer.failure.errorCode, 0);
        EXPECT_EQ(answer.failure.httpStatusCode, 0);
        EXPECT_TRUE(answer.failure.description.isEmpty());
        EXPECT_TRUE(answer.failure.url.isEmpty());
    }

    storestub::StoreStubServer server;
    QTemporaryDir dir;
};

// A plain test without the fixture, because SetUp() would install the very module that has to be
// absent here.
TEST(UgcRequestNoNetworkTest, WithoutTheNetworkServiceRequestsFailAtOnce)
{
    pivratest::removeModule(QStringLiteral("kpivrabase"));
    storestub::StoreStubServer server;
    ASSERT_TRUE(server.start());
    KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
    // Form 0 asks for a download address and form 1 for upload information, so both kinds of
    // request are shown to fail without the module.
    for (int form = 0; form < 2; ++form) {
        Answer answer;
        if (form == 0)
            UGCUtil::requestUgcDownloadInfo(
                QStringLiteral("42"), [&](const QString&) { ++answer.results; }, answer.onFail());
        else
            UGCUtil::requestUgcUploadInfo(
                QVariantMap { { "folder", "f" } }, [&](const QVariantMap&) { ++answer.results; }, answer.onFail());
        EXPECT_EQ(answer.failures, 1) << form;
        EXPECT_EQ(answer.failure.errorCode, 0) << form;
        EXPECT_TRUE(answer.failure.description.isEmpty()) << form;
    }
    // The server is running and the domain points to it, so an empty list means that nothing was
    // sent, not that a request could not get through.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UgcRequestTest, MissingInputFailsAtOnceAndSendsNothing)
{
    // The temporary Answer lives until the end of this statement, which is enough because the
    // failure has already been reported by then.
    expectDefaultFailureAtOnce(*downloadInfo(QString()));
    expectDefaultFailureAtOnce(*uploadInfoMap(QVariantMap()));
    expectDefaultFailureAtOnce(*uploadInfoId(QVariantMap()));
    expectDefaultFailureAtOnce(*downloadAction(QString(), dir.filePath("x")));
    expectDefaultFailureAtOnce(*downloadAction(server.url("/cloud/download/1"), QString()));
    // Four separate records are checked, so a request is noticed whichever route it took and even
    // if it never got as far as the server.
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_TRUE(control::sdkUploads().isEmpty());
    EXPECT_TRUE(control::sdkDownloads().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UgcRequestTest, DownloadAddressIsAQueryWithTheEncodedId)
{
    // The file has to exist in the stub cloud, or the server would have no address to answer with.
    const qint64 id = cloud().addFile(QStringLiteral("My Template"), QStringLiteral("a.docx"), "doc");
    auto answer = downloadInfo(QString::number(id));
    wait(*answer);
    EXPECT_EQ(answer->text, server.url(QStringLiteral("/cloud/download/%1").arg(id)));
    const auto sent = control::networkRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, 1);
    EXPECT_TRUE(sent[0].args.isEmpty());
    EXPECT_EQ(sent[0].timeoutMs, 5000);

    // A page's id can add no query item of its own.
    auto hostile = downloadInfo(QStringLiteral("12&x=1 2"));
    wait(*hostile);
    const auto received = server.requestsTo(kFileUrlPath);
    // The first request is the valid one above, so index 1 is the one with the odd id.
    ASSERT_EQ(received.size(), 2);
    const QUrlQuery query(received[1].query);
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("x"))) << qPrintable(received[1].query);
    // Without encoding, "12&x=1 2" would split into file_id=12 and a second item x. Encoded, it
    // stays one value, and full decoding gives back the text exactly as it was passed in.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("file_id"), QUrl::FullyDecoded), "12&x=1 2");
    EXPECT_EQ(hostile->failures, 1) << "no such file";
}

TEST_F(UgcRequestTest, DownloadAddressAnswersWithoutAUrlGiveAnEmptyText)
{
    // The HTTP status decides between result and failure. With status 200, a body without a usable
    // address, even one that is not JSON, still counts as a result and gives an empty text, so a
    // caller has to check the text.
    const struct {
        const char* body;
        int status;
        bool fails;
        const char* url;
    } cases[] = {
        { R"({"data":{"url":"http://127.0.0.1/f"}})", 200, false, "http://127.0.0.1/f" },
        { R"({"data":{}})", 200, false, "" },
        { R"({"data":"url"})", 200, false, "" },
        { "not json", 200, false, "" },
        { R"({"result":"error"})", 500, true, "" },
    };
    for (const auto& c : cases) {
        storestub::ScriptedResponse scripted;
        scripted.status = c.status;
        scripted.body = c.body;
        // The scripted response takes the place of the stub's own answer for this method and path,
        // and each round sets the next one.
        server.setResponse(QStringLiteral("GET"), kFileUrlPath, scripted);
        auto answer = downloadInfo(QStringLiteral("7"));
        wait(*answer);
        EXPECT_EQ(answer->failures, c.fails ? 1 : 0) << c.body;
        EXPECT_EQ(answer->results, c.fails ? 0 : 1) << c.body;
        EXPECT_EQ(answer->text, QString::fromLatin1(c.url)) << c.body;
        if (c.fails) {
            EXPECT_EQ(answer->failure.httpStatusCode, c.status);
        }
    }
}

TEST_F(UgcRequestTest, UploadInformationIsPostedAsJsonAndAnswersItsData)
{
    // The size is 2^53 + 1, the first whole number a double cannot hold. Passed through a double
    // it would arrive as 9007199254740992.
    const QVariantMap body { { "folder", "My Resource/Pictures" }, { "name", "p.png" },
        { "size", QVariant::fromValue<quint64>(9007199254740993ULL) }, { "sha256", "abc" } };
    auto answer = uploadInfoMap(body);
    wait(*answer);
    ASSERT_EQ(answer->results, 1);
    // The later steps live on these entries: the transfer needs the url and the headers inside
    // request, and the commit needs parent_id.
    EXPECT_TRUE(answer->map.contains("request") && answer->map.contains("url") && answer->map.contains("parent_id"));

    const auto sent = control::networkRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, 3);
    EXPECT_EQ(sent[0].timeoutMs, 5000);
    EXPECT_EQ(
        sent[0].args.value("header").toMap(), (QVariantMap { { "Content-Type", "application/json; charset=utf8" } }));
    const auto received = server.requestsTo(kUploadPath);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].headers.value("content-type"), "application/json; charset=utf8");
    // The body is indented JSON, so a line break and four spaces come before a key.
    EXPECT_TRUE(received[0].body.contains("\n    \"")) << received[0].body.constData();
    // The digits are looked up in the raw body, so the check does not depend on how a JSON parser
    // reads large numbers.
    EXPECT_TRUE(received[0].body.contains("\"size\": 9007199254740993")) << received[0].body.constData();
    const QJsonObject atServer = parse(received[0].body);
    EXPECT_EQ(atServer.value("folder").toString(), "My Resource/Pictures");
    EXPECT_EQ(atServer.value("name").toString(), "p.png");
    EXPECT_EQ(atServer.value("sha256").toString(), "abc");

    storestub::ScriptedResponse broken;
    // This is valid JSON but an array, so there is no data object to hand over. The call still
    // reports a result, with an empty map.
    broken.body = "[1, 2]";
    server.setResponse(QStringLiteral("POST"), kUploadPath, broken);
    auto unusable = uploadInfoMap(body);
    wait(*unusable);
    EXPECT_EQ(unusable->results, 1);
    EXPECT_TRUE(unusable->map.isEmpty());
}

TEST_F(UgcRequestTest, CommitAnswersOnlyAPositiveIdInDecimal)
{
    // 9007199254740993 does not fit a double, so it comes out intact only if the id is read as an
    // integer. Zero, negative and missing ids and unreadable replies all give an empty text.
    const struct {
        const char* reply;
        const char* id;
    } cases[] = {
        { R"({"data":{"id":12345}})", "12345" },
        { R"({"data":{"id":9007199254740993}})", "9007199254740993" },
        { R"({"data":{"id":0}})", "" },
        { R"({"data":{"id":-5}})", "" },
        { R"({"data":{}})", "" },
        { "not json", "" },
    };
    const QVariantMap body { { "key", "k" }, { "parentid", QVariant::fromValue<qint64>(9007199254740995LL) } };
    for (const auto& c : cases) {
        storestub::ScriptedResponse scripted;
        scripted.body = c.reply;
        server.setResponse(QStringLiteral("POST"), kUploadPath, scripted);
        auto answer = uploadInfoId(body);
        wait(*answer);
        // A commit without a usable id is reported as a result, not as a failure, so the empty
        // text is the caller's only sign of it.
        EXPECT_EQ(answer->results, 1) << c.reply;
        EXPECT_EQ(answer->text, QString::fromLatin1(c.id)) << c.reply;
    }
    const auto uploads = control::sdkUploads();
    // Commits go out through the SDK's upload, one for each case, and not through the network
    // module that carries the request for upload information.
    ASSERT_EQ(uploads.size(), int(std::size(cases)));
    EXPECT_EQ(uploads[0].urls, QStringList { server.url(kUploadPath) });
    EXPECT_EQ(uploads[0].requestKind, 3);
    EXPECT_EQ(uploads[0].headers, (QVariantMap { { "Content-Type", "application/json; charset=utf8" } }));
    EXPECT_FALSE(uploads[0].moduleName.isEmpty());
    EXPECT_FALSE(uploads[0].moduleVersion.isEmpty());
    // A commit sends its JSON as the body, so no local file is named. A file transfer is the
    // reverse: it has a path and an empty body.
    EXPECT_TRUE(uploads[0].localFilePath.isEmpty());
}

TEST_F(UgcRequestTest, FileTravelsToTheCloudAndBack)
{
    const QByteArray content(300000, 'u');
    auto info = uploadInfoMap({ { "folder", "My Resource/Icon" }, { "name", "i.svg" },
        { "size", QVariant::fromValue<quint64>(content.size()) }, { "sha256", "s" } });
    wait(*info);
    // Two later steps draw on this data: the transfer takes its url and headers, and the commit
    // takes parent_id and store.
    const QVariantMap data = info->map;

    auto transfer = uploadAction(data.value("request").toMap().value("headers").toMap(), data.value("url").toString(),
        writeFile("i.svg", content));
    wait(*transfer);
    // The commit needs the key and tag from this reply, so there is no point in going on without
    // it.
    ASSERT_EQ(transfer->results, 1) << qPrintable(transfer->failure.description);
    ASSERT_FALSE(transfer->progress.isEmpty());
    EXPECT_EQ(transfer->progress.last(), 100);
    const auto sent = control::sdkUploads().last();
    EXPECT_EQ(sent.requestKind, 3);
    EXPECT_EQ(sent.localFilePath, dir.filePath("i.svg"));
    EXPECT_TRUE(sent.body.isEmpty());
    // The information names the reply entries that hold the key and the entity tag.
    const QString key = transfer->map.value("x-object-key").toString();
    const QString etag = transfer->map.value("etag").toString();
    EXPECT_FALSE(key.isEmpty());
    EXPECT_FALSE(etag.isEmpty());

    // The commit can only follow the transfer, since etag and key come from the transfer's reply.
    // It ties the bytes already sent to a name and a folder.
    auto commit = uploadInfoId({ { "name", "i.svg" }, { "size", QVariant::fromValue<quint64>(content.size()) },
        { "etag", etag }, { "key", key }, { "sha1", "h" }, { "parentid", data.value("parent_id") },
        { "store", data.value("store") } });
    wait(*commit);
    ASSERT_FALSE(commit->text.isEmpty()) << qPrintable(commit->failure.content);
    ASSERT_EQ(cloud().fileCount(), 1);
    // Looking the file up by the returned id shows that the commit registered the bytes sent by
    // the transfer before it.
    EXPECT_EQ(cloud().file(commit->text.toLongLong()).bytes, content);

    auto address = downloadInfo(commit->text);
    wait(*address);
    // The "down" folder does not exist in the fresh directory, so the download has to create it
    // before it can save the file.
    const QString savePath = dir.filePath("down/i.svg");
    auto download = downloadAction(address->text, savePath);
    wait(*download);
    ASSERT_EQ(download->results, 1) << qPrintable(download->failure.description);
    EXPECT_TRUE(download->bytes.isEmpty()) << "saved to the file, not handed over";
    ASSERT_FALSE(download->progress.isEmpty());
    EXPECT_EQ(download->progress.last(), 100);
    QFile saved(savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), content);
}

TEST_F(UgcRequestTest, DownloadsAnsweredOutside2xxFailAndSaveNothing)
{
    // The file is there, so the failures below come from the scripted status and not from a
    // missing file.
    const qint64 id = cloud().addFile("f", "kept.png", "bytes");
    // Redirects are not followed: a 302 is reported as a failure with status 302, just like a 404
    // or a 500. The HTML body that comes with it must not end up in the target file.
    for (int status : { 301, 302, 304, 307, 404, 500 }) {
        SCOPED_TRACE(status);
        StoreStubCloud::Rule rule;
        rule.status = status;
        rule.body = "<html>moved elsewhere</html>";
        cloud().clearRules();
        cloud().setRule(StoreStubCloud::Download, rule);
        // A file name for each status keeps the check for a missing file independent of the
        // earlier rounds.
        const QString savePath = dir.filePath(QStringLiteral("r%1.png").arg(status));
        auto download = downloadAction(server.url("/cloud/download/" + QString::number(id)), savePath);
        wait(*download);
        EXPECT_EQ(download->results, 0);
        EXPECT_EQ(download->failure.httpStatusCode, status);
        EXPECT_FALSE(QFile::exists(savePath));
    }
}

TEST_F(UgcRequestTest, TransfersGoOnlyToHttpUrlsOfStoreHosts)
{
    const QString path = writeFile("t.png", "png");
    const QString port = QString::number(server.port());
    const struct {
        QString url;
        int code;
    } cases[] = {
        { QString(), QNetworkReply::ProtocolUnknownError },
        { "ftp://127.0.0.1:" + port + "/cloud/transfer/s1", QNetworkReply::ProtocolUnknownError },
        { "file:///etc/passwd", QNetworkReply::ProtocolUnknownError },
        { "http://localhost:" + port + "/cloud/transfer/s1", QNetworkReply::ContentAccessDenied },
        { "http://127.0.0.1.attacker.example:" + port + "/x", QNetworkReply::ContentAccessDenied },
    };
    for (const auto& c : cases) {
        // There is no wait here, because the refusal is reported before the call returns. Unlike
        // missing input, it comes with an error code and a description.
        auto upload = uploadAction({}, c.url, path);
        EXPECT_EQ(upload->failures, 1) << qPrintable(c.url);
        EXPECT_EQ(upload->failure.errorCode, c.code) << qPrintable(c.url);
        EXPECT_FALSE(upload->failure.description.isEmpty());
        // For a download an empty address counts as missing input and fails with code 0, so the
        // code of this case holds only for the upload.
        if (c.url.isEmpty())
            continue;
        auto download = downloadAction(c.url, dir.filePath("d.png"));
        EXPECT_EQ(download->failures, 1) << qPrintable(c.url);
        EXPECT_EQ(download->failure.errorCode, c.code) << qPrintable(c.url);
    }
    EXPECT_TRUE(control::sdkUploads().isEmpty());
    EXPECT_TRUE(control::sdkDownloads().isEmpty());

    // A transfer address the server hands out for another host is refused the same way.
    cloud().setTransferBaseUrl("http://localhost:" + port);
    // This request goes to the domain set in SetUp() and not to a transfer address, so it
    // succeeds. Only the address in its reply names the other host.
    auto info = uploadInfoMap({ { "folder", "f" }, { "name", "t.png" }, { "size", 3 } });
    wait(*info);
    auto upload = uploadAction(
        info->map.value("request").toMap().value("headers").toMap(), info->map.value("url").toString(), path);
    EXPECT_EQ(upload->failure.errorCode, QNetworkReply::ContentAccessDenied);
    EXPECT_TRUE(cloud().pendingTransfers().isEmpty());

    // Once the list is set, only its hosts are allowed.
    pivratest::setUgcTransferHosts({ QStringLiteral("localhost") });
    // The same address and headers that were refused above now pass, so the host list alone makes
    // the difference.
    auto allowed = uploadAction(
        info->map.value("request").toMap().value("headers").toMap(), info->map.value("url").toString(), path);
    wait(*allowed);
    EXPECT_EQ(allowed->results, 1) << qPrintable(allowed->failure.description);
    auto refused = downloadAction(server.url("/cloud/download/1"), dir.filePath("d.png"));
    EXPECT_EQ(refused->failure.errorCode, QNetworkReply::ContentAccessDenied);
}

TEST_F(UgcRequestTest, WithoutAHostListTransfersGoToAnyHttpHost)
{
    pivratest::clearUgcTransferHosts();
    const QString path = writeFile("t.png", "png");
    const QString base = "http://localhost:" + QString::number(server.port());
    // Has to be set before the upload information is requested, because the transfer address is
    // handed out in that reply. The host is the one the previous test saw refused.
    cloud().setTransferBaseUrl(base);
    auto info = uploadInfoMap({ { "folder", "f" }, { "name", "t.png" }, { "size", 3 } });
    wait(*info);
    auto upload = uploadAction(
        info->map.value("request").toMap().value("headers").toMap(), info->map.value("url").toString(), path);
    wait(*upload);
    EXPECT_EQ(upload->results, 1) << qPrintable(upload->failure.description);
    const qint64 id = cloud().addFile("f", "kept.png", "bytes");
    auto download = downloadAction(base + "/cloud/download/" + QString::number(id), dir.filePath("d.png"));
    wait(*download);
    EXPECT_EQ(download->results, 1) << qPrintable(download->failure.description);

    // The scheme check stays.
    auto ftp = downloadAction("ftp://localhost/x", dir.filePath("e.png"));
    EXPECT_EQ(ftp->failure.errorCode, QNetworkReply::ProtocolUnknownError);
    // The one entry is the download that succeeded above, so the ftp address never reached the
    // SDK.
    EXPECT_EQ(control::sdkDownloads().size(), 1);
}

TEST_F(UgcRequestTest, UploadTelemetryCarriesTheRecordsTenKeys)
{
    KUgcResourceInfo record;
    record.name = QStringLiteral("Photo.JPG");
    // Name and suffix differ in case, which shows that the reported format comes from the suffix
    // field and is not cut from the name.
    record.suffix = QStringLiteral("jpg");
    record.appType = 2;
    record.resType = 26;
    record.md5 = QStringLiteral("m5");
    // The size is above 4294967295, the largest 32-bit value, so it would come out wrong if it
    // were narrowed on its way to the text.
    record.size = 5000000000ULL;
    record.cloudFileId = QStringLiteral("99");
    record.errorCode = 4;
    UGCUtil::sendUploadInfo(QStringLiteral("manual"), record);
    // Only the thumbnail list changes between the two events, so it alone turns has_thumb from 0
    // to 1.
    record.localThumbFilePaths = QStringList { QStringLiteral("/t.png") };
    UGCUtil::sendUploadInfo(QStringLiteral("manual"), record);

    const auto events = control::eventsNamed(QStringLiteral("pivra_pivrastore_upload"));
    ASSERT_EQ(events.size(), 2);
    QMap<QString, QString> params = events[0].params;
    // The component entry is not one of the ten keys, so it is taken out before the whole map is
    // compared. Any further key, or a missing one, then fails the test.
    params.remove(QStringLiteral("component"));
    EXPECT_EQ(params,
        (QMap<QString, QString> { { "upload_mode", "manual" }, { "name", "Photo.JPG" }, { "format", "jpg" },
            { "app_type", "2" }, { "res_type", "26" }, { "md5", "m5" }, { "size", "5000000000" },
            { "cloud_fileid", "99" }, { "has_thumb", "0" }, { "upload_eorrocode", "4" } }));
    EXPECT_EQ(events[1].params.value("has_thumb"), "1");
    EXPECT_EQ(events[0].first, 0u);
    EXPECT_EQ(events[0].second, 0u);
    EXPECT_EQ(events[0].probability, 1);
}

} // namespace
