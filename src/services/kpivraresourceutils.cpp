#include "services/kpivraresourceutils.h"

#include "base/kpivrautils.h"
#include "plax/kpluginssettings.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kappcontext.h"
#include "veskara/kveskapplication.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

const QString AutoPopGroup = QStringLiteral("konlinetaskpane");
const QString AutoPopSubGroup = QStringLiteral("LibrarySimilar");
const QString AutoPopKey = QStringLiteral("switch");

QVariantMap extraMap(const QVariant& extra)
{
    if (extra.type() == QVariant::Map)
        return extra.toMap();
    return JsonHelper::convertStringToQJson(extra.toString()).toVariantMap();
}

} // namespace

namespace KPivraResourceUtils {

void getPushUiEventParams(const QVariantMap& event, QString& action, QString& entry, QString& params)
{
    action = event.value(QStringLiteral("action")).toString();
    entry = event.value(QStringLiteral("entry")).toString();
    params = event.value(QStringLiteral("params")).toString();
    if (!params.isEmpty() || !event.contains(QStringLiteral("extra")))
        return;

    const QVariantMap extra = extraMap(event.value(QStringLiteral("extra")));
    if (extra.value(QStringLiteral("routerName")).toString() == QLatin1String("icon-list")) {
        params = JsonHelper::variantMapSerialize({
            { QStringLiteral("path"), QStringLiteral("fixed_icon") },
            { QStringLiteral("targetResType"), QStringLiteral("icon") },
            { QStringLiteral("product_entry"), QStringLiteral("insert_popup") },
        });
    }
}

bool isCanAutoPopDocSimilar()
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(AutoPopGroup);
    settings.beginGroup(AutoPopSubGroup);
    const bool on = settings.value(AutoPopKey, true).toBool();
    settings.endGroup();
    settings.endGroup();
    return on;
}

void setCanAutoPopDocSmilar(bool on)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(AutoPopGroup);
    settings.beginGroup(AutoPopSubGroup);
    settings.setValue(AutoPopKey, on);
    settings.endGroup();
    settings.endGroup();
    settings.sync();
}

bool openPivraResourceShop(QVariantMap& params)
{
    if (!KPivraUtils::isResourceShopAvailable())
        return false;

    const QString entry = params.value(QStringLiteral("entry")).toString();
    QString appType = params.value(QStringLiteral("appType")).toString();
    if (appType.isEmpty() && QCoreApplication::instance())
        appType = QCoreApplication::applicationName().toLower();
    const QString action = params.value(QStringLiteral("action")).toString();
    if (entry.isEmpty() || appType.isEmpty() || action.isEmpty())
        return false;

    QObject* runner = KVeskApplication::veskAppRunner();
    if (!runner)
        return false;
    return QMetaObject::invokeMethod(runner, "on_processHost_veskRunApp", Qt::QueuedConnection,
        Q_ARG(const QString&, QStringLiteral("pivraresourceshop")), Q_ARG(const QString&, entry),
        Q_ARG(const QString&, KAppContext::switchMapToString(params)));
}

} // namespace KPivraResourceUtils
