/*
 * Answers page calls that upload, download, delete or cancel the user's resources, or that ask
 * about cloud space. Arguments are checked first; an upload then passes a storage query and a
 * pre-check before its task is made, while a download or a delete makes its task at once. Upload
 * and download tasks stand in taskMap under a random id, by which the page can cancel them. Late
 * answers run in lambdas that hold guarded pointers and the calling document, and open a
 * DocumentScope for that document before they send anything.
 */
#include "handlers/ugcresource/kpivraugcresourcehandler.h"

#include "handlers/ugcresource/ugcservice/kpivraresourceugcservice.h"
#include "handlers/ugcresource/ugcservice/kugcresourcefilecheckaction.h"
#include "handlers/ugcresource/ugcservice/kugcservicetask.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "jsapi/kpivracommonjsapi.h"
#include "jsapi/pageanswer.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewasynjsobject.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMetaObject>
#include <QUuid>

namespace {

using DocumentScope = KxWebViewAsynJSObject::DocumentScope;

// The document whose call the handler's JS object is handling: late answers and events are for it.
QString callingDocument(const KxWebViewJSApiHandler& handler)
{
    const KxWebViewAsynJSObject* js = handler.jsObject();
    return js ? js->callDocument() : QString();
}

using pageanswer::setError;
using pageanswer::setSuccess;

// The base of the answers that carry a code; callers add keys such as taskId or cloudFileSizeLimit
// to the returned map.
QVariantMap codeResult(int code)
{
    return { { QStringLiteral("code"), code },
        { QStringLiteral("codeMsg"), ugcErrorCodeKey(KUgcEnum::KUgcErrorCode(code)) } };
}

// JSON text with 64-bit numbers exact (the Qt JSON classes pass them through a double).
QString jsonText(const QVariantMap& map)
{
    // Byte counts such as used and total go through here: a double would turn 9007199254740993
    // into 9007199254740992.
    return JsonHelper::jsonValueToString(JsonHelper::variantMapToJsonValue(map));
}

void setResultMap(KxWebViewJSContext& ctx, const QVariantMap& map)
{
    ctx.result()["result"] = JsonHelper::variantMapToJsonValue(map);
}

// Refuses a call before any task exists: the error text and the NO_SUPPORT code both go into the
// call's own result, not to its callback.
void setInvalidService(KxWebViewJSContext& ctx)
{
    setError(ctx, "invalid service");
    setResultMap(ctx, codeResult(KUgcEnum::NO_SUPPORT));
}

// The modal open-file dialog (no parent, starting in the home folder): the chosen file, or empty
// when the user closed it.
QString chooseUploadFile(const QString& title, const QString& filter)
{
    QFileDialog dialog(nullptr, title, QDir::homePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    // ExistingFile allows one file only, so the first entry is the whole selection.
    return files.isEmpty() ? QString() : files.first();
}

// A download or a delete names the store record and the cloud file.
bool checkCloudIds(KxWebViewJSContext& ctx, const KUgcResourceInfo& record)
{
    // An empty name refuses the call just as an empty id or cloudFileId does; one error text
    // covers all three.
    if (!record.id.isEmpty() && !record.name.isEmpty() && !record.cloudFileId.isEmpty())
        return true;
    setError(ctx, "input json invalid. resInfo.id/name/cloudFileId could not be empty.");
    return false;
}

// The fields shared by the download events; the callers add percent or errorCode before
// formatResult() wraps the map.
QVariantMap downloadEvent(const KUgcResourceInfo& record, const QString& taskId)
{
    return { { QStringLiteral("resType"), enumKeyLower(KUgcEnum::KUgcResourceType(record.resType)) },
        { QStringLiteral("id"), record.id }, { QStringLiteral("taskId"), taskId },
        { QStringLiteral("data"), record.toVariantMap() } };
}

} // namespace

KPivraUgcResourceHandler::KPivraUgcResourceHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
    // publishMsg is invoked by name with this type.
    qRegisterMetaType<pivra::FunctionError>("pivra::FunctionError");
}

