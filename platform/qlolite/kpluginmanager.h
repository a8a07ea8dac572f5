#pragma once

#include <QString>

// A plug-in's attributes as the manager holds them.
struct KPluginAttr {
    QString name;
    QString featureList;
};

// One configured plug-in.
class KPlugin {
public:
    explicit KPlugin(const QString& name);

    QString name() const;
    // Loads the plug-in and returns its new state (3 = loaded).
    int load(int first, int second);
    int state() const;
    QString localPath() const;
    void getLocalAttr(KPluginAttr& attr) const;

private:
    QString m_name;
};

// The suite's plug-in manager; getInstance() is null when the suite runs without one.
class KPluginManager {
public:
    static KPluginManager* getInstance();

    bool loaded() const;
    // The plug-in of that name, or null when none is configured. The manager owns it.
    KPlugin* getPlugin(const QString& name);
};

namespace kpluginconfig {
// The folder that holds a plug-in's library.
QString getPluginPath(const QString& moduleName, const QString& sub);
} // namespace kpluginconfig
