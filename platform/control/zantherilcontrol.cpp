#include "control/zantherilcontrol.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

QMutex& recordsMutex()
{
    static QMutex m;
    return m;
}

QList<SreMonitorRecord>& stored()
{
    static QList<SreMonitorRecord> r;
    return r;
}

}  // namespace

void recordSreMonitor(const SreMonitorRecord& record)
{
    QMutexLocker lock(&recordsMutex());
    stored().append(record);
}

QList<SreMonitorRecord> sreMonitorRecords()
{
    QMutexLocker lock(&recordsMutex());
    return stored();
}

void clearSreMonitorRecords()
{
    QMutexLocker lock(&recordsMutex());
    stored().clear();
}

}  // namespace control
