#include "services/kpivrapageopener.h"

#include "base/ikpivranetwork.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "qlolite/kappcontext.h"
#include "qlolite/kappmgr.h"
#include "qlolite/kxloggerlite.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kveskpluginwidget.h"
#include "veskara/kvesksubpages.h"
#include "veskara/kvesktabbar.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

namespace {

const QString LogTag = QStringLiteral("openPivraPage");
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

// key=value items in key order joined by "&". Keys and values are percent-encoded so that a value
// holding "&" or "=" stays one value of its own key for the page that reads the query.
QString variantMapToQuery(const QVariantMap& map)
{
    QString query;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        query += QStringLiteral("%1=%2&").arg(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
            QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString())));
    }
    query.chop(1);
    return query;
}

KVeskPage* hostPage(QObject* host)
{
    for (QObject* current = host; current; current = current->parent()) {
        if (auto* page = qobject_cast<KVeskPage*>(current))
            return page;
    }
    return nullptr;
}

// Puts the new page's tab right after the tab of the page that asked, when both have one.
void moveTabAfterHost(KVeskTabBar* tabBar, QObject* host, KVeskPage* page)
{
    KVeskPage* asking = hostPage(host);
    KVeskSubPage* askingSubPage = asking ? asking->subPages()->currentSubPage() : nullptr;
    if (!askingSubPage)
        return;
    KVeskSubPage* newSubPage = page->subPages()->currentSubPage();
    KVeskTab* tabA = tabBar->tabOfSubPage(askingSubPage);
    KVeskTab* tabB = newSubPage ? tabBar->tabOfSubPage(newSubPage) : nullptr;
    if (!tabA || !tabB || tabA == tabB)
        return;
    const int from = tabBar->indexOfTab(tabB);
    const int indexA = tabBar->indexOfTab(tabA);
    if (from < 0 || indexA < 0)
        return;
    // Taking a tab out from before A shifts A down by one.
    const int to = from < indexA ? indexA : indexA + 1;
    if (to != from)
        tabBar->moveTab(from, to);
}

void completeEmbeddedOpen(const EmbeddedOpenRecord& record, const QPointer<QObject>& host)
{
    const QString pageText = QStringLiteral("pageFrom=%1").arg(QString::fromLatin1(record.query.toUtf8().toHex()));
    const KVeskPluginWidget::WidgetType type = KVeskPluginWidget::convertWidgetType(record.type);
    if (type == KVeskPluginWidget::InvalidWidget) {
        KxLoggerLite::writeWarning(
            LogTag, QStringLiteral("%1: unknown page type %2").arg(record.pluginName, record.type));
        return;
    }

    KVeskMainWindow* window = KVeskApplication::findRelativeVeskMainWindow(host.data());
    if (!window) {
        KVeskApplication* app = KVeskApplication::instance();
        window = app ? app->currentMainWindow() : nullptr;
    }
    KVeskCentralArea* area = window ? window->centralArea() : nullptr;
    if (!area) {
        KxLoggerLite::writeWarning(
            LogTag, QStringLiteral("%1: no main window to show the page").arg(record.pluginName));
        return;
    }

    KVeskPage* page = area->addPage(type, pageText, QVariantMap());
    if (!page) {
        KxLoggerLite::writeWarning(LogTag, QStringLiteral("%1: the host added no page").arg(record.pluginName));
        return;
    }
    area->setCurrentPage(page);
    page->start(QString(), QStringList(), 2, 0, QVariantMap());

    if (record.pageMoveToNext && window->tabBar())
        moveTabAfterHost(window->tabBar(), host.data(), page);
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
                    LogTag, QStringLiteral("%1: the plug-in did not load").arg(record.pluginName));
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
    record.query = variantMapToQuery(params);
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
