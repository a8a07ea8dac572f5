#pragma once

#include "qlolite/kdcinfoc.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class KAppContext;
class QWidget;

// A desktop shortcut to make for a store app.
struct DesktopShortcutInfo
{
    QString shortCutName;
    QString argument;
    QString saveIconName;
    QString saveIconPath;
    QString description;
};

// A desktop shortcut as read back.
struct DesktopShortcutTarget
{
    QString message;
    QString target;
    QString targetArgument;
    QString iconPath;
    int iconIndex = 0;
};

// Static helpers every part of the library shares. Functions that keep a process-wide table
// (domainUrl, isPartnerHost) are meant for the GUI thread; the others are reentrant.
class KPivraUtils
{
public:
    KPivraUtils() = delete;

    // Posts an event with the store's common fields; the marker "ababab_kpivra_kdc_all_event_efefef"
    // = "1" also posts a mirrored copy.
    static void postEvent(const QString& event, const QHash<QString, QString>& params, unsigned first = 0,
                          unsigned second = 0, KDcProbability probability = 1);

    static QString domainUrl(const QString& name);
    static QString cookieDomain(const QString& urlOrHost);
    static QString localStorageDbPath(const QString& folder = QString());

    static int splitResourceShopMode(const QString& appId);
    static void setSplitResourceShopMode(const QString& appId, int mode);
    static QString readSetting(const QString& group, const QString& key, bool iniFile);
    static void writeSetting(const QString& group, const QString& key, const QString& value, bool iniFile);

    static QString rmspValue(const QString& appName);
    static bool isPartnerHost(const QString& url);
    static bool fileMd5(const QString& filePath, QString& md5);
    static QVariantMap screenInfo(QWidget* widget);
    static bool isHitSample(bool includeDate);

    // Downloads the icon, then puts a shortcut starting the suite's launcher with the app arguments on
    // the desktop; callback(success, message) once, unless guard is destroyed before the icon arrives.
    static void createDesktopShortcut(QObject* guard, const QString& iconUrl, DesktopShortcutInfo info,
                                      std::function<void(bool, const QString&)> callback);
    static bool deleteDesktopShortcut(const QString& name, QString& error);
    static bool resolveDesktopShortcut(const QString& name, DesktopShortcutTarget& target);
    static bool canOpenApp(const QString& appId);
    static QVariant appProperty(const QString& appId, const QByteArray& key);
    static QString appStringValue(const QString& appId, const QByteArray& key);
    static bool isPluginAvailable(const QString& name);
    static bool addonExists(const QString& name);
    static bool addonFileExists(const QString& name, QString& path);
    static bool pluginIniFlag(const QString& plugin, const QString& key, const QString& ini);
    static bool isResourceShopAvailable();
    static bool runApp(const QString& appId, QSharedPointer<KAppContext> context);
};
