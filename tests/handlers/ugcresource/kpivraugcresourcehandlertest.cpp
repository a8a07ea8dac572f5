/*
 * Tests the page-facing UGC handler along the path a page uses: call() sends JSON for a
 * "pivra.ugc." method into the web view container, the return value is the immediate answer, and
 * later answers and events are read from the container's recorded page callbacks. Behind the
 * handler a service runs its tasks against a stub cloud and stubbed account, storage and dialog
 * controls. Several tests hold one stub operation to stop a task at a known step, then cancel it,
 * let it time out or delete an owner, and check what is left in the cloud and what reached the
 * page.
 */
#include "handlers/ugcresource/kpivraugcresourcehandler.h"

#include "control/cloudfilecontrol.h"
#include "control/kpivrabasecontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "handlers/ugcresource/ugcservice/kpivraresourceugcservice.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourceuploadaction.h"
#include "handlers/ugcresource/ugcservice/kugcservicetask.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxwebviewcontainer.h"
#include "support/filedialoganswerer.h"
#include "support/stubjsapi.h"
#include "support/ugcsteplog.h"
#include "support/ugcsteptest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kTenMiB = 10485760;

using storestub::StoreStubCloud;

using pivratest::setUgcStepTimeout;

// Text that is not a JSON object parses to an empty one. The tests rely on this: an expected
// QJsonObject {} stands for a call that returned no object directly and may answer later through
// its callback.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QImage pictureOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

QJsonObject codeResult(int code, const char* key)
{
    return { { "code", code }, { "codeMsg", key } };
}

// The API object, keeping what the handler hands it.
class RecordingApi : public pivratest::StubJsApi {
    Q_OBJECT
public:
    using pivratest::StubJsApi::insertOnlineResource;
    using pivratest::StubJsApi::StubJsApi;
    // Records the call instead of passing it on. The using declaration above keeps the base
    // class's other overloads visible, which this override would otherwise hide.
    void insertOnlineResource(const ResourceInfo& info) override { inserted << info; }

    QList<ResourceInfo> inserted;
    QList<int> published;

protected slots:
    void publishMsg(pivra::FunctionError error, const QString&) override { published << int(error); }
};

// Deleting api also deletes handler, its child, and with it the service and tasks below. A test
// may delete handler alone, since a destroyed child leaves its parent's list, but one that deletes
// api must set it to null for TearDown().
class UgcHandlerTest : public pivratest::UgcStepTest {
protected:
    void SetUp() override
    {
        UgcStepTest::SetUp();
        control::setAccountState(control::AccountState());
        api = new RecordingApi(&container, nullptr);
        handler = new KPivraUgcResourceHandler(api, api);
        api->setHandler(QStringLiteral("pivra.ugc"), handler);
    }
    void TearDown() override
    {
        // Deleting null is allowed, which covers the test that destroys api itself. The time-out
        // is reset in case a test stopped early with one set.
        delete api;
        setUgcStepTimeout(QVariant());
        UgcStepTest::TearDown();
    }

    // The return value is only what the method answers on the spot. With a callback name, results
    // can come later as page messages and this value is then empty; validation errors still come
    // back here.
    QJsonObject call(const QString& method, const QJsonObject& args, const QString& callback = QString())
    {
        return parse(container.callFromPage(QStringLiteral("pivra.ugc.") + method, json(args), callback));
    }

    // Every payload sent to the page function name so far, parsed.
    QList<QJsonObject> sentTo(const QString& name) const
    {
        QList<QJsonObject> list;
        for (const KxPageMessage& message : container.pageCallbacks()) {
            if (message.function == name)
                list << parse(message.payload);
        }
        return list;
    }
    // Names of the page functions called, in order.
    QStringList functionsCalled() const
    {
        QStringList names;
        for (const KxPageMessage& message : container.pageCallbacks())
            names << message.function;
        return names;
    }
    // Counts all messages recorded so far, not those since this call: an earlier one of the same
    // name satisfies it, unless the test takes the messages first or asks for a higher count.
    bool waitSent(const QString& name, int count = 1)
    {
        return pivratest::waitFor([&] { return sentTo(name).size() >= count; }, 15000);
    }

    QString fileOfSize(const QString& name, qint64 size)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing data, so even the 10 MiB file for the limit check is
        // made at once.
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    QString fileWith(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QJsonObject resInfo(const char* resType, const char* appType = "vym")
    {
        return { { "resType", resType }, { "appType", appType } };
    }
    QJsonObject upload(const QJsonObject& info)
    {
        return call("uploadUgcResource", { { "resInfo", info } }, "onUpload");
    }

    // Whether no task is left, once tasks deleted later are gone.
    bool noTaskLeft() const
    {
        // handler must still exist here, while a missing service counts as no task left. Finished
        // tasks are deleted later, so each poll sends the pending deferred deletes; without that
        // they would still be found as children.
        return pivratest::waitFor([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto* service = handler->findChild<KPivraResourceUgcService*>();
            return !service || service->findChildren<KUgcServiceTask*>().isEmpty();
        });
    }

    // A picture the user uploaded earlier: its cloud file and store record, and the page's record.
    QJsonObject storedPicture(qint64* fileId)
    {
        *fileId = cloud().addFile(QStringLiteral("ugc"), QStringLiteral("7.png"), "bytes");
        // Store and cloud assign their own ids, so both are read back and placed in the page's
        // record as text; the delete tests need them to match exactly this file and this record.
        const qint64 recordId = cloud().addRecord(QJsonObject { { "mb_name", "7.png" } });
        QJsonObject info = resInfo("picture");
        info.insert("id", QString::number(recordId));
        info.insert("suffix", "png");
        info.insert("cloudFileId", QString::number(*fileId));
        return info;
    }

    QString pictureFile(const QString& name = QStringLiteral("photo.png"))
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A picture upload started by the page; ready once a request of operation is held at the store.
    struct HeldUpload {
        QString taskId;
        QPointer<KUgcCloudResourceUploadAction> uploadStep; // ends itself once its undo is done
    };
    HeldUpload uploadHeldAt(StoreStubCloud::Operation operation)
    {
        // The hold is set before the upload starts, since otherwise the request could pass before
        // the stub is told to keep it. Once exactly one request is held, the upload stands still
        // at a known step. The step object is looked up now because it outlives a deleted handler
        // and could not be found as its child afterwards.
        cloud().hold(operation);
        fileDialog.chosenFile = pictureFile();
        upload(resInfo("picture"));
        HeldUpload held;
        EXPECT_TRUE(waitSent("onUpload"));
        if (!sentTo("onUpload").isEmpty())
            held.taskId = sentTo("onUpload").last().value("result").toObject().value("taskId").toString();
        EXPECT_TRUE(pivratest::waitFor([&] { return cloud().heldCount(operation) == 1; }, 15000));
        const QList<KUgcCloudResourceUploadAction*> steps = handler->findChildren<KUgcCloudResourceUploadAction*>();
        EXPECT_EQ(steps.size(), 1);
        held.uploadStep = steps.value(0);
        return held;
    }
    static bool waitGone(const QPointer<KUgcCloudResourceUploadAction>& step)
    {
        // A QPointer turns null when the step is destroyed, which for a step that still undoes its
        // work may be well after the cancel or the deletion of its handler.
        return pivratest::waitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return step.isNull();
            },
            15000);
    }

    // Null unless exactly one task exists, so a leftover task from an earlier call makes the
    // caller's assertion fail rather than pick the wrong one.
    KUgcServiceTask* onlyTask() const
    {
        const auto* service = handler->findChild<KPivraResourceUgcService*>();
        const QList<KUgcServiceTask*> tasks
            = service ? service->findChildren<KUgcServiceTask*>() : QList<KUgcServiceTask*>();
        return tasks.size() == 1 ? tasks.first() : nullptr;
    }

    QTemporaryDir dir;
    KxWebViewContainer container;
    RecordingApi* api = nullptr;
    KPivraUgcResourceHandler* handler = nullptr;
    pivratest::FileDialogAnswerer fileDialog;
};