KPivraUgcResourceHandler::~KPivraUgcResourceHandler() = default;

// Works in two stages: here the file is settled, from the page or from the dialog, and the cloud
// storage is queried; onUploadStorageInfo() goes on when the numbers arrive. Argument errors, a
// closed dialog and a lost service are answered in the call's own result, the outcome of the query
// through the callback.
void KPivraUgcResourceHandler::uploadUgcResource(KxWebViewJSContext& ctx)
{
    const UgcParam param = checkUgcResourceParam(ctx);
    if (!param.valid)
        return;
    KUgcResourceInfo record = param.resInfo;
    // Starts from a clean code, whatever the record carried: uploadResource() reads this field,
    // and only the suffix test after the dialog may set it to something else.
    record.errorCode = KUgcEnum::SUCCESS;
    // Page-named files go on as resolved, so that a link changed later cannot point elsewhere.
    for (QString& thumb : record.localThumbFilePaths) {
        // The resolved path replaces the page's own in the record. An empty path means refused,
        // and a single refused thumb ends the whole upload.
        thumb = UGCPath::resolvePageUploadFile(thumb);
        if (thumb.isEmpty()) {
            setError(ctx,
                "input json invalid. resInfo.localThumbFilePaths must name regular files of the user in the UGC "
                "folder, the temporary folder or an upload root.");
            return;
        }
    }
    if (!record.localFilePath.isEmpty()) {
        record.localFilePath = UGCPath::resolvePageUploadFile(record.localFilePath);
        if (record.localFilePath.isEmpty()) {
            setError(ctx,
                "input json invalid. resInfo.localFilePath must name a regular file of the user in the UGC folder, "
                "the temporary folder or an upload root.");
            return;
        }
    } else {
        // Reached a second time when the dialog's event loop delivers another page call. An upload
        // that names its localFilePath does not come through here and stays possible while the
        // dialog is open.
        if (m_dialogOpen) {
            setError(ctx, "a file dialog is already open.");
            return;
        }
        const auto type = KUgcEnum::KUgcResourceType(record.resType);
        const QStringList suffixes = param.ugcService->getSupportFileExts(type);
        const QString typeName = UGCUtil::translateResType(type);
        const QString title = QStringLiteral("%1%2").arg(tr("select"), typeName);
        // The suffixes are joined by " *.", so svg and png for a type shown as Icons give "Icons
        // (*.svg *.png)".
        const QString filter = QStringLiteral("%1 (*.%2)").arg(typeName, suffixes.join(QStringLiteral(" *.")));

        // The dialog runs a nested event loop: the page, the JS object or this handler may go in it.
        const QPointer<KPivraUgcResourceHandler> self(this);
        const QPointer<KxWebViewAsynJSObject> js(jsObject());
        m_dialogOpen = true;
        const QString chosen = chooseUploadFile(title, filter);
        // Members may be touched only after this test, so it must come before the flag is reset.
        // When the handler or the JS object is gone, the call ends without an answer.
        if (!self)
            return;
        m_dialogOpen = false;
        if (!js)
            return;
        if (chosen.isEmpty()) {
            // Closing the dialog is not an error of the call: it succeeds and carries USER_CANCEL
            // as its code.
            setSuccess(ctx);
            setResultMap(ctx, codeResult(KUgcEnum::USER_CANCEL));
            return;
        }
        record.localFilePath = chosen;
        // The suffix is lowered first, so a chosen A.SVG counts as svg. A mismatch does not end
        // the call here; the code travels in the record, and uploadResource() hands it on to the
        // task.
        if (!suffixes.contains(QFileInfo(chosen).suffix().toLower()))
            record.errorCode = KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR;
    }
    // Someone may have deleted the service while the dialog was open.
    if (!param.ugcService || !param.cloudFileProxy) {
        setInvalidService(ctx);
        return;
    }

    // The answer may come after this call has returned, so the lambdas do not use ctx; what they
    // need is copied out here.
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    const QPointer<KPivraUgcResourceHandler> self(this);
    const QPointer<KPivraResourceUgcService> service = param.ugcService;
    const QPointer<KxCloudFileProxyExLib> proxy = param.cloudFileProxy;
    const QString document = callingDocument(*this);
    param.cloudFileProxy->getCloudStorageInfo(
        [self, service, proxy, record, callback, document](const QString&, qint64 used, qint64 total) {
            // All three must still live: onUploadStorageInfo() uses the service and its proxy
            // without testing them.
            if (!self || !service || !proxy)
                return;
            const DocumentScope scope(self->jsObject(), document);
            self->onUploadStorageInfo(record, callback, used, total);
        },
        [self, callback, document](int code) {
            if (!self)
                return;
            const DocumentScope scope(self->jsObject(), document);
            self->replyCode(callback, code);
        });
}

