#pragma once

#include "services/kpivrahttpsettings.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class KHttpAccessEncryptApiContent;

// One HTTP exchange: wraps a reply somebody else started and turns it into exactly one `done` report,
// whichever of finish, error and time-out comes first. The body is kept (a deflate body inflated, up to
// a configured size). The exchange owns the reply and the optional encryption companion from
// construction on and releases both when it is destroyed, aborting a reply still running (a finished
// reply is deleted at once unless the exchange is destroyed inside one of its signals). The creator
// owns the exchange and destroys it after `done`. Lives on the thread of the reply's manager.
class KPivraCommonHttpAccess : public QObject {
    Q_OBJECT
public:
    explicit KPivraCommonHttpAccess(QNetworkReply* reply = nullptr, const QString& callback = QString(),
        const QString& type = QString(), int timeout = 0);
    ~KPivraCommonHttpAccess() override;

    // Starts the time limit. A limit of 0 or less is the default limit (setting "httpDefaultTimeout").
    void go();

    const QString& callback() const;
    const QString& type() const;
    const QByteArray& rawResult() const;
    // The body as UTF-8 up to its first zero byte.
    QString result() const;
    bool isTimeout() const;
    bool isNetworkError() const;
    QNetworkReply::NetworkError networkErrorCode() const;
    qint64 getAccessTime() const;
    QString getTimeStamp() const;
    QString getEndTimeStamp() const;
    QString getHttpMethod() const;
    void setHttpMethod(const QString& method);
    QString getUrl() const;
    int getHttpStatusCode() const;
    QString getHttpReason() const;
    QString errorString() const;
    // The exchange takes ownership of the companion.
    void setEncryptContent(KHttpAccessEncryptApiContent* content);
    KHttpAccessEncryptApiContent* getEncryptContent() const;

    // zlib-wrapped or raw deflate data into out; false (out untouched) when it is no deflate data or
    // would inflate to more than maxSize bytes. A stream cut short gives what it held.
    static bool inflateBody(const QByteArray& body, QByteArray& out, qint64 maxSize);

signals:
    void done(KPivraCommonHttpAccess* access);

protected:
    // Held by each slot of a reply signal while it runs (the exchange may be destroyed meanwhile), so
    // that the reply is not deleted inside its own emission.
    class ReplySignalScope {
    public:
        explicit ReplySignalScope(KPivraCommonHttpAccess* access);
        ~ReplySignalScope();
        ReplySignalScope(const ReplySignalScope&) = delete;
        ReplySignalScope& operator=(const ReplySignalScope&) = delete;

    private:
        QPointer<KPivraCommonHttpAccess> access;
    };

    QNetworkReply* networkReply() const;
    // The body left when the reply ends: what the reply still holds. A subclass that reads the body
    // as it comes adds what it held back.
    virtual QByteArray takeUnreadBody(QNetworkReply& reply);

private slots:
    void onDone();
    void onError(QNetworkReply::NetworkError code);
    void onTimeout();

private:
    void checkBodySize();
    void disconnectSlot();
    void notify();

    QTimer timer;
    QPointer<QNetworkReply> reply;
    QString m_callback;
    QByteArray m_rawResult;
    QString m_type;
    // Read once when the exchange starts; a changed setting applies to the next exchange.
    KPivraHttpSettings::ExchangeLimits m_limits;
    int timeout = 0;
    bool m_isTimeout = false;
    bool m_isNetworkError = false;
    bool notified = false;
    int errorCode = 0;
    QString method;
    qint64 startMs = 0;
    qint64 elapsedMs = 0;
    // Made text only when asked for.
    QUrl url;
    QPointer<KHttpAccessEncryptApiContent> encryptContent;
    int m_replySignalDepth = 0;
};
