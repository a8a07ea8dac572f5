#include "control/resnetworkcontrol.h"

#include "control/recordlist.h"

#include <atomic>

namespace control {
namespace {

RecordList<SdkDownload>& downloads()
{
    static RecordList<SdkDownload> list;
    return list;
}

std::atomic<int>& endedDownloads()
{
    static std::atomic<int> count { 0 };
    return count;
}

RecordList<SdkUpload>& uploads()
{
    static RecordList<SdkUpload> list;
    return list;
}

} // namespace

void recordSdkDownload(const SdkDownload& download)
{
    downloads().append(download);
}

QList<SdkDownload> sdkDownloads()
{
    return downloads().all();
}

void recordSdkDownloadEnd()
{
    ++endedDownloads();
}

int sdkDownloadsEnded()
{
    return endedDownloads();
}

void clearSdkDownloads()
{
    downloads().clear();
    endedDownloads() = 0;
}

void recordSdkUpload(const SdkUpload& upload)
{
    uploads().append(upload);
}

QList<SdkUpload> sdkUploads()
{
    return uploads().all();
}

void clearSdkUploads()
{
    uploads().clear();
}

} // namespace control
