#include "services/khttpaccessencryptapicontent.h"

#include "qlolite/kaesencrypt.h"
#include "qlolite/krsaencrypt.h"
#include "services/kpivrahttpsettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

#include <exception>

namespace {

const int kAesKeyLength = 32;
const char kKeyVersion[] = "20160113";

QByteArray upToFirstZero(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString percentEncoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

KHttpAccessEncryptApiContent::KHttpAccessEncryptApiContent()
    : iv(KPivraHttpSettings::encryptApiIv())
{
}

KHttpAccessEncryptApiContent::~KHttpAccessEncryptApiContent() = default;

bool KHttpAccessEncryptApiContent::_genAESKey()
{
    QByteArray key;
    if (!KAesEncrypt::generateAesKey(key, kAesKeyLength) || key.size() != kAesKeyLength)
        return false;
    aesKey = key;
    return true;
}

bool KHttpAccessEncryptApiContent::_genToken()
{
    QString wrapped;
    if (!KRsaEncrypt::rsaEncrypt(KPivraHttpSettings::encryptPublicKey(), aesKey, wrapped) || wrapped.isEmpty())
        return false;
    token = wrapped;
    return true;
}

QNetworkReply* KHttpAccessEncryptApiContent::Post(QNetworkAccessManager* manager, QNetworkRequest& request,
    const QByteArray& data, const QString& format, const QString& rmsp)
{
    if (!manager)
        return nullptr;
    if (aesKey.isEmpty() && !_genAESKey())
        return nullptr;
    if (token.isEmpty() && !_genToken())
        return nullptr;
    QString cipherText;
    if (!KAesEncrypt::aesEncryptCBCMode(aesKey, iv, upToFirstZero(data), cipherText))
        return nullptr;

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("rmsp"), rmsp);
    form.addQueryItem(QStringLiteral("tk"), percentEncoded(token));
    form.addQueryItem(QStringLiteral("kv"), QLatin1String(kKeyVersion));
    form.addQueryItem(QStringLiteral("data"), percentEncoded(cipherText));
    form.addQueryItem(QStringLiteral("sk"), QString());
    form.addQueryItem(QStringLiteral("format"), format);
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();

    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    return manager->post(request, body);
}

const QByteArray* KHttpAccessEncryptApiContent::Parse(const QByteArray& answer)
{
    const QByteArray text = upToFirstZero(answer);
    QString cipherText;
    try {
        Json::Reader reader;
        json = Json::Value();
        if (!reader.parse(text.constData(), text.constData() + text.size(), json, true) || !json.isObject())
            return nullptr;
        const Json::Value data = json.get("data", Json::Value());
        if (data.isObject() || data.isArray())
            return nullptr;
        cipherText = QString::fromUtf8(data.asString().c_str());
    } catch (const std::exception&) {
        // The reader throws on nesting past its stack limit.
        json = Json::Value();
        return nullptr;
    }
    QByteArray decrypted;
    if (!KAesEncrypt::aesDecryptCBCMode(aesKey, iv, cipherText, decrypted))
        return nullptr;
    plain = decrypted;
    return &plain;
}
