#include "jsapi/handlers/kxpivraresourcelitehandler.h"

#include "services/kxsplitresourceshopopenlite.h"

KxPivraResourceLiteHandler::KxPivraResourceLiteHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxPivraResourceHandler(parent, jsObject)
{
}

void KxPivraResourceLiteHandler::openSplitResourceShop(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString appId = requireAppId(ctx, args);
    if (appId.isEmpty())
        return;
    emit beforeOpenResourceShop();
    answerOk(ctx, KxSplitResourceShopOpenLite::open(appId, args));
}
