#include "services/kpivrapageopener.h"

#include "base/ikpivranetwork.h"
#include "base/klogtags.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "qlolite/kappcontext.h"
#include "qlolite/kappmgr.h"
#include "qlolite/kxloggerlite.h"
#include "services/kpivrapluginpagehelper.h"
#include "veskara/kveskapplication.h"

#include <QMetaObject>
#include <QPointer>

namespace {

const QString RunAppError = QStringLiteral("on_processHost_veskRunApp error");

// What the completion of an embedded open needs once the plug-in has loaded.
struct EmbeddedOpenRecord {
    bool pageMoveToNext = false;
    QString query;
    QString type;
    QString pluginName;
};

QString splitAppId(const QString& appId)
{
    if (appId == QLatin1String("picture_resourceshop") || appId == QLatin1String("wordart_resourceshop")
        || appId == QLatin1String("textbox_resourceshop"))
        return QStringLiteral("%1_split").arg(appId);
    return appId;
}

QString openPopupPivraPage(QVariantMap params)
{
    const QString appId = params.value(QStringLiteral("appId")).toString();
    const QString entry = params.value(QStringLiteral("entry")).toString();
    if (entry.isEmpty())
        return QStringLiteral("entry cannot be empty");

    QObject* runner = KVeskApplication::veskAppRunner();
    if (!runner)
        return RunAppError;
    const bool invoked = QMetaObject::invokeMethod(runner, "on_processHost_veskRunApp", Qt::QueuedConnection,
        Q_ARG(const QString&, appId), Q_ARG(const QString&, entry),
        Q_ARG(const QString&, KAppContext::switchMapToString(params)));
    return invoked ? QString() : RunAppError;
}

void completeEmbeddedOpen(const EmbeddedOpenRecord& record, const QPointer<QObject>& host)
{
    KPivraPluginPageHelper::PlacementRequest request;
    request.pageType = record.type;
    request.query = record.query;
    request.pageMoveToNext = record.pageMoveToNext;
    const QString error = KPivraPluginPageHelper::placePage(request, host.data()).error;
    if (!error.isEmpty())
        KxLoggerLite::writeWarning(pivra::logtag::pageOpener, QStringLiteral("%1: %2").arg(record.pluginName, error));
}

bool loadPluginPage(const EmbeddedOpenRecord& record, QObject* host)
{
    IKPivraNetWork* network = getPivraNetWork();
    if (!network)
        return false;
    const QPointer<QObject> guardedHost(host);
    network->loadPlugin(
        record.pluginName,
        [record, guardedHost](bool ok) {
            if (!ok) {
                KxLoggerLite::writeWarning(
                    pivra::logtag::pageOpener, QStringLiteral("%1: the plug-in did not load").arg(record.pluginName));
                return;
            }
            completeEmbeddedOpen(record, guardedHost);
        },
        [](double) {});
    return true;
}

QString openEmbeddedPivraPage(const QVariantMap& params, QObject* host)
{
    EmbeddedOpenRecord record;
    record.type = params.value(QStringLiteral("type")).toString();
    record.pluginName = params.value(QStringLiteral("pluginName")).toString();
    if (record.pluginName.isEmpty())
        return QStringLiteral("pluginName cannot be empty");
    record.query = KPivraPluginPageHelper::buildQuery(params);
    record.pageMoveToNext = params.value(QStringLiteral("pageMoveToNext"), false).toBool();
    if (!loadPluginPage(record, host))
        return QStringLiteral("OpenPluginPivraCommonPage failed");
    return QString();
}

} // namespace

bool getOpenPivraPageEnabled(const QVariantMap& params, QString& openMode)
{
    const QString pluginName = params.value(QStringLiteral("pluginName")).toString();
    const QString appId = params.value(QStringLiteral("appId")).toString();
    if (pluginName == QLatin1String("kpivraresource") && appId == QLatin1String("pivraresourceshop"))
        return false;
    if (appId.isEmpty())
        return false;
    openMode = QStringLiteral("popup");
    KAppMgr* manager = KAppMgr::getInstance();
    return KPivraUtils::isPluginAvailable(pluginName) && manager && manager->getApp(appId);
}

bool openPivraPage(const QVariantMap& params, QString& error, QObject* host)
{
    QVariantMap request = params;
    const QString appId = request.value(QStringLiteral("appId")).toString();
    const QString mappedAppId = splitAppId(appId);
    if (mappedAppId != appId)
        request.insert(QStringLiteral("appId"), mappedAppId);

    const QString mode = request.value(QStringLiteral("openmode")).toString();
    if (mode.isEmpty())
        error = QStringLiteral("open mode is empty");
    else if (mode == QLatin1String("popup"))
        error = openPopupPivraPage(request);
    else if (mode == QLatin1String("emedd"))
        error = openEmbeddedPivraPage(request, host);
    else
        error = QStringLiteral("open mode is not supported");
    return error.isEmpty();
}
