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
struct DesktopShortcutInfo {
    QString shortCutName;
    QString argument;
    QString saveIconName;
    QString saveIconPath;
    QString description;
};

// A desktop shortcut as read back.
struct DesktopShortcutTarget {
    QString message;
    QString target;
    QString targetArgument;
    QString iconPath;
    int iconIndex = 0;
};

// Static helpers every part of the library shares. Functions that keep a process-wide table
// (domainUrl, isPartnerHost) are meant for the GUI thread; the others are reentrant.
class KPivraUtils {
public:
    KPivraUtils() = delete;

    // Largest file fileMd5 hashes, in bytes.
    static constexpr qint64 MaxHashedFileSize = 0x500000;

    // Posts an event with the store's common fields ("component" filled in when missing or empty); the
    // marker "ababab_kpivra_kdc_all_event_efefef" = "1" also posts a mirrored copy. The caller's map is
    // not changed. Nothing is posted without a telemetry poster.
    static void postEvent(const QString& event, const QHash<QString, QString>& params, unsigned first = 0,
        unsigned second = 0, KDcProbability probability = 1);

    // The base URL of a store server by name (aliases first), empty without a domain manager.
    static QString domainUrl(const QString& name);
    // The domain a cookie for a URL or host is set on.
    static QString cookieDomain(const QString& urlOrHost);
    // <office data>/<folder>/localstorage.db, the folder "KPivraCommon" when empty; creates the folder.
    static QString localStorageDbPath(const QString& folder = QString());

    // The resource-shop mode of an app in the plug-in settings, 0 when unset.
    static int splitResourceShopMode(const QString& appId);
    static void setSplitResourceShopMode(const QString& appId, int mode);
    // A text setting: in the plug-in settings under group (iniFile false), or in
    // <office data>/<group>/common.ini without a group (iniFile true). Empty when missing.
    static QString readSetting(const QString& group, const QString& key, bool iniFile);
    static void writeSetting(const QString& group, const QString& key, const QString& value, bool iniFile);

    // The "rmsp" query value of the store's request APIs.
    static QString rmspValue(const QString& appName);
    // True when the URL's host is a configured partner host, or a subdomain of a partner domain.
    static bool isPartnerHost(const QString& url);
    // Lower-case hexadecimal MD5 of a regular file of at most MaxHashedFileSize bytes. False (md5
    // untouched) for a larger file; false with an empty md5 when the file cannot be opened or read.
    static bool fileMd5(const QString& filePath, QString& md5);
    // {"dpi", "width", "height"} of the screen showing the widget's window; empty without one.
    static QVariantMap screenInfo(QWidget* widget);
    // A stable per-device (and, with includeDate, per-day) choice of about half of the devices.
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
