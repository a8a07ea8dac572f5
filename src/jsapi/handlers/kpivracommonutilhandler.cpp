#include "jsapi/handlers/kpivracommonutilhandler.h"

#include "base/kapprunmonitor.h"
#include "base/klogtags.h"
#include "base/kpivrautils.h"
#include "jsapi/pageanswer.h"
#include "plax/plaxproduct.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kappcontext.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

const char OpenAppOperation[] = "KPivraCommonUtilHandler::openApp";
const int AppIdEmptyStatus = 5;
const int AppObjectNullStatus = 0;

using QueryItems = QList<QPair<QString, QString>>;

QString operationName()
{
    return QString::fromLatin1(OpenAppOperation);
}

void setAppResult(KxWebViewJSContext& ctx, const QVariantMap& result)
{
    ctx.result()["result"] = JsonHelper::variantMapToJsonValue(result);
}

void answerAppNotFound(KxWebViewJSContext& ctx)
{
    setAppResult(ctx,
        { { QStringLiteral("status"), QStringLiteral("false") },
            { QStringLiteral("message"), QStringLiteral("plugin not found.") } });
}

// The app's URL followed by the page's text, as it is; empty when the text would take the URL to
// another scheme, user, host or port than the app's own.
QString withSuffix(const QString& webappUrl, const QString& suffix)
{
    const QString text = webappUrl + suffix;
    const QUrl app(webappUrl);
    const QUrl full(text);
    if (!full.isValid() || full.scheme().compare(app.scheme(), Qt::CaseInsensitive) != 0
        || full.userInfo() != app.userInfo() || full.host() != app.host() || full.port() != app.port())
        return QString();
    return text;
}

