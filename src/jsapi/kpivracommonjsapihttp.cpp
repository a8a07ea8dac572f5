#include "jsapi/kpivracommonjsapi.h"

#include "qlolite/kxwebviewjscontext.h"

void KPivraCommonJsApi::httpGet(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::httpPost(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::httpDelete(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::ssePost(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::sseRead(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::sseClose(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::rsaAesEncrypt(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::onHttpAccessDone(KPivraCommonHttpAccess*)
{
}

QNetworkRequest KPivraCommonJsApi::getNetRequest(const QVariantMap&, QNetworkAccessManager::Operation)
{
    return QNetworkRequest();
}

void KPivraCommonJsApi::httpAction(QNetworkReply*, const QVariantMap&, const QString&)
{
}

void KPivraCommonJsApi::handleHttpAccess(KPivraCommonHttpAccess*)
{
}

void KPivraCommonJsApi::addHttpAccess(KPivraCommonHttpAccess*)
{
}

void KPivraCommonJsApi::releaseHttpAccess(KPivraCommonHttpAccess*)
{
}
