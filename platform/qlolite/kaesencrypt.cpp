#include "qlolite/kaesencrypt.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const EVP_CIPHER* cipherForKey(const QByteArray& key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool runCipher(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in, QByteArray& out)
{
    const EVP_CIPHER* cipher = cipherForKey(key);
    if (!cipher || iv.size() != 16)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        return false;
    QByteArray buffer(in.size() + EVP_CIPHER_block_size(cipher), Qt::Uninitialized);
    int written = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(buffer.data());
    if (EVP_CipherUpdate(
            ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(in.constData()), in.size())
        != 1)
        return false;
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1)
        return false;
    buffer.resize(written + last);
    out = buffer;
    return true;
}

} // namespace

bool KAesEncrypt::generateAesKey(QByteArray& key, int length)
{
    if (length <= 0)
        return false;
    QByteArray bytes(length, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), length) != 1)
        return false;
    key = bytes;
    return true;
}

bool KAesEncrypt::aesEncryptCBCMode(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QString& out)
{
    QByteArray cipherText;
    if (!runCipher(true, key, iv, plain, cipherText))
        return false;
    out = QString::fromLatin1(cipherText.toBase64());
    return true;
}

bool KAesEncrypt::aesDecryptCBCMode(const QByteArray& key, const QByteArray& iv, const QString& data, QByteArray& out)
{
    if (data.isEmpty())
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        return false;
    return runCipher(false, key, iv, decoded.decoded, out);
}
