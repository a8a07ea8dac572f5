#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The resource network SDK: downloads (and uploads) for the store. Callbacks come on the GUI thread,
// after the call returns.
class KPivraResNetworkSDK : public QObject
{
    Q_OBJECT
public:
    using DownloadSuccess = std::function<void(const QString& taskId, const kpivraresnetwork::DownloadSuccessInfo& info)>;
    using DownloadProgress = std::function<void(const QString& taskId, int percent)>;
    using DownloadFail = std::function<void(const QString& taskId, const kpivraresnetwork::DownloadFailInfo& info)>;

    static KPivraResNetworkSDK* getInstance();

    // Downloads the first URL of args. With a save path the body is written there (a failure leaves no
    // file); without one it comes back in the success record's values under "fileByteArray".
    QString startDownload(const kpivraresnetwork::DownloadArgs& args, DownloadSuccess onSuccess,
                          DownloadProgress onProgress, DownloadFail onFail);

private:
    KPivraResNetworkSDK();
    QNetworkAccessManager* network();

    QNetworkAccessManager* m_network = nullptr;
    quint64 m_nextTask = 1;
};
