/*
 * Turns a call text into a checked JSON object and holds it beside the result being filled, the
 * document and the error text. The parsed call replaces m_call only after every check has passed;
 * a failed check goes through refuse, which keeps just the id and method it could identify, so
 * that an error can still be matched to its call. toJsonText and parse make a round trip for calls
 * answered later: the document travels in the text, while the result filled so far does not.
 */
#include "qlolite/kxwebviewjscontext.h"

#include "qlolite/jsconstants.h"
#include "qlolite/jsonhelper.h"

#include <cstddef>

const char* const g_str_callstatus = "callstatus";
const char* const g_str_errormsg = "errormsg";
const char* const g_str_ok = "ok";
const char* const g_str_error = "error";

KxWebViewJSContext::KxWebViewJSContext()
    : m_call(Json::objectValue)
    , m_result(Json::objectValue)
{
}

KxWebViewJSContext::KxWebViewJSContext(const QString& method, const Json::Value& params, const QString& callback)
    : KxWebViewJSContext()
{
    m_call["method"] = method.toStdString();
    m_call["params"] = params;
    if (!callback.isEmpty())
        m_call["callback"] = callback.toStdString();
    // Only the name decides validity here; params is taken as given, whatever its JSON type.
    m_valid = !method.isEmpty();
}

KxWebViewJSContext::KxWebViewJSContext(const QString& jsonText)
    : KxWebViewJSContext()
{
    parse(jsonText);
}

namespace {

// The member key of object, or null when it has none.
template <std::size_t N> const Json::Value* member(const Json::Value& object, const char (&key)[N])
{
    // N counts the closing zero, so "id" has N = 3 and the range covers two characters. Unlike the
    // non-const operator[], find adds no null member for a missing key.
    return object.find(key, key + N - 1);
}

} // namespace

const Json::Value& KxWebViewJSContext::params() const
{
    static const Json::Value none(Json::objectValue);
    const Json::Value* params = member(m_call, "params");
    return params ? *params : none;
}

void KxWebViewJSContext::resetCall()
{
    m_call = Json::Value(Json::objectValue);
}

bool KxWebViewJSContext::refuse(const QString& error, const Json::Value* id, const Json::Value* method)
{
    // The id and method passed in point into the caller's own tree, not into m_call, so they
    // survive this reset.
    resetCall();
    // An id that is not an integer is left out, and callId() then gives -1.
    if (id && id->isInt64())
        m_call["id"] = *id;
    if (method)
        m_call["method"] = *method;
    m_error = error;
    return false;
}

bool KxWebViewJSContext::parse(const QString& jsonText)
{
    if (!m_result.isObject() || !m_result.empty())
        m_result = Json::Value(Json::objectValue);
    m_valid = false;
    m_error.clear();

    Json::Value call;
    if (!JsonHelper::parseJsonValue(jsonText, call))
        return refuse(QStringLiteral("call is not JSON"));
    if (!call.isObject())
        return refuse(QStringLiteral("call is not a JSON object"));
    const Json::Value* id = member(call, "id");
    const Json::Value* method = member(call, "method");
    if (!method || !method->isString() || method->asString().empty())
        return refuse(QStringLiteral("call has no method name"), id);
    // Kept on refusal, so that a refusal can name the method.
    const Json::Value* callback = member(call, "callback");
    // A callback of null is refused as well, since null is not a string; leaving the key out is
    // the way to have none.
    if (callback && !callback->isString())
        return refuse(QStringLiteral("callback is not a text"), id, method);
    const Json::Value* params = member(call, "params");
    if (params && !params->isNull() && !params->isObject())
        return refuse(QStringLiteral("arguments are not a JSON object"), id, method);
    // The call's tree becomes the context's without a copy: arguments may be large.
    if (!params || params->isNull())
        call["params"] = Json::Value(Json::objectValue);
    if (const Json::Value* result = member(call, "result")) {
        // A text may bring a result to start from: an object is taken over, any other type is
        // discarded. The key is then removed so that toJsonText does not write it out.
        if (result->isObject())
            m_result.swap(call["result"]);
        call.removeMember("result");
    }
    // A stored call names its document; a page's call is given its own by the object that runs it.
    const Json::Value* document = member(call, "document");
    m_document = document && document->isString() ? QString::fromStdString(document->asString()) : QString();
    // The document lives in m_document alone; a copy left in the call would go stale after
    // setDocument.
    call.removeMember("document");
    m_call.swap(call);
    m_valid = true;
    return true;
}

QString KxWebViewJSContext::method() const
{
    // A missing key reads as JSON null, whose asString() is empty, so a call refused for lack of a
    // name gives an empty text.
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
    // A key set to null counts as missing. Texts come back without quotes, other types as their
    // JSON text.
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
    if (m_document.isEmpty())
        return JsonHelper::jsonValueToString(m_call);
    // The document is added to a copy, so m_call stays without it; the copy is made only when
    // there is a document to add.
    Json::Value call = m_call;
    call["document"] = m_document.toStdString();
    return JsonHelper::jsonValueToString(call);
}
