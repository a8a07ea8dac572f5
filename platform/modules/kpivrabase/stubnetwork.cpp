#include "stubnetwork.h"

#include "control/eventstreamcontrol.h"
#include "control/kpivrabasecontrol.h"

#include "coreapp/kdomainmgr.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>

namespace {

kpivraresnetwork::DownloadFailInfo failInfo(QNetworkReply* reply, const QByteArray& content)
{
    kpivraresnetwork::DownloadFailInfo info;
    info.errorCode = static_cast<int>(reply->error());
    info.httpStatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    info.description = reply->errorString();
    info.url = reply->url().toString();
    info.content = QString::fromUtf8(content);
    return info;
}

} // namespace

StubNetWork::StubNetWork()
    : m_network(new QNetworkAccessManager(this))
{
}

void StubNetWork::request(const QUrl& url, const QVariantMap& args, int method, ReplyCallback onReply,
    FailCallback onFail, int timeoutMs, int, int)
{
    control::recordNetworkRequest({ url, args, method, timeoutMs });
    QNetworkRequest req(url);
    const QVariantMap headers = args.value(QStringLiteral("header")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    const int limit = control::networkTimeoutLimit();
    if (limit > 0 && (timeoutMs <= 0 || timeoutMs > limit))
        timeoutMs = limit;
    if (timeoutMs > 0)
        req.setTransferTimeout(timeoutMs);
    const QByteArray body = args.value(QStringLiteral("data")).toString().toUtf8();
    QNetworkReply* reply = nullptr;
    switch (method) {
    case IKPivraNetWork::AddRecordMethod:
    case IKPivraNetWork::UploadInfoMethod:
        reply = m_network->post(req, body);
        break;
    case IKPivraNetWork::RemoveRecordMethod:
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
        if (onFail)
            onFail(failInfo(reply, content));
    });
}

void StubNetWork::uploadObject(const QByteArray& bytes, const QString& bucket, const QString& objectFolder,
    UploadedCallback onUploaded, FailCallback onFail, int timeoutMs, const QString& fileSuffix,
    const QString& contentType)
{
    // The store's object storage: POST <"pivraapivym" base>/obx/upload, answering {"data": {"name"}}.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    const QUrl url(QStringLiteral("%1/obx/upload?bucket=%2&folder=%3&suffix=%4")
                       .arg(KDomainMgr().getDomainUrl(QStringLiteral("pivraapivym")), encoded(bucket),
                           encoded(objectFolder), encoded(fileSuffix)));
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
        contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType);
    if (timeoutMs > 0)
        req.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = m_network->post(req, bytes);
    connect(reply, &QNetworkReply::finished, this, [reply, onUploaded, onFail]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray content = reply->readAll();
        const QString name = QJsonDocument::fromJson(content)
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("name"))
                                 .toString();
        if (reply->error() == QNetworkReply::NoError && status < 400 && !name.isEmpty()) {
            if (onUploaded)
                onUploaded(name);
            return;
        }
        if (onFail)
            onFail(failInfo(reply, content));
    });
}

void StubNetWork::loadPlugin(const QString& name, PluginFinishedCallback onFinished, PluginProgressCallback onProgress)
{
    control::recordPluginLoadRequest({ name, std::move(onFinished), std::move(onProgress) });
}

