#include "control/resnetworkcontrol.h"

#include <QMutex>
#include <QMutexLocker>

namespace control {
namespace {

QMutex& sdkMutex()
{
    static QMutex m;
    return m;
}

QList<SdkDownload>& downloads()
{
    static QList<SdkDownload> d;
    return d;
}

}  // namespace

void recordSdkDownload(const SdkDownload& download)
{
    QMutexLocker lock(&sdkMutex());
    downloads().append(download);
}

QList<SdkDownload> sdkDownloads()
{
    QMutexLocker lock(&sdkMutex());
    return downloads();
}

void clearSdkDownloads()
{
    QMutexLocker lock(&sdkMutex());
    downloads().clear();
}

}  // namespace control
