#include "jsapi/kpivracommonjsapi.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/ikpivranetwork.h"
#include "base/ikpivrarequestdecorator.h"
#include "base/klogtags.h"
#include "base/kpivrabaselib.h"
#include "base/kpivracorelitelib.h"
#include "jsapi/pageanswer.h"
#include "plax/plaxproduct.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kaesencrypt.h"
#include "qlolite/krsaencrypt.h"
#include "qlolite/kxloggerlite.h"
#include "qlolite/kxwebviewjscontext.h"
#include "services/kpivracommonhttpaccess.h"
#include "services/kpivrahttpsettings.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace {

// The dynamic property of an exchange naming the document whose call started it.
const char CallDocumentProperty[] = "pivraCallDocument";

const char kKeyVersion[] = "20160113";
const int kAesKeyLength = 32;

enum HttpAnswerCode { CodeSuccess = 0, CodeBadJson = 1, CodeNetworkError = 7, CodeTimeout = 8 };

QUrl pageUrl(const QString& text, bool encode)
{
    if (encode)
        return QUrl(text, QUrl::TolerantMode);
    return QUrl(QUrl::fromPercentEncoding(text.toUtf8()), QUrl::StrictMode);
}

QByteArray postBody(const QVariantMap& args)
{
    if (args.value(QStringLiteral("bRawData"), false).toBool())
        return args.value(QStringLiteral("data")).toString().toUtf8();
    return qlolite::KxCommonJsApi::organizePostData(args.value(QStringLiteral("data")).toMap());
}

// A limit of 0 or less, or none, means the page gave no limit.
int pageTimeout(const QVariantMap& args)
{
    bool ok = false;
    const double value = args.value(QStringLiteral("timeout")).toDouble(&ok);
    if (!ok || !(value >= 1))
        return 0;
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The manager also reads "file:" and "qrc:" URLs; a page must not read local files through it.
bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The network-error answer of a request that was not sent, in the shape of any failed exchange.
QString refusedUrlAnswer()
{
    const std::string now = QString::number(QDateTime::currentMSecsSinceEpoch()).toStdString();
    Json::Value inner(Json::objectValue);
    inner["data"] = "";
    inner["error_code"] = qlolite::KxCommonJsApi::errorCodeString(CodeNetworkError).toStdString();
    inner["network_error_code"] = static_cast<int>(QNetworkReply::ProtocolUnknownError);
    inner["network_start_time"] = now;
    inner["network_end_time"] = now;
    Json::Value answer(Json::objectValue);
    answer["result"] = inner;
    return JsonHelper::jsonValueToString(answer);
}

QUrl pageUrl(const QVariantMap& args)
{
    return pageUrl(args.value(QStringLiteral("url")).toString(), args.value(QStringLiteral("bEncode"), true).toBool());
}

// True when the page's URL is no web URL: nothing is sent and its callback hears of a network error.
bool refuseNonWebUrl(KPivraCommonJsApi& api, const QVariantMap& args, const QUrl& url)
{
    if (isWebUrl(url))
        return false;
    KxLoggerLite::writeWarning(pivra::logtag::commonJsApi, QStringLiteral("page request refused: not an http(s) URL"));
    const QString callback = args.value(QStringLiteral("callback")).toString();
    if (!callback.isEmpty())
        api.callbackToJS(callback, refusedUrlAnswer(), true);
    return true;
}

// A line break or zero byte would end the header early and let the page write its own lines.
bool isSafeHeaderText(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// The page's cookies without those whose name or value would break the Cookie header's line.
QVariantMap safeCookies(const QVariantMap& cookies)
{
    QVariantMap safe;
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it) {
        if (!isSafeHeaderText(it.key().toUtf8()) || !isSafeHeaderText(it.value().toString().toUtf8())) {
            KxLoggerLite::writeWarning(
                pivra::logtag::commonJsApi, QStringLiteral("page cookie refused: line break in it"));
            continue;
        }
        safe.insert(it.key(), it.value());
    }
    return safe;
}

// The body as a JSON object or array when it is a non-empty one.
bool parseJsonBody(const QByteArray& body, Json::Value& out)
{
    // One reader kept per thread: it starts afresh on every parse.
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        builder["rejectDupKeys"] = false;
        builder["stackLimit"] = 256;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(body.constData(), body.constData() + body.size(), &value, &errors))
            return false;
    } catch (const std::exception&) {
        // The reader throws on nesting past its stack limit; such a body is no JSON for the page.
        return false;
    }
    if (!(value.isObject() || value.isArray()) || value.empty())
        return false;
    out.swap(value);
    return true;
}

