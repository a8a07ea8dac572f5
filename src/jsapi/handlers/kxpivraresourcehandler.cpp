#include "jsapi/handlers/kxpivraresourcehandler.h"

#include "base/kpivrautils.h"
#include "jsapi/pageanswer.h"
#include "qlolite/jsconstants.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QVariant>

namespace {

// A settings group name of its own: separators would nest it under other groups.
bool isPlainAppId(const QString& appId)
{
    return !appId.contains(QLatin1Char('/')) && !appId.contains(QLatin1Char('\\'));
}

} // namespace

KxPivraResourceHandler::KxPivraResourceHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
}

void KxPivraResourceHandler::setOpenSplitResourceShopMode(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString appId = requireAppId(ctx, args);
    if (appId.isEmpty())
        return;
    if (!isPlainAppId(appId)) {
        answerError(ctx, QStringLiteral("appId can not contain separators."));
        return;
    }
    if (!args.contains(QStringLiteral("mode"))) {
        answerError(ctx, QStringLiteral("mode can not be empty."));
        return;
    }
    // Only the key's presence is required: a value that is no number stores 0.
    KPivraUtils::setSplitResourceShopMode(appId, args.value(QStringLiteral("mode")).toInt());
    answerOk(ctx, true);
}

void KxPivraResourceHandler::getOpenSplitResourceShopMode(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString appId = requireAppId(ctx, args);
    if (!appId.isEmpty())
        answerOk(ctx, KPivraUtils::splitResourceShopMode(appId));
}

void KxPivraResourceHandler::answerOk(KxWebViewJSContext& ctx, const Json::Value& result)
{
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()[g_str_errormsg] = g_str_ok;
    ctx.result()["result"] = result;
}

void KxPivraResourceHandler::answerError(KxWebViewJSContext& ctx, const QString& message)
{
    pageanswer::setError(ctx, message);
}

QString KxPivraResourceHandler::requireAppId(KxWebViewJSContext& ctx, const QVariantMap& args)
{
    const QString appId = args.value(QStringLiteral("appId")).toString();
    if (appId.isEmpty())
        answerError(ctx, QStringLiteral("appId can not be empty."));
    return appId;
}
