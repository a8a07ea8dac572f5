#include "qlolite/krsaencrypt.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace {

using PublicKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

PublicKey readPublicKey(const QString& base64Der)
{
    const auto decoded
        = QByteArray::fromBase64Encoding(base64Der.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return PublicKey(nullptr, &EVP_PKEY_free);
    const auto* der = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    return PublicKey(d2i_PUBKEY(nullptr, &der, decoded.decoded.size()), &EVP_PKEY_free);
}

} // namespace

bool KRsaEncrypt::rsaEncrypt(const QString& publicKey, const QByteArray& data, QString& out)
{
    PublicKey key = readPublicKey(publicKey);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    KeyContext ctx(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1)
        return false;
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    size_t length = 0;
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, static_cast<size_t>(data.size())) != 1)
        return false;
    QByteArray buffer(static_cast<int>(length), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(
            ctx.get(), reinterpret_cast<unsigned char*>(buffer.data()), &length, in, static_cast<size_t>(data.size()))
        != 1)
        return false;
    buffer.resize(static_cast<int>(length));
    out = QString::fromLatin1(buffer.toBase64());
    return true;
}
