#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include "base/ikpivranetwork.h"
#include "base/kmoduleutils.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/plaxdirs.h"
#include "qlolite/kpivraresnetworksdk.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>
#include <QUuid>

namespace UGCUtil {
namespace {

const QString kFileUrlPath = QStringLiteral("/proxy/tools/api/cloud/v1/file_url?file_id=%1");
const QString kUploadRecordPath = QStringLiteral("/proxy/tools/api/cloud/v2/upload");
const QString kJsonContentType = QStringLiteral("application/json; charset=utf8");
constexpr int kRequestTimeoutMs = 5000;

QString apiBaseUrl()
{
    const KCoreApplication* app = KCoreApplication::instance();
    const KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    return domains ? domains->getDomainUrl(QStringLiteral("pivraapivym")) : QString();
}

IKPivraNetWork::FailCallback forwardFailure(UgcFailCallback onFail)
{
    return [onFail](const kpivraresnetwork::DownloadFailInfo& info) {
        if (onFail)
            onFail(info);
    };
}

KPivraResNetworkSDK::DownloadProgress sdkProgress(UgcProgressCallback onProgress)
{
    return [onProgress](const QString&, int percent) {
        if (onProgress)
            onProgress(percent);
    };
}

KPivraResNetworkSDK::DownloadFail sdkFailure(UgcFailCallback onFail)
{
    return [onFail](const QString&, const kpivraresnetwork::DownloadFailInfo& info) {
        if (onFail)
            onFail(info);
    };
}

void failAtOnce(const UgcFailCallback& onFail, const kpivraresnetwork::DownloadFailInfo& info = {})
{
    if (onFail)
        onFail(info);
}

// False when the setting is not there: then every host is allowed.
bool readTransferHosts(QStringList& hosts)
{
    QVariant setting;
    const bool configured = readCommonSetting(QStringLiteral("ugcTransferHosts"), setting);
    const QStringList configuredHosts = setting.toStringList();
    for (const QString& host : configuredHosts) {
        const QString trimmed = host.trimmed().toLower();
        if (!trimmed.isEmpty())
            hosts.append(trimmed);
    }
    return configured;
}

// Why a transfer to url must not start (an empty record when it may). Transfer URLs come from the
// server's answers: they must be http(s), and name a listed host when a list is configured.
bool refuseTransfer(const QUrl& url, kpivraresnetwork::DownloadFailInfo& info)
{
    info.url = url.toString();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        info.errorCode = QNetworkReply::ProtocolUnknownError;
        info.description = QStringLiteral("transfer URL is not http(s): %1").arg(info.url);
        info.errorMsg = info.description;
        return true;
    }
    QStringList allowedHosts;
    if (!readTransferHosts(allowedHosts))
        return false;
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    for (const QString& allowed : qAsConst(allowedHosts)) {
        if (host == allowed || host.endsWith(QLatin1Char('.') + allowed))
            return false;
    }
    info.errorCode = QNetworkReply::ContentAccessDenied;
    info.description = QStringLiteral("transfer host is not a store host: %1").arg(host);
    info.errorMsg = info.description;
    return true;
}

QString thisModuleName()
{
    return plax::dirs::getModuleName(reinterpret_cast<const void*>(&UGCUtil::sendUploadInfo));
}

kpivraresnetwork::UploadArgs uploadArgs(const QString& url, const QVariantMap& headers)
{
    kpivraresnetwork::UploadArgs args;
    args.urls = QStringList { url };
    args.requestKind = kpivraresnetwork::PostRequestKind;
    args.headers = headers;
    args.moduleName = thisModuleName();
    args.moduleVersion = pivraModuleVersion();
    return args;
}

QJsonObject parseObject(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Replaces every 64-bit integer by a unique text that jsonBodyBytes turns back into its digits.
QVariant markWideIntegers(const QVariant& value, const QString& marker)
{
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::LongLong:
        return QString(marker + QString::number(value.toLongLong()));
    case QMetaType::ULongLong:
        return QString(marker + QString::number(value.toULongLong()));
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = markWideIntegers(it.value(), marker);
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), markWideIntegers(it.value(), marker));
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& item : list)
            item = markWideIntegers(item, marker);
        return list;
    }
    default:
        return value;
    }
}

} // namespace

QByteArray jsonBodyBytes(const QVariantMap& body)
{
    const QString marker = QStringLiteral("#int64-%1#").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QVariantMap marked = markWideIntegers(body, marker).toMap();
    QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(marked)).toJson();
    const QByteArray quotedMarker = '"' + marker.toUtf8();
    for (int at = text.indexOf(quotedMarker); at >= 0; at = text.indexOf(quotedMarker, at)) {
        const int digits = at + quotedMarker.size();
        const int close = text.indexOf('"', digits);
        text.replace(at, close + 1 - at, text.mid(digits, close - digits));
    }
    return text;
}

void requestUgcDownloadInfo(
    const QString& fileId, std::function<void(const QString& url)> onUrl, UgcFailCallback onFail)
{
    if (fileId.isEmpty()) {
        failAtOnce(onFail);
        return;
    }
    // Encoded, so that a page's id cannot add query items of its own.
    const QString url = apiBaseUrl() + kFileUrlPath.arg(QString::fromLatin1(QUrl::toPercentEncoding(fileId)));
    IKPivraNetWork* network = getPivraNetWork();
    if (!network) {
        failAtOnce(onFail);
        return;
    }
    network->request(
        QUrl(url), QVariantMap(), IKPivraNetWork::QueryMethod,
        [onUrl](const QByteArray& bytes) {
            const QString address = parseObject(bytes)
                                        .value(QStringLiteral("data"))
                                        .toObject()
                                        .value(QStringLiteral("url"))
                                        .toVariant()
                                        .toString();
            if (onUrl)
                onUrl(address);
        },
        forwardFailure(onFail), kRequestTimeoutMs, 0, 1);
}

