#include "qlolite/kprivilegeresource.h"

#include "control/privilegecontrol.h"

void KPrivilegeResource::getInsufficientSelvoConfig(const QString& channelCode, const QString& from,
    const QVariantMap& extraData, bool noCache, int timeOut, const QVariantMap& extra, bool async)
{
    control::recordSelvoConfigQuery({ channelCode, from, extraData, noCache, timeOut, extra, async });
}
