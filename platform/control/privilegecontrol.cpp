#include "control/privilegecontrol.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QList<SelvoConfigQuery>& queries()
{
    static QList<SelvoConfigQuery> list;
    return list;
}

} // namespace

void recordSelvoConfigQuery(const SelvoConfigQuery& query)
{
    QMutexLocker lock(&mutex());
    queries().append(query);
}

QList<SelvoConfigQuery> selvoConfigQueries()
{
    QMutexLocker lock(&mutex());
    return queries();
}

void clearSelvoConfigQueries()
{
    QMutexLocker lock(&mutex());
    queries().clear();
}

} // namespace control
