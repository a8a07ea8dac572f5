#include "stubnetwork.h"

#include "control/kpivrabasecontrol.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

StubNetWork::StubNetWork()
    : m_network(new QNetworkAccessManager(this))
{
}

void StubNetWork::request(const QUrl& url, const QVariantMap& args, int method, ReplyCallback onReply,
                          FailCallback onFail, int timeoutMs, int, int)
{
    control::recordNetworkRequest({url, args, method, timeoutMs});
    QNetworkRequest req(url);
    const QVariantMap headers = args.value(QStringLiteral("header")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    if (timeoutMs > 0)
        req.setTransferTimeout(timeoutMs);
    const QByteArray body = args.value(QStringLiteral("data")).toString().toUtf8();
    QNetworkReply* reply = nullptr;
    switch (method) {
    case 2:
    case 3:
        reply = m_network->post(req, body);
        break;
    case 4:
        reply = m_network->deleteResource(req);
        break;
    default:
        reply = m_network->get(req);
        break;
    }
    connect(reply, &QNetworkReply::finished, this, [reply, onReply, onFail]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray content = reply->readAll();
        if (reply->error() == QNetworkReply::NoError && status < 400) {
            if (onReply)
                onReply(content);
            return;
        }
        kpivraresnetwork::DownloadFailInfo info;
        info.errorCode = static_cast<int>(reply->error());
        info.httpStatusCode = status;
        info.description = reply->errorString();
        info.url = reply->url().toString();
        info.content = QString::fromUtf8(content);
        if (onFail)
            onFail(info);
    });
}

void StubNetWork::uploadObject(const QByteArray&, const QString&, const QString&, UploadedCallback,
                               FailCallback onFail, int, const QString&, const QString&)
{
    QTimer::singleShot(0, this, [onFail]() {
        kpivraresnetwork::DownloadFailInfo info;
        info.errorCode = -1;
        info.description = QStringLiteral("object storage not available");
        if (onFail)
            onFail(info);
    });
}

void StubNetWork::loadPlugin(const QString& name, PluginFinishedCallback onFinished, PluginProgressCallback onProgress)
{
    control::recordPluginLoadRequest({name, std::move(onFinished), std::move(onProgress)});
}

QString StubNetWork::openEventStream(const QUrl&, const QVariantMap&, int, StreamCallback, StreamCallback,
                                     StreamCallback, int, int, int, int)
{
    return QString();
}

void StubNetWork::readEventStream(const QString&, EventsCallback)
{
}

void StubNetWork::closeEventStream(const QString&)
{
}
