/*
 * Guards one stored set of device details with a mutex and copies it whole in and out, so changing
 * one field means read, edit, write back.
 */
#include "control/device.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

QMutex& deviceMutex()
{
    static QMutex m;
    return m;
}

DeviceDetails& storedDetails()
{
    static DeviceDetails d;
    return d;
}

} // namespace

DeviceDetails deviceDetails()
{
    QMutexLocker lock(&deviceMutex());
    return storedDetails();
}

void setDeviceDetails(const DeviceDetails& details)
{
    QMutexLocker lock(&deviceMutex());
    storedDetails() = details;
}

} // namespace control