// Applies the upload rules to the fresh storage numbers. A refusal is answered through the
// callback while no task exists yet, so nothing has to be cancelled or taken out of taskMap.
void KPivraUgcResourceHandler::onUploadStorageInfo(
    const KUgcResourceInfo& record, const QString& callback, qint64 used, qint64 total)
{
    KUgcUploadPreCheck check;
    check.workspaceForbidden = ugcService->cloudFileProxy()->isPersonalWorkspaceForbid();
    // The size is read from the disk, not from the record; QFileInfo gives 0 for a file that has
    // vanished since it was chosen.
    check.size = QFileInfo(record.localFilePath).size();
    check.used = used;
    check.total = total;
    check.sizeLimit = KUgcResourceFileCheckAction::uploadSizeLimit();
    const int refusal = check.firstRefusal(
        { KUgcUploadPreCheck::WorkspaceRule, KUgcUploadPreCheck::FreeSpaceRule, KUgcUploadPreCheck::SizeLimitRule });
    if (refusal == KUgcEnum::FILE_SIZE_OVER_LIMIT) {
        // This refusal carries the limit along with the code, which replyCode() could not do;
        // hence the separate branch and the explicit false for success.
        QVariantMap result = codeResult(refusal);
        result.insert(QStringLiteral("cloudFileSizeLimit"), check.sizeLimit);
        replyToCallback(callback, result, false);
        return;
    }
    if (refusal != KUgcEnum::SUCCESS) {
        replyCode(callback, refusal);
        return;
    }
    startUpload(record, callback);
}

// The order matters: the callbacks are set before the task runs, and the answer with the task id
// goes out before it too, so the page can match the events to the upload it asked for.
void KPivraUgcResourceHandler::startUpload(const KUgcResourceInfo& record, const QString& callback)
{
    KUgcServiceTask* task = ugcService->uploadResource(record);
    const QString taskId = addTask(task);
    const QPointer<KPivraUgcResourceHandler> self(this);
    const QPointer<KUgcServiceTask> guard(task);
    const QString document = callingDocument(*this);
    const auto progress = [self, taskId, document](const KUgcResourceInfo& info, int percent) {
        if (self) {
            const DocumentScope scope(self->jsObject(), document);
            self->callbackToJS(QStringLiteral("onUploadUgcResourceProgress"),
                jsonText({ { QStringLiteral("taskId"), taskId }, { QStringLiteral("progress"), percent },
                    { QStringLiteral("data"), info.toVariantMap() } }));
        }
    };
    task->progressCallback = progress;
    const auto finished = [self, guard, taskId, document](const QString& event, const KUgcResourceInfo& info) {
        if (self) {
            const DocumentScope scope(self->jsObject(), document);
            self->callbackToJS(event,
                jsonText({ { QStringLiteral("taskId"), taskId }, { QStringLiteral("data"), info.toVariantMap() } }));
            // From here on cancelUgcTask() answers TASK_ID_NOT_FOUND for this id.
            self->finishTask(taskId);
        }
        // This lambda is stored in the task itself, so a plain delete would destroy it while it
        // runs; deleteLater() waits for the event loop. The guard covers a task already deleted by
        // the time the event has been delivered.
        if (guard)
            guard->deleteLater();
        // Stands outside the test of the handler and follows a success as well as a failure.
        UGCUtil::sendUploadInfo(QStringLiteral("manual"), info);
    };
    task->successCallback
        = [finished](KUgcResourceInfo info) { finished(QStringLiteral("onUploadUgcResourceSuccess"), info); };
    task->failureCallback
        = [finished](KUgcResourceInfo info) { finished(QStringLiteral("onUploadUgcResourceError"), info); };

    QVariantMap result = codeResult(KUgcEnum::SUCCESS);
    result.insert(QStringLiteral("taskId"), taskId);
    replyToCallback(callback, result);
    // Queued: the answer above reaches the page before the first progress event.
    task->run();
}

