#include "coreapp/kdomainmgr.h"

#include "plax/plaxdirs.h"

#include <QSettings>

QString KDomainMgr::settingsFilePath()
{
    return plax::dirs::root() + QStringLiteral("/settings/domains.ini");
}

QString KDomainMgr::getDomainUrl(const QString& name) const
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("domains/") + name).toString();
}

void KDomainMgr::setDomainUrl(const QString& name, const QString& url)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("domains/") + name, url);
    settings.sync();
}
