#include "qlolite/kxwebviewjscontext.h"

#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"

const char* const g_str_callstatus = "callstatus";
const char* const g_str_errormsg = "errormsg";
const char* const g_str_ok = "ok";
const char* const g_str_error = "error";

KxWebViewJSContext::KxWebViewJSContext()
    : m_call(Json::objectValue)
    , m_result(Json::objectValue)
{
    m_call["params"] = Json::Value(Json::objectValue);
}

KxWebViewJSContext::KxWebViewJSContext(const QString& method, const Json::Value& params, const QString& callback)
    : KxWebViewJSContext()
{
    m_call["method"] = method.toStdString();
    m_call["params"] = params;
    if (!callback.isEmpty())
        m_call["callback"] = callback.toStdString();
    m_valid = !method.isEmpty();
}

KxWebViewJSContext::KxWebViewJSContext(const QString& jsonText)
    : KxWebViewJSContext()
{
    parse(jsonText);
}

bool KxWebViewJSContext::parse(const QString& jsonText)
{
    m_call = Json::Value(Json::objectValue);
    m_call["params"] = Json::Value(Json::objectValue);
    m_result = Json::Value(Json::objectValue);
    m_valid = false;
    m_error.clear();

    Json::Value call;
    QString parseError;
    if (!JsonHelper::parseJsonValue(jsonText, call, &parseError)) {
        m_error = QStringLiteral("call is not JSON");
        return false;
    }
    if (!call.isObject()) {
        m_error = QStringLiteral("call is not a JSON object");
        return false;
    }
    const Json::Value& constCall = call;
    if (constCall["id"].isInt64())
        m_call["id"] = constCall["id"];
    const Json::Value& method = constCall["method"];
    if (!method.isString() || method.asString().empty()) {
        m_error = QStringLiteral("call has no method name");
        return false;
    }
    // Kept before the other checks, so that a refusal can name the method.
    m_call["method"] = method;
    if (call.isMember("callback") && !constCall["callback"].isString()) {
        m_error = QStringLiteral("callback is not a text");
        return false;
    }
    const Json::Value& params = constCall["params"];
    if (!params.isNull() && !params.isObject()) {
        m_error = QStringLiteral("arguments are not a JSON object");
        return false;
    }
    // The call's tree becomes the context's without a copy: arguments may be large.
    if (params.isNull())
        call["params"] = Json::Value(Json::objectValue);
    if (constCall["result"].isObject())
        m_result.swap(call["result"]);
    call.removeMember("result");
    m_call.swap(call);
    m_valid = true;
    return true;
}

QString KxWebViewJSContext::method() const
{
    return QString::fromStdString(m_call["method"].asString());
}

void KxWebViewJSContext::setMethod(const QString& method)
{
    m_call["method"] = method.toStdString();
}

QString KxWebViewJSContext::callback() const
{
    return getValue(QStringLiteral("callback"), QString());
}

qint64 KxWebViewJSContext::callId() const
{
    const Json::Value& id = m_call["id"];
    return id.isInt64() ? static_cast<qint64>(id.asInt64()) : -1;
}

void KxWebViewJSContext::setCallId(qint64 id)
{
    m_call["id"] = static_cast<Json::Int64>(id);
}

QString KxWebViewJSContext::getValue(const QString& key, const QString& defaultValue) const
{
    const Json::Value& v = m_call[key.toStdString()];
    if (v.isNull())
        return defaultValue;
    if (v.isString())
        return QString::fromStdString(v.asString());
    return JsonHelper::jsonValueToString(v);
}

QString KxWebViewJSContext::resultText() const
{
    return JsonHelper::jsonValueToString(m_result);
}

QString KxWebViewJSContext::toJsonText() const
{
    return JsonHelper::jsonValueToString(m_call);
}