// Finds whether a body is, but for blanks around it, a non-empty JSON object or array in exactly
// the form the answer writer gives it: no blanks within, member names in ascending byte order and
// none repeated, integers without leading zeros, only the escapes the writer uses and no control
// bytes. Such a body is its own rewrite and goes into the answer as it came; any other takes the
// reader and the writer.
class WrittenFormCheck {
public:
    // The value's bytes within body, or null when the body is not in written form.
    static const char* find(const QByteArray& body, int& length)
    {
        const char* from = body.constData();
        const char* to = from + body.size();
        while (from != to && isBlank(*from))
            ++from;
        while (to != from && isBlank(to[-1]))
            --to;
        if (to - from < 3 || (*from != '{' && *from != '[') || from[1] == '}' || from[1] == ']')
            return nullptr;
        WrittenFormCheck check(from, to);
        if (!check.value() || check.p != to)
            return nullptr;
        length = static_cast<int>(to - from);
        return from;
    }

private:
    // Deeper bodies are left to the reader, which knows its own limit.
    static const int kMaxDepth = 64;

    // The blanks the reader skips.
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    WrittenFormCheck(const char* from, const char* to)
        : p(from)
        , end(to)
    {
    }

    bool value()
    {
        if (p == end)
            return false;
        switch (*p) {
        case '{':
            return object();
        case '[':
            return array();
        case '"':
            return string();
        case 't':
            return word("true", 4);
        case 'f':
            return word("false", 5);
        case 'n':
            return word("null", 4);
        default:
            return integer();
        }
    }

    bool word(const char* text, ptrdiff_t length)
    {
        if (end - p < length || std::memcmp(p, text, static_cast<size_t>(length)) != 0)
            return false;
        p += length;
        return true;
    }

    // At most 18 digits, so it is an integer to the reader whatever the digits; "-0" is written "0".
    bool integer()
    {
        const char* const start = p;
        if (*p == '-')
            ++p;
        const char* const digits = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        const ptrdiff_t count = p - digits;
        return count > 0 && count <= 18 && (*digits != '0' || (count == 1 && digits == start));
    }

    bool string()
    {
        ++p;
        for (;;) {
            while (p != end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\')
                ++p;
            if (p == end || static_cast<unsigned char>(*p) < 0x20)
                return false;
            if (*p == '"')
                break;
            if (++p == end || !std::strchr("\"\\bfnrt", *p) || *p == '\0')
                return false;
            ++p;
        }
        ++p;
        return true;
    }

    // At an opening bracket: false past the depth limit; done when the closing bracket follows at once.
    bool enter(char close, bool& done)
    {
        if (++depth > kMaxDepth)
            return false;
        done = ++p != end && *p == close;
        if (done) {
            ++p;
            --depth;
        }
        return true;
    }

    // After an element: a comma goes on; the closing bracket ends the container (done).
    bool next(char close, bool& done)
    {
        if (p == end)
            return false;
        done = *p == close;
        if (done) {
            ++p;
            --depth;
            return true;
        }
        return *p++ == ',';
    }

    bool array()
    {
        bool done = false;
        if (!enter(']', done))
            return false;
        while (!done) {
            if (!value() || !next(']', done))
                return false;
        }
        return true;
    }

    bool object()
    {
        bool done = false;
        if (!enter('}', done))
            return false;
        const char* lastName = nullptr;
        size_t lastLength = 0;
        while (!done) {
            if (p == end || *p != '"')
                return false;
            const char* const name = p + 1;
            if (!string())
                return false;
            // Escaped names would be ordered by what they stand for, not by their text.
            const size_t length = static_cast<size_t>(p - 1 - name);
            if (std::memchr(name, '\\', length))
                return false;
            if (lastName) {
                const int order = std::memcmp(lastName, name, qMin(lastLength, length));
                if (order > 0 || (order == 0 && lastLength >= length))
                    return false;
            }
            lastName = name;
            lastLength = length;
            if (p == end || *p++ != ':' || !value() || !next('}', done))
                return false;
        }
        return true;
    }

    const char* p;
    const char* const end;
    int depth = 0;
};

// The answer the writer would give for a body in written form: the other members are numbers or
// number texts, which need no escapes, in the writer's order.
QString answerAsWritten(const KPivraCommonHttpAccess& access, int code, const char* data, int length)
{
    QByteArray text;
    text.reserve(length + 160);
    text.append("{\"result\":{\"data\":")
        .append(data, length)
        .append(",\"error_code\":\"")
        .append(qlolite::KxCommonJsApi::errorCodeString(code).toUtf8())
        .append("\",\"network_end_time\":\"")
        .append(access.getEndTimeStamp().toUtf8())
        .append("\",\"network_error_code\":")
        .append(QByteArray::number(static_cast<int>(access.networkErrorCode())))
        .append(",\"network_start_time\":\"")
        .append(access.getTimeStamp().toUtf8())
        .append("\"}}");
    return QString::fromUtf8(text);
}

using pageanswer::setEncryptionError;

} // namespace

