#include "services/kxsplitresourceshopopenlite.h"

#include "base/klogtags.h"
#include "base/kpivrautils.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxloggerlite.h"
#include "services/kpivrapageopener.h"
#include "services/kxpivraresourcerpcclienthelper.h"
#include "services/kxresourceshopcontroller.h"
#include "veskara/kveskservicescobclient.h"

namespace {

const int PopupMode = 0;
const int TaskpaneMode = 1;

bool openResourceTaskpaneByRpc(const QVariantMap& params)
{
    std::shared_ptr<KVeskServicesCobClient> client = KxPivraResourceRpcClientHelper::getCurrentStandaloneClient();
    if (!client)
        client = KxPivraResourceRpcClientHelper::getCurrentClient();
    if (!client)
        return false;
    const QByteArray text = JsonHelper::variantMapSerialize(params).toUtf8().toBase64();
    return callApplyPivraResource(
        *client, &KxResourceShopController::recv_applyPivraResource, "openPivraResourceTaskpane", text.toStdString());
}

} // namespace

namespace KxSplitResourceShopOpenLite {

bool handleSplitResourceShop(const QVariantMap& params)
{
    if (!params.value(QStringLiteral("split_pivraresourceshop")).toBool())
        return false;
    const QString appId = params.value(QStringLiteral("appId")).toString();
    KPivraUtils::setSplitResourceShopMode(appId, PopupMode);
    // The answer tells only that the request was handled; a shop that did not open is logged.
    if (!open(appId, params)) {
        KxLoggerLite::writeWarning(
            pivra::logtag::splitShopOpener, QStringLiteral("the resource shop of %1 did not open").arg(appId));
    }
    return true;
}

bool open(const QString& appId, const QVariantMap& params)
{
    const int mode = KPivraUtils::splitResourceShopMode(appId);
    const bool popup = mode == PopupMode || params.value(QStringLiteral("forcePopupMode")).toBool()
        || params.value(QStringLiteral("forcePopup")).toBool();

    if (!popup) {
        if (mode != TaskpaneMode)
            return false;
        QVariantMap request = params;
        request.insert(QStringLiteral("appId"), appId);
        request.insert(QStringLiteral("openmode"), QStringLiteral("taskpane"));
        return openResourceTaskpaneByRpc(request);
    }

    const QString extra = JsonHelper::variantMapSerialize(params.value(QStringLiteral("extra")).toMap());
    QVariantMap request = params;
    request.insert(QStringLiteral("appId"), appId);
    request.insert(QStringLiteral("extra"), extra);
    request.insert(QStringLiteral("openmode"), QStringLiteral("popup"));
    QString error;
    return openPivraPage(request, error, nullptr) && error.isEmpty();
}

} // namespace KxSplitResourceShopOpenLite