QString percentEncoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The app's URL with the items as query items, replacing existing items of their keys. Every item is
// percent-encoded whole, so nothing a page sends can reach the scheme, host, path or fragment.
QString withQueryItems(const QString& webappUrl, const QueryItems& items)
{
    QUrl url(webappUrl);
    QUrlQuery query(url);
    for (const auto& item : items)
        query.removeAllQueryItems(percentEncoded(item.first));
    for (const auto& item : items)
        query.addQueryItem(percentEncoded(item.first), percentEncoded(item.second));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

KPivraCommonUtilHandler::KPivraCommonUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KxJSApiUtilHandler(parent, jsObject)
{
}

void KPivraCommonUtilHandler::canOpenApp(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString appId = args.value(QStringLiteral("appId")).toString();
    if (appId.isEmpty()) {
        postErrorResult(ctx, QStringLiteral("appId can not be empty."));
        return;
    }
    if (!KPivraUtils::canOpenApp(appId)) {
        answerAppNotFound(ctx);
        return;
    }

    const QStringList asked = args.value(QStringLiteral("dependParams")).toStringList();
    const QString pluginName = KPivraUtils::appStringValue(appId, "pluginName");
    const QVariantMap declared = KPivraUtils::appProperty(appId, "pluginDependParams").toMap();
    // Without a plug-in name the add-on test would look at the add-ons folder itself.
    const bool hasAddon = !pluginName.isEmpty() && KPivraUtils::addonExists(pluginName);

    QVariantMap answered;
    for (const QString& name : asked) {
        const QString value = declared.value(name).toString();
        if (!value.isEmpty())
            answered.insert(name, value);
        // Once the plug-in is installed its own "cfg.ini" decides, "0" when it lacks the flag.
        if (hasAddon) {
            const bool on = KPivraUtils::pluginIniFlag(pluginName, name, QStringLiteral("./cfg.ini"));
            answered.insert(name, on ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    setAppResult(
        ctx, { { QStringLiteral("status"), QStringLiteral("true") }, { QStringLiteral("dependParams"), answered } });
}

void KPivraCommonUtilHandler::openApp(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    const QString appId = args.value(QStringLiteral("appId")).toString();
    if (appId.isEmpty()) {
        reportAppRunEvent(appId, operationName(), appRunStatusText(AppIdEmptyStatus), QString());
        postErrorResult(ctx, QStringLiteral("appId can not be empty."));
        return;
    }
    const QString src = args.value(QStringLiteral("src")).toString();
    if (src.isEmpty()) {
        reportAppRunEvent(appId, operationName(), QStringLiteral("failed, no src"), QString());
        postErrorResult(ctx, QStringLiteral("src can not be empty."));
        return;
    }
    if (!KPivraUtils::canOpenApp(appId)) {
        reportAppRunEvent(appId, operationName(), appRunStatusText(AppObjectNullStatus), src);
        answerAppNotFound(ctx);
        return;
    }

    const QSharedPointer<KAppContext> context
        = getAppContext(appId, src, args.value(QStringLiteral("urlParams")).toString(),
            args.value(QStringLiteral("urlQueryParams")).toMap(), args.value(QStringLiteral("appParams")).toMap());
    reportAppRunSession(context->params, appId, operationName(), QStringLiteral("success"), context->source);
    // The page hears only that the launch was handed over; a refusal is the host's to report.
    if (!KPivraUtils::runApp(appId, context)) {
        KxLoggerLite::writeWarning(
            pivra::logtag::commonUtilHandler, QStringLiteral("openApp: the host did not launch %1").arg(appId));
    }
    setAppResult(ctx, { { QStringLiteral("status"), QStringLiteral("true") } });
}

void KPivraCommonUtilHandler::isFileExist(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    QString path = args.value(QStringLiteral("path")).toString();
    if (path.isEmpty()) {
        postErrorResult(ctx, QStringLiteral("path can not be empty."));
        return;
    }
    if (QFileInfo(path).path() == QLatin1String("."))
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QDir::separator() + path;
    if (QFileInfo(path).isFile()) {
        ctx.result()["bexist"] = true;
        ctx.result()["filePath"] = path.toStdString();
    } else {
        ctx.result()["bexist"] = false;
    }
}

void KPivraCommonUtilHandler::innerOpenUrl(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx, true);
    if (args.isEmpty())
        return;
    const QString url = args.value(QStringLiteral("url")).toString();
    if (!url.isEmpty() && plax::ksafe::KProcess::checkUrl(url))
        KxJSApiUtilHandler::innerOpenUrl(ctx);
}

void KPivraCommonUtilHandler::postErrorResult(KxWebViewJSContext& ctx, const QString& message)
{
    pageanswer::setError(ctx, message);
}

QSharedPointer<KAppContext> KPivraCommonUtilHandler::getAppContext(const QString& appId, const QString& src,
    const QString& urlParams, const QVariantMap& urlQueryParams, const QVariantMap& appParams)
{
    QSharedPointer<KAppContext> context(new KAppContext);
    context->appId = appId;
    context->source = src;
    context->cmdLine = appParams.value(QStringLiteral("cmdLine")).toString();
    context->entrance = appParams.value(QStringLiteral("entrance")).toInt();
    if (container())
        context->browser = container()->browserWidget();
    for (auto it = appParams.cbegin(); it != appParams.cend(); ++it) {
        if (!it.key().isEmpty())
            context->params.insert(it.key(), it.value());
    }

    const QString webappUrl = KPivraUtils::appStringValue(appId, "webappUrl");
    if (webappUrl.isEmpty())
        return context;
    if (!urlParams.isEmpty()) {
        const QString fullUrl = withSuffix(webappUrl, urlParams);
        if (fullUrl.isEmpty())
            KxLoggerLite::writeWarning(pivra::logtag::commonUtilHandler,
                QStringLiteral("openApp: url parameters of %1 leave the app's host, no full url").arg(appId));
        else
            context->params.insert(QStringLiteral("fullUrl"), fullUrl);
    } else if (!urlQueryParams.isEmpty()) {
        QueryItems items;
        for (auto it = urlQueryParams.cbegin(); it != urlQueryParams.cend(); ++it) {
            const QString value = it.value().toString();
            if (!it.key().isEmpty() && !value.isEmpty())
                items.append({ it.key(), value });
        }
        context->params.insert(QStringLiteral("fullUrl"), withQueryItems(webappUrl, items));
    }
    return context;
}
