#include "control/resnetworkcontrol.h"

#include "control/recordlist.h"

namespace control {
namespace {

RecordList<SdkDownload>& downloads()
{
    static RecordList<SdkDownload> list;
    return list;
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

void clearSdkDownloads()
{
    downloads().clear();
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
