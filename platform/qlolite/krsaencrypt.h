#pragma once

#include <QByteArray>
#include <QString>

// RSA encryption with a public key given as base64 text of its DER SubjectPublicKeyInfo.
// Block filling is OAEP (SHA-1, MGF1); the result is base64 text. Any thread.
class KRsaEncrypt {
public:
    // false when the key cannot be read or data is too long for one block.
    static bool rsaEncrypt(const QString& publicKey, const QByteArray& data, QString& out);
};
