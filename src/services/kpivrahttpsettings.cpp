#include "services/kpivrahttpsettings.h"

#include "plax/kpluginssettings.h"
#include "qlolite/kxloggerlite.h"

#include <climits>

namespace {

const char kGroup[] = "kpivracommon";

// Our own deployment key pair; the store server holds the private half.
const char kDefaultPublicKey[]
    = "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAn0q7ubACE2RbSpQOY96a1tT2g6oZuYYsSqDKEy3Z81sSWvnh48cvIVTD+"
      "xfSgswguPTc1AcgutSJ9IP2N1WUqA5J+0eWDOmdYqoR0QNZqk4k/Ete6FjKZDwOLEFEKYfN1KsCFhEt4sLh4qw27rcsde7IHN74WufbG/"
      "xKN+aZ+yMjiY6smEvwPYNp+CSlmUEe+zfW0F2TpE5t2Khk4Vu08/4JC2sjD8EkOUYN7ZawWb/oMiuZAaegktnttbiPO3JjkNJPQIDs/"
      "kI4Clg7zI7vhSiLPmRrOqCGtj/peWNVpSnHQIwGqQoSPqsPl4g44bGUYL88fIoSxiE2jX2v9bVfPwIDAQAB";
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
        KxLoggerLite::writeWarning(QStringLiteral("KPivraHttpSettings"),
            QStringLiteral("%1 is not 16 bytes of base64, default used").arg(key));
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
