#include "services/kpivrapagehosthelper.h"

#include "base/ikpivranetwork.h"
#include "base/kclock.h"
#include "base/kpivrabaselib.h"
#include "base/kpivrautils.h"
#include "base/kprocessstate.h"
#include "base/kpromise.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/kaesencrypt.h"
#include "qlolite/kpivraresnetworksdk.h"
#include "qlolite/kxlocalstorage.h"
#include "qlolite/kxloggerlite.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <utility>

namespace {

using KPivraPageHostHelper::Error;
using pivra::base::KPromise;
using Callback = std::function<void(Error)>;
using Continuation = KPromise::Continuation;

const char kSettingsGroup[] = "kpivrapagehost";
// Deployment values of the host cache, overridable in the plug-in settings ("hostCacheKey": 32
// bytes, "hostCacheIv": 16 bytes, both base64). Entries written under other values only miss.
const char kDefaultCacheKey[] = "wfps7ZPnPokWRquRyU7I5NXeIpmY6hkwkWPObcm5628=";
const char kDefaultCacheIv[] = "0cpGnPdS2psbqt25h5PbwQ==";
constexpr int kCacheKeySize = 32;
constexpr int kCacheIvSize = 16;
constexpr int kCacheDays = 30;

const char kCheckDomainPath[] = "/proxy/text-extraction/tools/check_domain";
constexpr int kRequestTimeoutMs = 5000;

// One running check; the promise's stages share it.
struct CheckContext {
    QString appid;
    QString url;
    QString scheme;
    QString host;
    QString moduleName;
    QUrl requestUrl;
    QVariantMap appInfo;
    Callback callback;

    // Calls the callback the first time only.
    void answer(Error error)
    {
        if (!callback)
            return;
        const Callback once = std::move(callback);
        callback = nullptr;
        once(error);
    }
};
using Context = std::shared_ptr<CheckContext>;

QString moduleName()
{
    return plax::dirs::getModuleName(reinterpret_cast<const void*>(&KPivraPageHostHelper::checkPageHostSignValid));
}

QByteArray cacheSetting(const QString& key, const char* defaultValue, int size, const QString& tag)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const QString text = settings.value(key).toString();
    settings.endGroup();
    if (!text.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == size)
            return decoded.decoded;
        KxLoggerLite::writeWarning(
            tag, QStringLiteral("%1 is not %2 bytes of base64, default used").arg(key).arg(size));
    }
    return QByteArray::fromBase64(defaultValue);
}

QByteArray cacheKey(const QString& tag)
{
    return cacheSetting(QStringLiteral("hostCacheKey"), kDefaultCacheKey, kCacheKeySize, tag);
}

QByteArray cacheIv(const QString& tag)
{
    return cacheSetting(QStringLiteral("hostCacheIv"), kDefaultCacheIv, kCacheIvSize, tag);
}

qlolite::KxLocalStorage* pageHostStorage()
{
    static std::unique_ptr<qlolite::KxLocalStorage> storage;
    [[maybe_unused]] static const bool resetRegistered = (KProcessState::registerReset([] { storage.reset(); }), true);
    if (!storage)
        storage = std::make_unique<qlolite::KxLocalStorage>();
    // A store that could not be opened is tried again on the next check.
    if (!storage->isOpen())
        storage->init(KPivraUtils::localStorageDbPath(QStringLiteral("PageHosts")));
    return storage.get();
}

bool isCacheHit(const QString& appid, const QString& host, const QString& tag)
{
    qlolite::KxLocalStorage* storage = pageHostStorage();
    if (!storage->isOpen() || appid.isEmpty() || host.isEmpty())
        return false;
    QString value;
    QString stamp;
    if (!storage->webStorageGet(appid, value, stamp) || value.isEmpty() || stamp.isEmpty())
        return false;
    QByteArray plain;
    if (!KAesEncrypt::aesDecryptCBCMode(cacheKey(tag), cacheIv(tag), value, plain))
        return false;
    const QString cachedHost = QString::fromUtf8(plain);
    if (cachedHost.isEmpty() || cachedHost != host)
        return false;
    bool ok = false;
    const qint64 verifiedSecs = stamp.toLongLong(&ok);
    if (!ok)
        return false;
    const QDateTime expiry = QDateTime::fromSecsSinceEpoch(verifiedSecs).addDays(kCacheDays);
    return expiry.isValid() && QDateTime::fromMSecsSinceEpoch(KClock::nowMs()) < expiry;
}

