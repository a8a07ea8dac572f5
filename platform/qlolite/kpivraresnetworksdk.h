#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The resource network SDK: downloads (and uploads) for the store. Callbacks come on the GUI thread,
// after the call returns.
class KPivraResNetworkSDK : public QObject {
    Q_OBJECT
public:
    using DownloadSuccess
        = std::function<void(const QString& taskId, const kpivraresnetwork::DownloadSuccessInfo& info)>;
    using DownloadProgress = std::function<void(const QString& taskId, int percent)>;
    using DownloadFail = std::function<void(const QString& taskId, const kpivraresnetwork::DownloadFailInfo& info)>;
    using UploadSuccess = std::function<void(const QString& taskId, const kpivraresupload::UploadSuccessInfo& info)>;

    static KPivraResNetworkSDK* getInstance();

    // Downloads the first URL of args. With a save path the body is written there (a failure leaves no
    // file); without one it comes back in the success record's values under "fileByteArray".
    QString startDownload(const kpivraresnetwork::DownloadArgs& args, DownloadSuccess onSuccess,
        DownloadProgress onProgress, DownloadFail onFail);

    // Sends to the first URL of args: body when it is not empty, else the content of the local file.
    // Request kind 3 is a POST, any other kind a PUT; args' headers go with it (Content-Type
    // "application/octet-stream" unless given). The success record carries the answer's body as
    // its response text and every answer header, by its lower-case name, in its values. An answer of
    // status 400 or more, an unreadable local file and a network error fail.
    QString upload(const kpivraresnetwork::UploadArgs& args, const QByteArray& body, UploadSuccess onSuccess,
        DownloadProgress onProgress, DownloadFail onFail);

private:
    KPivraResNetworkSDK();
    void failLater(const QString& taskId, const QString& description, DownloadFail onFail);
    QNetworkAccessManager* network();

    QNetworkAccessManager* m_network = nullptr;
    quint64 m_nextTask = 1;
};
