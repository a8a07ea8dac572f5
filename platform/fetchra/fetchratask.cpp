#include "fetchra/fetchratask.h"

#include "fetchra/fetchramgr.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const int kTaskTimeoutMs = 30000;

} // namespace

FetchraTask::FetchraTask(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    qRegisterMetaType<TASKID>("TASKID");
    qRegisterMetaType<FetchraErrorInfo>("FetchraErrorInfo");
}

FetchraTask::~FetchraTask() = default;

void FetchraTask::attach(TASKID id, FetchraMgr* manager)
{
    m_id = id;
    m_manager = manager ? manager : FetchraMgr::defaultInstance();
}

TASKID FetchraTask::taskId() const
{
    return m_id;
}

QString FetchraTask::responseBody() const
{
    return m_body;
}

void FetchraTask::run()
{
    FetchraParams params;
    if (!m_manager || !m_manager->params(m_id, params)) {
        FetchraErrorInfo info;
        info.errorCode = -1;
        info.description = QStringLiteral("unknown task");
        QTimer::singleShot(0, this, [this, info]() { emit onError(m_id, info); });
        return;
    }
    QNetworkRequest request(QUrl(params.url()));
    request.setTransferTimeout(kTaskTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        if (reply->error() == QNetworkReply::NoError && status < 400) {
            m_body = QString::fromUtf8(body);
            emit onSuccess(m_id, m_body);
            return;
        }
        FetchraErrorInfo info;
        info.errorCode = static_cast<int>(reply->error());
        info.httpStatusCode = status;
        info.bytesReceived = body.size();
        info.url = reply->url().toString();
        info.description = reply->errorString();
        emit onError(m_id, info);
    });
}
