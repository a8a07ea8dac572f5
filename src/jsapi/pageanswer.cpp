#include "jsapi/pageanswer.h"

#include "qlolite/jsconstants.h"
#include "qlolite/kxwebviewjscontext.h"

namespace pageanswer {

void setError(KxWebViewJSContext& ctx, const char* message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()[g_str_errormsg] = message;
}

void setError(KxWebViewJSContext& ctx, const QString& message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()[g_str_errormsg] = message.toStdString();
}

void setErrorMsg(KxWebViewJSContext& ctx, const char* message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()["msg"] = message;
}

void setErrorMessage(KxWebViewJSContext& ctx, const char* message)
{
    ctx.result()[g_str_callstatus] = g_str_error;
    ctx.result()["message"] = message;
}

void setEncryptionError(KxWebViewJSContext& ctx, const char* message)
{
    ctx.result()["encrypted"] = "error";
    ctx.result()["msg"] = message;
}

void setSuccess(KxWebViewJSContext& ctx)
{
    ctx.result()[g_str_callstatus] = g_str_ok;
    ctx.result()[g_str_errormsg] = "success";
}

QVariantMap ugcCallbackAnswer(const QVariantMap& result, bool success)
{
    return { { QString::fromLatin1(g_str_callstatus), QString::fromLatin1(g_str_ok) },
        { QString::fromLatin1(g_str_errormsg), success ? QStringLiteral("success") : QStringLiteral("error") },
        { QStringLiteral("result"), result } };
}

} // namespace pageanswer
