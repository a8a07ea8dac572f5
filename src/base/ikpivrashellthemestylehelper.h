#pragma once

#include <QString>

// Theme style of the shell; the object behind it is also a QObject with dynamic properties.
class IKPivraShellThemeStyleHelper {
public:
    virtual ~IKPivraShellThemeStyleHelper() = default;
    virtual void initThemeStyle(const QString& moduleName, const QString& skinConfigPath) = 0;
};
