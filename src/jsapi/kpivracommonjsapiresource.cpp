#include "jsapi/kpivracommonjsapi.h"

#include "base/ikpivrabatchdownload.h"
#include "base/ikpivraresourcehandler.h"
#include "base/klogtags.h"
#include "base/kpivrabaselib.h"
#include "jsapi/pageanswer.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QWidget>

namespace {

const QString kResType = QStringLiteral("resType");
const QString kId = QStringLiteral("id");
const QString kErrorCode = QStringLiteral("errorCode");
const QString kDescription = QStringLiteral("description");
const QString kPercent = QStringLiteral("percent");
const QString kCommercial = QStringLiteral("commercial");

// Error code of a single download that finished but whose resource the handler cannot apply.
constexpr int kNotAppliedErrorCode = -1;

using pageanswer::setError;

// The published form, which the batch service and callers of cancelDownload see. Two resources
// can share it ("ab" + "c" and "a" + "bc"): the later one is refused while the first is pending.
QString singleTaskId(const QString& resType, const QString& id)
{
    return resType + id;
}

// The onDownloadError event of a single download.
QVariantMap singleErrorEvent(const ResourceInfo& resource, const DownloadFailInfo& info)
{
    QVariantMap event;
    event.insert(kResType, resource.resType);
    event.insert(kId, resource.id);
    event.insert(kErrorCode, info.errorCode);
    event.insert(kDescription, info.description + QStringLiteral(" url: ") + info.url);
    return event;
}

// One multi-argument arg(): a chained one would read "%2F" in a URL as a marker of its own.
QString failInfoText(const DownloadFailInfo& info)
{
    return QStringLiteral("errorCode: %1, httpStatusCode: %2, description: %3, url : %4, bMd5Err %5, bUnzipErr %6, "
                          "errorMsg: %7, content: %8")
        .arg(QString::number(info.errorCode), QString::number(info.httpStatusCode), info.description, info.url,
            QString::number(info.bMd5Err), QString::number(info.bUnzipErr), info.errorMsg, info.content);
}

// {"callstatus": "ok", "result": result} as the batch events carry it.
QString batchEvent(const QVariantMap& result)
{
    QVariantMap event;
    event.insert(QString::fromLatin1(g_str_callstatus), QString::fromLatin1(g_str_ok));
    event.insert(QStringLiteral("result"), result);
    return ConvertJsonHelper::variantMapSerialize(event);
}

void stampItems(QList<kpivraresnetwork::DownloadItem>& items, const QString& moduleName, const QString& moduleVersion)
{
    for (kpivraresnetwork::DownloadItem& item : items) {
        item.moduleName = moduleName;
        item.moduleVersion = moduleVersion;
    }
}

} // namespace

