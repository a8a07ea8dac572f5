#pragma once

#include "base/ikpivranetwork.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// The network service: requests go out for real through Qt Network and are recorded. Method codes
// of request: 1 GET, 2 and 3 POST of args "data" with the headers of args "header", 4 DELETE; any
// other code GET. uploadObject POSTs the bytes to <"pivraapivym" base>/obx/upload?bucket=&folder=&suffix=
// and hands "data"."name" of the answer to onUploaded (a reply without a name fails). An event stream
// whose server has not answered within its time limit is aborted and ends with error code 4; an
// ended stream is forgotten once its last batch has been read. Callbacks come on the GUI thread,
// after the call returns.
class StubNetWork : public QObject, public IKPivraNetWork {
    Q_OBJECT
public:
    StubNetWork();

    void request(const QUrl& url, const QVariantMap& args, int method, ReplyCallback onReply, FailCallback onFail,
        int timeoutMs, int retry, int priority) override;
    void uploadObject(const QByteArray& bytes, const QString& bucket, const QString& objectFolder,
        UploadedCallback onUploaded, FailCallback onFail, int timeoutMs, const QString& fileSuffix,
        const QString& contentType) override;
    void loadPlugin(const QString& name, PluginFinishedCallback onFinished, PluginProgressCallback onProgress) override;
    QString openEventStream(const QUrl& url, const QVariantMap& args, int method, StreamCallback onOpen,
        StreamCallback onClosed, StreamCallback onFailed, int retry, int timeoutMs, int flags, int priority) override;
    void readEventStream(const QString& sessionId, EventsCallback onEvents) override;
    void closeEventStream(const QString& sessionId) override;

private:
    // One event stream: a POST kept open, its batches waiting until a receiver is set.
    struct Stream {
        QPointer<QNetworkReply> reply;
        EventsCallback receiver;
        QList<QVariantMap> pending;
        bool timedOut = false;
        bool ended = false;
    };

    void readStream(const QString& sessionId);
    void endStream(const QString& sessionId);
    void deliver(const QString& sessionId, const QVariantMap& events);
    void flushLater(const QString& sessionId);

    QNetworkAccessManager* m_network;
    QHash<QString, Stream> m_streams;
    int m_nextStream = 1;
};
