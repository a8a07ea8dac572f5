#include "handlers/ugcresource/ugcservice/kugccloudresourceuploadaction.h"

#include "base/kpromise.h"
#include "base/ktesthooks.h"
#include "control/cloudfilecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "coreapp/kdomainmgr.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "plax/plaxdirs.h"
#include "qlolite/kvymcloudsafesettings.h"
#include "storestub/storestubcloud.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"
#include "support/ugctransferhosts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

using pivra::base::KPromise;
using storestub::StoreStubCloud;

namespace {

const QString kUploadPath = QStringLiteral("/proxy/tools/api/cloud/v2/upload");
const QString kRollbackPath = QStringLiteral("/proxy/tools/api/cloud/v1/delete_file");
const QString kCoreLite = QStringLiteral("kpivracorelite");
const QString kNetworkError = QStringLiteral("failure:4");

QJsonObject parse(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

StoreStubCloud::Rule answerRule(const QByteArray& body, int status = 200)
{
    StoreStubCloud::Rule rule;
    rule.status = status;
    rule.body = body;
    return rule;
}

StoreStubCloud::Rule delayRule(int delayMs)
{
    StoreStubCloud::Rule rule;
    rule.status = 0;
    rule.delayMs = delayMs;
    return rule;
}

template <typename T> bool waitGone(const QPointer<T>& object)
{
    return pivratest::waitFor([&object]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return object.isNull();
    });
}

class UgcCloudUploadActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        QDir().mkpath(plax::dirs::frameworks(QString()) + "/addons/" + kCoreLite);
        ASSERT_TRUE(pivratest::installModule(kCoreLite));
        control::clearCloudFiles();
        control::clearSdkUploads();
        control::clearLog();
        ASSERT_TRUE(server.start());
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        pivratest::setUgcTransferHosts({ QStringLiteral("127.0.0.1") });
        proxy = std::make_unique<KxCloudFileProxyExLib>(nullptr);
        task = std::make_unique<QObject>();
        promisesBefore = pivra::testhooks::livePromiseCount();
    }

    void TearDown() override
    {
        task.reset();
        control::clearCloudFiles();
    }

    StoreStubCloud& cloud() { return server.cloud(); }

    // A step as a task holds it, over a picture record of the file; its answers are logged as
    // "progress:<p>", "success" and "failure:<code>".
    KUgcCloudResourceUploadAction* makeStep(const QString& path, quint64 size)
    {
        return makeStepWith(proxy.get(), path, size);
    }

    KUgcCloudResourceUploadAction* makeStepWith(
        KxCloudFileProxyExLib* cloudFileProxy, const QString& path, quint64 size)
    {
        auto* step = new KUgcCloudResourceUploadAction(cloudFileProxy);
        step->setParent(task.get());
        record = std::make_shared<KUgcResourceInfo>();
        record->resType = KUgcEnum::PICTURE;
        record->localFilePath = path;
        record->size = size;
        record->md5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        record->sha1 = QStringLiteral("sha1-of-the-file");
        record->sha256 = QStringLiteral("sha256-of-the-file");
        step->setResInfo(record);
        step->progressCallback = [this](KUgcResourceInfo, int p) { calls << QStringLiteral("progress:%1").arg(p); };
        step->successCallback = [this](KUgcResourceInfo r) {
            calls << "success";
            reported = r;
        };
        step->failureCallback = [this](KUgcResourceInfo r) {
            calls << QStringLiteral("failure:%1").arg(r.errorCode);
            reported = r;
        };
        return step;
    }

    KUgcCloudResourceUploadAction* makeStep(const QByteArray& content)
    {
        return makeStep(writeFile(QStringLiteral("photo.png"), content), quint64(content.size()));
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    // Only the answers, without progress.
    QStringList outcomes() const
    {
        QStringList list;
        for (const QString& call : calls) {
            if (!call.startsWith(QLatin1String("progress:")))
                list << call;
        }
        return list;
    }

    bool waitOutcome()
    {
        return pivratest::waitFor([this]() { return !outcomes().isEmpty(); });
    }

    int transferRequests() const
    {
        int n = 0;
        for (const storestub::RecordedRequest& request : server.requests())
            n += request.path.startsWith(QLatin1String("/cloud/transfer/")) ? 1 : 0;
        return n;
    }

    // Every chain the step started has ended and released its promise.
    void expectChainsEnded()
    {
        const bool ended = pivratest::waitFor([this]() {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pivra::testhooks::livePromiseCount() == promisesBefore;
        });
        EXPECT_TRUE(ended) << pivra::testhooks::livePromiseCount() - promisesBefore << " promise(s) left alive";
    }

    storestub::StoreStubServer server;
    QTemporaryDir dir;
    std::unique_ptr<KxCloudFileProxyExLib> proxy;
    std::unique_ptr<QObject> task;
    std::shared_ptr<KUgcResourceInfo> record;
    KUgcResourceInfo reported;
    QStringList calls;
    int promisesBefore = 0;
};

