#pragma once

#include "qlolite/kpivraresnetworktypes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// Network service of the store's base library. Every callback comes on the GUI thread, after the call returns.
class IKPivraNetWork {
public:
    using ReplyCallback = std::function<void(const QByteArray& body)>;
    using FailCallback = std::function<void(const kpivraresnetwork::DownloadFailInfo& info)>;
    using UploadedCallback = std::function<void(const QString& objectName)>;
    using PluginFinishedCallback = std::function<void(bool ok)>;
    using PluginProgressCallback = std::function<void(double fraction)>;
    using EventsCallback = std::function<void(const QVariantMap& events)>;
    using StreamCallback = std::function<void()>;

    // The method codes of request and openEventStream, as the service reads them.
    enum MethodCode {
        QueryMethod = 1,
        AddRecordMethod = 2,
        UploadInfoMethod = 3,
        RemoveRecordMethod = 4,
        EventStreamPostMethod = 6,
    };

    virtual ~IKPivraNetWork() = default;

    // method is a MethodCode. Exactly one of onReply and onFail follows.
    virtual void request(const QUrl& url, const QVariantMap& args, int method, ReplyCallback onReply,
        FailCallback onFail, int timeoutMs, int retry, int priority)
        = 0;
    virtual void uploadObject(const QByteArray& bytes, const QString& bucket, const QString& objectFolder,
        UploadedCallback onUploaded, FailCallback onFail, int timeoutMs, const QString& fileSuffix,
        const QString& contentType)
        = 0;
    virtual void loadPlugin(const QString& name, PluginFinishedCallback onFinished, PluginProgressCallback onProgress)
        = 0;

    virtual QString openEventStream(const QUrl& url, const QVariantMap& args, int method, StreamCallback onOpen,
        StreamCallback onClosed, StreamCallback onFailed, int retry, int timeoutMs, int flags, int priority)
        = 0;
    virtual void readEventStream(const QString& sessionId, EventsCallback onEvents) = 0;
    virtual void closeEventStream(const QString& sessionId) = 0;
};
