#pragma once

#include <QHash>
#include <QMap>
#include <QString>

using KDcProbability = int;

// The telemetry poster; instance() is null when telemetry is off.
class KDcInfoC {
public:
    static KDcInfoC* instance();

    void postGeneralEvent(const QString& name, const QHash<QString, QString>& params, unsigned first, unsigned second,
        KDcProbability probability, bool flag);
    void postGeneralEvent(const QString& name, const QMap<QString, QString>& params, unsigned first, unsigned second,
        KDcProbability probability);
};

// Device details sent with telemetry.
class KDcInfoCDetail {
public:
    static QString getUuid();
    static QString getHdid();
    static QString getMC();
    static QString getVersion();
    static QString getGuid();
    static bool isFirebasePlatform();
};