// Only starts the download; the insert itself follows from the success callback. Unlike an upload,
// the task id is answered in the call's own result, so no callback name is read.
void KPivraUgcResourceHandler::insertUgcResource(KxWebViewJSContext& ctx)
{
    const UgcParam param = checkUgcResourceParam(ctx);
    if (!param.valid)
        return;
    const KUgcResourceInfo& record = param.resInfo;
    if (!checkCloudIds(ctx, record))
        return;
    KUgcServiceTask* task = param.ugcService->downloadResource(record);
    const QString taskId = addTask(task);
    const QPointer<KPivraUgcResourceHandler> self(this);
    const QPointer<KUgcServiceTask> guard(task);
    const QString document = ctx.document();
    const auto progress = [self, taskId, document](const KUgcResourceInfo& info, int percent) {
        if (!self)
            return;
        const DocumentScope scope(self->jsObject(), document);
        QVariantMap event = downloadEvent(info, taskId);
        // Added to a fresh map for each event, beside the fields that downloadEvent() fills in.
        event.insert(QStringLiteral("percent"), percent);
        self->callbackToJS(QStringLiteral("onDownloadProgress"), formatResult(event));
    };
    task->progressCallback = progress;
    // After the event: the insert hook on success, the function error on failure.
    const auto finished
        = [self, guard, taskId, document](const QString& name, const KUgcResourceInfo& info, bool success) {
              if (self) {
                  const DocumentScope scope(self->jsObject(), document);
                  QVariantMap event = downloadEvent(info, taskId);
                  event.insert(QStringLiteral("errorCode"), info.errorCode);
                  self->callbackToJS(name, formatResult(event));
                  self->finishTask(taskId);
                  // What is inserted is the record the task hands over, not the one the page sent.
                  // On failure CLOUD_FILE_NOT_FOUND_ERROR is published as CloudFileMissing, any
                  // other code as CommercialDownloadFailed.
                  if (success)
                      self->insertUgcResource(info);
                  else
                      self->publishMsg(info.errorCode == KUgcEnum::CLOUD_FILE_NOT_FOUND_ERROR
                              ? pivra::CloudFileMissing
                              : pivra::CommercialDownloadFailed,
                          QString());
              }
              if (guard)
                  guard->deleteLater();
          };
    task->successCallback
        = [finished](KUgcResourceInfo info) { finished(QStringLiteral("onDownloadSuccess"), info, true); };
    task->failureCallback
        = [finished](KUgcResourceInfo info) { finished(QStringLiteral("onDownloadError"), info, false); };
    task->run();
    setSuccess(ctx);
    QVariantMap result = codeResult(KUgcEnum::SUCCESS);
    result.insert(QStringLiteral("taskId"), taskId);
    setResultMap(ctx, result);
}