void KPivraCommonJsApi::httpGet(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty())
        return;
    const QUrl url = pageUrl(args);
    if (!refuseNonWebUrl(*this, args, url)) {
        const QNetworkRequest request = getNetRequest(args, QNetworkAccessManager::GetOperation, url);
        httpAction(networkAccessManager()->get(request), args, QStringLiteral("get"));
    }
}

void KPivraCommonJsApi::httpPost(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty())
        return;
    const QUrl url = pageUrl(args);
    if (!refuseNonWebUrl(*this, args, url)) {
        const QNetworkRequest request = getNetRequest(args, QNetworkAccessManager::PostOperation, url);
        httpAction(networkAccessManager()->post(request, postBody(args)), args, QStringLiteral("post"));
    }
}

void KPivraCommonJsApi::httpDelete(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty())
        return;
    const QUrl url = pageUrl(args);
    if (!refuseNonWebUrl(*this, args, url)) {
        const QNetworkRequest request = getNetRequest(args, QNetworkAccessManager::DeleteOperation, url);
        httpAction(networkAccessManager()->deleteResource(request), args, QStringLiteral("delete"));
    }
}

void KPivraCommonJsApi::ssePost(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    if (args.isEmpty())
        return;
    const QUrl url
        = pageUrl(args.value(QStringLiteral("url")).toString(), args.value(QStringLiteral("bEncode"), true).toBool());
    if (!isWebUrl(url)) {
        // Answered without a session, as a stream that could not be opened.
        KxLoggerLite::writeWarning(
            pivra::logtag::commonJsApi, QStringLiteral("page stream refused: not an http(s) URL"));
        return;
    }
    QVariantMap headers = args.value(QStringLiteral("header")).toMap();
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().isEmpty() || !isSafeHeaderText(it.key().toUtf8())
            || !isSafeHeaderText(JsonHelper::convertVariantToString(it.value()).toUtf8())) {
            KxLoggerLite::writeWarning(
                pivra::logtag::commonJsApi, QStringLiteral("page header refused: line break in it"));
            it = headers.erase(it);
        } else {
            ++it;
        }
    }
    QVariantMap options;
    options.insert(QStringLiteral("Cookie"), safeCookies(args.value(QStringLiteral("cookie")).toMap()));
    options.insert(QStringLiteral("data"), postBody(args));
    options.insert(QStringLiteral("header"), headers);
    options.insert(QStringLiteral("bRawData"), args.value(QStringLiteral("bRawData"), false).toBool());
    QString sessionId;
    if (IKPivraNetWork* network = getPivraNetWork())
        sessionId
            = network->openEventStream(url, options, IKPivraNetWork::EventStreamPostMethod, {}, {}, {}, 0, 5000, 0, 1);
    QVariantMap answer;
    if (!sessionId.isEmpty()) {
        answer.insert(QStringLiteral("session_id"), sessionId);
        // The page's streams end with its document, whether or not it closes them itself.
        m_eventStreams.append(sessionId);
    }
    setResult(ctx, answer);
}

