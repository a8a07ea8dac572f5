#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Downloads and uploads the resource network SDK stand-in was asked for.
namespace control {

struct SdkDownload
{
    QStringList urls;
    QString savePath;
};

void recordSdkDownload(const SdkDownload& download);
QList<SdkDownload> sdkDownloads();
void clearSdkDownloads();

}  // namespace control
