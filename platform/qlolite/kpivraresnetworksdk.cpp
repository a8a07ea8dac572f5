#include "qlolite/kpivraresnetworksdk.h"

#include "control/resnetworkcontrol.h"

#include <QDir>
#include <QFile>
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

void KPivraResNetworkSDK::failLater(const QString& taskId, const QString& description, DownloadFail onFail)
{
    QTimer::singleShot(0, this, [taskId, description, onFail]() {
        kpivraresnetwork::DownloadFailInfo info;
        info.errorCode = -1;
        info.description = description;
        info.errorMsg = description;
        if (onFail)
            onFail(taskId, info);
    });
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
    control::recordSdkDownload({ args.urls, args.savePath });
    const QString url = args.urls.value(0);
    if (url.isEmpty()) {
        failLater(taskId, QStringLiteral("no url"), onFail);
        return taskId;
    }
    QNetworkRequest request { QUrl(url) };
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
        // A redirect or any other answer outside 2xx carries no resource: its body is a page about it.
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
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
    // Connected after the handler above, so it runs once that handler's callback has returned.
    connect(reply, &QNetworkReply::finished, this, []() { control::recordSdkDownloadEnd(); });
    return taskId;
}

QString KPivraResNetworkSDK::upload(const kpivraresnetwork::UploadArgs& args, const QByteArray& body,
    UploadSuccess onSuccess, DownloadProgress onProgress, DownloadFail onFail)
{
    const QString taskId = QStringLiteral("sdk-upload-%1").arg(m_nextTask++);
    control::recordSdkUpload(
        { args.urls, args.requestKind, args.headers, args.moduleName, args.moduleVersion, args.localFilePath, body });
    const QString url = args.urls.value(0);
    if (url.isEmpty()) {
        failLater(taskId, QStringLiteral("no url"), onFail);
        return taskId;
    }
    QFile* file = nullptr;
    if (body.isEmpty() && !args.localFilePath.isEmpty()) {
        file = new QFile(args.localFilePath);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            failLater(taskId, QStringLiteral("cannot read %1").arg(args.localFilePath), onFail);
            return taskId;
        }
    }
    QNetworkRequest request { QUrl(url) };
    request.setTransferTimeout(60000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    for (auto it = args.headers.cbegin(); it != args.headers.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    const QByteArray verb
        = args.requestKind == kpivraresnetwork::PostRequestKind ? QByteArrayLiteral("POST") : QByteArrayLiteral("PUT");
    QNetworkReply* reply
        = file ? network()->sendCustomRequest(request, verb, file) : network()->sendCustomRequest(request, verb, body);
    if (file)
        file->setParent(reply);
    if (onProgress) {
        connect(reply, &QNetworkReply::uploadProgress, this, [taskId, onProgress](qint64 sent, qint64 total) {
            if (total > 0)
                onProgress(taskId, static_cast<int>(sent * 100 / total));
        });
    }
    connect(reply, &QNetworkReply::finished, this, [reply, taskId, onSuccess, onFail]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        if (reply->error() != QNetworkReply::NoError || status >= 400) {
            kpivraresnetwork::DownloadFailInfo fail;
            fail.url = reply->url().toString();
            fail.errorCode = static_cast<int>(reply->error());
            fail.httpStatusCode = status;
            fail.description = reply->errorString();
            fail.errorMsg = reply->errorString();
            fail.content = QString::fromUtf8(answer);
            if (onFail)
                onFail(taskId, fail);
            return;
        }
        kpivraresupload::UploadSuccessInfo info;
        info.response = QString::fromUtf8(answer);
        for (const QNetworkReply::RawHeaderPair& header : reply->rawHeaderPairs())
            info.values.insert(QString::fromLatin1(header.first).toLower(), QString::fromUtf8(header.second));
        if (onSuccess)
            onSuccess(taskId, info);
    });
    return taskId;
}
