#pragma once

#include <QString>

// Folders of the suite. Every folder lies under one root chosen by the environment setting
// PIVRA_ROOT (a folder under the system's temporary folder when unset); they are created on demand.
namespace plax {
namespace dirs {

QString root();
QString officeData(bool roaming = false);
QString officeHome();
QString frameworks(const QString& sub = QString());
QString compactLaunchExePath();
QString downloadTemplates();
QString morvaneHome();
// The module name of the shared object holding address, without prefix and suffix ("pivra").
QString getModuleName(const void* addressInModule);
// True when downloads into path are not allowed.
bool isDownloadBlockedPath(const QString& path);

} // namespace dirs

// "lib<name>.so": the file name of a module's library.
QString getLibFileName(const QString& moduleName);
// The product's application name.
QString appName();

namespace pluginconfig {
// <root>/plugins/<moduleName>: the folder that holds a plug-in's library.
QString getPluginPath(const QString& moduleName, const QString& sub);
} // namespace pluginconfig

} // namespace plax
