#include "base/kpivrautils.h"

#include "base/kapprunmonitor.h"
#include "plax/plaxdirs.h"
#include "qlolite/kappcontext.h"
#include "qlolite/kappmgr.h"
#include "qlolite/kdesktopshortcut.h"
#include "qlolite/kpivraresnetworksdk.h"
#include "qlolite/kpluginmanager.h"
#include "win/winapi.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

namespace {

const int kAppManagerMissing = 2;
const int kAppRunnerMissing = 1;

QString iconCacheFolder()
{
    const QString folder = plax::dirs::officeData(false) + QDir::separator() + QStringLiteral("pivracommon")
        + QDir::separator() + QStringLiteral("icon");
    QDir().mkpath(folder);
    return folder;
}

// A single file or folder name: no separators, no "." or "..", nothing that climbs out of its folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// A page-given folder lies below the icon cache: relative, without "..".
bool resolveIconFolder(const QString& pageFolder, QString& folder)
{
    if (pageFolder.isEmpty()) {
        folder = iconCacheFolder();
        return true;
    }
    if (QDir::isAbsolutePath(pageFolder) || pageFolder.startsWith(QLatin1Char('\\'))
        || pageFolder.contains(QLatin1Char(':')))
        return false;
    const QStringList parts = QDir::fromNativeSeparators(pageFolder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!isPlainName(part))
            return false;
    }
    folder = QDir::cleanPath(iconCacheFolder() + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    return true;
}

QString pluginLibraryFromLoadedModule(const QString& plugin)
{
    const std::u16string wide = plugin.toStdU16String();
    HMODULE module = GetModuleHandleW(wide.c_str());
    if (!module)
        return QString();
    WCHAR buffer[260] = {};
    const DWORD length = GetModuleFileNameW(module, buffer, 260);
    if (length == 0 || length >= 260)
        return QString();
    const QString folder = QFileInfo(QString::fromUtf16(buffer, static_cast<int>(length))).absolutePath();
    return folder + QDir::separator() + plax::getLibFileName(plugin);
}

} // namespace

void KPivraUtils::createDesktopShortcut(QObject* guard, const QString& iconUrl, DesktopShortcutInfo info,
    std::function<void(bool, const QString&)> callback)
{
    if (!callback)
        return;
    if (iconUrl.isEmpty()) {
        callback(false, QStringLiteral("iconUrl empty"));
        return;
    }
    if (info.argument.isEmpty()) {
        callback(false, QStringLiteral("argument empty"));
        return;
    }
    if (info.shortCutName.isEmpty()) {
        callback(false, QStringLiteral("shortCutName empty"));
        return;
    }
    if (!isPlainName(info.shortCutName)) {
        callback(false, QStringLiteral("shortCutName invalid"));
        return;
    }
    QString folder;
    if (!resolveIconFolder(info.saveIconPath, folder)) {
        callback(false, QStringLiteral("errorPath=%1").arg(info.saveIconPath));
        return;
    }
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        callback(false, QStringLiteral("errorPath=%1").arg(folder));
        return;
    }
    const QString fileName
        = info.saveIconName.isEmpty() ? iconUrl.mid(iconUrl.lastIndexOf(QLatin1Char('/')) + 1) : info.saveIconName;
    if (!isPlainName(fileName)) {
        callback(false, QStringLiteral("saveIconName invalid"));
        return;
    }
    const QString iconFile = QDir::toNativeSeparators(folder + QDir::separator() + fileName);

    kpivraresnetwork::DownloadArgs args;
    args.urls = QStringList { iconUrl };
    args.savePath = iconFile;
    const QPointer<QObject> guarded(guard);
    KPivraResNetworkSDK::getInstance()->startDownload(
        args,
        [guarded, iconFile, info, callback](const QString&, const kpivraresnetwork::DownloadSuccessInfo&) {
            if (!guarded)
                return;
            const QString launcher = plax::dirs::compactLaunchExePath();
            const QString workingDir = QFileInfo(launcher).absolutePath();
            const QString shortcutFile = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                + QDir::separator() + info.shortCutName + KDesktopShortcut::fileSuffix();
            if (!QFileInfo::exists(iconFile)) {
                callback(false, QStringLiteral("%1 not exists").arg(iconFile));
                return;
            }
            QString error;
            if (KDesktopShortcut::createDesktopShortCut(
                    launcher, info.argument, workingDir, iconFile, info.description, shortcutFile, 0, error))
                callback(true, QString());
            else
                callback(false, error);
        },
        nullptr,
        [guarded, callback](const QString&, const kpivraresnetwork::DownloadFailInfo& fail) {
            if (guarded)
                callback(false, fail.description);
        });
}

