#include "qlolite/kxcommonjsapi.h"

#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxlocalstorage.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace qlolite {

KxCommonJsApi::KxCommonJsApi(KxWebViewContainer* container)
    : KxWebViewAsynJSObject(container)
    , m_network(new QNetworkAccessManager(this))
{
}

KxCommonJsApi::~KxCommonJsApi() = default;

void KxCommonJsApi::init()
{
    initHandlers();
}

QWidget* KxCommonJsApi::createNewUrlWidget(const QString&, const QVariantMap&)
{
    return nullptr;
}

QString KxCommonJsApi::getLocalStoragePath()
{
    return QString();
}

QString KxCommonJsApi::getSkinConfigPath()
{
    return QString();
}

void KxCommonJsApi::onVipInfoChange(const QVariantMap&)
{
}

QNetworkAccessManager* KxCommonJsApi::networkAccessManager() const
{
    return m_network;
}

KxLocalStorage* KxCommonJsApi::localStorage()
{
    if (m_localStorage && m_localStorage->isOpen())
        return m_localStorage.get();
    const QString path = getLocalStoragePath();
    if (path.isEmpty())
        return nullptr;
    if (!m_localStorage)
        m_localStorage.reset(new KxLocalStorage);
    return m_localStorage->init(path) ? m_localStorage.get() : nullptr;
}

QVariantMap KxCommonJsApi::parseContextArgs(KxWebViewJSContext& ctx)
{
    return KxWebViewJSApiHandler::parseContextArgs(ctx, true);
}

void KxCommonJsApi::setResult(KxWebViewJSContext& ctx, const QVariantMap& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        ctx.result()[it.key().toStdString()] = JsonHelper::variantToJsonValue(it.value());
}

void KxCommonJsApi::setResult(KxWebViewJSContext& ctx, const QVariant& value)
{
    if (value.userType() == QMetaType::QVariantMap)
        setResult(ctx, value.toMap());
    else
        ctx.result()["result"] = JsonHelper::variantToJsonValue(value);
}

QString KxCommonJsApi::formatResult(const QVariant& value)
{
    if (value.userType() == QMetaType::QVariantMap)
        return JsonHelper::variantMapSerialize(value.toMap());
    return formatResult(QStringLiteral("result"), value);
}

QString KxCommonJsApi::formatResult(const QString& key, const QVariant& value)
{
    Json::Value out(Json::objectValue);
    out[key.toStdString()] = JsonHelper::variantToJsonValue(value);
    return JsonHelper::jsonValueToString(out);
}

QString KxCommonJsApi::errorCodeString(int code)
{
    return QString::number(code);
}

QList<QNetworkCookie> KxCommonJsApi::organizeCookieData(const QVariantMap& cookies)
{
    QList<QNetworkCookie> list;
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
        list.append(QNetworkCookie(it.key().toUtf8(), it.value().toString().toUtf8()));
    return list;
}

QByteArray KxCommonJsApi::organizePostData(const QVariantMap& data)
{
    QUrlQuery query;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                           QString::fromLatin1(QUrl::toPercentEncoding(JsonHelper::convertVariantToString(it.value()))));
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

QString KxCommonJsApi::confirmId() const
{
    return m_confirmId;
}

int KxCommonJsApi::restrictLevel() const
{
    return m_restrictLevel;
}

void KxCommonJsApi::setRestrictLevel(int level)
{
    m_restrictLevel = level;
}

void KxCommonJsApi::setNotSupported(KxWebViewJSContext& ctx)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()[g_str_errormsg] = "not supported";
}

void KxCommonJsApi::login(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    m_confirmId = args.value(QStringLiteral("confirmId")).toString();
}

void KxCommonJsApi::logout(KxWebViewJSContext&)
{
    m_confirmId.clear();
}

void KxCommonJsApi::checkUserLogin(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

void KxCommonJsApi::getUserInfoCookie(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

void KxCommonJsApi::getUserLoginInfo(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

void KxCommonJsApi::httpGet(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

void KxCommonJsApi::httpPost(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

void KxCommonJsApi::navigateOnNewWidget(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

void KxCommonJsApi::openPivraUnifyPayDlg(KxWebViewJSContext& ctx)
{
    setNotSupported(ctx);
}

}  // namespace qlolite
