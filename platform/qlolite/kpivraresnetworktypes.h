#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Records of the resource network SDK.
namespace kpivraresnetwork {

struct DownloadFailInfo {
    int errorCode = 0;
    int httpStatusCode = 0;
    QString description;
    QString url;
    bool bMd5Err = false;
    bool bUnzipErr = false;
    QString errorMsg;
    QString content;
};

// One file of a batch download.
struct DownloadItem {
    QString url;
    QString savePath;
    QString md5;
    QString moduleName;
    QString moduleVersion;
    QString downloadKey;
    QVariantMap extra;
};

struct DownloadArgs {
    QStringList urls;
    QString savePath;
    QString md5;
    int timeoutMs = 30000;
    int retry = 0;
};

struct DownloadSuccessInfo {
    QString savePath;
    QVariantMap values; // "fileByteArray" when no save path was given
};

// How the SDK sends the bytes of an upload.
enum RequestKind {
    PutRequestKind = 1,
    PostRequestKind = 3,
};

struct UploadArgs {
    QStringList urls;
    int requestKind = PutRequestKind;
    QVariantMap headers;
    QString moduleName;
    QString moduleVersion;
    QString localFilePath;
};

} // namespace kpivraresnetwork

namespace kpivraresupload {

struct UploadSuccessInfo {
    QString response;
    QVariantMap values;
};

} // namespace kpivraresupload

// Signals and slots name the record without its namespace.
using kpivraresnetwork::DownloadFailInfo;

Q_DECLARE_METATYPE(kpivraresnetwork::DownloadFailInfo)
Q_DECLARE_METATYPE(kpivraresnetwork::DownloadItem)

namespace kpivraresnetwork {
// Registers the records under the names signals and slots use ("DownloadFailInfo").
void registerMetaTypes();
} // namespace kpivraresnetwork
