/*
 * Drives the resource calls of a page API from the page side and checks what the page gets back:
 * the direct answer, the download events and the published results. Requests enter through the web
 * view container, and scripted handlers and a controlled download service decide how they go on. A
 * recording subclass keeps hooks, events and messages in one log, so the order between them can be
 * checked. The control state outlives a test, so it is cleared before each API object is made.
 * Later tests replace the emitted outcomes with real transfers from a local server.
 */
#include "base/kpivrabaselib.h"
#include "control/kpivrabasecontrol.h"
#include "control/recorder.h"
#include "control/resourcehandlercontrol.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "storestub/resourcefiles.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// Text that is not a JSON object gives an empty object. A test that expects an empty answer
// therefore accepts both no text at all and text that does not parse.
QJsonObject parseObject(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The order of entries does not matter to a later comparison, because QJsonObject compares by key.
// If a key is given twice, the later value wins.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> entries)
{
    QJsonObject o;
    for (const auto& entry : entries)
        o.insert(entry.first, entry.second);
    return o;
}

// Fields left out stay empty. Tests that emit outcomes themselves pass an empty url, since they
// need an item in the list but no transfer.
kpivraresnetwork::DownloadItem item(
    const QString& url, const QString& savePath = QString(), const QString& md5 = QString())
{
    kpivraresnetwork::DownloadItem i;
    i.url = url;
    i.savePath = savePath;
    i.md5 = md5;
    return i;
}

// Records the hooks, the events and publishMsg in one ordered log.
class RecordingApi : public pivratest::StubJsApi {
    Q_OBJECT
public:
    // Q_OBJECT stands in a .cpp file here, so the .moc include at the end of the file has to
    // supply the meta-object code. Without that include the class does not link.
    RecordingApi(KxWebViewContainer* container, QWidget* host)
        : pivratest::StubJsApi(container, host)
    {
    }

    using KPivraCommonJsApi::insertOnlineResource;
    using KPivraCommonJsApi::onPublishApplyResult;

    // Records the resource and does not call the base, so reaching this point counts as applied.
    // The override would hide base overloads of the same name, which is why the using declaration
    // above brings them back.
    void insertOnlineResource(const ResourceInfo& info) override
    {
        log << QStringLiteral("insert:%1/%2").arg(info.resType, info.id);
        applied << info;
    }
    void beforeApplyLocalRes(const ResourceInfo& info) override
    {
        log << QStringLiteral("beforeApply:%1/%2").arg(info.resType, info.id);
    }
    void beforeDownloadAndApplyOnlineRes(const QVariantMap&) override { log << QStringLiteral("beforeDownload"); }
    void afterDownloadAndApplyOnlineRes(const ResourceInfo& info) override
    {
        log << QStringLiteral("after:%1/%2").arg(info.resType, info.id);
    }
    // With batchParam set, the page's arguments are ignored and each call gets the same
    // parameters. Without it the base decides, and the argument test relies on that to get its
    // "param is wrong" answer.
    bool getDownloadResData(const QVariantMap& args, KPivraBatchDownloadParam& param) override
    {
        if (!batchParam)
            return KPivraCommonJsApi::getDownloadResData(args, param);
        param = *batchParam;
        return true;
    }
    // Logs first and then forwards. The log gives the event's place among the hooks, while the
    // base call still delivers it to the container, where events() finds it.
    bool callbackToJS(const QString& name, const QString& jsonText, bool flag) override
    {
        log << QStringLiteral("event:") + name;
        return KPivraCommonJsApi::callbackToJS(name, jsonText, flag);
    }

    QStringList log;
    QList<ResourceInfo> applied;
    std::optional<KPivraBatchDownloadParam> batchParam;

protected slots:
    // Stops the message here and keeps the error as a number. Error 1 with empty text is logged as
    // "publishMsg:1:", with the colon at the end.
    void publishMsg(pivra::FunctionError error, const QString& text) override
    {
        log << QStringLiteral("publishMsg:%1:%2").arg(static_cast<int>(error)).arg(text);
    }
};

class ResourceApiTest : public testing::Test

{
protected:
    void SetUp() override
    {
        // Clearing comes before the modules are installed and the API object is created, so both
        // start without old scripts or records.
        clearControls();
        ASSERT_TRUE(pivratest::installStoreModules());
        createApi();
    }

    // What an earlier case scripted or recorded is not seen by the next one.
    static void clearControls()
    {
        control::clearResourceHandlers();
        control::clearKpivrabase();
        control::clearRecords();
    }

    void createApi()
    {
        // An applied resource carries this map under hostKLMInfo, so the ready-resource test can
        // look for "d1" there.
        host.setProperty("klmInfo", QVariantMap { { QStringLiteral("doc"), QStringLiteral("d1") } });
        api = new RecordingApi(&container, &host); // owned by the container
    }

    // Takes the same path as a page call: the parameters travel as compact JSON text and the
    // answer comes back as text. An empty object means that the call gave no answer object.
    QJsonObject call(const QString& method, const QJsonObject& params, const QString& callback = QString())
    {
        return parseObject(container.callFromPage(
            method, QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)), callback));
    }

    // The name is built from the id, so "p1" gives "n-p1" and a test can tell that the inner
    // resInfo came through. Without a downloadKey the entry is still sent, as an empty string.
    QJsonObject insert(const QString& resType, const QString& id, const QString& downloadKey = QString())
    {
        return call(QStringLiteral("insertOnlineResource"),
            object({ { "resType", resType }, { "id", id },
                { "resInfo", object({ { "download_key", downloadKey }, { "name", "n-" + id } }) } }));
    }

    // Gives the payloads in the order they were sent. Nothing is removed by reading, so the list
    // grows during a test and later checks must count the earlier events too.
    QList<QJsonObject> events(const QString& name) const
    {
        QList<QJsonObject> found;
        for (const KxPageMessage& m : container.pageCallbacks()) {
            if (m.function == name)
                found << parseObject(m.payload);
        }
        return found;
    }

    // Sets the script for one resource type. Calling it again in the middle of a test changes the
    // handler's later answers, which is how a test makes downloaded files count as ready. With
    // readyFile, the handler turns ready once that file exists, and no second call is needed.
    static void script(const QString& resType, bool ready, const QList<kpivraresnetwork::DownloadItem>& items = {},
        const QString& readyFile = QString())
    {
        control::ResourceHandlerScript s;
        s.ready = ready;
        s.readyWhenFileExists = readyFile;
        s.downloadParam.batchName = QStringLiteral("batch-of-") + resType;
        s.downloadParam.flag = false;
        // An empty list is replaced by one item without a url, so a test that does not care about
        // items still has something to download.
        s.downloadParam.items = items.isEmpty() ? QList<kpivraresnetwork::DownloadItem> { item(QString()) } : items;
        control::setResourceHandlerScript(resType, s);
    }

    // Needs at least one recorded start, because last() must not be called on an empty list. Use
    // it right after an insert that is expected to begin a download.
    static QString lastStartId() { return control::batchDownloadStarts().last().taskId; }

    // Members are destroyed in reverse order, so the container and the API object it owns go
    // before the host widget that the API was given. Keep host declared first.
    QWidget host;
    KxWebViewContainer container;
    RecordingApi* api = nullptr;
};

