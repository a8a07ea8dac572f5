#include "qlolite/kdcinfoc.h"

#include "control/device.h"
#include "control/recorder.h"

KDcInfoC* KDcInfoC::instance()
{
    static KDcInfoC poster;
    return control::telemetryPosterAvailable() ? &poster : nullptr;
}

void KDcInfoC::postGeneralEvent(const QString& name, const QHash<QString, QString>& params, unsigned first,
    unsigned second, KDcProbability probability, bool flag)
{
    control::TelemetryEvent e;
    e.name = name;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        e.params.insert(it.key(), it.value());
    e.first = first;
    e.second = second;
    e.probability = probability;
    e.flag = flag;
    e.hasFlag = true;
    control::appendEvent(e);
}

void KDcInfoC::postGeneralEvent(const QString& name, const QMap<QString, QString>& params, unsigned first,
    unsigned second, KDcProbability probability)
{
    control::TelemetryEvent e;
    e.name = name;
    e.params = params;
    e.first = first;
    e.second = second;
    e.probability = probability;
    control::appendEvent(e);
}

QString KDcInfoCDetail::getUuid()
{
    return control::deviceDetails().uuid;
}
QString KDcInfoCDetail::getHdid()
{
    return control::deviceDetails().hdid;
}
QString KDcInfoCDetail::getMC()
{
    return control::deviceDetails().mc;
}
QString KDcInfoCDetail::getVersion()
{
    return control::deviceDetails().version;
}
QString KDcInfoCDetail::getGuid()
{
    return control::deviceDetails().guid;
}
bool KDcInfoCDetail::isFirebasePlatform()
{
    return control::deviceDetails().firebasePlatform;
}