void storeVerifiedHost(const CheckContext& ctx)
{
    qlolite::KxLocalStorage* storage = pageHostStorage();
    if (!storage->isOpen())
        return;
    QString cipher;
    if (!KAesEncrypt::aesEncryptCBCMode(cacheKey(ctx.moduleName), cacheIv(ctx.moduleName), ctx.host.toUtf8(), cipher)
        || cipher.isEmpty())
        return;
    storage->webStorageAdd(ctx.appid, cipher, QString::number(KClock::nowMs() / 1000));
}

// A signature fetched over plain HTTP could be forged by anyone on the way; loopback hosts never
// leave the machine.
bool isTrustedSignScheme(const QString& scheme, const QString& host)
{
    if (scheme == QLatin1String("https"))
        return !host.isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// An absolute path: anything else, joined to the host, would name another host or authority.
bool isUsableSignPath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//"));
}

QUrl checkDomainUrl(const QString& appid, const QString& moduleName)
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* manager = app ? app->getDomainMgr() : nullptr;
    const QString base = manager ? manager->getDomainUrl(QStringLiteral("pivraapivym")) : QString();
    if (base.isEmpty())
        return QUrl();
    QUrl url(base + QLatin1String(kCheckDomainPath));
    const QByteArray query = "app_id=" + QUrl::toPercentEncoding(appid)
        + "&rmsp=" + QUrl::toPercentEncoding(KPivraUtils::rmspValue(moduleName));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

IKPivraNetWork* netWork()
{
    EntryFunction* slot = pivraNetWorkEntrySlot();
    loadPivraBaseEntry(QStringLiteral("GetPivraNetWork"), slot);
    return *slot ? reinterpret_cast<IKPivraNetWork* (*)()>(*slot)() : nullptr;
}

void onAppInfoFetched(
    const Context& ctx, const QByteArray& body, const Continuation& resolve, const Continuation& reject)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QVariantMap answer = doc.object().toVariantMap();
    if (!doc.isObject() || answer.value(QStringLiteral("result")).toString() != QLatin1String("ok")) {
        reject();
        return;
    }
    ctx->appInfo = answer.value(QStringLiteral("data")).toMap();
    const QString path = ctx->appInfo.value(QStringLiteral("path")).toString();
    const QString abstract = ctx->appInfo.value(QStringLiteral("abstract")).toString();
    // An empty signature would be matched by any host serving an empty file.
    if (abstract.isEmpty() || !isUsableSignPath(path)) {
        KxLoggerLite::writeError(ctx->moduleName,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid app info unusable, appid:%1, path:%2.")
                .arg(ctx->appid, path));
        reject();
        return;
    }
    resolve();
}

void onFetchAppInfoFailed(
    const Context& ctx, const kpivraresnetwork::DownloadFailInfo& info, const Continuation& reject)
{
    KxLoggerLite::writeError(ctx->moduleName,
        QStringLiteral(
            "KPivraPageHostHelper::checkPageHostSignValid fetchAppInfo error, url:%1, httpCode:%2, error:%3.")
            .arg(ctx->requestUrl.toString())
            .arg(info.httpStatusCode)
            .arg(info.errorCode));
    reject();
}

void fetchAppInfo(const Context& ctx, const Continuation& resolve, const Continuation& reject)
{
    IKPivraNetWork* network = netWork();
    if (!network) {
        reject();
        return;
    }
    if (ctx->requestUrl.isEmpty()) {
        // No server to ask: fail here rather than send a request to a bare path.
        kpivraresnetwork::DownloadFailInfo info;
        info.errorCode = -1;
        onFetchAppInfoFailed(ctx, info, reject);
        return;
    }
    auto settled = std::make_shared<bool>(false);
    network->request(
        ctx->requestUrl, QVariantMap(), IKPivraNetWork::QueryMethod,
        [ctx, resolve, reject, settled](const QByteArray& body) {
            if (std::exchange(*settled, true))
                return;
            onAppInfoFetched(ctx, body, resolve, reject);
        },
        [ctx, reject, settled](const kpivraresnetwork::DownloadFailInfo& info) {
            if (std::exchange(*settled, true))
                return;
            onFetchAppInfoFailed(ctx, info, reject);
        },
        kRequestTimeoutMs, 0, 1);
}

void onSignDownloaded(
    const Context& ctx, const kpivraresnetwork::DownloadSuccessInfo& info, const Continuation& resolve)
{
    const QString abstract = ctx->appInfo.value(QStringLiteral("abstract")).toString();
    const QString text = QString::fromUtf8(info.values.value(QStringLiteral("fileByteArray")).toByteArray());
    if (text == abstract) {
        ctx->answer(KPivraPageHostHelper::Valid);
        storeVerifiedHost(*ctx);
        KxLoggerLite::writeInfo(ctx->moduleName,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid sign hit, appid:%1, url:%2.")
                .arg(ctx->appid, ctx->url));
    } else {
        ctx->answer(KPivraPageHostHelper::SignMismatch);
        KxLoggerLite::writeError(ctx->moduleName,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid sign match error, open sign:%1, host sign:%2.")
                .arg(abstract, text));
    }
    resolve();
}