// Once the arguments pass, the outcome goes only to the callback. The task is not entered in
// taskMap, so it has no id and cancelUgcTask() cannot reach it.
void KPivraUgcResourceHandler::deleteUgcResource(KxWebViewJSContext& ctx)
{
    const UgcParam param = checkUgcResourceParam(ctx);
    if (!param.valid)
        return;
    const KUgcResourceInfo& record = param.resInfo;
    if (!checkCloudIds(ctx, record))
        return;
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    KUgcServiceTask* task = param.ugcService->deleteResource(record);
    const QPointer<KPivraUgcResourceHandler> self(this);
    const QPointer<KUgcServiceTask> guard(task);
    const QString document = ctx.document();
    // Both outcomes send back the whole record under data; the page tells them apart by the
    // success flag of the answer.
    const auto finished = [self, guard, callback, document](const KUgcResourceInfo& info, bool success) {
        if (self) {
            const DocumentScope scope(self->jsObject(), document);
            self->replyToCallback(callback, { { QStringLiteral("data"), info.toVariantMap() } }, success);
        }
        if (guard)
            guard->deleteLater();
    };
    task->successCallback = [finished](KUgcResourceInfo info) { finished(info, true); };
    task->failureCallback = [finished](KUgcResourceInfo info) { finished(info, false); };
    task->run();
}

void KPivraUgcResourceHandler::cancelUgcTask(KxWebViewJSContext& ctx)
{
    const QString taskId = parseContextArgs(ctx).value(QStringLiteral("taskId")).toString();
    if (taskId.isEmpty()) {
        setError(ctx, "input json invalid. taskId.");
        return;
    }
    // take() removes the entry before the task is cancelled, so a second cancel of the same id
    // finds nothing. An unknown id and a task deleted in the meantime both give null here and get
    // the same answer.
    const QPointer<KUgcServiceTask> task = taskMap.take(taskId);
    if (!task) {
        setResultMap(ctx, codeResult(KUgcEnum::TASK_ID_NOT_FOUND));
        return;
    }
    task->cancel();
    setResultMap(ctx, codeResult(KUgcEnum::SUCCESS));
}

void KPivraUgcResourceHandler::getCloudSpaceInfo(KxWebViewJSContext& ctx)
{
    KPivraResourceUgcService* service = getUgcService();
    KxCloudFileProxyExLib* proxy = service ? service->cloudFileProxy() : nullptr;
    // A missing proxy is reported in the call's own result; the callback is then not called.
    if (!proxy) {
        setError(ctx, "invalid");
        return;
    }
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    const QPointer<KPivraUgcResourceHandler> self(this);
    const QString document = ctx.document();
    proxy->getCloudStorageInfo(
        [self, callback, document](const QString&, qint64 used, qint64 total) {
            if (!self)
                return;
            const DocumentScope scope(self->jsObject(), document);
            self->replyToCallback(callback, { { QStringLiteral("used"), used }, { QStringLiteral("total"), total } });
        },
        [self, callback, document](int code) {
            if (!self)
                return;
            const DocumentScope scope(self->jsObject(), document);
            self->replyCode(callback, code);
        });
}

void KPivraUgcResourceHandler::isPersonalWorkspaceForbid(KxWebViewJSContext& ctx)
{
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    KPivraResourceUgcService* service = getUgcService();
    KxCloudFileProxyExLib* proxy = service ? service->cloudFileProxy() : nullptr;
    // A missing proxy is answered through the callback as forbid false, whereas
    // getCloudSpaceInfo() reports it as an error of the call.
    if (!proxy) {
        replyToCallback(callback, { { QStringLiteral("forbid"), false } });
        return;
    }
    const QPointer<KPivraUgcResourceHandler> self(this);
    const QString document = ctx.document();
    proxy->getPersonalWorkspaceForbid(
        [self, callback, document](bool forbidden) {
            if (!self)
                return;
            const DocumentScope scope(self->jsObject(), document);
            self->replyToCallback(callback, { { QStringLiteral("forbid"), forbidden } });
        },
        [self, callback, document](int code) {
            if (!self)
                return;
            const DocumentScope scope(self->jsObject(), document);
            self->replyCode(callback, code);
        });
}

// Does nothing when the JS object is gone or is not a KPivraCommonJsApi; the success event has
// been sent by then in either case.
void KPivraUgcResourceHandler::insertUgcResource(const KUgcResourceInfo& record)
{
    if (KPivraCommonJsApi* api = pivraJsApi())
        api->insertOnlineResource(UGCUtil::generateAsResourceInfo(record));
}