void KPivraCommonJsApi::sseRead(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QString sessionId = args.value(QStringLiteral("session_id")).toString();
    if (args.isEmpty() || sessionId.isEmpty())
        return;
    const QString callback = ctx.getValue(QStringLiteral("callback"), QString());
    IKPivraNetWork* network = getPivraNetWork();
    if (!network)
        return;
    QPointer<KPivraCommonJsApi> self(this);
    const QString document = callDocument();
    network->readEventStream(sessionId, [self, sessionId, callback, document](const QVariantMap& events) {
        if (!self)
            return;
        // A stream that ended by itself and told the page so needs no closing.
        if (events.value(QStringLiteral("end")).toBool())
            self->m_eventStreams.removeAll(sessionId);
        const DocumentScope scope(self, document);
        self->callbackToJS(callback, JsonHelper::variantMapSerialize(events), true);
    });
}

void KPivraCommonJsApi::sseClose(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QString sessionId = args.value(QStringLiteral("session_id")).toString();
    if (args.isEmpty() || sessionId.isEmpty())
        return;
    m_eventStreams.removeAll(sessionId);
    if (IKPivraNetWork* network = getPivraNetWork())
        network->closeEventStream(sessionId);
}

void KPivraCommonJsApi::closeEventStreams()
{
    if (m_eventStreams.isEmpty())
        return;
    const QStringList streams = std::exchange(m_eventStreams, {});
    if (IKPivraNetWork* network = getPivraNetWork()) {
        for (const QString& sessionId : streams)
            network->closeEventStream(sessionId);
    }
}

void KPivraCommonJsApi::rsaAesEncrypt(KxWebViewJSContext& ctx)
{
    const QVariantMap args = parseContextArgs(ctx);
    const QJsonObject data = QJsonObject::fromVariantMap(args.value(QStringLiteral("data")).toMap());
    const QString jsonText = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Indented));
    const bool urlEncode = args.value(QStringLiteral("urlEncode"), false).toBool();

    QByteArray key;
    if (!KAesEncrypt::generateAesKey(key, kAesKeyLength)) {
        setEncryptionError(ctx, "generateAesKey error");
        return;
    }
    QString sk;
    if (!KRsaEncrypt::rsaEncrypt(KPivraHttpSettings::encryptPublicKey(), key, sk)) {
        setEncryptionError(ctx, "rsaEncrypt error");
        return;
    }
    QString en;
    if (!KAesEncrypt::aesEncryptCBCMode(key, KPivraHttpSettings::rsaAesEncryptIv(), jsonText.toUtf8(), en)) {
        setEncryptionError(ctx, "aesEncrypt error");
        return;
    }
    if (urlEncode) {
        sk = QString::fromLatin1(QUrl::toPercentEncoding(sk));
        en = QString::fromLatin1(QUrl::toPercentEncoding(en));
    }
    QVariantMap answer;
    answer.insert(QStringLiteral("encrypted"), QStringLiteral("ok"));
    answer.insert(QStringLiteral("kv"), QLatin1String(kKeyVersion));
    answer.insert(QStringLiteral("sk"), sk);
    answer.insert(QStringLiteral("len"), QString::number(jsonText.size()));
    answer.insert(QStringLiteral("en"), en);
    setResult(ctx, answer);
}

void KPivraCommonJsApi::onHttpAccessDone(KPivraCommonHttpAccess* access)
{
    handleHttpAccess(access);
    releaseHttpAccess(access);
}

QNetworkRequest KPivraCommonJsApi::getNetRequest(const QVariantMap& args, QNetworkAccessManager::Operation op)
{
    return getNetRequest(args, op, pageUrl(args));
}