TEST_F(UgcHandlerTest, RefusesRecordsWithoutTypesOrIds)
{
    const QJsonObject typeError { { "callstatus", "error" }, { "errormsg", "input json invalid. resInfo.resType." } };
    const QJsonObject appError { { "callstatus", "error" }, { "errormsg", "input json invalid. resInfo.appType." } };
    const QJsonObject idError { { "callstatus", "error" },
        { "errormsg", "input json invalid. resInfo.id/name/cloudFileId could not be empty." } };
    const QJsonObject full { { "resType", "picture" }, { "appType", "vym" }, { "id", "7" }, { "suffix", "png" },
        { "cloudFileId", "9" } };
    // The rows also fix the order of the checks: type first, then app type, then the ids. A
    // numeric resType of 26 is refused like a missing type, while "PICTURE" passes the type check
    // and fails only for its absent appType; an empty cloudFileId is not reported as long as
    // appType is missing too.
    const struct {
        const char* method;
        QJsonValue info;
        QJsonObject answer;
    } cases[] = {
        { "uploadUgcResource", QJsonObject {}, typeError },
        { "uploadUgcResource", QJsonObject { { "resType", 26 }, { "appType", "vym" } }, typeError },
        { "uploadUgcResource", "not an object", typeError },
        { "uploadUgcResource", QJsonObject { { "resType", "PICTURE" } }, appError },
        { "insertUgcResource", QJsonObject { { "appType", "vym" } }, typeError },
        { "insertUgcResource", QJsonObject { { "resType", "font" }, { "id", "7" }, { "cloudFileId", "" } }, appError },
        { "insertUgcResource", QJsonObject { { "resType", "font" }, { "appType", "pdf" }, { "id", "7" } }, idError },
        { "deleteUgcResource", QJsonObject { { "resType", "font" }, { "appType", "pdf" }, { "cloudFileId", "9" } },
            idError },
        { "deleteUgcResource", QJsonObject { { "appType", "pdf" } }, typeError },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + QJsonDocument(QJsonArray { c.info }).toJson().toStdString());
        EXPECT_EQ(call(c.method, { { "resInfo", c.info } }, "onAnswer"), c.answer);
    }
    EXPECT_EQ(call("cancelUgcTask", { { "taskId", "" } }),
        (QJsonObject { { "callstatus", "error" }, { "errormsg", "input json invalid. taskId." } }));
    // Refusal must come before any side effect: no dialog was opened, and the errors came back
    // directly even where a callback was named.
    EXPECT_TRUE(fileDialog.dialogs.isEmpty());
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

TEST_F(UgcHandlerTest, RealDialogOffersTheTypesSuffixesAndCancelAnswersInTheResult)
{
    const QString typeName = UGCUtil::translateResType(KUgcEnum::TABLE);
    const QString pictureName = UGCUtil::translateResType(KUgcEnum::PICTURE);

    // No chosenFile is set, so the dialog is answered with a cancel. The result then comes back
    // directly with code 1 instead of through onUpload, and no task is created.
    EXPECT_EQ(upload(resInfo("table")),
        (QJsonObject {
            { "callstatus", "ok" }, { "errormsg", "success" }, { "result", codeResult(1, "user_cancel") } }));
    EXPECT_EQ(upload(resInfo("picture")).value("result").toObject(), codeResult(1, "user_cancel"));

    const QString home = QDir::home().absolutePath();
    EXPECT_EQ(fileDialog.dialogs,
        (QStringList { QStringLiteral("select%1|%1 (*.)").arg(typeName),
            QStringLiteral("select%1|%1 (*.jpg *.png *.gif)").arg(pictureName) }));
    EXPECT_EQ(fileDialog.folders, (QStringList { home, home }));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
    EXPECT_EQ(handler->findChild<KPivraResourceUgcService*>()->findChildren<KUgcServiceTask*>().size(), 0);
}

