#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Downloads and uploads the resource network SDK stand-in was asked for.
namespace control {

struct SdkDownload {
    QStringList urls;
    QString savePath;
};

struct SdkUpload {
    QStringList urls;
    int requestKind = 0;
    QVariantMap headers;
    QString moduleName;
    QString moduleVersion;
    QString localFilePath;
    QByteArray body;
};

void recordSdkDownload(const SdkDownload& download);
QList<SdkDownload> sdkDownloads();
// Downloads whose transfer ended and whose success or failure callback has returned.
void recordSdkDownloadEnd();
int sdkDownloadsEnded();
// Clears the downloads and the count of ended ones.
void clearSdkDownloads();
void recordSdkUpload(const SdkUpload& upload);
QList<SdkUpload> sdkUploads();
void clearSdkUploads();

} // namespace control