TEST_F(ResourceApiTest, ArgumentErrorsComeInOrder)
{
    control::ResourceHandlerScript refusing;
    refusing.checkText = QStringLiteral("font needs a licence");
    control::setResourceHandlerScript(QStringLiteral("font"), refusing);

    // Each row gets past the check that stopped the row before it, so the rows pin the order of
    // the checks. The third row names "font", whose handler refuses, yet the missing id is
    // reported: the id is checked before the handler is asked.
    const struct {
        const char* params;
        const char* error;
    } cases[] = {
        { "{}", "input json empty" },
        { R"({"id":"7"})", "input json invalid. no restype." },
        { R"({"resType":"font","id":""})", "input json invalid. no id." },
        { R"({"resType":"font","id":"7"})", "font needs a licence" },
        // Without a handler the call goes down the batch path, which the common object cannot fill.
        { R"({"resType":"nohandler","id":"7"})", "input json invalid: param is wrong." },
    };
    for (const auto& c : cases) {
        const QJsonObject answer
            = parseObject(container.callFromPage(QStringLiteral("insertOnlineResource"), QString::fromUtf8(c.params)));
        EXPECT_EQ(answer.value("callstatus").toString(), "error") << c.params;
        EXPECT_EQ(answer.value("errormsg").toString(), c.error) << c.params;
    }
    EXPECT_EQ(call(QStringLiteral("downloadAndApplyOnlineRes"), {}).value("errormsg").toString(), "input json empty");
    EXPECT_TRUE(control::batchDownloadStarts().isEmpty());
    EXPECT_TRUE(api->applied.isEmpty());
}

