#include "qlolite/kpivraresnetworksdk.h"

#include "control/resnetworkcontrol.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

KPivraResNetworkSDK::KPivraResNetworkSDK() = default;

KPivraResNetworkSDK* KPivraResNetworkSDK::getInstance()
{
    static KPivraResNetworkSDK* sdk = new KPivraResNetworkSDK;
    return sdk;
}

QNetworkAccessManager* KPivraResNetworkSDK::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

QString KPivraResNetworkSDK::startDownload(const kpivraresnetwork::DownloadArgs& args, DownloadSuccess onSuccess,
                                           DownloadProgress onProgress, DownloadFail onFail)
{
    const QString taskId = QStringLiteral("sdk-download-%1").arg(m_nextTask++);
    control::recordSdkDownload({args.urls, args.savePath});
    const QString url = args.urls.value(0);
    if (url.isEmpty()) {
        QTimer::singleShot(0, this, [taskId, onFail]() {
            kpivraresnetwork::DownloadFailInfo info;
            info.errorCode = -1;
            info.description = QStringLiteral("no url");
            if (onFail)
                onFail(taskId, info);
        });
        return taskId;
    }
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(args.timeoutMs > 0 ? args.timeoutMs : 30000);
    QNetworkReply* reply = network()->get(request);
    if (onProgress) {
        connect(reply, &QNetworkReply::downloadProgress, this, [taskId, onProgress](qint64 received, qint64 total) {
            if (total > 0)
                onProgress(taskId, static_cast<int>(received * 100 / total));
        });
    }
    const QString savePath = args.savePath;
    connect(reply, &QNetworkReply::finished, this, [reply, taskId, savePath, onSuccess, onFail]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        kpivraresnetwork::DownloadFailInfo fail;
        fail.url = reply->url().toString();
        if (reply->error() != QNetworkReply::NoError || status >= 400) {
            fail.errorCode = static_cast<int>(reply->error());
            fail.httpStatusCode = status;
            fail.description = reply->errorString();
            fail.errorMsg = reply->errorString();
            if (onFail)
                onFail(taskId, fail);
            return;
        }
        kpivraresnetwork::DownloadSuccessInfo info;
        info.savePath = savePath;
        if (savePath.isEmpty()) {
            info.values.insert(QStringLiteral("fileByteArray"), body);
        } else {
            QDir().mkpath(QFileInfo(savePath).absolutePath());
            QSaveFile file(savePath);
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
                fail.errorCode = -2;
                fail.description = QStringLiteral("cannot write %1").arg(savePath);
                fail.errorMsg = fail.description;
                if (onFail)
                    onFail(taskId, fail);
                return;
            }
        }
        if (onSuccess)
            onSuccess(taskId, info);
    });
    return taskId;
}