TEST_F(UgcHandlerTest, PageNamedFilesMustBeTheUsersRegularFilesInAllowedFolders)
{
    // Only the folder "allowed" is an upload root; the temporary folder is then no longer one.
    const QString allowed = QDir(dir.path()).filePath("allowed");
    const QString outside = QDir(dir.path()).filePath("outside");
    QDir().mkpath(allowed);
    QDir().mkpath(outside);
    {
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kpivracommon"));
        settings.setValue(QStringLiteral("ugcUploadRoots"), QStringList { allowed });
        settings.endGroup();
    }
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString table = write(allowed + "/table.xlsx", "exported table");
    const QString thumb = allowed + "/thumb.png";
    ASSERT_TRUE(pictureOf(QSize(40, 30)).save(thumb, "PNG"));
    const QString secret = write(outside + "/secret.png", "private");
    QFile::copy(thumb, outside + "/thumb.png");
    // The links and the pipe are ways in which a name inside the allowed folder can lead to
    // something else: out.png leads outside, null.png to a device, and pipe.png is a FIFO, on
    // which a plain open for reading would wait for a writer. in.png stays inside and is accepted
    // further down.
    QFile::link(outside + "/thumb.png", allowed + "/out.png");
    QFile::link("/dev/null", allowed + "/null.png");
    QFile::link(thumb, allowed + "/in.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(allowed + "/pipe.png").constData(), 0600), 0);
    const QString foreign = write(allowed + "/foreign.png", "another user's");
    // Giving a file to another user takes privilege, so the foreign-owner path is added only when
    // chown() worked.
    const bool chowned = ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;
    const QString ugcFolder = UGCPath::getDownloadSavedDirPath(
        KUgcResourceInfo::fromMap({ { "resType", "picture" }, { "id", "7" }, { "md5", "abc" } }));
    const QString downloaded = QDir(ugcFolder).filePath(QStringLiteral("7.png"));
    QFile::copy(thumb, downloaded);
    // A name of its own: the temporary folder is shared with other test runs.
    QTemporaryFile temporary(QDir::tempPath() + "/pivra-ugc-handler-XXXXXX.png");
    ASSERT_TRUE(temporary.open());
    temporary.write("temporary");
    temporary.close();
    const QString tempFile = temporary.fileName();
    // A relative name of a file in an allowed folder: it would name it only through the working folder.
    write(allowed + "/relative.png", "relative");
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(allowed));

    // The path with ".." has an allowed prefix but resolves outside, allowed itself is a folder,
    // and tempFile is refused because the setting replaces the default roots.
    QStringList refused = { secret, allowed + "/../outside/secret.png", allowed + "/out.png", allowed,
        allowed + "/null.png", allowed + "/pipe.png", allowed + "/missing.png", tempFile, "relative.png" };
    if (chowned)
        refused << foreign;
    const QJsonObject fileError { { "callstatus", "error" },
        { "errormsg",
            "input json invalid. resInfo.localFilePath must name a regular file of the user in the UGC folder, the "
            "temporary folder or an upload root." } };
    const QJsonObject thumbError { { "callstatus", "error" },
        { "errormsg",
            "input json invalid. resInfo.localThumbFilePaths must name regular files of the user in the UGC folder, "
            "the temporary folder or an upload root." } };
    // Each path is tried twice, as the file beside a good thumbnail and as the second thumbnail
    // beside a good file. The error can then only be due to the path, and a good first thumbnail
    // must not end the check.
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        QJsonObject info = resInfo("table", "calvo");
        info.insert("localFilePath", path);
        info.insert("localThumbFilePaths", QJsonArray { thumb });
        EXPECT_EQ(upload(info), fileError);
        info.insert("localFilePath", table);
        info.insert("localThumbFilePaths", QJsonArray { thumb, path });
        EXPECT_EQ(upload(info), thumbError);
    }
    // The working folder belongs to the whole process, so it is put back before the uploads that
    // follow.
    QDir::setCurrent(workingFolder);
    EXPECT_TRUE(container.pageCallbacks().isEmpty()) << "nothing was asked or sent";
    EXPECT_TRUE(fileDialog.dialogs.isEmpty());
    EXPECT_FALSE(control::cloudEntryCalls().contains("GetCloudStorageInfo"));

    // A table with its thumbnail, one named through a link that stays inside, a downloaded file.
    const struct {
        QString file;
        QString thumbnail;
        const char* resType;
    } accepted[] = {
        { table, thumb, "table" },
        { table, allowed + "/in.png", "singleshape" },
        { downloaded, QString(), "picture" },
    };
    int finished = 0;
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.file.toStdString());
        QJsonObject info = resInfo(c.resType, "calvo");
        info.insert("localFilePath", c.file);
        if (!c.thumbnail.isEmpty())
            info.insert("localThumbFilePaths", QJsonArray { c.thumbnail });
        EXPECT_EQ(upload(info), QJsonObject {});
        // Messages are not cleared between rows, so the wait asks for one more success each time,
        // up to 3.
        ASSERT_TRUE(waitSent("onUploadUgcResourceSuccess", ++finished))
            << testing::PrintToString(sentTo("onUploadUgcResourceError"));
        const QJsonObject data = sentTo("onUploadUgcResourceSuccess").last().value("data").toObject();
        EXPECT_EQ(data.value("localFilePath").toString(), QFileInfo(c.file).canonicalFilePath());
        EXPECT_FALSE(data.value("id").toString().isEmpty());
    }
    EXPECT_EQ(cloud().fileCount(), 3);
    EXPECT_EQ(cloud().objectCount(), 3) << "each thumbnail was stored";

    // Without the setting the temporary folder, where the host writes its exports, is allowed.
    {
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kpivracommon"));
        settings.remove(QStringLiteral("ugcUploadRoots"));
        settings.endGroup();
    }
    QJsonObject info = resInfo("picture");
    info.insert("localFilePath", tempFile);
    EXPECT_EQ(upload(info), QJsonObject {});
    // The bytes "temporary" are no real picture, so the upload may fail later on; either event
    // shows that the path was accepted and a task started.
    EXPECT_TRUE(waitSent("onUploadUgcResourceError") || waitSent("onUploadUgcResourceSuccess", finished + 1));
}

