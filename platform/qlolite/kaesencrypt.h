#pragma once

#include <QByteArray>
#include <QString>

// AES in CBC mode with PKCS#7 block filling; cipher texts travel as base64 text. Any thread.
class KAesEncrypt {
public:
    // length random bytes from the system's secure generator; false when none could be made.
    static bool generateAesKey(QByteArray& key, int length);
    // key: 16, 24 or 32 bytes (AES-128/192/256); iv: 16 bytes. Empty plain text is allowed.
    static bool aesEncryptCBCMode(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QString& out);
    // Undoes aesEncryptCBCMode; false for empty or malformed text, a wrong key or bad block filling.
    static bool aesDecryptCBCMode(const QByteArray& key, const QByteArray& iv, const QString& data, QByteArray& out);
};
