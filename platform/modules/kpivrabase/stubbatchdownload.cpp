#include "stubbatchdownload.h"

#include "control/kpivrabasecontrol.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kContentKept = 1024;

kpivraresnetwork::DownloadFailInfo failure(const QString& url, const QString& description, int errorCode = -1)
{
    kpivraresnetwork::DownloadFailInfo info;
    info.errorCode = errorCode;
    info.description = description;
    info.url = url;
    return info;
}

// Only servers on this machine are ever contacted.
bool isLoopbackHttp(const QUrl& url)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// The file name inside the item's folder: "fileName" of the item's extra, else the URL's last segment.
QString targetFileName(const kpivraresnetwork::DownloadItem& item)
{
    QString name = item.extra.value(QStringLiteral("fileName")).toString();
    if (name.isEmpty())
        name = QUrl(item.url).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    return name;
}

// Empty when the item's body is stored, else why not.
QString storeItem(const kpivraresnetwork::DownloadItem& item, const QByteArray& body, bool* md5Error)
{
    *md5Error = false;
    if (!item.md5.isEmpty()) {
        const QByteArray md5 = QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex();
        if (md5 != item.md5.toLatin1().toLower()) {
            *md5Error = true;
            return QStringLiteral("md5 mismatch");
        }
    }
    const QString name = targetFileName(item);
    if (item.savePath.isEmpty() || name.isEmpty())
        return QStringLiteral("no save path or file name");
    if (!QDir().mkpath(item.savePath))
        return QStringLiteral("cannot create folder ") + item.savePath;
    QSaveFile file(QDir(item.savePath).absoluteFilePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return QStringLiteral("cannot write ") + file.fileName();
    return QString();
}

} // namespace

StubBatchDownload::StubBatchDownload()
    : m_network(new QNetworkAccessManager(this))
{
    kpivraresnetwork::registerMetaTypes();
    control::BatchDownloadEmitters emitters;
    emitters.success = [this](const QString& id) { emit downloadSuccess(id); };
    emitters.error
        = [this](const QString& id, const kpivraresnetwork::DownloadFailInfo& info) { emit downloadError(id, info); };
    emitters.progress = [this](const QString& id, int percent) { emit downloadProgress(id, percent); };
    control::installBatchDownloadEmitters(emitters);
}

StubBatchDownload::~StubBatchDownload()
{
    for (Task& task : m_tasks)
        abortReplies(task);
    control::installBatchDownloadEmitters({});
}

void StubBatchDownload::startBatchDownload(const QString& taskId, const QString& batchName,
    const QList<kpivraresnetwork::DownloadItem>& items, bool flag, const QString& extendText, const QVariantMap& extra)
{
    control::recordBatchDownloadStart({ taskId, batchName, items, flag, extendText, extra });

    // A new start of a running id replaces the old download.
    if (m_tasks.contains(taskId))
        abortReplies(m_tasks[taskId]);
    Task task;
    task.serial = m_nextSerial++;
    task.flag = flag;
    task.items = items;
    const quint64 serial = task.serial;
    m_tasks.insert(taskId, task);

    kpivraresnetwork::DownloadFailInfo scripted;
    if (control::takeBatchDownloadFailure(taskId, &scripted)) {
        failLater(taskId, serial, scripted);
        return;
    }

    bool anyUrl = false;
    for (const kpivraresnetwork::DownloadItem& item : items)
        anyUrl = anyUrl || !item.url.isEmpty();
    if (!anyUrl)
        return;
    for (const kpivraresnetwork::DownloadItem& item : items) {
        if (!isLoopbackHttp(QUrl(item.url))) {
            failLater(taskId, serial, failure(item.url, QStringLiteral("refused: only loopback http downloads")));
            return;
        }
    }

    Task& running = m_tasks[taskId];
    running.remaining = items.size();
    running.received.fill(0, items.size());
    running.total.fill(-1, items.size());
    running.replies.fill(nullptr, items.size());
    for (int i = 0; i < items.size(); ++i) {
        QNetworkRequest request { QUrl(items[i].url) };
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network->get(request);
        running.replies[i] = reply;
        connect(
            reply, &QNetworkReply::downloadProgress, this, [this, taskId, serial, i](qint64 received, qint64 total) {
                onItemProgress(taskId, serial, i, received, total);
            });
        connect(
            reply, &QNetworkReply::finished, this, [this, taskId, serial, i]() { onItemFinished(taskId, serial, i); });
    }
}

bool StubBatchDownload::isBatchTask(const QString& id)
{
    if (control::isBatchTask(id))
        return true;
    const auto it = m_tasks.constFind(id);
    return it != m_tasks.constEnd() && it->flag;
}