TEST_F(ResourceApiTest, ReadyResourceIsAppliedThroughTheHooksWithoutAnswer)
{
    script(QStringLiteral("picture"), true);

    const QJsonObject answer = insert(QStringLiteral("picture"), QStringLiteral("p1"));

    // Success on this path is silent. A refusal would have filled the answer with callstatus and
    // errormsg.
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_EQ(
        api->log, QStringList({ "beforeDownload", "beforeApply:picture/p1", "insert:picture/p1", "after:picture/p1" }));
    ASSERT_EQ(api->applied.size(), 1);
    const QVariantMap resInfo = api->applied[0].resInfo;
    EXPECT_EQ(resInfo.value("resType").toString(), "picture");
    EXPECT_EQ(resInfo.value("resInfo").toMap().value("name").toString(), "n-p1");
    EXPECT_EQ(resInfo.value("hostKLMInfo").toMap().value("doc").toString(), "d1");
    // The handler is asked to check, then to prepare, and then whether the resource is ready.
    // Since it is ready, no download starts and the page gets no event.
    QStringList methods;
    for (const control::ResourceHandlerCall& c : control::resourceHandlerCalls())
        methods << c.method;
    EXPECT_EQ(methods, QStringList({ "checkResource", "prepareResource", "isResourceReady" }));
    EXPECT_TRUE(control::batchDownloadStarts().isEmpty());
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

TEST_F(ResourceApiTest, OneDownloadPerPendingTaskIdWhichIsTypeThenId)
{
    // Two items show that the key, module name and version are put on every item and not just on
    // the first one.
    script(QStringLiteral("icon"), false, { item(QString()), item(QString()) });
    script(QStringLiteral("ico"), false);

    EXPECT_TRUE(insert(QStringLiteral("icon"), QStringLiteral("42"), QStringLiteral("key-1")).isEmpty());
    // Asking again for the same pending resource is no error: the answer is empty and the running
    // download serves both calls.
    EXPECT_TRUE(insert(QStringLiteral("icon"), QStringLiteral("42"), QStringLiteral("key-1")).isEmpty());
    ASSERT_EQ(control::batchDownloadStarts().size(), 1);

    const control::BatchDownloadStart start = control::batchDownloadStarts().first();
    EXPECT_EQ(start.taskId, "icon42");
    EXPECT_EQ(start.batchName, "batch-of-icon");
    EXPECT_FALSE(start.flag);
    EXPECT_TRUE(start.extendText.isEmpty());
    EXPECT_TRUE(start.extra.isEmpty());
    ASSERT_EQ(start.items.size(), 2);
    for (const kpivraresnetwork::DownloadItem& i : start.items) {
        EXPECT_EQ(i.downloadKey, "key-1");
        EXPECT_EQ(i.moduleName, "pivra");
        EXPECT_EQ(i.moduleVersion, api->getModuleVersion());
    }

    // "ico" + "n42" has the same task id: refused while "icon" + "42" is pending, so that the
    // pending download's events stay its own.
    control::clearLog();
    // Both pairs join to "icon42". The type and id are compared as well as the joined text, so
    // this request is refused while a repeat of icon/42 is accepted.
    const QJsonObject refused = insert(QStringLiteral("ico"), QStringLiteral("n42"));
    EXPECT_EQ(refused.value("callstatus").toString(), "error");
    EXPECT_EQ(refused.value("errormsg").toString(), "download task id in use by another resource");
    EXPECT_EQ(control::batchDownloadStarts().size(), 1);
    const QList<control::LogLine> lines = control::findLogLines(QStringLiteral("kpivrajsapilite"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, "error");
    EXPECT_TRUE(lines[0].text.contains("icon42")) << lines[0].text.toStdString();

    control::emitBatchDownloadProgress(QStringLiteral("icon42"), 10);
    ASSERT_EQ(events("onDownloadProgress").size(), 1);
    EXPECT_EQ(events("onDownloadProgress")[0], object({ { "resType", "icon" }, { "id", "42" }, { "percent", 10 } }));

    // Once that download is over, the other resource may use the id.
    api->cancelDownload(QStringLiteral("icon42"));
    EXPECT_TRUE(insert(QStringLiteral("ico"), QStringLiteral("n42")).isEmpty());
    ASSERT_EQ(control::batchDownloadStarts().size(), 2);
    EXPECT_EQ(control::batchDownloadStarts()[1].taskId, "icon42");
}

TEST_F(ResourceApiTest, SingleTaskEventsAndApplyAfterDownload)
{
    script(QStringLiteral("template"), false);
    insert(QStringLiteral("template"), QStringLiteral("t1"));
    const QString task = lastStartId();
    // Drops the entries of the insert call, so that the log compared below begins with the
    // download's own events.
    api->log.clear();

    control::emitBatchDownloadProgress(task, 55);
    // Progress for an id that the API does not hold must not reach the page.
    control::emitBatchDownloadProgress(QStringLiteral("unknown"), 12);
    EXPECT_EQ(events("onDownloadProgress"),
        QList<QJsonObject>({ object({ { "resType", "template" }, { "id", "t1" }, { "percent", 55 } }) }));

    script(QStringLiteral("template"), true); // the files have landed
    control::emitBatchDownloadSuccess(task);
    // The resource is applied before the page hears of success, and the after hook runs last.
    // Unlike the path for a ready resource, beforeApply is not called here.
    EXPECT_EQ(api->log,
        QStringList(
            { "event:onDownloadProgress", "insert:template/t1", "event:onDownloadSuccess", "after:template/t1" }));
    EXPECT_EQ(
        events("onDownloadSuccess"), QList<QJsonObject>({ object({ { "resType", "template" }, { "id", "t1" } }) }));

    // The task is over: a late outcome sends nothing.
    control::emitBatchDownloadSuccess(task);
    control::emitBatchDownloadError(task, {});
    EXPECT_EQ(events("onDownloadSuccess").size(), 1);
    EXPECT_TRUE(events("onDownloadError").isEmpty());
}

TEST_F(ResourceApiTest, SingleTaskErrorAndDownloadThatCannotBeApplied)
{
    script(QStringLiteral("font"), false);
    insert(QStringLiteral("font"), QStringLiteral("f1"));
    const QString failing = lastStartId();
    // Both downloads are pending at the same time, so the outcome of one must leave the other in
    // place.
    insert(QStringLiteral("font"), QStringLiteral("f2"));
    const QString unusable = lastStartId();
    api->log.clear();

    kpivraresnetwork::DownloadFailInfo info;
    info.errorCode = 7;
    info.description = QStringLiteral("connection reset");
    // The url contains %20 and %2F, which chained QString::arg() calls would take for place
    // markers. Event and log text must both carry it unchanged.
    info.url = QStringLiteral("http://127.0.0.1/f%201.zip?p=%2F");
    control::emitBatchDownloadError(failing, info);
    ASSERT_EQ(events("onDownloadError").size(), 1);
    EXPECT_EQ(events("onDownloadError")[0],
        object({ { "resType", "font" }, { "id", "f1" }, { "errorCode", 7 },
            { "description", "connection reset url: http://127.0.0.1/f%201.zip?p=%2F" } }));

    const QList<control::LogLine> lines = control::findLogLines(QStringLiteral("kpivrajsapilite"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, "info");
    EXPECT_EQ(lines[0].text,
        "resId " + failing
            + ", errorInfo errorCode: 7, httpStatusCode: 0, description: connection reset, url : "
              "http://127.0.0.1/f%201.zip?p=%2F, bMd5Err 0, bUnzipErr 0, errorMsg: , content: ");

    // Success reported, but the handler still cannot apply it: the page learns of a failure.
    control::emitBatchDownloadSuccess(unusable);
    EXPECT_TRUE(events("onDownloadSuccess").isEmpty());
    ASSERT_EQ(events("onDownloadError").size(), 2);
    EXPECT_EQ(events("onDownloadError")[1].value("id").toString(), "f2");
    EXPECT_EQ(events("onDownloadError")[1].value("errorCode").toInt(), -1);
    // Neither an insert nor an after entry appears: a resource that is still not ready is not
    // applied, even though its download succeeded.
    EXPECT_EQ(api->log, QStringList({ "event:onDownloadError", "event:onDownloadError" }));

    // Both are over, so the page may ask again.
    insert(QStringLiteral("font"), QStringLiteral("f2"));
    // The first two inserts and this repeat make three starts. If f2 were still held as pending,
    // the count would stay at two.
    EXPECT_EQ(control::batchDownloadStarts().size(), 3);
}

TEST_F(ResourceApiTest, FailedCommercialDownloadPublishesBeforeTheEvent)
{
    script(QStringLiteral("commercial"), false);
    insert(QStringLiteral("commercial"), QStringLiteral("c1"));
    api->log.clear();

    // An empty failure record is enough here, as the test looks at the order: the message goes out
    // first and the event follows.
    control::emitBatchDownloadError(lastStartId(), {});

    EXPECT_EQ(api->log, QStringList({ "publishMsg:1:", "event:onDownloadError" }));
}

TEST_F(ResourceApiTest, CommercialDownloadThatCannotBeAppliedPublishesNoDownloadFailure)
{
    script(QStringLiteral("commercial"), false);
    insert(QStringLiteral("commercial"), QStringLiteral("c2"));
    api->log.clear();

    // The handler is still not ready, so success turns into an error event with code -1. The
    // download itself did not fail, so publishMsg must stay out of the log.
    control::emitBatchDownloadSuccess(lastStartId());

    EXPECT_EQ(api->log, QStringList({ "event:onDownloadError" })) << api->log.join(' ').toStdString();
    ASSERT_EQ(events("onDownloadError").size(), 1);
    EXPECT_EQ(events("onDownloadError")[0].value("errorCode").toInt(), -1);
}

TEST_F(ResourceApiTest, BatchTaskAnswersAndEvents)
{
    KPivraBatchDownloadParam param;
    param.taskId = QStringLiteral("batch-1");
    param.batchName = QStringLiteral("fonts");
    param.items = { item(QString()) };
    param.extendText = QStringLiteral("ext");
    // Set to false on purpose: the recorded start below must still show true, because the batch
    // path turns the flag on. The single path hands false through as it is.
    param.flag = false;
    param.params = { { QStringLiteral("k"), QStringLiteral("v") } };
    api->batchParam = param;

    const QJsonObject answer
        = call(QStringLiteral("downloadAndApplyOnlineRes"), object({ { "ids", "1,2" } }), QStringLiteral("cb"));
    EXPECT_EQ(answer, object({ { "callstatus", "ok" }, { "errormsg", "success" } }));
    // The after hook runs within the call, before any progress or outcome is emitted. A batch has
    // no resource type, so the entry is "after:/batch-1" with the task id as id.
    EXPECT_EQ(api->log, QStringList({ "beforeDownload", "after:/batch-1" }));
    ASSERT_EQ(control::batchDownloadStarts().size(), 1);
    const control::BatchDownloadStart start = control::batchDownloadStarts().first();
    EXPECT_EQ(start.taskId, "batch-1");
    EXPECT_EQ(start.batchName, "fonts");
    EXPECT_TRUE(start.flag);
    EXPECT_EQ(start.extendText, "ext");
    EXPECT_EQ(start.extra, param.params);
    EXPECT_EQ(start.items[0].moduleName, "pivra");
    // The batch path sets the module name but leaves the key empty, while a single insert copies
    // its download_key into the items.
    EXPECT_TRUE(start.items[0].downloadKey.isEmpty());

    control::emitBatchDownloadProgress(QStringLiteral("batch-1"), 30);
    control::emitBatchDownloadSuccess(QStringLiteral("batch-1"));
    // The first success ended the task, so this second one must not add another event.
    control::emitBatchDownloadSuccess(QStringLiteral("batch-1"));
    // Batch events put their data under "result" next to a callstatus, whereas events for a single
    // resource are flat.
    EXPECT_EQ(events("onDownloadProgress"),
        QList<QJsonObject>(
            { object({ { "callstatus", "ok" }, { "result", object({ { "id", "batch-1" }, { "percent", 30 } }) } }) }));
    EXPECT_EQ(events("onDownloadSuccess"),
        QList<QJsonObject>({ object({ { "callstatus", "ok" }, { "result", object({ { "id", "batch-1" } }) } }) }));

    param.taskId = QStringLiteral("batch-2");
    // batchParam holds a copy, so the changed task id takes effect only after it is assigned
    // again.
    api->batchParam = param;
    call(QStringLiteral("downloadAndApplyOnlineRes"), object({ { "ids", "3" } }));
    kpivraresnetwork::DownloadFailInfo info;
    info.errorCode = 404;
    info.description = QStringLiteral("not found");
    info.url = QStringLiteral("http://127.0.0.1/x");
    control::emitBatchDownloadError(QStringLiteral("batch-2"), info);
    // callstatus is "ok" even for a failed batch; the failure is in errorCode. The description
    // stays "not found" without the url that a single resource's error adds.
    EXPECT_EQ(events("onDownloadError"),
        QList<QJsonObject>({ object({ { "callstatus", "ok" },
            { "result", object({ { "id", "batch-2" }, { "errorCode", 404 }, { "description", "not found" } }) } }) }));
    EXPECT_FALSE(api->log.contains("publishMsg:1:"));
}

TEST_F(ResourceApiTest, CancelStopsTheDownloadAndForgetsTheTask)
{
    script(QStringLiteral("icon"), false);
    insert(QStringLiteral("icon"), QStringLiteral("i1"));
    const QString task = lastStartId();

    // An id that the API does not hold is not passed on to the download service, so no
    // cancellation is recorded.
    api->cancelDownload(QStringLiteral("not-a-task"));
    EXPECT_TRUE(control::cancelledBatchTasks().isEmpty());

    api->cancelDownload(task);
    EXPECT_EQ(control::cancelledBatchTasks(), QStringList({ task }));
    // Outcomes that arrive after the cancel find no task, so the page gets neither progress nor
    // success.
    control::emitBatchDownloadProgress(task, 50);
    control::emitBatchDownloadSuccess(task);
    EXPECT_TRUE(container.pageCallbacks().isEmpty());

    insert(QStringLiteral("icon"), QStringLiteral("i1"));
    // A second start shows that the cancel also removed the pending entry; otherwise this insert
    // would have joined the old download.
    EXPECT_EQ(control::batchDownloadStarts().size(), 2);

    KPivraBatchDownloadParam param;
    param.taskId = QStringLiteral("batch-c");
    api->batchParam = param;
    call(QStringLiteral("downloadAndApplyOnlineRes"), object({ { "ids", "1" } }));
    api->cancelDownload(QStringLiteral("batch-c"));
    control::emitBatchDownloadSuccess(QStringLiteral("batch-c"));
    EXPECT_EQ(control::cancelledBatchTasks(), QStringList({ task, "batch-c" }));
    EXPECT_TRUE(events("onDownloadSuccess").isEmpty());
}

TEST_F(ResourceApiTest, ApplyResultGoesToTheStoredCallOrAsEvent)
{
    ApplyResultInfo result;
    result.resType = QStringLiteral("picture");
    result.id = QStringLiteral("p9");
    result.errorCode = 0;
    // No stored call is attached, so the result goes out as an event. Its status follows from the
    // error code: 0 gives true and 3 gives false.
    api->onPublishApplyResult(result);

    result.errorCode = 3;
    // Text that cannot be read as a call is treated like a missing one: the result still reaches
    // the page as an event and is not lost.
    result.extra.insert(QStringLiteral("jsContextJsonIn"), QStringLiteral("not a call"));
    api->onPublishApplyResult(result);
    EXPECT_EQ(events("onPublishApplyResult"),
        QList<QJsonObject>(
            { object({ { "resType", "picture" }, { "status", true }, { "errorCode", 0 }, { "id", "p9" } }),
                object({ { "resType", "picture" }, { "status", false }, { "errorCode", 3 }, { "id", "p9" } }) }));

    // This replaces the unreadable text under the same key. The result now goes to callback
    // "applied" with call id 77, and the event count stays at two.
    result.extra.insert(QStringLiteral("jsContextJsonIn"),
        QStringLiteral(R"({"method":"insertOnlineResource","params":{},"callback":"applied","id":77})"));
    api->onPublishApplyResult(result);
    EXPECT_EQ(events("onPublishApplyResult").size(), 2);
    QList<KxPageMessage> published;
    for (const KxPageMessage& m : container.pageMessages()) {
        if (m.kind == KxPageMessage::Published)
            published << m;
    }
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published[0].callId, 77);
    EXPECT_EQ(published[0].function, "applied");
    // The outer callstatus is "ok" although the result inside has status false, so a page must
    // read the inner status to learn whether applying worked.
    EXPECT_EQ(parseObject(published[0].payload),
        object({ { "callstatus", "ok" }, { "errormsg", "success" },
            { "result",
                object({ { "resType", "picture" }, { "status", false }, { "errorCode", 3 }, { "id", "p9" } }) } }));
}

class ResourceApiNoServiceTest : public ResourceApiTest

{
protected:
    // Does not call the base SetUp, which installs the store modules. With kpivrabase removed, the
    // API cannot get its download service.
    void SetUp() override
    {
        clearControls();
        pivratest::removeModule(QStringLiteral("kpivrabase"));
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivracorelite")));
        createApi();
    }
};

TEST_F(ResourceApiNoServiceTest, MissingServiceKeepsNothingSoTheResourceCanBeRetried)
{
    script(QStringLiteral("font"), false);
    EXPECT_EQ(insert(QStringLiteral("font"), QStringLiteral("f1")).value("errormsg").toString(),
        "getPivraBatchDownload failed");

    KPivraBatchDownloadParam param;
    param.taskId = QStringLiteral("batch-1");
    api->batchParam = param;
    EXPECT_EQ(
        call(QStringLiteral("downloadAndApplyOnlineRes"), object({ { "ids", "1" } })).value("errormsg").toString(),
        "getPivraBatchDownload failed");

    ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
    // No batch task is kept from the failed call, so its outcome reaches nobody.
    control::setBatchTask(QStringLiteral("batch-1"), true);
    // Calls the slot directly because the failed call started no download that could report an
    // outcome.
    api->onResDownloadSuccess(QStringLiteral("batch-1"));
    EXPECT_TRUE(events("onDownloadSuccess").isEmpty());

    EXPECT_TRUE(insert(QStringLiteral("font"), QStringLiteral("f1")).isEmpty());
    // Had the failed insert left f1 marked as pending, this insert would have been taken for a
    // repeat and no start would be recorded.
    EXPECT_EQ(control::batchDownloadStarts().size(), 1);
}

// Downloads for real from the stand-in store server into the items' folders.
class RealDownloadTest : public ResourceApiTest {
protected:
    // The base part runs first, so the API object exists before the server and the folder are set
    // up.
    void SetUp() override
    {
        ResourceApiTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(folder.isValid());
    }

    // The url names both the file and its size, and the test can build the same bytes with
    // resourceFileContent() to compare them with the saved file.
    QString fileUrl(const QString& name, int size) const { return server.url(storestub::resourceFilePath(name, size)); }

    storestub::StoreStubServer server;
    QTemporaryDir folder;
};

TEST_F(RealDownloadTest, SingleResourceIsDownloadedStoredAndApplied)
{
    const int size = 300000;
    const QByteArray content = storestub::resourceFileContent(QStringLiteral("tpl.bin"), size);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    // This is the item's save folder plus the file name. The handler watches the same path, so it
    // is not ready at the insert and becomes ready through the download itself.
    const QString target = QDir(folder.path()).absoluteFilePath(QStringLiteral("tpl/tpl.bin"));
    script(QStringLiteral("template"), false,
        { item(fileUrl(QStringLiteral("tpl.bin"), size), folder.path() + "/tpl", md5) }, target);

    insert(QStringLiteral("template"), QStringLiteral("t7"));
    ASSERT_TRUE(pivratest::waitFor([&] { return !events("onDownloadSuccess").isEmpty(); }, 10000))
        << api->log.join(", ").toStdString();

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    const QList<QJsonObject> progress = events("onDownloadProgress");
    ASSERT_FALSE(progress.isEmpty());
    // Starting at -1 lets a first report of 0 pass. After that each percentage must be higher than
    // the one before, so a repeated value fails too.
    int last = -1;
    for (const QJsonObject& p : progress) {
        EXPECT_EQ(p.value("id").toString(), "t7");
        EXPECT_GT(p.value("percent").toInt(), last);
        last = p.value("percent").toInt();
    }
    EXPECT_EQ(last, 100);
    EXPECT_EQ(api->log.mid(api->log.size() - 3),
        QStringList({ "insert:template/t7", "event:onDownloadSuccess", "after:template/t7" }));
    // With the last progress at position n, the insert is at n+1 and the success at n+2. This also
    // shows that no progress follows the success.
    EXPECT_EQ(api->log.indexOf("event:onDownloadSuccess"), api->log.lastIndexOf("event:onDownloadProgress") + 2);
    EXPECT_EQ(server.requestsTo("/resfiles/tpl.bin").size(), 1);
}

TEST_F(RealDownloadTest, BatchOfTwoFilesEndsInOneSuccess)
{
    KPivraBatchDownloadParam param;
    param.taskId = QStringLiteral("pack-1");
    param.items = { item(fileUrl(QStringLiteral("a.bin"), 5000), folder.path()),
        item(fileUrl(QStringLiteral("b.bin"), 70000), folder.path()) };
    api->batchParam = param;

    call(QStringLiteral("downloadAndApplyOnlineRes"), object({ { "ids", "a,b" } }));
    ASSERT_TRUE(pivratest::waitFor([&] { return !events("onDownloadSuccess").isEmpty(); }, 10000));

    EXPECT_EQ(events("onDownloadSuccess"),
        QList<QJsonObject>({ object({ { "callstatus", "ok" }, { "result", object({ { "id", "pack-1" } }) } }) }));
    // The percentage covers the whole batch and sits under "result", as in the other batch events.
    EXPECT_EQ(events("onDownloadProgress").last().value("result").toObject().value("percent").toInt(), 100);
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("a.bin"))).size(), 5000);
    EXPECT_EQ(QFile(folder.filePath(QStringLiteral("b.bin"))).size(), 70000);
}

