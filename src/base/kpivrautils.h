#pragma once

#include "qlolite/kdcinfoc.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

class QWidget;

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
};
