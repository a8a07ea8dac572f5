#include "control/fetchracontrol.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

QMutex& fetchraMutex()
{
    static QMutex m;
    return m;
}

QList<FetchraTaskRecord>& stored()
{
    static QList<FetchraTaskRecord> tasks;
    return tasks;
}

}  // namespace

void recordFetchraTask(const FetchraTaskRecord& record)
{
    QMutexLocker lock(&fetchraMutex());
    stored().append(record);
}

QList<FetchraTaskRecord> fetchraTasks()
{
    QMutexLocker lock(&fetchraMutex());
    return stored();
}

void clearFetchraTasks()
{
    QMutexLocker lock(&fetchraMutex());
    stored().clear();
}

}  // namespace control
