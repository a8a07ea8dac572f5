#include "jsapi/kpivrajsapilite.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/klogtags.h"
#include "base/kpivracorelitelib.h"
#include "base/kpivrautils.h"
#include "jsapi/handlers/kpivracommonutilhandler.h"
#include "jsapi/handlers/kpivrajsliteutilhandler.h"
#include "jsapi/handlers/kxpivraresourcelitehandler.h"
#include "jsapi/pageanswer.h"
#include "plax/plaxdirs.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxjsapiskinhandler.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewjscontext.h"
#include "services/kpivrapageopener.h"
#include "services/kpivraresourceutils.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpluginwidget.h"
#include "veskara/kveskvympage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>

namespace {

void replyResultMessage(KxWebViewJSContext& ctx, bool result, const QString& message)
{
    ctx.result()["result"] = result;
    ctx.result()["message"] = message.toStdString();
}

void replyCodeResult(KxWebViewJSContext& ctx, bool code, const QString& result)
{
    ctx.result()["code"] = code;
    ctx.result()["result"] = result.toStdString();
}

// A name that stays one file name inside the fonts folder once ".ttf" is added.
bool isPlainFontName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool fontFileExists(const QString& name)
{
    if (!isPlainFontName(name))
        return false;
    const QChar separator = QDir::separator();
    return QFileInfo::exists(plax::dirs::officeHome() + separator + QStringLiteral("pivraFonts") + separator + name
        + QStringLiteral(".ttf"));
}

QString signedInUserId()
{
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    IKPivraAccount* account = coreLite ? coreLite->account() : nullptr;
    return account ? account->userId() : QString();
}

void reportPayWindow(const QString& moduleName, const QString& url, const QVariantMap& args)
{
    const QVariantMap reportInfo = args.value(QStringLiteral("reportInfo")).toMap();
    QHash<QString, QString> params;
    params.insert(QStringLiteral("mod_name"), moduleName);
    for (const char* key : { "vip_type", "resid", "res_type", "respid", "reason", "win_type" }) {
        const QString name = QString::fromLatin1(key);
        params.insert(name, reportInfo.value(name).toString());
    }
    params.insert(QStringLiteral("userid"), signedInUserId());
    params.insert(QStringLiteral("side"), QStringLiteral("web"));
    const QUrlQuery query { QUrl(url) };
    for (const char* key : { "csource", "position" }) {
        const QString name = QString::fromLatin1(key);
        if (query.hasQueryItem(name))
            params.insert(name, query.queryItemValue(name, QUrl::FullyDecoded));
    }
    KPivraUtils::postEvent(QStringLiteral("pivra_pay_win_show"), params, 0, 0, 1);
}

KVeskPluginWidget::WidgetType documentPageType(const QString& target)
{
    if (target == QLatin1String("writer"))
        return KVeskPluginWidget::WriterDocument;
    if (target == QLatin1String("calvo"))
        return KVeskPluginWidget::CalvoDocument;
    if (target == QLatin1String("slidra"))
        return KVeskPluginWidget::SlidraDocument;
    return KVeskPluginWidget::InvalidWidget;
}

KVeskVymPage* firstDocumentPage(KVeskPluginWidget::WidgetType type)
{
    KVeskApplication* app = KVeskApplication::instance();
    if (!app)
        return nullptr;
    const QList<KVeskMainWindow*> windows = app->mainWindows();
    for (KVeskMainWindow* window : windows) {
        KVeskCentralArea* area = window ? window->centralArea() : nullptr;
        if (!area)
            continue;
        if (auto* page = qobject_cast<KVeskVymPage*>(area->pageByType(type)))
            return page;
    }
    return nullptr;
}

QMap<QString, QString> componentMessage(const QVariantMap& data)
{
    QMap<QString, QString> message;
    // Every entry goes, as text: a nested object or list as its JSON text, null as an empty text.
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        message.insert(it.key(), JsonHelper::convertVariantToString(it.value()));
    message.insert(QStringLiteral("funcEntry"), QStringLiteral("kpivrajsapi"));
    return message;
}

} // namespace

KPivraJsApiLite::KPivraJsApiLite(KxWebViewContainer* container, QWidget* host)
    : KPivraCommonJsApi(container, host)
{
}

KPivraJsApiLite::~KPivraJsApiLite() = default;

QWidget* KPivraJsApiLite::widgetParent()
{
    if (!KVeskApplication::instance())
        return nullptr;
    return KVeskApplication::findRelativeVeskMainWindow(this);
}

void KPivraJsApiLite::initPivraResourceHandler()
{
    setHandler(QStringLiteral("common.pivraresource"), new KxPivraResourceLiteHandler(this, this));
    setHandler(QStringLiteral("pivra.util"), new KPivraJsLiteUtilHandler(this, this));
    setHandler(QStringLiteral("common.util"), new KPivraCommonUtilHandler(this, this));
}

