#include "jsapi/kpivracommonjsapi.h"

#include "qlolite/kxwebviewjscontext.h"

void KPivraCommonJsApi::insertOnlineResource(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::downloadAndApplyOnlineRes(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::onResDownloadSuccess(const QString&)
{
}

void KPivraCommonJsApi::onResDownloadError(const QString&, DownloadFailInfo)
{
}

void KPivraCommonJsApi::onUpdateResDownloadProgress(const QString&, int)
{
}

void KPivraCommonJsApi::cancelDownload(const QString&)
{
}

void KPivraCommonJsApi::onPublishApplyResult(const ApplyResultInfo&)
{
}