bool KPivraUtils::deleteDesktopShortcut(const QString& name, QString& error)
{
    const bool removed = isPlainName(name) && KDesktopShortcut::deleteDesktopShortcut(name);
    if (!removed)
        error = QStringLiteral("error, remove failed");
    return removed;
}

bool KPivraUtils::resolveDesktopShortcut(const QString& name, DesktopShortcutTarget& target)
{
    if (name.isEmpty()) {
        target.message = QStringLiteral("shortCutName empty");
        return false;
    }
    if (!isPlainName(name)) {
        target.message = QStringLiteral("shortCutName invalid");
        return false;
    }
    return KDesktopShortcut::resolveDesktopShortcut(
        name, target.target, target.targetArgument, target.iconPath, target.iconIndex, target.message);
}

bool KPivraUtils::canOpenApp(const QString& appId)
{
    KAppMgr* manager = KAppMgr::getInstance();
    KAppObj* app = manager ? manager->getApp(appId) : nullptr;
    return app && app->isAvailable();
}

QVariant KPivraUtils::appProperty(const QString& appId, const QByteArray& key)
{
    KAppMgr* manager = KAppMgr::getInstance();
    KAppObj* app = manager ? manager->getApp(appId) : nullptr;
    return app ? app->value(QString::fromLatin1(key), QVariant()) : QVariant();
}

QString KPivraUtils::appStringValue(const QString& appId, const QByteArray& key)
{
    KAppMgr* manager = KAppMgr::getInstance();
    KAppObj* app = manager ? manager->getApp(appId) : nullptr;
    return app ? app->stringValue(QString::fromLatin1(key), QString()) : QString();
}

bool KPivraUtils::addonFileExists(const QString& name, QString& path)
{
    path = QStringLiteral("%1/addons/%2/").arg(QDir(plax::dirs::frameworks()).absolutePath(), name)
        + plax::getLibFileName(name);
    return QFileInfo::exists(path);
}

bool KPivraUtils::addonExists(const QString& name)
{
    return QDir(QStringLiteral("%1/addons/%2").arg(plax::dirs::frameworks(), name)).exists();
}

bool KPivraUtils::isPluginAvailable(const QString& name)
{
    KPluginManager* manager = KPluginManager::getInstance();
    if (manager && manager->getPlugin(name))
        return true;
    QString path;
    return addonFileExists(name, path);
}

bool KPivraUtils::isResourceShopAvailable()
{
    KAppMgr* manager = KAppMgr::getInstance();
    return manager && isPluginAvailable(QStringLiteral("kpivraresource"))
        && manager->getApp(QStringLiteral("pivraresourceshop"));
}

bool KPivraUtils::pluginIniFlag(const QString& plugin, const QString& key, const QString& ini)
{
    QString library = pluginLibraryFromLoadedModule(plugin);
    if (library.isEmpty()) {
        KPluginManager* manager = KPluginManager::getInstance();
        KPlugin* entry = manager && manager->loaded() ? manager->getPlugin(plugin) : nullptr;
        if (entry && (entry->state() == 3 || entry->load(1, 0) == 3))
            library = entry->localPath() + QDir::separator() + plax::getLibFileName(plugin);
    }
    if (library.isEmpty()) {
        QString addon;
        if (addonFileExists(plugin, addon))
            library = addon;
    }
    if (library.isEmpty())
        return false;
    const QString iniPath = QFileInfo(library).absolutePath() + QDir::separator() + ini;
    if (!QFileInfo::exists(iniPath))
        return false;
    QSettings settings(iniPath, QSettings::IniFormat);
    return settings.value(key, QStringLiteral("0")).toString() == QLatin1String("1");
}

bool KPivraUtils::runApp(const QString& appId, QSharedPointer<KAppContext> context)
{
    KAppMgr* manager = KAppMgr::getInstance();
    KAppRunner* runner = manager ? manager->getAppRunner() : nullptr;
    if (runner)
        return runner->runApp(appId, context, 0, 0, 0);
    if (context) {
        reportAppRunSession(context->params, appId, QStringLiteral("KPivraUtils::runApp"),
            appRunStatusText(manager ? kAppRunnerMissing : kAppManagerMissing), context->source);
    }
    return false;
}
