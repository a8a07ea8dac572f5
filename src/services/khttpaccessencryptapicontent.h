#pragma once

#include "base/kpivraexport.h"

#include <json/json.h>

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// One client of the store's encrypted API: Post sends a body AES-encrypted under a key made once per
// object and wrapped with the server's RSA public key; Parse decrypts the "data" of the answer with the
// same key. Used from one thread at a time; Post on the thread of the manager. Failures give null.
class PIVRA_EXPORT KHttpAccessEncryptApiContent : public QObject {
    Q_OBJECT
public:
    KHttpAccessEncryptApiContent();
    ~KHttpAccessEncryptApiContent() override;

    // Posts the form with the body up to its first zero byte; sets the request's "Content-Type".
    // The caller owns the reply; null when nothing was sent.
    QNetworkReply* Post(QNetworkAccessManager* manager, QNetworkRequest& request, const QByteArray& data,
        const QString& format, const QString& rmsp);
    // The decrypted answer, valid until the next Parse or the object's end; null on failure.
    const QByteArray* Parse(const QByteArray& answer);

private:
    bool _genAESKey();
    bool _genToken();

    QByteArray aesKey;
    QByteArray iv;
    QString token;
    QByteArray plain;
    Json::Value json;
};
