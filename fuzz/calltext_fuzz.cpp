// Reads any text as a page's call, then as plain JSON, and writes back what it read.
#include "fuzzsupport.h"

#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewjscontext.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));

    KxWebViewJSContext ctx;
    if (ctx.parse(text)) {
        if (ctx.method().isEmpty())
            abort();
        // A read call survives being written and read again.
        KxWebViewJSContext again(ctx.toJsonText());
        if (!again.isValid() || again.method() != ctx.method() || again.callId() != ctx.callId())
            abort();
        ctx.getValue(QStringLiteral("callback"), QString());
        ctx.resultText();
    } else if (ctx.errorText().isEmpty()) {
        abort();
    }

    Json::Value value;
    if (JsonHelper::parseJsonValue(text, value)) {
        JsonHelper::jsonValueToVariant(value);
        Json::Value back;
        if (!JsonHelper::parseJsonValue(JsonHelper::jsonValueToString(value), back))
            abort();
    }
    return 0;
}