void KPivraJsApiLite::getMatchParams(KxWebViewJSContext& ctx)
{
    KPivraCommonJsApi::getMatchParams(ctx);
}

void KPivraJsApiLite::checkFontsExist(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (!args.contains(QStringLiteral("fontNames"))) {
        pageanswer::setError(ctx, "input json invalid. no fontNames.");
        return;
    }
    const QStringList names = args.value(QStringLiteral("fontNames")).toStringList();
    const QStringList families = QFontDatabase().families();
    QVariantMap found;
    for (const QString& name : names)
        found.insert(name, families.contains(name) || fontFileExists(name));
    // An empty list answers an empty object, not nothing.
    ctx.result() = Json::Value(Json::objectValue);
    setResult(ctx, found);
}

void KPivraJsApiLite::getSkinColorConfig(KxWebViewJSContext& ctx)
{
    if (auto* skin = qobject_cast<KxJSApiSkinHandler*>(findHandler(QStringLiteral("common.skin.")).second))
        skin->getSkinColorConfig(ctx);
}

void KPivraJsApiLite::getSkinHintConfig(KxWebViewJSContext& ctx)
{
    getSkinColorConfig(ctx);
}

void KPivraJsApiLite::getPivraResourceShopInfo(KxWebViewJSContext& ctx)
{
    const bool available = KPivraUtils::isResourceShopAvailable();
    ctx.result()["result"] = available;
    ctx.result()["shop"] = available;
    ctx.result()["taskpane"] = false;
}

void KPivraJsApiLite::openPivraResourceShop(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.value(QStringLiteral("type")).toString() == QLatin1String("taskpane")) {
        replyResultMessage(ctx, false, QStringLiteral("taskpane cannot use"));
        return;
    }
    if (!KPivraUtils::isResourceShopAvailable()) {
        replyResultMessage(ctx, false, QStringLiteral("plugin cannot use"));
        return;
    }
    const QString entry = args.value(QStringLiteral("entry")).toString();
    if (entry.isEmpty()) {
        replyResultMessage(ctx, false, QStringLiteral("entry cannot be empty"));
        return;
    }
    const QString appType
        = args.value(QStringLiteral("apptype"), QCoreApplication::applicationName().toLower()).toString();
    const QString action = args.value(QStringLiteral("action"), QStringLiteral("home")).toString();
    const QString force = args.value(QStringLiteral("forcePopupMode")).toString();

    QVariantMap request {
        { QStringLiteral("entry"), entry },
        { QStringLiteral("action"), action },
        { QStringLiteral("appType"), appType },
    };
    if (force == QLatin1String("1"))
        request.insert(QStringLiteral("forcePopupMode"), QStringLiteral("1"));

    beforeOpenPivraResourceShop();
    const bool ok = KPivraResourceUtils::openPivraResourceShop(request);
    replyResultMessage(ctx, ok, QString());
}

void KPivraJsApiLite::openPivraPage(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty()) {
        replyResultMessage(ctx, false, QStringLiteral("args empty"));
        return;
    }
    QString error;
    // The exported opener, not this slot.
    const bool opened = ::openPivraPage(args, error, this);
    replyResultMessage(ctx, opened && error.isEmpty(), error);
}

void KPivraJsApiLite::getPivraPageEnabled(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty()) {
        replyCodeResult(ctx, false, QStringLiteral("args empty"));
        return;
    }
    QString openMode;
    const bool ret = getOpenPivraPageEnabled(args, openMode);
    const QJsonObject answer { { QStringLiteral("ret"), ret }, { QStringLiteral("openmode"), openMode } };
    replyCodeResult(ctx, ret, JsonHelper::convertQJsonToString(answer));
}

void KPivraJsApiLite::openPivraUnifyPayDlg(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty())
        return;
    const QString url = args.value(QStringLiteral("url")).toString();
    if (url.isEmpty())
        return;
    const QString moduleName = getModuleName();
    if (args.value(QStringLiteral("bReport"), false).toBool())
        reportPayWindow(moduleName, url, args);

    QString payModule = moduleName;
    payModule.replace(QLatin1Char('_'), QLatin1Char('-'));
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    if (!coreLite) {
        KxLoggerLite::writeWarning(pivra::logtag::payDialog, QStringLiteral("pivracorelite is nullptr"));
        return;
    }
    coreLite->openUnifyPayDialog(url, payModule, widgetParent(), this, args);
}

void KPivraJsApiLite::notifyComponentMsg(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const KVeskPluginWidget::WidgetType type = documentPageType(args.value(QStringLiteral("targetPage")).toString());
    KVeskVymPage* page = type == KVeskPluginWidget::InvalidWidget ? nullptr : firstDocumentPage(type);
    if (page)
        page->notifyAppcenterMsg(componentMessage(args.value(QStringLiteral("data")).toMap()));
    ctx.result()["result"] = page != nullptr;
}
