// Reads any text as a page's call, then as plain JSON, and writes back what it read.
#include "fuzzsupport.h"

#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewjscontext.h"

#include <json/json.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>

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
    const bool read = JsonHelper::parseJsonValue(text, value);
    // The helper's fast path reads exactly what the general reader reads.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["rejectDupKeys"] = false;
    builder["stackLimit"] = 256;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const QByteArray bytes = text.toUtf8();
    Json::Value general;
    bool generalRead = false;
    try {
        generalRead = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &general, nullptr);
    } catch (const std::exception&) {
        generalRead = false;
    }
    if (read != generalRead || (read && (value != general || value.type() != general.type())))
        abort();
    if (read) {
        JsonHelper::jsonValueToVariant(value);
        // Written byte for byte as JsonCpp's own writer writes it.
        Json::StreamWriterBuilder writerBuilder;
        writerBuilder["indentation"] = "";
        writerBuilder["emitUTF8"] = true;
        const std::unique_ptr<Json::StreamWriter> writer(writerBuilder.newStreamWriter());
        std::ostringstream written;
        writer->write(value, &written);
        if (JsonHelper::jsonValueToString(value) != QString::fromStdString(written.str()))
            abort();
        Json::Value back;
        if (!JsonHelper::parseJsonValue(JsonHelper::jsonValueToString(value), back))
            abort();
    }
    return 0;
}
