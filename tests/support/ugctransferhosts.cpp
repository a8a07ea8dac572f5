/*
 * Writes or removes one list in the user-scope plug-in settings, each function through its own
 * settings object that is synced before it returns.
 */
#include "support/ugctransferhosts.h"

#include "plax/kpluginssettings.h"

namespace pivratest {

void setUgcTransferHosts(const QStringList& hosts)
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(QStringLiteral("ugcTransferHosts"), hosts);
    settings.endGroup();
    settings.sync();
}

void clearUgcTransferHosts()
{
    plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
    settings.beginGroup(QStringLiteral("kpivracommon"));
    // Takes the key away instead of storing an empty list.
    settings.remove(QStringLiteral("ugcTransferHosts"));
    settings.endGroup();
    settings.sync();
}

} // namespace pivratest
