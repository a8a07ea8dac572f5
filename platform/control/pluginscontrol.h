#pragma once

#include <QList>
#include <QString>

// Plug-ins the manager stand-in knows, and the loads it was asked for.
namespace control {

struct PluginConfig {
    int state = 0; // before any load
    int stateAfterLoad = 3;
    QString localPath; // the plug-in folder under the root when empty
    QString featureList;
};

struct PluginLoad {
    QString name;
    int first = 0;
    int second = 0;
};

void setPluginManagerAvailable(bool available);
bool pluginManagerAvailable();
void setPluginManagerLoaded(bool loaded);
bool pluginManagerLoaded();

void addPlugin(const QString& name, const PluginConfig& config = PluginConfig());
void removePlugin(const QString& name);
bool hasPlugin(const QString& name);
PluginConfig pluginConfig(const QString& name);
// Records the load and moves the plug-in to its state after load.
int loadPlugin(const QString& name, int first, int second);
QList<PluginLoad> pluginLoads();
void clearPlugins();

} // namespace control
