/*
 * Stores both URL check lists in the system-scope plug-in settings; a call replaces the two
 * together, and they are synced before it returns.
 */
#include "support/urlchecksettings.h"

#include "plax/kpluginssettings.h"

namespace pivratest {

void setAllowedUrls(const QStringList& schemes, const QStringList& hosts)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::SystemScope);
    settings.beginGroup(QStringLiteral("ksafe"));
    settings.setValue(QStringLiteral("allowedUrlSchemes"), schemes);
    settings.setValue(QStringLiteral("allowedUrlHosts"), hosts);
    settings.endGroup();
    settings.sync();
}

} // namespace pivratest