void KPivraCommonJsApi::insertOnlineResource(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty()) {
        setError(ctx, "input json empty");
        return;
    }
    const QString resType = args.value(kResType).toString();
    if (resType.isEmpty()) {
        setError(ctx, "input json invalid. no restype.");
        return;
    }
    const QVariantMap resInfo = args.value(QStringLiteral("resInfo")).toMap();
    const QString id = args.value(kId).toString();
    if (id.isEmpty()) {
        setError(ctx, "input json invalid. no id.");
        return;
    }

    IKPivraResourceHandler* handler = getResourceHandler(resType);
    if (!handler) {
        downloadAndApplyOnlineRes(ctx);
        return;
    }

    beforeDownloadAndApplyOnlineRes(args);
    ResourceInfo info;
    info.resType = resType;
    info.id = id;
    info.resInfo = args;
    if (QWidget* host = hostWidget())
        info.resInfo.insert(QStringLiteral("hostKLMInfo"), host->property("klmInfo").toMap());

    const QString checkError = handler->checkResource(info);
    if (!checkError.isEmpty()) {
        setError(ctx, checkError);
        return;
    }

    handler->prepareResource(info);
    if (handler->isResourceReady(info)) {
        beforeApplyLocalRes(info);
        insertOnlineResource(info);
        afterDownloadAndApplyOnlineRes(info);
        return;
    }

    const QString taskId = singleTaskId(resType, id);
    const auto pending = pendingSingleDownloads.constFind(taskId);
    if (pending != pendingSingleDownloads.constEnd()) {
        // The same download, asked again: its events go to the page that asked last.
        if (pending->resType == resType && pending->id == id) {
            m_taskDocuments.insert(taskId, callDocument());
            return;
        }
        // Its events could not be told from the pending one's.
        KxLoggerLite::writeError(pivra::logtag::jsApiLite,
            QStringLiteral("insertOnlineResource: task %1 of %2/%3 is pending, %4/%5 refused")
                .arg(taskId, pending->resType, pending->id, resType, id));
        setError(ctx, "download task id in use by another resource");
        return;
    }
    KPivraBatchDownloadParam param = handler->fillDownloadParam(info);
    param.taskId = taskId;
    const QString downloadKey = resInfo.value(QStringLiteral("download_key")).toString();
    stampItems(param.items, getModuleName(), getModuleVersion());
    for (kpivraresnetwork::DownloadItem& item : param.items)
        item.downloadKey = downloadKey;

    IKPivraBatchDownload* batch = getPivraBatchDownload();
    if (!batch) {
        // Nothing is stored, so the page can try again once the service is there.
        setError(ctx, "getPivraBatchDownload failed");
        return;
    }
    // Stored before the start: a service may report the outcome from within the call.
    pendingSingleDownloads.insert(taskId, info);
    m_taskDocuments.insert(taskId, callDocument());
    batch->startBatchDownload(param.taskId, param.batchName, param.items, param.flag, QString(), QVariantMap());
}

void KPivraCommonJsApi::downloadAndApplyOnlineRes(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty()) {
        setError(ctx, "input json empty");
        return;
    }
    beforeDownloadAndApplyOnlineRes(args);
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());

    KPivraBatchDownloadParam param;
    if (!getDownloadResData(args, param)) {
        setError(ctx, "input json invalid: param is wrong.");
        return;
    }

    IKPivraBatchDownload* batch = getPivraBatchDownload();
    if (!batch) {
        setError(ctx, "getPivraBatchDownload failed");
        return;
    }
    taskCallbacks.insert(param.taskId, callback);
    m_taskDocuments.insert(param.taskId, callDocument());
    stampItems(param.items, getModuleName(), getModuleVersion());
    batch->startBatchDownload(param.taskId, param.batchName, param.items, true, param.extendText, param.params);
    pageanswer::setSuccess(ctx);

    ResourceInfo info;
    info.id = param.taskId;
    afterDownloadAndApplyOnlineRes(info);
}

void KPivraCommonJsApi::onResDownloadSuccess(const QString& taskId)
{
    const DocumentScope scope(this, m_taskDocuments.value(taskId));
    const auto single = pendingSingleDownloads.constFind(taskId);
    if (single != pendingSingleDownloads.constEnd()) {
        const ResourceInfo info = *single;
        IKPivraResourceHandler* handler = getResourceHandler(info.resType);
        if (handler && handler->isResourceReady(info)) {
            insertOnlineResource(info);
            QVariantMap event;
            event.insert(kResType, info.resType);
            event.insert(kId, info.id);
            callbackToJS(QStringLiteral("onDownloadSuccess"), formatResult(event), true);
            afterDownloadAndApplyOnlineRes(info);
            pendingSingleDownloads.remove(taskId);
        } else {
            // A download that cannot be applied is no success for the page; the download itself
            // did not fail, so no download failure is published.
            DownloadFailInfo failure;
            failure.errorCode = kNotAppliedErrorCode;
            failure.description = QStringLiteral("downloaded resource is not ready to apply");
            KxLoggerLite::writeInfo(
                pivra::logtag::jsApiLite, QStringLiteral("resId %1, errorInfo %2").arg(taskId, failInfoText(failure)));
            callbackToJS(QStringLiteral("onDownloadError"), formatResult(singleErrorEvent(info, failure)), true);
            pendingSingleDownloads.remove(taskId);
        }
    }

    if (taskCallbacks.contains(taskId)) {
        IKPivraBatchDownload* batch = getPivraBatchDownload();
        if (batch && batch->isBatchTask(taskId)) {
            QVariantMap result;
            result.insert(kId, taskId);
            callbackToJS(QStringLiteral("onDownloadSuccess"), batchEvent(result), true);
        }
        taskCallbacks.remove(taskId);
    }
    forgetTaskDocument(taskId);
}

