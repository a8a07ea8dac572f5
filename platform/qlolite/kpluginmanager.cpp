#include "qlolite/kpluginmanager.h"

#include "control/pluginscontrol.h"
#include "plax/plaxdirs.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

KPlugin::KPlugin(const QString& name)
    : m_name(name)
{
}

QString KPlugin::name() const
{
    return m_name;
}

int KPlugin::load(int first, int second)
{
    return control::loadPlugin(m_name, first, second);
}

int KPlugin::state() const
{
    return control::pluginConfig(m_name).state;
}

QString KPlugin::localPath() const
{
    const QString path = control::pluginConfig(m_name).localPath;
    return path.isEmpty() ? plax::pluginconfig::getPluginPath(m_name, QString()) : path;
}

void KPlugin::getLocalAttr(KPluginAttr& attr) const
{
    attr.name = m_name;
    attr.featureList = control::pluginConfig(m_name).featureList;
}

KPluginManager* KPluginManager::getInstance()
{
    static KPluginManager manager;
    return control::pluginManagerAvailable() ? &manager : nullptr;
}

bool KPluginManager::loaded() const
{
    return control::pluginManagerLoaded();
}

KPlugin* KPluginManager::getPlugin(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<KPlugin>> plugins;
    if (!control::hasPlugin(name))
        return nullptr;
    QMutexLocker lock(&mutex);
    auto& slot = plugins[name];
    if (!slot)
        slot = std::make_shared<KPlugin>(name);
    return slot.get();
}

namespace kpluginconfig {

QString getPluginPath(const QString& moduleName, const QString& sub)
{
    return plax::pluginconfig::getPluginPath(moduleName, sub);
}

} // namespace kpluginconfig
