#include "jsapi/kpivracommonjsapi.h"

#include "qlolite/kxwebviewjscontext.h"

void KPivraCommonJsApi::getUserAccountInfoState(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::getUserProfessionNew(KxWebViewJSContext&)
{
}

void KPivraCommonJsApi::login(KxWebViewJSContext& ctx)
{
    qlolite::KxCommonJsApi::login(ctx);
}

void KPivraCommonJsApi::logout(KxWebViewJSContext& ctx)
{
    qlolite::KxCommonJsApi::logout(ctx);
}

void KPivraCommonJsApi::onUserInfoChange(int)
{
}

void KPivraCommonJsApi::onVipInfoChange(const QVariantMap&)
{
}

void KPivraCommonJsApi::initUserInfo()
{
}
