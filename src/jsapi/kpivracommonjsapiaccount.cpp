#include "jsapi/kpivracommonjsapi.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/ikpivrauserinfo.h"
#include "base/kclock.h"
#include "base/klogtags.h"
#include "base/kmoduleutils.h"
#include "base/kpivrabaselib.h"
#include "base/kpivracorelitelib.h"
#include "base/kprocessstate.h"
#include "base/ksremonitor.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/plaxproduct.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kdcinfoc.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "services/kuserprofessionhelper.h"

#include <QSet>
#include <QStringList>

namespace {

IKPivraAccount* currentAccount()
{
    IKPivraCoreLite* coreLite = getPivraCoreLite();
    return coreLite ? coreLite->account() : nullptr;
}

QString accountInfoUrl()
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* manager = app ? app->getDomainMgr() : nullptr;
    if (!manager)
        return QString();
    if (plax::orvix::support(QStringLiteral("PivraOnlineUserInfoQuery")))
        return manager->getDomainUrl(QStringLiteral("ppt_beautify")) + QStringLiteral("/user/v1/all_info_v6");
    return manager->getDomainUrl(QStringLiteral("pivraapivym")) + QStringLiteral("/proxy/client/user/v1/all_info_v6");
}

// Posts the legacy-API monitor record once per page URL and process.
void reportLegacyApiUse(QObject* object)
{
    KxWebViewContainer* container = nullptr;
    for (QObject* o = object; o && !container; o = o->parent())
        container = qobject_cast<KxWebViewContainer*>(o);
    if (!container)
        return;
    const QString url = container->currentUrl().toString();
    static KProcessValue<QSet<QString>> reported;
    if (reported->contains(url))
        return;
    reported->insert(url);
    if (KDcInfoCDetail::isFirebasePlatform())
        return;
    static KProcessCached<SreMonitorPostFunction> cachedPost(getSreMonitorPost);
    const SreMonitorPostFunction post = cachedPost.get();
    if (!post)
        return;
    SreMonitorRecord record;
    record.event = QStringLiteral("pivra_legacy_web_api");
    record.name = QStringLiteral("getUserAccountInfoState");
    record.params.insert(QStringLiteral("web_version"), QStringLiteral("web1"));
    record.params.insert(QStringLiteral("url"), url);
    record.value1 = 0;
    record.value2 = 4;
    record.value3 = 3;
    record.value4 = 0;
    post(&record);
}

QString stateAnswer(const QString& state)
{
    QVariantMap result;
    result.insert(QStringLiteral("state"), state);
    QVariantMap answer;
    answer.insert(QStringLiteral("callstatus"), QStringLiteral("ok"));
    answer.insert(QStringLiteral("result"), result);
    return JsonHelper::variantMapSerialize(answer);
}

} // namespace

void KPivraCommonJsApi::initUserInfo()
{
    IKPivraUserInfo* userInfo = getPivraUserInfo();
    if (!userInfo)
        return;
    KPivraUserInfoModule known;
    if (userInfo->findModule(getModuleName(), known))
        return;
    KPivraUserInfoModule record;
    record.moduleName = getModuleName();
    record.displayName = getModuleName();
    record.moduleVersion = pivraModuleVersion();
    record.infoUrls = QStringList { accountInfoUrl() };
    userInfo->registerModule(record);
}

void KPivraCommonJsApi::getUserAccountInfoState(KxWebViewJSContext& ctx)
{
    reportLegacyApiUse(this);
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    const bool forceUpdate = parseContextArgs(ctx).value(QStringLiteral("forceUpdate"), false).toBool();
    emit sig_queryUserAccountInfoState();
    initUserInfo();

    IKPivraUserInfo* userInfo = getPivraUserInfo();
    if (!userInfo) {
        // Without the service the page would wait for ever; it hears of the failure instead.
        QVariantMap answer;
        answer.insert(QStringLiteral("callstatus"), QStringLiteral("error"));
        answer.insert(QStringLiteral("errormsg"), QStringLiteral("getPivraUserInfo failed"));
        callbackToJS(callback, JsonHelper::variantMapSerialize(answer), true);
        return;
    }
    QPointer<KPivraCommonJsApi> guard(this);
    const QString document = callDocument();
    userInfo->queryUserInfo(
        getModuleName(),
        [guard, callback, document](const IKPivraUserInfoQueryResult* result) {
            if (!guard || !result)
                return;
            const QString state = result->queryResult();
            {
                const DocumentScope scope(guard, document);
                guard->callbackToJS(callback, stateAnswer(state), true);
            }
            if (result->errorCode() == 0) {
                KxLoggerLite::writeInfo(pivra::logtag::jsApiLite,
                    QStringList { QStringLiteral("KPivraCommonJsApi::getUserAccountInfoState:result"),
                        QStringLiteral("queryResult:"), state }
                        .join(QLatin1Char(' ')));
            } else {
                // The reply carries the user's data: only its keys go to the log.
                KxLoggerLite::writeInfo(pivra::logtag::jsApiLite,
                    QStringList { QStringLiteral("KPivraCommonJsApi::getUserAccountInfoState:result error"),
                        QStringLiteral("queryResult:"), state, QStringLiteral("respInfo:"),
                        QStringList(result->respInfo().keys()).join(QLatin1Char(',')) }
                        .join(QLatin1Char(' ')));
            }
        },
        forceUpdate);
}

void KPivraCommonJsApi::getUserProfessionNew(KxWebViewJSContext& ctx)
{
    QVariantMap answer;
    answer.insert(QStringLiteral("profession"), KUserProfessionHelper::Instance()->getUserProfession());
    setResult(ctx, answer);
}

void KPivraCommonJsApi::login(KxWebViewJSContext& ctx)
{
    qlolite::KxCommonJsApi::login(ctx);
    QVariantMap args = parseContextArgs(ctx);
    args.insert(QStringLiteral("confirmId"), confirmId());
    if (IKPivraAccount* account = currentAccount())
        account->login(args);
}

void KPivraCommonJsApi::logout(KxWebViewJSContext& ctx)
{
    qlolite::KxCommonJsApi::logout(ctx);
    if (IKPivraAccount* account = currentAccount())
        account->logout(parseContextArgs(ctx));
}

void KPivraCommonJsApi::onUserInfoChange(int)
{
    lastUserInfoChangeMs = KClock::nowMs();
}

void KPivraCommonJsApi::onVipInfoChange(const QVariantMap& info)
{
    IKPivraAccount* account = currentAccount();
    if (!account || !account->isLoggedIn())
        return;
    if (qAbs(KClock::nowMs() - lastUserInfoChangeMs) <= 1000)
        return;
    QString signature;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        if (it.key() == QLatin1String("byPush"))
            continue;
        signature += it.key() + it.value().toString();
    }
    if (signature == lastVipSignature)
        return;
    callbackToJS(QStringLiteral("onVipInfoChange"), QString(), true);
    lastVipSignature = signature;
}
