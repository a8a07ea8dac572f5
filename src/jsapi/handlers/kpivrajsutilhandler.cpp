#include "jsapi/handlers/kpivrajsutilhandler.h"

#include "base/ikpivranetwork.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "jsapi/pageanswer.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kpluginmanager.h"
#include "qlolite/kxwebviewasynjsobject.h"
#include "qlolite/kxwebviewjscontext.h"
#include "services/kpivrapluginpagehelper.h"

#include <QPointer>

namespace {

using pageanswer::setError;

QString featureListOf(const QString& pluginName)
{
    KPluginManager* manager = KPluginManager::getInstance();
    KPlugin* plugin = manager ? manager->getPlugin(pluginName) : nullptr;
    if (!plugin)
        return QString();
    KPluginAttr attr;
    plugin->getLocalAttr(attr);
    return attr.featureList;
}

} // namespace

KPivraJsUtilHandler::KPivraJsUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxWebViewJSApiHandler(parent, jsObject)
{
}

KPivraJsUtilHandler::~KPivraJsUtilHandler() = default;

void KPivraJsUtilHandler::openVeskPluginPage(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString pluginName = args.value(QStringLiteral("pluginName")).toString();
    const QString pageType = args.value(QStringLiteral("pageType")).toString();
    const bool pageMoveToNext = args.value(QStringLiteral("pageMoveToNext"), false).toBool();
    const char* error = nullptr;
    if (pluginName.isEmpty())
        error = "plugin name can not be empty.";
    else if (pageType.isEmpty())
        error = "page type can not be empty.";
    if (error) {
        Json::Value nested(Json::objectValue);
        nested[g_str_callstatus] = g_str_error;
        nested[g_str_errormsg] = error;
        ctx.result()["result"] = nested;
        return;
    }
    doOpenVeskPluginPage(ctx, pluginName, pageType, pageMoveToNext);
}

void KPivraJsUtilHandler::doOpenVeskPluginPage(
    KxWebViewJSContext& ctx, const QString& pluginName, const QString& pageType, bool pageMoveToNext)
{
    const QString query = KPivraPluginPageHelper::buildQuery(parseContextArgs(ctx, true));
    doOpenVeskPluginPage(pluginName, pageType, query, pageMoveToNext);
}

void KPivraJsUtilHandler::creatDesktopShortCut(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    const QString icon = args.value(QStringLiteral("icon")).toString();
    DesktopShortcutInfo info;
    info.shortCutName = args.value(QStringLiteral("shortCutName")).toString();
    info.argument = args.value(QStringLiteral("argument")).toString();
    info.saveIconName = args.value(QStringLiteral("saveIconName")).toString();
    info.saveIconPath = args.value(QStringLiteral("saveIconPath")).toString();
    info.description = args.value(QStringLiteral("description")).toString();
    if (callback.isEmpty())
        return setError(ctx, "callback empty");
    if (icon.isEmpty())
        return setError(ctx, "icon empty");
    if (info.argument.isEmpty())
        return setError(ctx, "argument empty");
    if (info.shortCutName.isEmpty())
        return setError(ctx, "shortCutName empty");

    const QPointer<KxWebViewAsynJSObject> js(jsObject());
    const QString document = ctx.document();
    KPivraUtils::createDesktopShortcut(
        this, icon, info, [js, callback, document](bool success, const QString& message) {
            if (!js)
                return;
            const KxWebViewAsynJSObject::DocumentScope scope(js, document);
            QVariantMap answer;
            answer.insert(QStringLiteral("callstatus"), QStringLiteral("ok"));
            answer.insert(QStringLiteral("errormsg"), message);
            answer.insert(QStringLiteral("success"), success);
            js->callbackToJS(callback, JsonHelper::variantMapSerialize(answer), true);
        });
}

void KPivraJsUtilHandler::resolveDesktopShortCut(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString name = args.value(QStringLiteral("shortCutName")).toString();
    const QString argument = args.value(QStringLiteral("argument")).toString();
    if (name.isEmpty())
        return setError(ctx, "shortCutName empty");
    if (argument.isEmpty())
        return setError(ctx, "argument empty");

    DesktopShortcutTarget target;
    const bool ok = KPivraUtils::resolveDesktopShortcut(name, target);
    QVariantMap targetInfo;
    targetInfo.insert(QStringLiteral("target"), target.target);
    targetInfo.insert(QStringLiteral("targetArgument"), target.targetArgument);
    targetInfo.insert(QStringLiteral("iconPath"), target.iconPath);
    targetInfo.insert(QStringLiteral("iconIndex"), target.iconIndex);
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["success"] = ok && target.targetArgument == argument;
    ctx.result()[g_str_errormsg] = target.message.toStdString();
    ctx.result()["targetInfo"] = JsonHelper::variantMapSerialize(targetInfo).toStdString();
}

void KPivraJsUtilHandler::deleteDesktopShortCut(KxWebViewJSContext& ctx)
{
    const QString name = parseContextArgs(ctx, true).value(QStringLiteral("shortCutName")).toString();
    if (name.isEmpty())
        return setError(ctx, "shortCutName empty");
    QString error;
    const bool ok = KPivraUtils::deleteDesktopShortcut(name, error);
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["success"] = ok;
}

void KPivraJsUtilHandler::getPluginFeatureList(KxWebViewJSContext& ctx)
{
    const QString pluginName = parseContextArgs(ctx, true).value(QStringLiteral("pluginName")).toString();
    KPluginManager* manager = KPluginManager::getInstance();
    if (!manager || !manager->getPlugin(pluginName)) {
        ctx.result()[g_str_callstatus] = g_str_ok;
        ctx.result()["featureList"] = "";
        return;
    }
    IKPivraNetWork* network = getPivraNetWork();
    if (!network) {
        pageanswer::setErrorMessage(ctx, "getPivraNetWork failed");
        return;
    }

    // The plug-in belongs to the manager and may be gone by the end of the load: it is looked up again.
    const KxWebViewJSContext answer = ctx;
    const QPointer<KxWebViewAsynJSObject> js(jsObject());
    network->loadPlugin(
        pluginName,
        [answer, js, pluginName](bool success) {
            if (!js)
                return;
            KxWebViewJSContext later = answer;
            later.result()[g_str_callstatus] = g_str_ok;
            later.result()["featureList"] = (success ? featureListOf(pluginName) : QString()).toStdString();
            js->publishResult(later);
        },
        IKPivraNetWork::PluginProgressCallback());
}

void KPivraJsUtilHandler::sendEvent(const QString& name, const QVariantMap& map)
{
    if (KxWebViewAsynJSObject* js = jsObject())
        js->callbackToJS(name, JsonHelper::variantMapSerialize(map), true);
}