void onSignDownloadFailed(const Context& ctx, const QString& signUrl, const kpivraresnetwork::DownloadFailInfo& info,
    const Continuation& resolve)
{
    KxLoggerLite::writeError(ctx->moduleName,
        QStringLiteral(
            "KPivraPageHostHelper::checkPageHostSignValid download sign error, url:%1, httpCode:%2, error:%3.")
            .arg(signUrl)
            .arg(info.httpStatusCode)
            .arg(info.errorCode));
    ctx->answer(KPivraPageHostHelper::SignDownloadFailed);
    resolve();
}

// The page's scheme and host with the registered path: the page's port and query are not used.
QString signatureUrl(const CheckContext& ctx)
{
    QUrl origin;
    origin.setScheme(ctx.scheme);
    origin.setHost(ctx.host);
    const QUrl url(origin.toString(QUrl::FullyEncoded) + ctx.appInfo.value(QStringLiteral("path")).toString());
    if (!url.isValid() || url.host(QUrl::FullyDecoded) != ctx.host || url.port() != -1)
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

void downloadSign(const Context& ctx, const Continuation& resolve)
{
    const QString signUrl = signatureUrl(*ctx);
    if (signUrl.isEmpty()) {
        kpivraresnetwork::DownloadFailInfo info;
        info.errorCode = -1;
        onSignDownloadFailed(ctx, signUrl, info, resolve);
        return;
    }
    kpivraresnetwork::DownloadArgs args;
    args.urls = QStringList { signUrl };
    auto settled = std::make_shared<bool>(false);
    KPivraResNetworkSDK::getInstance()->startDownload(
        args,
        [ctx, resolve, settled](const QString&, const kpivraresnetwork::DownloadSuccessInfo& info) {
            if (std::exchange(*settled, true))
                return;
            onSignDownloaded(ctx, info, resolve);
        },
        nullptr,
        [ctx, signUrl, resolve, settled](const QString&, const kpivraresnetwork::DownloadFailInfo& info) {
            if (std::exchange(*settled, true))
                return;
            onSignDownloadFailed(ctx, signUrl, info, resolve);
        });
}

void onCheckChainRejected(const Context& ctx, const Continuation& resolve)
{
    ctx->answer(KPivraPageHostHelper::AppInfoFailed);
    resolve();
}

} // namespace

void KPivraPageHostHelper::checkPageHostSignValid(
    const QString& appid, const QString& url, std::function<void(KPivraPageHostHelper::Error)> callback)
{
    if (!callback)
        return;
    const QString tag = moduleName();
    if (KPivraUtils::isPartnerHost(url)) {
        KxLoggerLite::writeInfo(tag,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid whitelist hit, appid:%1, url:%2.")
                .arg(appid, url));
        callback(Valid);
        return;
    }
    // After the partner test: a partner host passes whatever app id comes with it.
    if (appid.isEmpty() || url.isEmpty()) {
        KxLoggerLite::writeError(tag,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid empty, appid:%1, url:%2.").arg(appid, url));
        callback(EmptyArgument);
        return;
    }

    const QUrl pageUrl(url, QUrl::TolerantMode);
    const QString host = pageUrl.host(QUrl::FullyDecoded);
    const QString scheme = pageUrl.scheme().toLower();
    if (!isTrustedSignScheme(scheme, host)) {
        KxLoggerLite::writeError(tag,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid untrusted scheme, appid:%1, url:%2.")
                .arg(appid, url));
        QTimer::singleShot(0, [callback]() { callback(SignDownloadFailed); });
        return;
    }
    if (isCacheHit(appid, host, tag)) {
        KxLoggerLite::writeInfo(tag,
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid cache hit, appid:%1, url:%2.")
                .arg(appid, url));
        callback(Valid);
        return;
    }

    const auto ctx = std::make_shared<CheckContext>();
    ctx->appid = appid;
    ctx->url = url;
    ctx->scheme = scheme;
    ctx->host = host;
    ctx->moduleName = tag;
    ctx->requestUrl = checkDomainUrl(appid, tag);
    ctx->callback = std::move(callback);

    KPromise::create([ctx](Continuation resolve, Continuation reject) { fetchAppInfo(ctx, resolve, reject); })
        ->then([ctx](Continuation resolve, Continuation) { downloadSign(ctx, resolve); },
            [ctx](Continuation resolve, Continuation) { onCheckChainRejected(ctx, resolve); })
        ->run();
}