QString StubNetWork::openEventStream(const QUrl& url, const QVariantMap& args, int method, StreamCallback,
    StreamCallback, StreamCallback, int, int timeoutMs, int, int)
{
    const QString sessionId = QStringLiteral("sse-%1").arg(m_nextStream++);
    control::recordEventStreamOpen({ sessionId, url, args, method, timeoutMs });
    QNetworkRequest req(url);
    req.setRawHeader("Accept", "text/event-stream");
    const QVariantMap headers = args.value(QStringLiteral("header")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    const QVariantMap cookies = args.value(QStringLiteral("Cookie")).toMap();
    QStringList cookiePairs;
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
        cookiePairs.append(it.key() + QLatin1Char('=') + it.value().toString());
    if (!cookiePairs.isEmpty())
        req.setRawHeader("Cookie", cookiePairs.join(QStringLiteral("; ")).toUtf8());
    if (!args.value(QStringLiteral("bRawData")).toBool() && !req.hasRawHeader("Content-Type"))
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = m_network->post(req, args.value(QStringLiteral("data")).toByteArray());
    m_streams.insert(sessionId, Stream { reply, {}, {} });
    control::setHeldEventStreams(m_streams.size());
    connect(reply, &QNetworkReply::readyRead, this, [this, sessionId]() { readStream(sessionId); });
    connect(reply, &QNetworkReply::finished, this, [this, sessionId]() { endStream(sessionId); });
    if (timeoutMs > 0) {
        // The limit is for the server's answer; a stream that answered may stay open as long as it likes.
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        connect(reply, &QNetworkReply::metaDataChanged, limit, &QTimer::stop);
        connect(limit, &QTimer::timeout, this, [this, sessionId]() {
            auto it = m_streams.find(sessionId);
            if (it == m_streams.end() || !it->reply)
                return;
            it->timedOut = true;
            it->reply->abort();
        });
        limit->start(timeoutMs);
    }
    return sessionId;
}

void StubNetWork::readEventStream(const QString& sessionId, EventsCallback onEvents)
{
    auto it = m_streams.find(sessionId);
    if (it == m_streams.end())
        return;
    it->receiver = std::move(onEvents);
    flushLater(sessionId);
}

void StubNetWork::closeEventStream(const QString& sessionId)
{
    control::recordEventStreamClose(sessionId);
    const Stream stream = m_streams.take(sessionId);
    control::setHeldEventStreams(m_streams.size());
    if (stream.reply) {
        stream.reply->disconnect(this);
        stream.reply->abort();
        stream.reply->deleteLater();
    }
}

void StubNetWork::readStream(const QString& sessionId)
{
    auto it = m_streams.find(sessionId);
    if (it == m_streams.end() || !it->reply)
        return;
    QVariantList data;
    while (it->reply->canReadLine()) {
        QByteArray line = it->reply->readLine();
        if (!line.startsWith("data:"))
            continue;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        data.append(QString::fromUtf8(line.mid(5)));
    }
    if (data.isEmpty())
        return;
    QVariantMap events;
    events.insert(QStringLiteral("session_id"), sessionId);
    events.insert(QStringLiteral("data"), data);
    deliver(sessionId, events);
}

void StubNetWork::endStream(const QString& sessionId)
{
    auto it = m_streams.find(sessionId);
    if (it == m_streams.end() || !it->reply)
        return;
    readStream(sessionId);
    QVariantMap end;
    end.insert(QStringLiteral("session_id"), sessionId);
    end.insert(QStringLiteral("end"), true);
    end.insert(QStringLiteral("error_code"),
        it->timedOut ? static_cast<int>(QNetworkReply::TimeoutError) : static_cast<int>(it->reply->error()));
    end.insert(QStringLiteral("status"), it->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    it->reply->disconnect(this);
    it->reply->deleteLater();
    it->reply = nullptr;
    it->ended = true;
    deliver(sessionId, end);
}

void StubNetWork::deliver(const QString& sessionId, const QVariantMap& events)
{
    auto it = m_streams.find(sessionId);
    if (it == m_streams.end())
        return;
    it->pending.append(events);
    flushLater(sessionId);
}

void StubNetWork::flushLater(const QString& sessionId)
{
    // Receivers are called on a later turn of the GUI thread, never inside the caller's call.
    QTimer::singleShot(0, this, [this, sessionId]() {
        auto it = m_streams.find(sessionId);
        if (it == m_streams.end() || !it->receiver)
            return;
        const QList<QVariantMap> batches = it->pending;
        it->pending.clear();
        const EventsCallback receiver = it->receiver;
        if (it->ended) {
            m_streams.erase(it);
            control::setHeldEventStreams(m_streams.size());
        }
        for (const QVariantMap& events : batches)
            receiver(events);
    });
}