void KPivraCommonJsApi::onResDownloadError(const QString& taskId, DownloadFailInfo info)
{
    const DocumentScope scope(this, m_taskDocuments.value(taskId));
    KxLoggerLite::writeInfo(
        pivra::logtag::jsApiLite, QStringLiteral("resId %1, errorInfo %2").arg(taskId, failInfoText(info)));

    const auto single = pendingSingleDownloads.constFind(taskId);
    if (single != pendingSingleDownloads.constEnd()) {
        const ResourceInfo resource = *single;
        if (resource.resType == kCommercial)
            publishMsg(pivra::CommercialDownloadFailed, QString());
        callbackToJS(QStringLiteral("onDownloadError"), formatResult(singleErrorEvent(resource, info)), true);
        pendingSingleDownloads.remove(taskId);
    }

    if (taskCallbacks.contains(taskId)) {
        IKPivraBatchDownload* batch = getPivraBatchDownload();
        if (batch && batch->isBatchTask(taskId)) {
            QVariantMap result;
            result.insert(kId, taskId);
            result.insert(kErrorCode, info.errorCode);
            result.insert(kDescription, info.description);
            callbackToJS(QStringLiteral("onDownloadError"), batchEvent(result), true);
        }
        taskCallbacks.remove(taskId);
    }
    forgetTaskDocument(taskId);
}

void KPivraCommonJsApi::onUpdateResDownloadProgress(const QString& taskId, int percent)
{
    const DocumentScope scope(this, m_taskDocuments.value(taskId));
    const auto single = pendingSingleDownloads.constFind(taskId);
    if (single != pendingSingleDownloads.constEnd()) {
        QVariantMap event;
        event.insert(kResType, single->resType);
        event.insert(kId, single->id);
        event.insert(kPercent, percent);
        callbackToJS(QStringLiteral("onDownloadProgress"), formatResult(event), true);
    } else if (taskCallbacks.contains(taskId)) {
        QVariantMap result;
        result.insert(kId, taskId);
        result.insert(kPercent, percent);
        callbackToJS(QStringLiteral("onDownloadProgress"), batchEvent(result), true);
    }
}

void KPivraCommonJsApi::cancelDownload(const QString& taskId)
{
    if (!taskCallbacks.contains(taskId) && !pendingSingleDownloads.contains(taskId))
        return;
    IKPivraBatchDownload* batch = getPivraBatchDownload();
    if (!batch)
        return;
    batch->cancelBatchTask(taskId);
    taskCallbacks.remove(taskId);
    pendingSingleDownloads.remove(taskId);
    m_taskDocuments.remove(taskId);
}

void KPivraCommonJsApi::forgetTaskDocument(const QString& taskId)
{
    if (!taskCallbacks.contains(taskId) && !pendingSingleDownloads.contains(taskId))
        m_taskDocuments.remove(taskId);
}

void KPivraCommonJsApi::onPublishApplyResult(const ApplyResultInfo& result)
{
    QVariantMap answer;
    answer.insert(kResType, result.resType);
    answer.insert(QStringLiteral("status"), result.errorCode == 0);
    answer.insert(kErrorCode, result.errorCode);
    answer.insert(kId, result.id);

    const QVariant stored = result.extra.value(QStringLiteral("jsContextJsonIn"));
    if (stored.userType() == QMetaType::QString && !stored.toString().isEmpty()) {
        KxWebViewJSContext ctx;
        if (ctx.parse(stored.toString())) {
            pageanswer::setSuccess(ctx);
            ctx.result()["result"] = JsonHelper::variantMapToJsonValue(answer);
            publishResult(ctx);
            return;
        }
        // An unreadable stored call still lets the page learn the outcome through the event.
        KxLoggerLite::writeWarning(
            pivra::logtag::commonJsApi, QStringLiteral("apply result: stored call unreadable: ") + ctx.errorText());
    }
    callbackToJS(QStringLiteral("onPublishApplyResult"), formatResult(answer), true);
}
