#include "jsapi/kpivrasafecommonjsapi.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/klogtags.h"
#include "base/kpivracorelitelib.h"
#include "jsapi/kpivrajsapilite.h"
#include "jsapi/pageanswer.h"
#include "plax/plaxproduct.h"
#include "qlolite/jsconstants.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QSet>
#include <QStringList>

namespace {

const char* const SafeHandlerNames[]
    = { "payment", "report", "account", "event", "skin", "vymoffice", "profile", "network" };

using pageanswer::setError;

void answerEmptyInterface(KxWebViewJSContext& ctx)
{
    setError(ctx, "empty interface");
}

// Headers through which a page would replace the store's own cookies or authorisation.
bool isCredentialHeader(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    return lower == QLatin1String("cookie") || lower == QLatin1String("cookie2")
        || lower == QLatin1String("authorization") || lower == QLatin1String("proxy-authorization");
}

// The names of the signed-in user's login cookies; empty without an account.
QSet<QString> loginCookieNames()
{
    QSet<QString> names;
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    IKPivraAccount* account = coreLite ? coreLite->account() : nullptr;
    if (!account)
        return names;
    const QStringList parts = account->loginCookieText().split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const QString name = part.left(part.indexOf(QLatin1Char('='))).trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// The page's "header" and "cookie" may add to a request but not replace the store's credentials.
const char* credentialOverride(const QVariantMap& args)
{
    const QVariantMap headers = args.value(QStringLiteral("header")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (isCredentialHeader(it.key()))
            return "parameter of 'header' is not legal";
    }
    const QVariantMap cookies = args.value(QStringLiteral("cookie")).toMap();
    if (cookies.isEmpty())
        return nullptr;
    const QSet<QString> storeCookies = loginCookieNames();
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
        if (storeCookies.contains(it.key().trimmed()))
            return "parameter of 'cookie' is not legal";
    }
    return nullptr;
}

} // namespace

KPivraSafeCommonJSAPI::KPivraSafeCommonJSAPI(KxWebViewContainer* container, QWidget* widget)
    : qlolite::KxCommonJsApi(container)
    , widget(widget)
{
    setRestrictLevel(1);
}

KPivraSafeCommonJSAPI::~KPivraSafeCommonJSAPI() = default;

void KPivraSafeCommonJSAPI::initHandlers()
{
    if (isHandlersValid())
        return;
    initCommonUtil();
    if (IKPivraCoreLite* coreLite = getPivraCoreLite()) {
        for (const char* name : SafeHandlerNames) {
            const QString suffix = QString::fromLatin1(name);
            setHandler(QStringLiteral("common.") + suffix,
                coreLite->createHandler(QStringLiteral("common.safe.") + suffix, this, this));
        }
    }
    KxWebViewJSApiHandler::initHandlers();
}

QWidget* KPivraSafeCommonJSAPI::widgetParent()
{
    return nullptr;
}

QWidget* KPivraSafeCommonJSAPI::createNewUrlWidget(const QString&, const QVariantMap&)
{
    return nullptr;
}

void KPivraSafeCommonJSAPI::checkNetworkUrl(KxWebViewJSContext& ctx)
{
    answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::checkUserLogin(KxWebViewJSContext& ctx)
{
    if (restrictLevel() == 0)
        qlolite::KxCommonJsApi::checkUserLogin(ctx);
    else
        answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::getUserInfoCookie(KxWebViewJSContext& ctx)
{
    if (restrictLevel() == 0)
        qlolite::KxCommonJsApi::getUserInfoCookie(ctx);
    else
        answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::httpGet(KxWebViewJSContext& ctx)
{
    if (passesRequestGate(ctx, "httpGet"))
        qlolite::KxCommonJsApi::httpGet(ctx);
}

void KPivraSafeCommonJSAPI::httpPost(KxWebViewJSContext& ctx)
{
    if (passesRequestGate(ctx, "httpPost"))
        qlolite::KxCommonJsApi::httpPost(ctx);
}

void KPivraSafeCommonJSAPI::httpDelete(KxWebViewJSContext& ctx)
{
    answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::navigateOnNewWidget(KxWebViewJSContext& ctx)
{
    if (passesUrlGate(ctx))
        qlolite::KxCommonJsApi::navigateOnNewWidget(ctx);
}

void KPivraSafeCommonJSAPI::vorlaOpenVipAutoLoginUrl(KxWebViewJSContext& ctx)
{
    answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::openPivraUnifyPayDlg(KxWebViewJSContext& ctx)
{
    if (passesUrlGate(ctx))
        qlolite::KxCommonJsApi::openPivraUnifyPayDlg(ctx);
}

void KPivraSafeCommonJSAPI::getUserLoginInfo(KxWebViewJSContext& ctx)
{
    if (restrictLevel() == 0)
        qlolite::KxCommonJsApi::getUserLoginInfo(ctx);
    else
        answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::navigateOnNewCefWidget(KxWebViewJSContext& ctx)
{
    answerEmptyInterface(ctx);
}

void KPivraSafeCommonJSAPI::registPushUIEventHandler(KxWebViewJSContext& ctx)
{
    initBaseUtil();
    if (baseUtil)
        baseUtil->registPushUIEventHandler(ctx);
}

void KPivraSafeCommonJSAPI::webLoadFinish(KxWebViewJSContext&)
{
    emit webPageInitialed();
}

bool KPivraSafeCommonJSAPI::passesRequestGate(KxWebViewJSContext& ctx, const char* method)
{
    if (!passesUrlGate(ctx)) {
        setError(ctx, "parameter of 'url' is empty or is not legal");
        return false;
    }
    if (const char* refused = credentialOverride(parseContextArgs(ctx))) {
        KxLoggerLite::writeWarning(
            pivra::logtag::safeCommonJsApi, QStringLiteral("%1 refused: %2").arg(method, refused));
        setError(ctx, refused);
        return false;
    }
    return true;
}

bool KPivraSafeCommonJSAPI::passesUrlGate(KxWebViewJSContext& ctx)
{
    const QString url = parseContextArgs(ctx).value(QStringLiteral("url")).toString();
    return !url.isEmpty() && plax::ksafe::KProcess::checkUrl(url);
}