QNetworkRequest KPivraCommonJsApi::getNetRequest(
    const QVariantMap& args, QNetworkAccessManager::Operation op, const QUrl& url)
{
    const bool eraseHisCookie = args.value(QStringLiteral("eraseHisCookie"), false).toBool();
    const QVariantMap cookies = safeCookies(args.value(QStringLiteral("cookie")).toMap());
    const QVariantMap headers = args.value(QStringLiteral("header")).toMap();

    QNetworkCookieJar* jar = networkAccessManager()->cookieJar();
    if (!cookies.isEmpty() && jar) {
        if (eraseHisCookie) {
            for (const QNetworkCookie& cookie : jar->cookiesForUrl(url))
                jar->deleteCookie(cookie);
        }
        jar->setCookiesFromUrl(organizeCookieData(cookies), url);
    }

    QNetworkRequest request(url);
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = JsonHelper::convertVariantToString(it.value()).toUtf8();
        if (name.isEmpty() || !isSafeHeaderText(name) || !isSafeHeaderText(value)) {
            KxLoggerLite::writeWarning(
                pivra::logtag::commonJsApi, QStringLiteral("page header refused: line break in it"));
            continue;
        }
        request.setRawHeader(name, value);
    }

    if (plax::product::isHttpsSecurityBypass()) {
        QSslConfiguration ssl = request.sslConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(ssl);
    }

    IKPivraCoreLite* coreLite = getPivraCoreLite();
    IKPivraAccount* account = coreLite ? coreLite->account() : nullptr;
    if (IKPivraRequestDecorator* decorator = account ? account->requestDecorator() : nullptr) {
        decorator->applyCookies(jar, cookies, request.url());
        decorator->applyHeaders(jar, headers, request.url());
        decorator->applyCookieJar(jar, request.url());
        decorator->decorateRequest(request, decorator->methodName(op), request.url());
    }
    return request;
}

void KPivraCommonJsApi::httpAction(QNetworkReply* reply, const QVariantMap& args, const QString& method)
{
    if (!reply)
        return;
    const QString callback = args.value(QStringLiteral("callback")).toString();
    const QString type = args.value(QStringLiteral("type"), QStringLiteral("json")).toString();
    // A timeout of 0 or less is the exchange's default limit.
    auto* access = new KPivraCommonHttpAccess(reply, callback, type, pageTimeout(args));
    // A child of this object, so an exchange still running when the object goes is released with it
    // (its reply aborted) and answers nobody.
    access->setParent(this);
    access->setHttpMethod(method);
    // The answer is for the document that asked, and for no other.
    access->setProperty(CallDocumentProperty, callDocument());
    connect(access, &KPivraCommonHttpAccess::done, this, &KPivraCommonJsApi::onHttpAccessDone);
    addHttpAccess(access);
    access->go();
}

void KPivraCommonJsApi::handleHttpAccess(KPivraCommonHttpAccess* access)
{
    if (!access || access->callback().isEmpty())
        return;
    const DocumentScope scope(this, access->property(CallDocumentProperty).toString());
    int code = CodeSuccess;
    if (access->isNetworkError())
        code = CodeNetworkError;
    else if (access->isTimeout())
        code = CodeTimeout;

    const bool json = access->type() == QLatin1String("json");
    if (json) {
        int length = 0;
        if (const char* data = WrittenFormCheck::find(access->rawResult(), length)) {
            callbackToJS(access->callback(), answerAsWritten(*access, code, data, length), true);
            return;
        }
    }
    // The answer is built in place, the body's tree moved into it, and written once.
    Json::Value answer(Json::objectValue);
    Json::Value& inner = answer["result"];
    inner = Json::Value(Json::objectValue);
    if (json) {
        Json::Value body;
        if (parseJsonBody(access->rawResult(), body)) {
            inner["data"].swap(body);
        } else {
            inner["data"] = access->result().toStdString();
            if (code == CodeSuccess)
                code = CodeBadJson;
        }
    } else if (code == CodeSuccess) {
        callbackToJSRaw(access->callback(), access->result());
        return;
    } else {
        inner["data"] = access->result().toStdString();
    }
    inner["error_code"] = errorCodeString(code).toStdString();
    inner["network_error_code"] = static_cast<int>(access->networkErrorCode());
    inner["network_start_time"] = access->getTimeStamp().toStdString();
    inner["network_end_time"] = access->getEndTimeStamp().toStdString();
    callbackToJS(access->callback(), JsonHelper::jsonValueToString(answer), true);
}

void KPivraCommonJsApi::addHttpAccess(KPivraCommonHttpAccess* access)
{
    if (!access || httpAccesses.contains(access))
        return;
    httpAccesses.append(access);
}

void KPivraCommonJsApi::releaseHttpAccess(KPivraCommonHttpAccess* access)
{
    if (!httpAccesses.contains(access))
        return;
    httpAccesses.removeOne(access);
    access->deleteLater();
}