void requestUgcDownloadAction(const QString& url, const QString& savePath,
    std::function<void(const QByteArray& bytes)> onBytes, UgcFailCallback onFail, UgcProgressCallback onProgress)
{
    if (url.isEmpty() || savePath.isEmpty()) {
        failAtOnce(onFail);
        return;
    }
    const QUrl target(url);
    kpivraresnetwork::DownloadFailInfo refusal;
    if (refuseTransfer(target, refusal)) {
        failAtOnce(onFail, refusal);
        return;
    }
    kpivraresnetwork::DownloadArgs args;
    args.urls = QStringList { target.toString() };
    args.savePath = savePath;
    KPivraResNetworkSDK::getInstance()->startDownload(
        args,
        [onBytes](const QString&, const kpivraresnetwork::DownloadSuccessInfo& info) {
            if (onBytes)
                onBytes(info.values.value(QStringLiteral("fileByteArray")).toByteArray());
        },
        sdkProgress(onProgress), sdkFailure(onFail));
}

void requestUgcUploadAction(const QVariantMap& headers, const QString& url, const QString& filePath,
    std::function<void(const QString& text, const QVariantMap& map)> onReply, UgcFailCallback onFail,
    UgcProgressCallback onProgress)
{
    kpivraresnetwork::DownloadFailInfo refusal;
    if (refuseTransfer(QUrl(url), refusal)) {
        failAtOnce(onFail, refusal);
        return;
    }
    kpivraresnetwork::UploadArgs args = uploadArgs(url, headers);
    args.localFilePath = filePath;
    KPivraResNetworkSDK::getInstance()->upload(
        args, QByteArray(),
        [onReply](const QString&, const kpivraresupload::UploadSuccessInfo& info) {
            if (onReply)
                onReply(info.response, info.values);
        },
        sdkProgress(onProgress), sdkFailure(onFail));
}

void requestUgcUploadInfo(
    const QVariantMap& body, std::function<void(const QVariantMap& data)> onData, UgcFailCallback onFail)
{
    if (body.isEmpty()) {
        failAtOnce(onFail);
        return;
    }
    const QString url = apiBaseUrl() + kUploadRecordPath;
    QVariantMap args;
    args.insert(QStringLiteral("data"), jsonBodyBytes(body));
    args.insert(QStringLiteral("header"), QVariantMap { { QStringLiteral("Content-Type"), kJsonContentType } });
    IKPivraNetWork* network = getPivraNetWork();
    if (!network) {
        failAtOnce(onFail);
        return;
    }
    network->request(
        QUrl(url), args, IKPivraNetWork::UploadInfoMethod,
        [onData](const QByteArray& bytes) {
            const QVariantMap data = parseObject(bytes).value(QStringLiteral("data")).toObject().toVariantMap();
            if (onData)
                onData(data);
        },
        forwardFailure(onFail), kRequestTimeoutMs, 0, 1);
}

void requestUgcUploadInfo(const QVariantMap& body, std::function<void(const QString& id)> onId, UgcFailCallback onFail)
{
    if (body.isEmpty()) {
        failAtOnce(onFail);
        return;
    }
    const kpivraresnetwork::UploadArgs args = uploadArgs(
        apiBaseUrl() + kUploadRecordPath, QVariantMap { { QStringLiteral("Content-Type"), kJsonContentType } });
    KPivraResNetworkSDK::getInstance()->upload(
        args, jsonBodyBytes(body),
        [onId](const QString&, const kpivraresupload::UploadSuccessInfo& info) {
            const qint64 id = parseObject(info.response.toUtf8())
                                  .value(QStringLiteral("data"))
                                  .toObject()
                                  .value(QStringLiteral("id"))
                                  .toVariant()
                                  .toLongLong();
            if (onId)
                onId(id > 0 ? QString::number(id) : QString());
        },
        sdkProgress(nullptr), sdkFailure(onFail));
}

void sendUploadInfo(const QString& mode, const KUgcResourceInfo& record)
{
    QHash<QString, QString> params;
    params.insert(QStringLiteral("upload_mode"), mode);
    params.insert(QStringLiteral("name"), record.name);
    params.insert(QStringLiteral("format"), record.suffix);
    params.insert(QStringLiteral("app_type"), QString::number(record.appType));
    params.insert(QStringLiteral("res_type"), QString::number(record.resType));
    params.insert(QStringLiteral("md5"), record.md5);
    params.insert(QStringLiteral("size"), QString::number(record.size));
    params.insert(QStringLiteral("cloud_fileid"), record.cloudFileId);
    params.insert(
        QStringLiteral("has_thumb"), record.localThumbFilePaths.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    params.insert(QStringLiteral("upload_eorrocode"), QString::number(record.errorCode));
    KPivraUtils::postEvent(QStringLiteral("pivra_pivrastore_upload"), params, 0, 0, 1);
}

} // namespace UGCUtil