TEST_F(UgcHandlerTest, PreChecksAnswerTheCallbackWithoutATask)
{
    // Sizes sit on the boundaries. With 900 of 1000 used, 100 are free and a file of 100 is
    // refused, so a file must be smaller than the free space; with 1000 used of 900 even an empty
    // file is refused. A file of 2000 against a limit of 2000 is refused as well. The first row
    // breaks two rules at once and shows that the forbidden workspace is reported first.
    const struct {
        const char* what;
        qint64 size;
        bool forbidden;
        qint64 used;
        qint64 total;
        qint64 limit;
        QJsonObject result;
    } cases[] = {
        { "forbidden workspace before short space", 100, true, 100, 100, kTenMiB,
            codeResult(12, "cloud_personal_workspace_forbid") },
        { "exactly the free space", 100, false, 900, 1000, kTenMiB, codeResult(2, "cloud_space_not_enough") },
        { "no free space at all", 0, false, 1000, 900, kTenMiB, codeResult(2, "cloud_space_not_enough") },
        { "exactly the default limit", kTenMiB, false, 0, 1LL << 40, kTenMiB,
            QJsonObject { { "code", 3 }, { "codeMsg", "file_size_over_limit" }, { "cloudFileSizeLimit", kTenMiB } } },
        { "the account's limit", 2000, false, 0, 1LL << 40, 2000,
            QJsonObject { { "code", 3 }, { "codeMsg", "file_size_over_limit" }, { "cloudFileSizeLimit", 2000 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        container.takePageMessages();
        control::setWorkspaceForbid({ c.forbidden, true });
        control::CloudStorageState storage;
        storage.used = c.used;
        storage.total = c.total;
        control::setCloudStorage(storage);
        control::AccountState account;
        account.uploadSizeLimit = c.limit;
        control::setAccountState(account);
        fileDialog.chosenFile = fileOfSize(QStringLiteral("f.png"), c.size);

        EXPECT_EQ(upload(resInfo("picture")), QJsonObject {});
        ASSERT_TRUE(waitSent("onUpload"));
        // callstatus stays "ok" because the call itself worked; the refusal is in errormsg and
        // result. With code 3 the limit is included for the page.
        EXPECT_EQ(sentTo("onUpload").first(),
            (QJsonObject { { "callstatus", "ok" }, { "errormsg", "error" }, { "result", c.result } }));
        EXPECT_TRUE(noTaskLeft());
    }
}

TEST_F(UgcHandlerTest, UploadAnswersTheTaskIdFirstThenReportsProgressAndSuccess)
{
    fileDialog.chosenFile = fileWith(QStringLiteral("plan.docx"), QByteArray(3000, 'x'));
    EXPECT_EQ(upload(resInfo("template")), QJsonObject {});
    ASSERT_TRUE(waitSent("onUploadUgcResourceSuccess"));

    const QStringList functions = functionsCalled();
    ASSERT_FALSE(functions.isEmpty());
    // The page has to learn the task id before any event that carries it, so onUpload comes first
    // and the success last, with progress in between.
    EXPECT_EQ(functions.first(), QStringLiteral("onUpload"));
    EXPECT_EQ(functions.last(), QStringLiteral("onUploadUgcResourceSuccess"));
    const QJsonObject answer = sentTo("onUpload").first();
    const QString taskId = answer.value("result").toObject().value("taskId").toString();
    EXPECT_EQ(answer,
        (QJsonObject { { "callstatus", "ok" }, { "errormsg", "success" },
            { "result", QJsonObject { { "code", 0 }, { "codeMsg", "success" }, { "taskId", taskId } } } }));
    // Opaque: no heap address.
    EXPECT_EQ(taskId.size(), 36) << taskId.toStdString();

    const QList<QJsonObject> progress = sentTo("onUploadUgcResourceProgress");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().keys(), (QStringList { "data", "progress", "taskId" }));
    EXPECT_EQ(progress.last().value("taskId").toString(), taskId);
    EXPECT_EQ(progress.last().value("progress").toInt(), 100);

    const QJsonObject success = sentTo("onUploadUgcResourceSuccess").first();
    EXPECT_EQ(success.keys(), (QStringList { "data", "taskId" }));
    const QJsonObject data = success.value("data").toObject();
    EXPECT_EQ(data.value("resType").toString(), QStringLiteral("template"));
    EXPECT_EQ(data.value("appType").toString(), QStringLiteral("vym"));
    EXPECT_FALSE(data.value("cloudFileId").toString().isEmpty());
    EXPECT_EQ(cloud().fileCount(), 1);

    const auto events = control::eventsNamed(QStringLiteral("pivra_pivrastore_upload"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().params.value("upload_mode"), QStringLiteral("manual"));
    // The finished task is gone and its id names nothing any more.
    EXPECT_TRUE(noTaskLeft());
    EXPECT_EQ(call("cancelUgcTask", { { "taskId", taskId } }),
        (QJsonObject { { "result", codeResult(8, "task_id_not_found") } }));
}

TEST_F(UgcHandlerTest, ChosenFileOfAnotherFormatFailsTheTaskWithItsCode)
{
    // The answered dialog can return a format its filter does not offer. The format is checked
    // inside the task, so the page first gets a task id with code 0 and then the error event with
    // code 10.
    fileDialog.chosenFile = fileWith(QStringLiteral("photo.bmp"), "BM not really");
    EXPECT_EQ(upload(resInfo("picture")), QJsonObject {});
    ASSERT_TRUE(waitSent("onUploadUgcResourceError"));
    EXPECT_EQ(sentTo("onUpload").first().value("result").toObject().value("code").toInt(), 0);
    const QJsonObject error = sentTo("onUploadUgcResourceError").first();
    EXPECT_EQ(error.keys(), (QStringList { "data", "taskId" }));
    EXPECT_EQ(error.value("data").toObject().value("errorCode").toInt(), 10);
    // A failed upload is still reported as one event, with the same upload_mode as a successful
    // one.
    const auto events = control::eventsNamed(QStringLiteral("pivra_pivrastore_upload"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().params.value("upload_mode"), QStringLiteral("manual"));
    EXPECT_TRUE(sentTo("onUploadUgcResourceSuccess").isEmpty());
    EXPECT_EQ(cloud().fileCount(), 0);
}

TEST_F(UgcHandlerTest, DownloadEventsAreWrappedAndTheResourceIsInserted)
{
    const QByteArray bytes("downloaded picture bytes");
    const qint64 fileId = cloud().addFile(QStringLiteral("ugc"), QStringLiteral("7.png"), bytes);
    QJsonObject info = resInfo("picture");
    info.insert("id", "7");
    info.insert("suffix", "png");
    info.insert("cloudFileId", QString::number(fileId));

    // No callback is passed, so the task id comes as the direct return value.
    const QJsonObject answer = call("insertUgcResource", { { "resInfo", info } });
    const QString taskId = answer.value("result").toObject().value("taskId").toString();
    EXPECT_EQ(answer,
        (QJsonObject { { "callstatus", "ok" }, { "errormsg", "success" },
            { "result", QJsonObject { { "code", 0 }, { "codeMsg", "success" }, { "taskId", taskId } } } }));
    ASSERT_TRUE(waitSent("onDownloadSuccess"));

    // Download events wrap their fields in "result", while upload events carry taskId and data at
    // the top level.
    const QList<QJsonObject> progress = sentTo("onDownloadProgress");
    ASSERT_FALSE(progress.isEmpty());
    const QJsonObject last = progress.last().value("result").toObject();
    EXPECT_EQ(last.keys(), (QStringList { "data", "id", "percent", "resType", "taskId" }));
    EXPECT_EQ(last.value("percent").toInt(), 100);
    const QJsonObject success = sentTo("onDownloadSuccess").first().value("result").toObject();
    EXPECT_EQ(success.keys(), (QStringList { "data", "errorCode", "id", "resType", "taskId" }));
    EXPECT_EQ(success.value("resType").toString(), QStringLiteral("picture"));
    EXPECT_EQ(success.value("id").toString(), QStringLiteral("7"));
    EXPECT_EQ(success.value("taskId").toString(), taskId);
    const QString saved = success.value("data").toObject().value("localFilePath").toString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << saved.toStdString();
    EXPECT_EQ(file.readAll(), bytes);

    // After the download the resource is passed to the API object once, with resourcePath naming
    // the saved file; nothing is published on success.
    ASSERT_EQ(api->inserted.size(), 1);
    EXPECT_EQ(api->inserted.first().id, QStringLiteral("7"));
    EXPECT_EQ(api->inserted.first().resInfo.value("resInfo").toMap().value("resourcePath").toString(), saved);
    EXPECT_TRUE(api->published.isEmpty());
}

TEST_F(UgcHandlerTest, FailedDownloadsPublishTheirFunctionError)
{
    QJsonObject info = resInfo("picture");
    info.insert("id", "7");
    info.insert("suffix", "png");
    info.insert("cloudFileId", "424242");
    // Nothing was added to the cloud, so this id names no file. The task reports errorCode 4 to
    // the page and the handler publishes 1 through the API object.
    call("insertUgcResource", { { "resInfo", info } });
    ASSERT_TRUE(waitSent("onDownloadError"));
    const QJsonObject error = sentTo("onDownloadError").first().value("result").toObject();
    EXPECT_EQ(error.keys(), (QStringList { "data", "errorCode", "id", "resType", "taskId" }));
    EXPECT_EQ(error.value("errorCode").toInt(), 4);
    EXPECT_EQ(api->published, (QList<int> { 1 }));
    EXPECT_TRUE(api->inserted.isEmpty());

    // A missing cloud file (reported by a step of another module) publishes 16.
    info.insert("cloudFileId", "424243");
    call("insertUgcResource", { { "resInfo", info } });
    // The task is fetched straight after the call, before the test waits on anything, and the
    // failure is then fed in by hand, so that this error code reaches the handler instead of the
    // one the stub would cause.
    KUgcServiceTask* task = onlyTask();
    ASSERT_TRUE(task);
    KUgcResourceInfo missing;
    missing.errorCode = KUgcEnum::CLOUD_FILE_NOT_FOUND_ERROR;
    task->failureCallback(missing);
    EXPECT_EQ(api->published, (QList<int> { 1, 16 }));
}

TEST_F(UgcHandlerTest, DeleteRemovesRecordAndFileAndAnswersTheRecord)
{
    qint64 fileId = 0;
    const QJsonObject info = storedPicture(&fileId);

    EXPECT_EQ(call("deleteUgcResource", { { "resInfo", info } }, "onDeleted"), QJsonObject {});
    ASSERT_TRUE(waitSent("onDeleted"));
    QJsonObject answer = sentTo("onDeleted").first();
    EXPECT_EQ(answer.value("errormsg").toString(), QStringLiteral("success"));
    EXPECT_EQ(answer.value("result").toObject().keys(), QStringList { "data" });
    EXPECT_EQ(answer.value("result").toObject().value("data").toObject().value("cloudFileId").toString(),
        QString::number(fileId));
    EXPECT_EQ(cloud().fileCount(), 0);
    EXPECT_EQ(cloud().recordCount(), 0);

    // Nothing left to delete.
    call("deleteUgcResource", { { "resInfo", info } }, "onDeletedAgain");
    // With both record and file gone the answer is an error, whereas a retry that still finds the
    // file counts as success, as the next test shows.
    ASSERT_TRUE(waitSent("onDeletedAgain"));
    answer = sentTo("onDeletedAgain").first();
    EXPECT_EQ(answer.value("callstatus").toString(), QStringLiteral("ok"));
    EXPECT_EQ(answer.value("errormsg").toString(), QStringLiteral("error"));
}

TEST_F(UgcHandlerTest, ARetryFinishesADeleteThatStoppedAfterTheRecord)
{
    qint64 fileId = 0;
    const QJsonObject info = storedPicture(&fileId);
    storestub::StoreStubCloud::Rule refuse;
    // Refuses one CloudDelete request, so the first delete stops with the record gone and the file
    // still there. The retry must then accept the missing record, delete the file and report
    // success; treating a missing record as a final error would strand the file.
    refuse.count = 1;
    cloud().setRule(storestub::StoreStubCloud::CloudDelete, refuse);

    call("deleteUgcResource", { { "resInfo", info } }, "onDeleted");
    ASSERT_TRUE(waitSent("onDeleted"));
    EXPECT_EQ(sentTo("onDeleted").first().value("errormsg").toString(), QStringLiteral("error"));
    EXPECT_EQ(cloud().recordCount(), 0);
    EXPECT_TRUE(cloud().hasFile(fileId));

    call("deleteUgcResource", { { "resInfo", info } }, "onRetried");
    ASSERT_TRUE(waitSent("onRetried"));
    EXPECT_EQ(sentTo("onRetried").first().value("errormsg").toString(), QStringLiteral("success"));
    EXPECT_EQ(cloud().fileCount(), 0);
}

TEST_F(UgcHandlerTest, EndingAnUploadWhileItsRecordIsAddedNeverLeavesARecordWithoutItsFile)
{
    // All three rows stop at the held record add, when the file is already in the cloud. After a
    // cancel or a step time-out the step waits for the add's answer, from which it learns which
    // record to remove. After a client time-out it gets no answer, so the record may or may not
    // exist and the file must stay, since deleting it could leave a record without its file.
    enum End { Cancel, StepTimeout, ClientTimeout };
    const struct {
        const char* what;
        End end;
    } cases[] = {
        { "cancel", Cancel },
        { "step time-out", StepTimeout },
        { "client time-out", ClientTimeout },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one stub and one log; clearing them lets the counts below, such as one
        // file or one log line, be read per row.
        cloud().reset();
        container.takePageMessages();
        control::clearLog();
        // An invalid QVariant clears the override, so a step time-out set for one row does not
        // carry over to the next.
        setUgcStepTimeout(c.end == StepTimeout ? QVariant(1500) : QVariant());
        control::setNetworkTimeoutLimit(c.end == ClientTimeout ? 1000 : 0);

        const HeldUpload held = uploadHeldAt(StoreStubCloud::AddRecord);
        ASSERT_TRUE(held.uploadStep);
        ASSERT_EQ(cloud().fileCount(), 1);
        const qint64 fileId = cloud().files().first().id;
        if (c.end == Cancel) {
            EXPECT_EQ(call("cancelUgcTask", { { "taskId", held.taskId } }),
                (QJsonObject { { "result", codeResult(0, "success") } }));
        } else {
            ASSERT_TRUE(waitSent("onUploadUgcResourceError"));
            EXPECT_EQ(sentTo("onUploadUgcResourceError").first().value("data").toObject().value("errorCode").toInt(),
                c.end == StepTimeout ? 65535 : 6);
        }
        if (c.end == ClientTimeout) {
            // Whether the store made the record is unknown: the file stays for it.
            ASSERT_TRUE(waitGone(held.uploadStep));
            // The step has already ended by now, so releasing the add shows the late case: the
            // store makes the record after the upload stopped waiting, and that record must still
            // find its file. The log line checked below names the file id, so the kept file can be
            // traced.
            cloud().release(StoreStubCloud::AddRecord);
            ASSERT_TRUE(pivratest::waitFor([&] { return cloud().recordCount() == 1; }));
            EXPECT_TRUE(cloud().hasFile(fileId));
            EXPECT_EQ(cloud().records().first().body.value("meta").toObject().value("file_id").toString(),
                QString::number(fileId));
            EXPECT_EQ(
                control::findLogLines(QStringLiteral("KUgcPivraAddRecordAction"), QString::number(fileId)).size(), 1);
        } else {
            // The record the held add makes is removed again, then the file goes.
            cloud().release(StoreStubCloud::AddRecord);
            // Here the release has to come before this wait: the step ends only after the add is
            // answered and its record deleted, so the reverse order would run into the wait's
            // limit.
            ASSERT_TRUE(waitGone(held.uploadStep));
            EXPECT_EQ(cloud().recordCount(), 0);
            EXPECT_EQ(cloud().fileCount(), 0);
            EXPECT_EQ(server.requestsTo(QStringLiteral("/proxy/resource-lib/user_collect/v1/del")).size(), 1);
        }
        EXPECT_TRUE(sentTo("onUploadUgcResourceSuccess").isEmpty());
        if (c.end == Cancel) {
            EXPECT_TRUE(sentTo("onUploadUgcResourceError").isEmpty());
        }
        EXPECT_TRUE(noTaskLeft());
        // Otherwise the count of delete requests would add up over the rows.
        server.clearRequests();
    }
}

TEST_F(UgcHandlerTest, AnAddAnswerWithoutAUsableRecordIdFailsTheUploadAndKeepsTheFile)
{
    storestub::ScriptedResponse scripted;
    // An id of -5 cannot be used to name the record, so the add's outcome stays unclear: the
    // upload fails with code 6, but the file is kept for a record that may exist. The log line
    // must hold both the file id and the answered -5, so the two can be matched later.
    scripted.body = R"({"result":"ok","data":{"list":[{"id":-5,"collect_id":"c-5"}]}})";
    server.setResponse(QStringLiteral("POST"), QStringLiteral("/proxy/resource-lib/user_collect/v2/add"), scripted);
    fileDialog.chosenFile = pictureFile();
    upload(resInfo("picture"));
    ASSERT_TRUE(waitSent("onUploadUgcResourceError"));
    EXPECT_EQ(sentTo("onUploadUgcResourceError").first().value("data").toObject().value("errorCode").toInt(), 6);
    EXPECT_TRUE(noTaskLeft());
    ASSERT_EQ(cloud().fileCount(), 1);
    const QString fileId = QString::number(cloud().files().first().id);
    const auto lines = control::findLogLines(QStringLiteral("KUgcPivraAddRecordAction"), fileId);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().text.contains(QLatin1String("-5"))) << qPrintable(lines.first().text);
}

TEST_F(UgcHandlerTest, HandlerOrServiceGoneMidUploadEndsItAsACancelWould)
{
    const struct {
        const char* what;
        StoreStubCloud::Operation heldAt;
        bool serviceOnly;
    } cases[] = {
        { "handler gone mid-commit", StoreStubCloud::Commit, false },
        { "handler gone mid-record", StoreStubCloud::AddRecord, false },
        { "service gone mid-commit", StoreStubCloud::Commit, true },
        { "service gone mid-record", StoreStubCloud::AddRecord, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud().reset();
        // A row that deleted the handler leaves null here, so the next one builds a new one. A row
        // that deleted only the service keeps the handler, and the last row then shows that its
        // next upload gets a new service.
        if (!handler) {
            handler = new KPivraUgcResourceHandler(api, api);
            api->setHandler(QStringLiteral("pivra.ugc"), handler);
        }
        const HeldUpload held = uploadHeldAt(c.heldAt);
        ASSERT_TRUE(held.uploadStep);
        const int sent = container.pageCallbacks().size();
        // Deleting either owner has to act like a cancel: the upload step goes on without its
        // parent, waits for the held request, removes what that request made and then ends itself.
        // The release therefore comes after the deletion.
        if (c.serviceOnly) {
            delete handler->findChild<KPivraResourceUgcService*>();
        } else {
            delete handler;
            handler = nullptr;
        }
        cloud().release(c.heldAt);
        ASSERT_TRUE(waitGone(held.uploadStep));
        EXPECT_EQ(cloud().fileCount(), 0);
        EXPECT_EQ(cloud().recordCount(), 0);
        // One deletion that found its file: the undo neither skips the file nor asks twice.
        ASSERT_EQ(cloud().deletions().size(), 1);
        EXPECT_TRUE(cloud().deletions().first().found);
        EXPECT_EQ(container.pageCallbacks().size(), sent) << "nothing reaches the page";
    }
}

TEST_F(UgcHandlerTest, HandlerGoneWithEightUploadsInFlightLeavesNothingInTheCloud)
{
    constexpr int kUploads = 8;
    for (int i = 0; i < kUploads; ++i) {
        fileDialog.chosenFile = pictureFile(QStringLiteral("photo%1.png").arg(i));
        upload(resInfo("picture"));
    }
    ASSERT_TRUE(waitSent("onUpload", kUploads));
    // Some uploads get ahead of the others before the page goes.
    ASSERT_TRUE(pivratest::waitFor([this] { return cloud().fileCount() >= 2; }, 15000));
    // Collected before the handler goes, because afterwards the steps are no longer reachable as
    // its children; the guarded pointers then tell when each has finished its undo.
    QList<QPointer<KUgcCloudResourceUploadAction>> steps;
    for (KUgcCloudResourceUploadAction* step : handler->findChildren<KUgcCloudResourceUploadAction*>())
        steps.append(step);
    ASSERT_EQ(steps.size(), kUploads);
    const int sent = container.pageCallbacks().size();
    delete handler;
    handler = nullptr;
    for (const QPointer<KUgcCloudResourceUploadAction>& step : qAsConst(steps))
        ASSERT_TRUE(waitGone(step));
    EXPECT_EQ(cloud().fileCount(), 0);
    EXPECT_EQ(cloud().recordCount(), 0);
    EXPECT_EQ(container.pageCallbacks().size(), sent);
}

TEST_F(UgcHandlerTest, TwoUploadsAtOnceEachEndWithTheirOwnFileAndRecord)
{
    fileDialog.chosenFile = pictureFile(QStringLiteral("one.png"));
    upload(resInfo("picture"));
    // The second upload starts without the first being awaited, so both can be under way together
    // and a value kept per handler instead of per task would get mixed up.
    fileDialog.chosenFile = pictureFile(QStringLiteral("two.png"));
    upload(resInfo("picture"));
    ASSERT_TRUE(waitSent("onUploadUgcResourceSuccess", 2));
    QStringList taskIds;
    for (const QJsonObject& answer : sentTo("onUpload"))
        taskIds << answer.value("result").toObject().value("taskId").toString();
    ASSERT_EQ(taskIds.size(), 2);
    EXPECT_NE(taskIds[0], taskIds[1]);

    // The two may finish in either order, so the names are sorted before comparing. The links are
    // checked per upload, from the event's record id to the stored record and from there to the
    // file id.
    QStringList names;
    for (const QJsonObject& success : sentTo("onUploadUgcResourceSuccess")) {
        EXPECT_TRUE(taskIds.contains(success.value("taskId").toString()));
        const QJsonObject data = success.value("data").toObject();
        names << data.value("name").toString();
        const qint64 recordId = data.value("id").toString().toLongLong();
        ASSERT_TRUE(cloud().hasRecord(recordId)) << data.value("id").toString().toStdString();
        for (const StoreStubCloud::Record& record : cloud().records()) {
            if (record.id == recordId) {
                EXPECT_EQ(record.body.value("meta").toObject().value("file_id").toString(),
                    data.value("cloudFileId").toString());
                EXPECT_EQ(record.body.value("mb_name").toString(), data.value("name").toString());
            }
        }
        EXPECT_TRUE(cloud().hasFile(data.value("cloudFileId").toString().toLongLong()));
    }
    names.sort();
    EXPECT_EQ(names, (QStringList { "one.png", "two.png" }));
    EXPECT_EQ(cloud().fileCount(), 2);
    EXPECT_EQ(cloud().recordCount(), 2);
    EXPECT_TRUE(noTaskLeft());
}

TEST_F(UgcHandlerTest, CancelOfADownloadEndsItWithoutEventsOrAFile)
{
    const qint64 fileId = cloud().addFile(QStringLiteral("ugc"), QStringLiteral("7.png"), "downloaded bytes");
    QJsonObject info = resInfo("picture");
    info.insert("id", "7");
    info.insert("suffix", "png");
    info.insert("cloudFileId", QString::number(fileId));
    cloud().hold(StoreStubCloud::Download);
    const QString taskId
        = call("insertUgcResource", { { "resInfo", info } }).value("result").toObject().value("taskId").toString();
    ASSERT_TRUE(pivratest::waitFor([this] { return cloud().heldCount(StoreStubCloud::Download) == 1; }));

    EXPECT_EQ(
        call("cancelUgcTask", { { "taskId", taskId } }), (QJsonObject { { "result", codeResult(0, "success") } }));
    // Taken after the cancel, so the comparison below covers the time in which the released
    // transfer ends on its own.
    const int sent = container.pageCallbacks().size();
    cloud().release(StoreStubCloud::Download);
    EXPECT_TRUE(noTaskLeft());
    // The transfer goes on without its task: once it has ended, no file of it may be left.
    ASSERT_TRUE(pivratest::waitFor([] { return control::sdkDownloadsEnded() == 1; }));
    // Delivers what the ended transfer may still have queued; without it a late event would escape
    // the check that follows.
    QCoreApplication::processEvents();
    EXPECT_EQ(container.pageCallbacks().size(), sent);
    EXPECT_TRUE(api->inserted.isEmpty());
    EXPECT_TRUE(api->published.isEmpty());
    const QString folder = UGCPath::getDownloadSavedDirPath(KUgcResourceInfo::fromMap(info.toVariantMap()));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty())
        << qPrintable(QDir(folder).entryList(QDir::Files).join(","));
    EXPECT_EQ(call("cancelUgcTask", { { "taskId", taskId } }),
        (QJsonObject { { "result", codeResult(8, "task_id_not_found") } }));
}

TEST_F(UgcHandlerTest, CancelStopsALiveTaskWithoutFurtherEvents)
{
    // With false as the first field, storage queries stay pending until the test answers them. The
    // upload asks twice: the first answer lets the pre-check pass and brings the task id, and the
    // second query comes from the task itself. The cancel falls between that query and its answer.
    control::setCloudStorage({ false, QString(), 0, 1LL << 40, QString() });
    fileDialog.chosenFile = fileWith(QStringLiteral("plan.docx"), "words");
    upload(resInfo("template"));
    EXPECT_EQ(control::pendingCloudStorageQueries(), 1);
    ASSERT_TRUE(control::answerCloudStorageQuery(QString(), 0, 1LL << 40));
    ASSERT_TRUE(waitSent("onUpload"));
    const QString taskId = sentTo("onUpload").first().value("result").toObject().value("taskId").toString();
    ASSERT_FALSE(taskId.isEmpty());
    // The task's file check waits for its own storage answer.
    ASSERT_TRUE(pivratest::waitFor([] { return control::pendingCloudStorageQueries() == 1; }));

    EXPECT_EQ(
        call("cancelUgcTask", { { "taskId", taskId } }), (QJsonObject { { "result", codeResult(0, "success") } }));
    // The late answer now meets a cancelled task; onUpload must remain the only message to the
    // page.
    control::answerCloudStorageQuery(QString(), 0, 1LL << 40);
    EXPECT_TRUE(noTaskLeft());
    pivratest::waitFor([] { return false; }, 100);
    EXPECT_EQ(functionsCalled(), QStringList { "onUpload" });
    EXPECT_EQ(call("cancelUgcTask", { { "taskId", "unknown" } }),
        (QJsonObject { { "result", codeResult(8, "task_id_not_found") } }));
    EXPECT_EQ(call("cancelUgcTask", { { "taskId", taskId } }),
        (QJsonObject { { "result", codeResult(8, "task_id_not_found") } }));
}

TEST_F(UgcHandlerTest, CloudSpaceAndWorkspaceAnswerTheCallback)
{
    control::CloudStorageState storage;
    // This is 2^53 + 1, which a double cannot hold: it would become 9007199254740992. The payload
    // is therefore searched as text and not read through parse(), so a detour over double on the
    // way to the page would be seen.
    storage.used = 9007199254740993LL;
    storage.total = 9007199254740995LL;
    control::setCloudStorage(storage);
    control::setWorkspaceForbid({ true, true });
    EXPECT_EQ(call("getCloudSpaceInfo", {}, "onSpace"), QJsonObject {});
    EXPECT_EQ(call("isPersonalWorkspaceForbid", {}, "onForbid"), QJsonObject {});
    ASSERT_TRUE(waitSent("onSpace"));
    ASSERT_TRUE(waitSent("onForbid"));
    // Exact 64-bit numbers, read from the text.
    QString text;
    for (const KxPageMessage& message : container.pageCallbacks()) {
        if (message.function == QLatin1String("onSpace"))
            text = message.payload;
    }
    EXPECT_TRUE(text.contains(QLatin1String("\"used\":9007199254740993"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("\"total\":9007199254740995"))) << text.toStdString();
    EXPECT_EQ(sentTo("onForbid").first(),
        (QJsonObject {
            { "callstatus", "ok" }, { "errormsg", "success" }, { "result", QJsonObject { { "forbid", true } } } }));
}

TEST_F(UgcHandlerTest, WithoutTheCoreLiteLibraryCloudQueriesAnswerNoSupport)
{
    // Without the library's folder all three queries have to answer through their callbacks with
    // code -1 instead of leaving the page waiting. Comparing with a list of one also rules out a
    // second answer.
    QDir(plax::dirs::frameworks(QString()) + QStringLiteral("/addons/kpivracorelite")).removeRecursively();
    fileDialog.chosenFile = fileWith(QStringLiteral("plan.docx"), "words");
    upload(resInfo("template"));
    call("getCloudSpaceInfo", {}, "onSpace");
    call("isPersonalWorkspaceForbid", {}, "onForbid");
    const QJsonObject noSupport { { "callstatus", "ok" }, { "errormsg", "error" },
        { "result", codeResult(-1, "no_support") } };
    for (const char* name : { "onUpload", "onSpace", "onForbid" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(waitSent(name));
        EXPECT_EQ(sentTo(name), QList<QJsonObject> { noSupport });
    }
    EXPECT_TRUE(noTaskLeft());
}

TEST_F(UgcHandlerTest, HandlerGoneBeforeAContinuationSendsNothing)
{
    control::setCloudStorage({ false, QString(), 0, 1LL << 40, QString() });
    fileDialog.chosenFile = fileWith(QStringLiteral("plan.docx"), "words");
    upload(resInfo("template"));
    call("getCloudSpaceInfo", {}, "onSpace");
    ASSERT_EQ(control::pendingCloudStorageQueries(), 2);
    delete handler;
    // The stub still holds both continuations, of the upload's pre-check and of getCloudSpaceInfo,
    // after the handler is deleted. The loop answers until none is pending, so each must notice
    // that its handler is gone and send nothing.
    while (control::answerCloudStorageQuery(QString(), 0, 1LL << 40)) { }
    pivratest::waitFor([] { return false; }, 100);
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

TEST_F(UgcHandlerTest, HandlerOrJsObjectGoneInTheDialogEndsTheCall)
{
    fileDialog.chosenFile = fileWith(QStringLiteral("plan.docx"), "words");
    // The dialog runs inside the upload call, so the handler is destroyed while its own method is
    // still on the stack. On return it must touch no member and start no storage query, hence the
    // 0 pending.
    fileDialog.whileOpen = [this] { delete handler; };
    EXPECT_EQ(upload(resInfo("template")), QJsonObject {});
    pivratest::waitFor([] { return false; }, 100);
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
    EXPECT_EQ(control::pendingCloudStorageQueries(), 0);

    // A second upload while the dialog is open is refused instead of stacking dialogs.
    handler = new KPivraUgcResourceHandler(api, api);
    api->setHandler(QStringLiteral("pivra.ugc"), handler);
    fileDialog.chosenFile = fileWith(QStringLiteral("plan.docx"), "words");
    QJsonObject nested;
    // nested takes the answer of the inner call: an error at once, while the outer call goes on
    // with its own file.
    fileDialog.whileOpen = [&] { nested = upload(resInfo("template")); };
    upload(resInfo("template"));
    EXPECT_EQ(nested, (QJsonObject { { "callstatus", "error" }, { "errormsg", "a file dialog is already open." } }));

    // The service gone: the call is answered, nothing is started.
    container.takePageMessages();
    // Only the service goes and the handler lives on, so it can still answer directly, with
    // errormsg "invalid service" and code -1.
    fileDialog.whileOpen = [this] { delete handler->findChild<KPivraResourceUgcService*>(); };
    EXPECT_EQ(upload(resInfo("template")),
        (QJsonObject { { "callstatus", "error" }, { "errormsg", "invalid service" },
            { "result", codeResult(-1, "no_support") } }));

    // The JS object (and with it the handler) gone. What the second upload's task sent before the
    // service went is no answer of this call.
    container.takePageMessages();
    // Destroying api takes the handler with it, as its child. Setting the pointer to null keeps
    // TearDown() from deleting it a second time.
    fileDialog.whileOpen = [this] {
        delete api;
        api = nullptr;
    };
    upload(resInfo("template"));
    pivratest::waitFor([] { return false; }, 100);
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

} // namespace

#include "kpivraugcresourcehandlertest.moc"
