#include "base/kpivrautils.h"

#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/plaxdirs.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kMirrorMarker = QStringLiteral("ababab_kpivra_kdc_all_event_efefef");

}  // namespace

void KPivraUtils::postEvent(const QString& event, const QHash<QString, QString>& params, unsigned first,
                            unsigned second, KDcProbability probability)
{
    KDcInfoC* poster = KDcInfoC::instance();
    if (!poster)
        return;
    QHash<QString, QString> copy = params;
    if (copy.value(QStringLiteral("component")).isEmpty())
        copy.insert(QStringLiteral("component"), QCoreApplication::applicationName().toLower());
    poster->postGeneralEvent(event, copy, first, second, probability, true);
    if (copy.value(kMirrorMarker) == QLatin1String("1")) {
        copy.insert(QStringLiteral("sub_event_id"), event);
        poster->postGeneralEvent(QStringLiteral("pivra_commonality_data_pivrasvr"), copy, first, second, probability,
                                 true);
    }
}

QString KPivraUtils::domainUrl(const QString& name)
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* manager = app ? app->getDomainMgr() : nullptr;
    if (!manager)
        return QString();
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("client-mall"), manager->getDomainUrl(QStringLiteral("pivraapivym")) + QStringLiteral("/proxy/client-mall")},
    };
    const auto it = aliases.constFind(name);
    return it != aliases.constEnd() ? it.value() : manager->getDomainUrl(name);
}

QString KPivraUtils::localStorageDbPath(const QString& folder)
{
    const QString name = folder.isEmpty() ? QStringLiteral("KPivraCommon") : folder;
    const QString dir = plax::dirs::officeData(false) + QDir::separator() + name;
    QDir().mkpath(dir);
    return dir + QDir::separator() + QStringLiteral("localstorage.db");
}