TEST_F(RealDownloadTest, FailuresReachThePageAsErrors)
{
    kpivraresnetwork::DownloadFailInfo scripted;
    scripted.errorCode = 9;
    scripted.description = QStringLiteral("disk full");
    scripted.url = QStringLiteral("http://127.0.0.1/scripted");

    const struct {
        const char* id;
        QString url;
        QString md5;
        int errorCode; // 0: only checked to be non-zero
        const char* inDescription;
    } cases[] = {
        { "missing", server.url(QStringLiteral("/resfiles/gone.bin?status=404")), QString(), 0, "/resfiles/gone.bin" },
        { "corrupt", fileUrl(QStringLiteral("c.bin"), 100), QStringLiteral("00000000000000000000000000000000"), 0,
            "md5 mismatch" },
        { "remote", QStringLiteral("http://192.0.2.1/never.bin"), QString(), 0, "only loopback" },
        { "scripted", fileUrl(QStringLiteral("s.bin"), 100), QString(), 9, "disk full url: http://127.0.0.1/scripted" },
    };
    script(QStringLiteral("font"), false);
    for (const auto& c : cases) {
        control::ResourceHandlerScript s;
        s.downloadParam.items = { item(c.url, folder.path(), c.md5) };
        control::setResourceHandlerScript(QStringLiteral("font"), s);
        // The task id is type plus id, so "font" and "scripted" give "fontscripted". The failure
        // must be set before the insert that starts this download.
        if (QString::fromLatin1(c.id) == QLatin1String("scripted"))
            control::setBatchDownloadFailure(QStringLiteral("fontscripted"), scripted);
        // Errors of earlier rows stay in the list, so the wait looks for a count above this one.
        // Waiting for a non-empty list would end at once from the second row on.
        const int before = events("onDownloadError").size();
        insert(QStringLiteral("font"), QString::fromLatin1(c.id));
        ASSERT_TRUE(pivratest::waitFor([&] { return events("onDownloadError").size() > before; }, 10000)) << c.id;
        const QJsonObject error = events("onDownloadError").last();
        EXPECT_EQ(error.value("id").toString(), c.id);
        if (c.errorCode)
            EXPECT_EQ(error.value("errorCode").toInt(), c.errorCode) << c.id;
        else
            EXPECT_NE(error.value("errorCode").toInt(), 0) << c.id;
        EXPECT_TRUE(error.value("description").toString().contains(QString::fromLatin1(c.inDescription)))
            << c.id << " " << error.value("description").toString().toStdString();
    }
    EXPECT_TRUE(events("onDownloadSuccess").isEmpty());
    // No failed row may leave a file behind, and that includes the one whose content arrived but
    // did not match its md5.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // The scripted failure takes the place of the transfer, so the server never sees a request for
    // that file.
    EXPECT_TRUE(server.requestsTo("/resfiles/s.bin").isEmpty());
}

} // namespace

#include "kpivracommonjsapiresourcetest.moc"