void StubBatchDownload::cancelBatchTask(const QString& id)
{
    control::recordBatchCancel(id);
    const auto it = m_tasks.find(id);
    if (it == m_tasks.end())
        return;
    abortReplies(*it);
    m_tasks.erase(it);
}

bool StubBatchDownload::connectDownloadSuccess(QObject* receiver, const char* member, int type)
{
    return connect(
        this, SIGNAL(downloadSuccess(const QString&)), receiver, member, static_cast<Qt::ConnectionType>(type));
}

bool StubBatchDownload::connectDownloadError(QObject* receiver, const char* member, int type)
{
    return connect(this, SIGNAL(downloadError(const QString&, DownloadFailInfo)), receiver, member,
        static_cast<Qt::ConnectionType>(type));
}

bool StubBatchDownload::connectDownloadProgress(QObject* receiver, const char* member, int type)
{
    return connect(
        this, SIGNAL(downloadProgress(const QString&, int)), receiver, member, static_cast<Qt::ConnectionType>(type));
}

void StubBatchDownload::failLater(const QString& taskId, quint64 serial, const kpivraresnetwork::DownloadFailInfo& info)
{
    QTimer::singleShot(0, this, [this, taskId, serial, info]() {
        if (findTask(taskId, serial))
            finishTask(taskId, serial, false, info);
    });
}

void StubBatchDownload::onItemProgress(const QString& taskId, quint64 serial, int index, qint64 received, qint64 total)
{
    Task* task = findTask(taskId, serial);
    if (!task)
        return;
    task->received[index] = received;
    task->total[index] = total;
    qint64 sumReceived = 0;
    qint64 sumTotal = 0;
    for (int i = 0; i < task->total.size(); ++i) {
        if (task->total[i] <= 0)
            return; // the overall size is not known yet
        sumReceived += task->received[i];
        sumTotal += task->total[i];
    }
    if (sumTotal == 0)
        return;
    // 100 is kept for the moment every file is stored.
    const int percent = static_cast<int>(qMin<qint64>(99, sumReceived * 100 / sumTotal));
    if (percent <= task->lastPercent)
        return;
    task->lastPercent = percent;
    emit downloadProgress(taskId, percent);
}

void StubBatchDownload::onItemFinished(const QString& taskId, quint64 serial, int index)
{
    Task* task = findTask(taskId, serial);
    if (!task || !task->replies[index])
        return;
    QNetworkReply* reply = task->replies[index];
    task->replies[index] = nullptr;
    reply->deleteLater();
    const kpivraresnetwork::DownloadItem item = task->items[index];
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        const bool networkError = reply->error() != QNetworkReply::NoError;
        kpivraresnetwork::DownloadFailInfo info
            = failure(item.url, networkError ? reply->errorString() : QStringLiteral("http status %1").arg(status),
                networkError ? static_cast<int>(reply->error()) : status);
        info.httpStatusCode = status;
        info.errorMsg = reply->errorString();
        info.content = QString::fromUtf8(body.left(kContentKept));
        finishTask(taskId, serial, false, info);
        return;
    }
    bool md5Error = false;
    const QString storeError = storeItem(item, body, &md5Error);
    if (!storeError.isEmpty()) {
        kpivraresnetwork::DownloadFailInfo info = failure(item.url, storeError);
        info.httpStatusCode = status;
        info.bMd5Err = md5Error;
        info.errorMsg = storeError;
        finishTask(taskId, serial, false, info);
        return;
    }
    if (--task->remaining > 0)
        return;
    if (task->lastPercent < 100) {
        task->lastPercent = 100;
        emit downloadProgress(taskId, 100);
    }
    // A receiver of the progress may have cancelled or restarted the task.
    if (findTask(taskId, serial))
        finishTask(taskId, serial, true, {});
}

void StubBatchDownload::finishTask(
    const QString& taskId, quint64 serial, bool ok, const kpivraresnetwork::DownloadFailInfo& info)
{
    if (Task* task = findTask(taskId, serial))
        abortReplies(*task);
    if (ok)
        emit downloadSuccess(taskId);
    else
        emit downloadError(taskId, info);
    if (findTask(taskId, serial))
        m_tasks.remove(taskId);
}

void StubBatchDownload::abortReplies(Task& task)
{
    for (QNetworkReply*& reply : task.replies) {
        if (!reply)
            continue;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
}

StubBatchDownload::Task* StubBatchDownload::findTask(const QString& taskId, quint64 serial)
{
    const auto it = m_tasks.find(taskId);
    return it != m_tasks.end() && it->serial == serial ? &*it : nullptr;
}
