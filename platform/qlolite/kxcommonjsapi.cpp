#include "qlolite/kxcommonjsapi.h"

#include "control/kpivracorelitecontrol.h"
#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxlocalstorage.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWidget>

namespace qlolite {
namespace {

bool isPlainHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// The page's request: its "header" entries on the URL, nothing else.
QNetworkRequest pageRequest(const QUrl& url, const QVariantMap& args)
{
    QNetworkRequest request(url);
    const QVariantMap headers = args.value(QStringLiteral("header")).toMap();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = JsonHelper::convertVariantToString(it.value()).toUtf8();
        if (!name.isEmpty() && isPlainHeaderText(name) && isPlainHeaderText(value))
            request.setRawHeader(name, value);
    }
    return request;
}

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void setError(KxWebViewJSContext& ctx, const char* message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()[g_str_errormsg] = message;
}

// The signed-in account of the store's account service; false when nobody is signed in.
bool signedInAccount(control::AccountState& account)
{
    account = control::accountState();
    return account.available && account.loggedIn;
}

} // namespace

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

void KxCommonJsApi::onVipInfoChange(const QVariantMap&) { }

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
    control::AccountState account;
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["result"] = signedInAccount(account);
}

void KxCommonJsApi::getUserInfoCookie(KxWebViewJSContext& ctx)
{
    control::AccountState account;
    if (!signedInAccount(account)) {
        setError(ctx, "not logged in");
        return;
    }
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["result"] = account.loginCookieText.toStdString();
}

void KxCommonJsApi::getUserLoginInfo(KxWebViewJSContext& ctx)
{
    control::AccountState account;
    if (!signedInAccount(account)) {
        setError(ctx, "not logged in");
        return;
    }
    Json::Value info(Json::objectValue);
    info["isLogin"] = true;
    info["userId"] = account.userId.toStdString();
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()["result"] = info;
}

void KxCommonJsApi::httpGet(KxWebViewJSContext& ctx)
{
    sendPageRequest(ctx, false);
}

void KxCommonJsApi::httpPost(KxWebViewJSContext& ctx)
{
    sendPageRequest(ctx, true);
}

void KxCommonJsApi::sendPageRequest(KxWebViewJSContext& ctx, bool post)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QUrl url(args.value(QStringLiteral("url")).toString());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        ctx.result()[g_str_callstatus] = g_str_error;
        ctx.result()[g_str_errormsg] = "not an http(s) url";
        return;
    }
    const QVariantMap cookies = args.value(QStringLiteral("cookie")).toMap();
    if (!cookies.isEmpty() && m_network->cookieJar())
        m_network->cookieJar()->setCookiesFromUrl(organizeCookieData(cookies), url);
    const QNetworkRequest request = pageRequest(url, args);
    QNetworkReply* reply = post ? m_network->post(request, organizePostData(args.value(QStringLiteral("data")).toMap()))
                                : m_network->get(request);
    const QString callback = args.value(QStringLiteral("callback")).toString();
    const QString document = ctx.document();
    connect(reply, &QNetworkReply::finished, this, [this, reply, callback, document] {
        reply->deleteLater();
        if (callback.isEmpty())
            return;
        const DocumentScope scope(this, document);
        const bool failed = reply->error() != QNetworkReply::NoError;
        Json::Value inner(Json::objectValue);
        inner["data"] = reply->readAll().toStdString();
        inner["error_code"] = failed ? "7" : "0";
        inner["network_error_code"] = static_cast<int>(reply->error());
        Json::Value answer(Json::objectValue);
        answer["result"] = inner;
        callbackToJS(callback, JsonHelper::jsonValueToString(answer), true);
    });
}

void KxCommonJsApi::navigateOnNewWidget(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QString url = args.value(QStringLiteral("url")).toString();
    if (!isWebUrl(QUrl(url))) {
        setError(ctx, "not an http(s) url");
        return;
    }
    QWidget* widget = createNewUrlWidget(url, args);
    if (!widget) {
        setError(ctx, "no window for the url");
        return;
    }
    // A window of its own, gone when the user closes it.
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->setWindowFlag(Qt::Window);
    widget->show();
    ctx.result()[g_str_callstatus] = g_str_ok;
}

void KxCommonJsApi::openPivraUnifyPayDlg(KxWebViewJSContext& ctx)
{
    // As the store's lite object: the pay window for the page's "url", under the module's name
    // with "-" for "_", with this object and the whole argument map; nothing is answered.
    const QVariantMap args = parseContextArgs(ctx);
    const QString url = args.value(QStringLiteral("url")).toString();
    if (url.isEmpty())
        return;
    QString moduleName;
    if (metaObject()->indexOfMethod("GetModuleName()") >= 0)
        QMetaObject::invokeMethod(this, "GetModuleName", Qt::DirectConnection, Q_RETURN_ARG(QString, moduleName));
    moduleName.replace(QLatin1Char('_'), QLatin1Char('-'));
    control::recordPayDialogCall({ url, moduleName, widgetParent(), this, args });
}

} // namespace qlolite
