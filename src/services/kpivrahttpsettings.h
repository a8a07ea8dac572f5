#pragma once

#include <QByteArray>
#include <QString>

// The HTTP exchange's and the encryption's deployment values, read from the plug-in settings store
// (group "kpivracommon"); each has a default, used when the key is missing or unusable. Read on every
// call, so a changed value applies to the next exchange. GUI thread (the store is not locked).
class KPivraHttpSettings {
public:
    // "httpDefaultTimeout": the limit, in ms, of a page request that gives no "timeout" (default 60000).
    static int defaultTimeoutMs();
    // "httpMaxInflatedSize": bytes a deflate body may inflate to; above it the body stays as received
    // (default 256 MiB).
    static qint64 maxInflatedSize();
    // "httpMaxBodySize": bytes of a reply body; a larger reply is aborted and reported as an error
    // (default 256 MiB).
    static qint64 maxBodySize();

    // The three values above, read together: one exchange reads its limits once, when it starts.
    struct ExchangeLimits {
        int defaultTimeoutMs;
        qint64 maxInflatedSize;
        qint64 maxBodySize;
    };
    static ExchangeLimits exchangeLimits();
    // "sseMaxLineLength": bytes of one event-stream line with its line end; longer lines are dropped
    // (default 4 MiB).
    static qint64 maxEventLineLength();
    // "hostServiceTimeout": ms the host service has to answer a call before it ends with a transport
    // error (default 30000).
    static int hostServiceTimeoutMs();
    // "encryptPublicKey": base64 DER SubjectPublicKeyInfo of the store server's 2048-bit RSA key.
    static QString encryptPublicKey();
    // "encryptApiIv" and "rsaAesEncryptIv": 16 bytes as base64; the encrypted API body's and the page
    // encryption's initialisation vectors.
    static QByteArray encryptApiIv();
    static QByteArray rsaAesEncryptIv();

    static QString defaultEncryptPublicKey();
};
