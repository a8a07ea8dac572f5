#include "jsapi/handlers/kpivrajsliteutilhandler.h"

#include "base/ikpivranetwork.h"
#include "base/klogtags.h"
#include "base/kpivrabaselib.h"
#include "jsapi/handlers/kcommonevent.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewasynjsobject.h"
#include "services/kpivrapluginpagehelper.h"
#include "veskara/kveskpage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtGlobal>

#include <cmath>

namespace {

QVariantMap nameMap(const QString& pluginName)
{
    return { { QStringLiteral("name"), pluginName } };
}

} // namespace

KPivraJsLiteUtilHandler::KPivraJsLiteUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject)
    : KPivraJsUtilHandler(parent, jsObject)
{
}

KPivraJsLiteUtilHandler::~KPivraJsLiteUtilHandler() = default;

void KPivraJsLiteUtilHandler::doOpenVeskPluginPage(
    const QString& pluginName, const QString& pageType, const QString& query, bool pageMoveToNext)
{
    IKPivraNetWork* network = getPivraNetWork();
    if (!network) {
        sendEvent(QStringLiteral("pluginloadFailed"), nameMap(pluginName));
        return;
    }
    const QPointer<KPivraJsLiteUtilHandler> self(this);
    // The load's events are for the page that asked, and for no other.
    const QString document = jsObject() ? jsObject()->callDocument() : QString();
    network->loadPlugin(
        pluginName,
        [self, pluginName, pageType, query, pageMoveToNext, document](bool ok) {
            if (!self)
                return;
            const KxWebViewAsynJSObject::DocumentScope scope(self->jsObject(), document);
            self->onPluginLoaded(ok, pluginName, pageType, query, pageMoveToNext);
        },
        [self, pluginName, document](double fraction) {
            if (!self)
                return;
            const KxWebViewAsynJSObject::DocumentScope scope(self->jsObject(), document);
            QVariantMap progress = nameMap(pluginName);
            // Truncated toward zero, and kept within 0..100 so that any fraction converts safely.
            const double percent = std::isnan(fraction) ? 0.0 : qBound(0.0, fraction * 100.0, 100.0);
            progress.insert(QStringLiteral("progress"), static_cast<int>(percent));
            self->sendEvent(QStringLiteral("pluginloadProgress"), progress);
        });
}

void KPivraJsLiteUtilHandler::onPluginLoaded(
    bool ok, const QString& pluginName, const QString& pageType, const QString& query, bool pageMoveToNext)
{
    if (!ok) {
        sendEvent(QStringLiteral("pluginloadFailed"), nameMap(pluginName));
        return;
    }
    KPivraPluginPageHelper::PlacementRequest request;
    request.pageType = pageType;
    request.query = query;
    request.pageMoveToNext = pageMoveToNext;
    request.closeAskingPage = true;
    request.closeAsking = [](KVeskPage* asking) { QCoreApplication::postEvent(asking, new KCommonEvent); };
    // The host may delete the asking page, and this handler with it, while it places the new one.
    const QPointer<KPivraJsLiteUtilHandler> self(this);
    const KPivraPluginPageHelper::PlacementResult placed = KPivraPluginPageHelper::placePage(request, this);
    if (!self)
        return;
    if (!placed.error.isEmpty()) {
        // The page would otherwise wait for an end that never comes.
        KxLoggerLite::writeWarning(
            pivra::logtag::jsLiteUtilHandler, QStringLiteral("%1: %2").arg(pluginName, placed.error));
        sendEvent(QStringLiteral("pluginloadFailed"), nameMap(pluginName));
        return;
    }
    sendEvent(QStringLiteral("pluginloadComplete"), nameMap(pluginName));
}
