#include "jsapi/kpivracommonjsapi.h"

#include "qlolite/kxwebviewjscontext.h"

void KPivraCommonJsApi::getCurrentSkinName(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::notifyWebPageInitialed(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::webLoadFinish(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::onScriptReady(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::notifyWebPerfCollect(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::showWindow(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::fileExistWithMD5(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::checkNetworkOnline(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::writeLogInfo(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::openFontLicenseDlg(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getScreenResolution(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getConfig(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getPluginRegeditValue(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::setPluginRegeditValue(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::openVeskPluginPage(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::localStorageBatchDelete(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::localStorageBatchGet(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::setPreviewIdVisible(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getPreviewIdVisible(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::isSupportPreviewIdChange(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::isHitABTest(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getDesktopPath(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::openLocalPath(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::setCommonProperty(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getCommonProperty(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getFpcCombConfig(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getInsufficientSelvoConfig(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::setDropMenuHeight(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getDropMenuInfo(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::onFpcCombConfigNotify(qint64, qint64)
{
}