// The shared gate of the upload, insert and delete calls. When a test fails, the error is already
// in ctx and valid is left unset, so callers simply return. The service is tested before the
// arguments: without a proxy even a malformed call is answered with NO_SUPPORT.
UgcParam KPivraUgcResourceHandler::checkUgcResourceParam(KxWebViewJSContext& ctx)
{
    UgcParam param;
    param.ugcService = getUgcService();
    param.cloudFileProxy = param.ugcService ? param.ugcService->cloudFileProxy() : nullptr;
    if (!param.ugcService || !param.cloudFileProxy) {
        setInvalidService(ctx);
        return param;
    }
    // A missing resInfo reads as an empty map; it has no error text of its own.
    param.resInfo = KUgcResourceInfo::fromMap(parseContextArgs(ctx).value(QStringLiteral("resInfo")).toMap());
    if (param.resInfo.resType == KUgcEnum::invalidResource) {
        setError(ctx, "input json invalid. resInfo.resType.");
        return param;
    }
    if (param.resInfo.appType == KUgcEnum::invalidApp) {
        setError(ctx, "input json invalid. resInfo.appType.");
        return param;
    }
    param.valid = true;
    return param;
}

// The service is a child of this handler and ends with it. If someone deletes it earlier, the
// guarded pointer turns null and the next call makes a new one, so callers should not keep the raw
// pointer across an event loop.
KPivraResourceUgcService* KPivraUgcResourceHandler::getUgcService()
{
    if (!ugcService)
        ugcService = new KPivraResourceUgcService(this);
    return ugcService;
}

KPivraCommonJsApi* KPivraUgcResourceHandler::pivraJsApi() const
{
    return qobject_cast<KPivraCommonJsApi*>(jsObject());
}

void KPivraUgcResourceHandler::callbackToJS(const QString& name, const QString& text)
{
    // Without a JS object the event or answer is dropped silently.
    if (KxWebViewAsynJSObject* js = jsObject())
        js->callbackToJS(name, text, true);
}

QString KPivraUgcResourceHandler::formatResult(const QVariant& value)
{
    return jsonText({ { QStringLiteral("result"), value } });
}

void KPivraUgcResourceHandler::publishMsg(pivra::FunctionError code, const QString& text)
{
    if (KxWebViewAsynJSObject* js = jsObject()) {
        // Looked up by name at run time: the type name in Q_ARG must match the method's signature,
        // and if the object has no such method nothing is published. The direct connection runs it
        // before this function returns.
        QMetaObject::invokeMethod(
            js, "publishMsg", Qt::DirectConnection, Q_ARG(pivra::FunctionError, code), Q_ARG(QString, text));
    }
}

void KPivraUgcResourceHandler::replyToCallback(const QString& callback, const QVariantMap& result, bool success)
{
    callbackToJS(callback, jsonText(pageanswer::ugcCallbackAnswer(result, success)));
}

void KPivraUgcResourceHandler::replyCode(const QString& callback, int code)
{
    // Only SUCCESS is sent as a success; any other code gives an error answer with the same two
    // keys in its result.
    replyToCallback(callback, codeResult(code), code == KUgcEnum::SUCCESS);
}

QString KPivraUgcResourceHandler::addTask(KUgcServiceTask* task)
{
    QString taskId;
    // Draws again only while the id is still in the map. Ended ids are not remembered; that they
    // do not come back rests on the randomness of the UUID.
    do {
        taskId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    } while (taskMap.contains(taskId));
    // The map does not own the task, which is a child of the service. A task deleted elsewhere
    // leaves a null entry, which cancelUgcTask() treats as not found.
    taskMap.insert(taskId, task);
    return taskId;
}

// Drops the entry only; deleting the task is left to the callback that calls this. An id that a
// cancel has already taken out does no harm.
void KPivraUgcResourceHandler::finishTask(const QString& taskId)
{
    taskMap.remove(taskId);
}
