#include "control/pluginscontrol.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

struct PluginsState {
    QMutex mutex;
    bool available = true;
    bool loaded = true;
    QMap<QString, PluginConfig> plugins;
    QList<PluginLoad> loads;
};

PluginsState& state()
{
    static PluginsState s;
    return s;
}

} // namespace

void setPluginManagerAvailable(bool available)
{
    QMutexLocker lock(&state().mutex);
    state().available = available;
}

bool pluginManagerAvailable()
{
    QMutexLocker lock(&state().mutex);
    return state().available;
}

void setPluginManagerLoaded(bool loaded)
{
    QMutexLocker lock(&state().mutex);
    state().loaded = loaded;
}

bool pluginManagerLoaded()
{
    QMutexLocker lock(&state().mutex);
    return state().loaded;
}

void addPlugin(const QString& name, const PluginConfig& config)
{
    QMutexLocker lock(&state().mutex);
    state().plugins.insert(name, config);
}

void removePlugin(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    state().plugins.remove(name);
}

bool hasPlugin(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    return state().plugins.contains(name);
}

PluginConfig pluginConfig(const QString& name)
{
    QMutexLocker lock(&state().mutex);
    return state().plugins.value(name);
}

int loadPlugin(const QString& name, int first, int second)
{
    QMutexLocker lock(&state().mutex);
    state().loads.append({ name, first, second });
    auto it = state().plugins.find(name);
    if (it == state().plugins.end())
        return 0;
    it->state = it->stateAfterLoad;
    return it->state;
}

QList<PluginLoad> pluginLoads()
{
    QMutexLocker lock(&state().mutex);
    return state().loads;
}

void clearPlugins()
{
    QMutexLocker lock(&state().mutex);
    state().plugins.clear();
    state().loads.clear();
}

} // namespace control
