#include "services/kpivrahttpsettings.h"

#include "base/klogtags.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kxloggerlite.h"

#include <climits>

namespace {

const char kGroup[] = "kpivracommon";

// The public half of the store server's key pair; deployments set "encryptPublicKey" to their own.
const char kDefaultPublicKey[]
    = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAsLT9Tt0BtQGYcRjyWFP5Y+dHjhrMw1WgDWeIJykSOCLGbq4e7lldlNnm7a/g"
      "J9CNbeEorL4BQLshe14XcWOvkUobP0k3uHyYJcoSoPWSCPsP2C1MH839zfVVUw/WFxApPCIl8jgjlUrDM9BUWARFEZaLn/iC3oZS5YPa"
      "9qn/R/PPM7Ee0Z0OUA8+CovH1va0ufjNBs9yjX9nJNFg8YLtYrFpqIyskNNA5/wKnVJEKgw1EGf7SrqMFKAAulLs4kfR3GSMwxLJn1fX"
      "YY6zw4d9yj0CxP7i4XL/LmBDWpIBP9tKfEj6GYMwopxUDXFtuCzOn67QtTupRx62RebEkuGGSQIDAQAB";
const char kDefaultEncryptApiIv[] = "QH+jIUidRn4v8T3iQ1os1g==";
const char kDefaultRsaAesEncryptIv[] = "m+Yj8mFDZ7FjQCqCuI68+w==";

QVariant readSetting(const QString& key)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    return settings.value(key);
}

qint64 positiveSetting(const QString& key, qint64 defaultValue)
{
    bool ok = false;
    const qint64 value = readSetting(key).toLongLong(&ok);
    return ok && value > 0 ? value : defaultValue;
}

QByteArray ivSetting(const QString& key, const char* defaultValue)
{
    const QString text = readSetting(key).toString();
    if (!text.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == 16)
            return decoded.decoded;
        KxLoggerLite::writeWarning(
            pivra::logtag::httpSettings, QStringLiteral("%1 is not 16 bytes of base64, default used").arg(key));
    }
    return QByteArray::fromBase64(defaultValue);
}

} // namespace

int KPivraHttpSettings::defaultTimeoutMs()
{
    return static_cast<int>(qMin<qint64>(positiveSetting(QStringLiteral("httpDefaultTimeout"), 60000), INT_MAX));
}

qint64 KPivraHttpSettings::maxInflatedSize()
{
    return positiveSetting(QStringLiteral("httpMaxInflatedSize"), 256LL * 1024 * 1024);
}

qint64 KPivraHttpSettings::maxBodySize()
{
    return positiveSetting(QStringLiteral("httpMaxBodySize"), 256LL * 1024 * 1024);
}

qint64 KPivraHttpSettings::maxEventLineLength()
{
    return positiveSetting(QStringLiteral("sseMaxLineLength"), 4LL * 1024 * 1024);
}

int KPivraHttpSettings::hostServiceTimeoutMs()
{
    return static_cast<int>(qMin<qint64>(positiveSetting(QStringLiteral("hostServiceTimeout"), 30000), INT_MAX));
}

QString KPivraHttpSettings::encryptPublicKey()
{
    const QString key = readSetting(QStringLiteral("encryptPublicKey")).toString().trimmed();
    return key.isEmpty() ? defaultEncryptPublicKey() : key;
}

QByteArray KPivraHttpSettings::encryptApiIv()
{
    return ivSetting(QStringLiteral("encryptApiIv"), kDefaultEncryptApiIv);
}

QByteArray KPivraHttpSettings::rsaAesEncryptIv()
{
    return ivSetting(QStringLiteral("rsaAesEncryptIv"), kDefaultRsaAesEncryptIv);
}

QString KPivraHttpSettings::defaultEncryptPublicKey()
{
    return QLatin1String(kDefaultPublicKey);
}