TEST_F(UgcCloudUploadActionTest, WithoutAProxyOrALocalFileItFailsAtOnceAndSendsNothing)
{
    const QString file = writeFile(QStringLiteral("a.png"), "png");
    const struct {
        const char* name;
        bool withProxy;
        QString path;
    } cases[] = {
        { "no proxy", false, file },
        { "no file", true, dir.filePath(QStringLiteral("missing.png")) },
        { "a folder", true, dir.path() },
        { "no path", true, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        makeStepWith(c.withProxy ? proxy.get() : nullptr, c.path, 3)->exec();
        EXPECT_EQ(calls, QStringList { QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode) });
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(control::sdkUploads().isEmpty());
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, FreeSpaceOfTheCloudFolderMustHoldTheFile)
{
    const QByteArray content = randomBytes(1000);
    control::setCloudUserId(QStringLiteral("user-7"));
    {
        KVymCloudSafeSettings settings;
        settings.beginGroup(QStringLiteral("UserCenter"));
        settings.beginGroup(QStringLiteral("user-7"));
        settings.setValue(QStringLiteral("syncFileRoot"), dir.path());
        settings.endGroup();
        settings.endGroup();
        settings.sync();
    }
    const qint64 size = content.size();
    const struct {
        const char* name;
        std::optional<qint64> free; // the real disk's when unset
        quint64 recordSize;
        bool passes;
    } cases[] = {
        { "exactly the size", size, quint64(size), true },
        { "one byte less", size - 1, quint64(size), false },
        { "none at all", 0, quint64(size), false },
        { "an unknown amount", -1, quint64(size), true },
        { "the real disk, a small file", std::nullopt, quint64(size), true },
        { "the real disk, more than any disk", std::nullopt, quint64(1) << 62, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        server.clearRequests();
        KUgcCloudResourceUploadAction* step = makeStep(content);
        QStringList measuredFolders;
        pivra::testhooks::setFreeBytes([&](const QString& folder) {
            measuredFolders << folder;
            return c.free;
        });
        record->size = c.recordSize;
        step->exec();
        pivra::testhooks::setFreeBytes({});
        EXPECT_EQ(measuredFolders, QStringList { dir.path() });
        if (c.passes) {
            ASSERT_TRUE(waitOutcome());
            EXPECT_EQ(outcomes(), QStringList { "success" });
        } else {
            EXPECT_EQ(calls, QStringList { "failure:11" }) << "reported at once";
            EXPECT_EQ(record->errorCode, KUgcEnum::CLOUD_CACHE_IS_FULL_ERROR);
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, UploadsTheFileInThreeRequestsAndNamesTheNewCloudFile)
{
    cloud().setNextIds(7, 12345, 1);
    const QByteArray content = randomBytes(300000);
    KUgcCloudResourceUploadAction* step = makeStep(content);
    step->exec();
    EXPECT_TRUE(calls.isEmpty()) << "nothing reported inside exec()";
    ASSERT_TRUE(waitOutcome());
    ASSERT_EQ(outcomes(), QStringList { "success" }) << qPrintable(calls.join(' '));

    const auto upload = server.requestsTo(kUploadPath);
    ASSERT_EQ(upload.size(), 2);
    const QJsonObject info = parse(upload[0].body);
    const QString folder = UGCPath::getCloudDirPath(KUgcEnum::PICTURE).replace('|', '/');
    ASSERT_TRUE(folder.contains('/')) << "the fixture's type has a nested folder";
    EXPECT_EQ(info.value("folder").toString(), folder);
    EXPECT_EQ(info.value("sha256").toString(), "sha256-of-the-file");
    EXPECT_EQ(info.value("size").toVariant().toLongLong(), content.size());
    const QString name = info.value("name").toString();
    EXPECT_TRUE(name.startsWith(UGCUtil::translateResType(KUgcEnum::PICTURE) + '_')) << qPrintable(name);
    EXPECT_TRUE(name.endsWith("_d41d8cd98f00b204e9800998ecf8427e.png")) << qPrintable(name);
    EXPECT_EQ(info.keys(), (QStringList { "folder", "name", "sha256", "size" }));

    // The commit names what the transfer answered; the server accepts only a matching commit.
    const QJsonObject commit = parse(upload[1].body);
    EXPECT_EQ(commit.value("name").toString(), name);
    EXPECT_EQ(commit.value("size").toVariant().toLongLong(), content.size());
    EXPECT_EQ(commit.value("sha1").toString(), "sha1-of-the-file");
    EXPECT_EQ(commit.value("parentid").toVariant().toLongLong(), 7);
    EXPECT_EQ(commit.value("store").toObject().value("provider").toString(), "storestub");
    EXPECT_FALSE(commit.value("key").toString().isEmpty());
    EXPECT_FALSE(commit.value("etag").toString().isEmpty());

    EXPECT_EQ(transferRequests(), 1);
    ASSERT_EQ(cloud().fileCount(), 1);
    const StoreStubCloud::File file = cloud().file(12345);
    EXPECT_TRUE(file.bytes == content) << "the cloud holds " << file.bytes.size() << " bytes";
    EXPECT_EQ(file.folder, folder);
    EXPECT_EQ(record->cloudFileId, "12345");
    EXPECT_EQ(reported.cloudFileId, "12345");

    // The transfer's 100 shows as 99; 100 comes once, right before success.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.mid(calls.size() - 3), (QStringList { "progress:99", "progress:100", "success" }));
    EXPECT_EQ(calls.count("progress:100"), 1);
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, AFailedOrIncompleteInformationAnswerStopsBeforeTheTransfer)
{
    const struct {
        const char* name;
        QByteArray body;
        int status;
    } cases[] = {
        { "no request", R"({"data":{"url":"http://127.0.0.1/t","parent_id":1}})", 200 },
        { "no url", R"({"data":{"request":{"headers":{}},"parent_id":1}})", 200 },
        { "no parent_id", R"({"data":{"request":{"headers":{}},"url":"http://127.0.0.1/t"}})", 200 },
        { "no data", R"({"result":"ok"})", 200 },
        { "not json", "<html>", 200 },
        { "server error", R"({"result":"error"})", 500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        cloud().clearRules();
        cloud().setRule(StoreStubCloud::UploadInfo, answerRule(c.body, c.status));
        makeStep(QByteArray("png"))->exec();
        ASSERT_TRUE(waitOutcome());
        EXPECT_EQ(calls, QStringList { kNetworkError });
        EXPECT_EQ(record->errorCode, KUgcEnum::CLOUD_NETWORK_ERROR);
    }
    EXPECT_TRUE(control::sdkUploads().isEmpty()) << "no transfer and no commit";
    EXPECT_EQ(transferRequests(), 0);
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, TheInformationNamesTheTransferAndItsReplyEntries)
{
    const QString transferPath = QStringLiteral("/t/scripted");
    storestub::ScriptedResponse transferAnswer;
    transferAnswer.body = R"({"result":"ok"})";
    transferAnswer.headers = { { "x-key", "K-x" }, { "b", "K-b" }, { "k", "K-k" }, { "etag", "E-1" }, { "empty", "" } };
    server.setResponse(QStringLiteral("POST"), transferPath, transferAnswer);
    const struct {
        const char* argsKey; // nullptr: no "response" object
        const char* key; // nullptr: fails before the commit
        const char* argsEtag = "headers.etag";
    } cases[] = {
        { "headers.x-key", "K-x" },
        { "a.b.c", "K-b" },
        { ".k", "K-k" },
        // Header names are blind to case.
        { "headers.X-Key", "K-x", "headers.ETag" },
        { "HEADERS.X-KEY", "K-x", "Headers.ETAG" },
        { "headers.missing", nullptr },
        { "nodot", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
        // An empty entity tag is never committed.
        { "headers.x-key", nullptr, "headers.missing" },
        { "headers.x-key", nullptr, "etag" },
        { "headers.x-key", nullptr, "headers.empty" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argsKey ? c.argsKey : "no response object");
        calls.clear();
        server.clearRequests();
        control::clearSdkUploads();
        QJsonObject data { { "request", QJsonObject { { "headers", QJsonObject { { "X-Given", "given value" } } } } },
            { "url", server.url(transferPath) }, { "parent_id", 3 }, { "store", QJsonObject { { "s", 1 } } } };
        if (c.argsKey)
            data.insert("response", QJsonObject { { "args_key", c.argsKey }, { "args_etag", c.argsEtag } });
        cloud().clearRules();
        cloud().setRule(StoreStubCloud::UploadInfo,
            answerRule(QJsonDocument(QJsonObject { { "data", data } }).toJson(QJsonDocument::Compact)));
        cloud().setRule(StoreStubCloud::Commit, answerRule(R"({"data":{"id":5}})"));
        const QByteArray content = randomBytes(5000);
        makeStep(content)->exec();
        ASSERT_TRUE(waitOutcome());

        // The transfer went where the information said, with its headers and the file's bytes.
        const auto sent = control::sdkUploads();
        ASSERT_GE(sent.size(), 1);
        EXPECT_EQ(sent[0].urls, QStringList { server.url(transferPath) });
        EXPECT_EQ(sent[0].headers, (QVariantMap { { "X-Given", "given value" } }));
        const auto atServer = server.requestsTo(transferPath);
        ASSERT_EQ(atServer.size(), 1);
        EXPECT_EQ(atServer[0].headers.value("x-given"), "given value");
        EXPECT_EQ(atServer[0].headers.value("content-length").toInt(), content.size());

        const auto commits = server.requestsTo(kUploadPath).mid(1);
        if (!c.key) {
            EXPECT_EQ(outcomes(), QStringList { kNetworkError });
            EXPECT_TRUE(commits.isEmpty());
            continue;
        }
        EXPECT_EQ(outcomes(), QStringList { "success" });
        ASSERT_EQ(commits.size(), 1);
        const QJsonObject commit = parse(commits[0].body);
        EXPECT_EQ(commit.value("key").toString(), c.key);
        EXPECT_EQ(commit.value("etag").toString(), "E-1");
        EXPECT_EQ(commit.value("parentid").toVariant().toLongLong(), 3);
        EXPECT_EQ(commit.value("store").toObject(), (QJsonObject { { "s", 1 } }));
        EXPECT_EQ(record->cloudFileId, "5");
    }
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, ACommitWithoutAnIdFailsAndItsUndoDeletesNothing)
{
    const struct {
        const char* name;
        bool zeroId;
        int status; // 0: the cloud's own answer
    } cases[] = {
        { "id 0", true, 0 },
        { "commit refused", false, 500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        cloud().clearRules();
        cloud().setCommitAnswersZeroId(c.zeroId);
        if (c.status)
            cloud().setRule(StoreStubCloud::Commit, answerRule("{}", c.status));
        QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(2000));
        step->exec();
        ASSERT_TRUE(waitOutcome());
        EXPECT_EQ(outcomes(), QStringList { kNetworkError });
        EXPECT_FALSE(calls.contains("progress:100"));
        EXPECT_TRUE(record->cloudFileId.isEmpty());

        step->unExec();
        EXPECT_TRUE(waitGone(step));
    }
    EXPECT_TRUE(server.requestsTo(kRollbackPath).isEmpty());
    EXPECT_EQ(cloud().fileCount(), 0);
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, UndoAfterSuccessDeletesTheFileOnceAndOutlivesTheTask)
{
    // Ids past 2^53 would change on their way through a double.
    cloud().setNextIds(9007199254740993LL, 9007199254740995LL, 1);
    control::setCorpSpecialGroupId(QStringLiteral("9007199254740997"));
    QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(4000));
    step->exec();
    ASSERT_TRUE(waitOutcome());
    ASSERT_EQ(outcomes(), QStringList { "success" });
    EXPECT_EQ(record->cloudFileId, "9007199254740995");
    EXPECT_TRUE(server.requestsTo(kUploadPath).value(1).body.contains("\"parentid\": 9007199254740993"));

    cloud().setRule(StoreStubCloud::RollbackDelete, delayRule(300));
    // Signed out by now: the group read at the upload still names the file's place.
    control::setCorpSpecialGroupId(QString());
    step->unExec();
    step->unExec(); // a second undo sends no second delete
    EXPECT_EQ(step->parent(), nullptr);
    task.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(step.isNull()) << "the step waits for the delete's answer";

    EXPECT_TRUE(waitGone(step));
    const auto deletions = cloud().deletions();
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(deletions[0].operation, StoreStubCloud::RollbackDelete);
    EXPECT_EQ(deletions[0].fileId, 9007199254740995LL);
    EXPECT_EQ(deletions[0].groupId, 9007199254740997LL);
    EXPECT_TRUE(deletions[0].found);
    EXPECT_EQ(cloud().fileCount(), 0);
    const auto sent = server.requestsTo(kRollbackPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].body.contains("\"file_id\": 9007199254740995")) << sent[0].body.constData();
    EXPECT_EQ(sent[0].headers.value("content-type"), "application/json; charset=utf8");
    EXPECT_EQ(outcomes(), QStringList { "success" }) << "an undo reports nothing";
    EXPECT_TRUE(control::findLogLines(QStringLiteral("KUgcCloudResourceUploadAction")).isEmpty());
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, AFailedRollbackDeleteIsLoggedWithTheFileId)
{
    const struct {
        const char* name;
        int status;
        QByteArray body;
    } cases[] = {
        { "server error", 500, R"({"result":"error"})" },
        { "refused", 200, R"({"result":"error"})" },
    };
    qint64 fileId = 800;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        control::clearLog();
        cloud().clearRules();
        cloud().setNextIds(1, ++fileId, 1);
        control::setCorpSpecialGroupId(QStringLiteral("not a number"));
        QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(100));
        step->exec();
        ASSERT_TRUE(waitOutcome());
        cloud().setRule(StoreStubCloud::RollbackDelete, answerRule(c.body, c.status));
        step->unExec();
        EXPECT_TRUE(waitGone(step)) << "the step ends itself after a failed delete too";
        const auto lines = control::findLogLines(QStringLiteral("KUgcCloudResourceUploadAction"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].text.contains(QString::number(fileId))) << qPrintable(lines[0].text);
        const QJsonObject body = parse(server.requestsTo(kRollbackPath).last().body);
        EXPECT_EQ(body.value("group_id").toVariant().toLongLong(), 0) << "a group id that is no number";
        EXPECT_EQ(body.value("file_id").toVariant().toLongLong(), fileId);
    }

    // The proxy gone after the upload (its service went): the delete goes out all the same, with the
    // group id read while the proxy lived.
    calls.clear();
    cloud().clearRules();
    cloud().setNextIds(1, ++fileId, 1);
    control::setCorpSpecialGroupId(QStringLiteral("42"));
    QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(100));
    step->exec();
    ASSERT_TRUE(waitOutcome());
    ASSERT_EQ(outcomes(), QStringList { "success" });
    const int sent = server.requestsTo(kRollbackPath).size();
    proxy.reset();
    step->unExec();
    EXPECT_TRUE(waitGone(step));
    ASSERT_EQ(server.requestsTo(kRollbackPath).size(), sent + 1);
    EXPECT_EQ(parse(server.requestsTo(kRollbackPath).last().body).value("group_id").toVariant().toLongLong(), 42);
    EXPECT_FALSE(cloud().hasFile(fileId));
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, UndoDuringTheTransferIgnoresItsAnswerAndCommitsNothing)
{
    cloud().setRule(StoreStubCloud::Transfer, delayRule(400));
    QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(20000));
    step->exec();
    ASSERT_TRUE(pivratest::waitFor([]() { return control::sdkUploads().size() == 1; }));
    step->unExec();
    EXPECT_TRUE(waitGone(step)) << "no id yet: the step goes at once";

    // The transfer still arrives; its answer finds the upload undone.
    ASSERT_TRUE(pivratest::waitFor([this]() { return !cloud().pendingTransfers().isEmpty(); }));
    expectChainsEnded();
    pivratest::waitFor([]() { return false; }, 100);
    EXPECT_TRUE(outcomes().isEmpty()) << qPrintable(calls.join(' '));
    EXPECT_EQ(server.requestsTo(kUploadPath).size(), 1) << "no commit";
    EXPECT_TRUE(server.requestsTo(kRollbackPath).isEmpty());
    EXPECT_EQ(cloud().fileCount(), 0);
}

TEST_F(UgcCloudUploadActionTest, UndoWhileTheCommitIsOnItsWayDeletesTheFileTheCommitNames)
{
    cloud().setNextIds(1, 9007199254740999LL, 1);
    cloud().setRule(StoreStubCloud::Commit, delayRule(400));
    QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(20000));
    step->exec();
    ASSERT_TRUE(pivratest::waitFor([]() { return control::sdkUploads().size() == 2; })) << "commit sent";
    step->unExec();
    task.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(step.isNull()) << "the step waits for the commit's answer";

    EXPECT_TRUE(waitGone(step));
    ASSERT_EQ(cloud().deletions().size(), 1);
    EXPECT_EQ(cloud().deletions()[0].fileId, 9007199254740999LL);
    EXPECT_EQ(cloud().fileCount(), 0) << "the new file is not left behind";
    EXPECT_TRUE(outcomes().isEmpty()) << qPrintable(calls.join(' '));
    EXPECT_TRUE(record->cloudFileId.isEmpty());
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, EveryChainEndsWhenTheStepDiesWithItsTaskMidway)
{
    const struct {
        const char* name;
        StoreStubCloud::Operation held;
        int sdkUploadsWhenHeld;
        int deletions;
    } cases[] = {
        { "during the information request", StoreStubCloud::UploadInfo, 0, 0 },
        { "during the transfer", StoreStubCloud::Transfer, 1, 0 },
        // The commit's file belongs to nobody once the step is gone: it is deleted again.
        { "during the commit", StoreStubCloud::Commit, 2, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        server.clearRequests();
        control::clearSdkUploads();
        cloud().clearRules();
        cloud().setRule(c.held, delayRule(300));
        task = std::make_unique<QObject>();
        makeStep(randomBytes(3000))->exec();
        ASSERT_TRUE(pivratest::waitFor([&c]() { return control::sdkUploads().size() == c.sdkUploadsWhenHeld; }));
        pivratest::waitFor([]() { return false; }, 50);
        const int deletionsBefore = cloud().deletions().size();
        task.reset();
        expectChainsEnded();
        EXPECT_TRUE(pivratest::waitFor([&]() { return cloud().deletions().size() == deletionsBefore + c.deletions; }));
        EXPECT_EQ(cloud().fileCount(), 0);
        EXPECT_TRUE(outcomes().isEmpty()) << qPrintable(calls.join(' '));
    }
}

TEST_F(UgcCloudUploadActionTest, ATransferUrlOfAnotherHostOrSchemeSendsNothing)
{
    const QString port = QString::number(server.port());
    const QString bases[] = {
        "http://localhost:" + port,
        "ftp://127.0.0.1:" + port,
        "http://127.0.0.1.attacker.example:" + port,
    };
    for (const QString& base : bases) {
        SCOPED_TRACE(base.toStdString());
        calls.clear();
        cloud().setTransferBaseUrl(base);
        makeStep(randomBytes(500))->exec();
        ASSERT_TRUE(waitOutcome());
        EXPECT_EQ(calls, QStringList { kNetworkError });
    }
    EXPECT_TRUE(control::sdkUploads().isEmpty()) << "neither a transfer nor a commit";
    EXPECT_EQ(transferRequests(), 0);
    EXPECT_TRUE(cloud().pendingTransfers().isEmpty());
    expectChainsEnded();
}

TEST_F(UgcCloudUploadActionTest, UndoDeletesOnlyTheFileThisStepUploaded)
{
    // A record may arrive naming a cloud file already; a failed upload must not delete it.
    const qint64 existing = cloud().addFile(QStringLiteral("My Template"), QStringLiteral("old.docx"), "old");
    cloud().setRule(StoreStubCloud::Transfer, answerRule("{}", 500));
    QPointer<KUgcCloudResourceUploadAction> step = makeStep(randomBytes(100));
    record->cloudFileId = QString::number(existing);
    step->exec();
    ASSERT_TRUE(waitOutcome());
    EXPECT_EQ(outcomes(), QStringList { kNetworkError });
    step->unExec();
    EXPECT_TRUE(waitGone(step));
    EXPECT_TRUE(server.requestsTo(kRollbackPath).isEmpty());
    EXPECT_TRUE(cloud().hasFile(existing));
    expectChainsEnded();
}

} // namespace
