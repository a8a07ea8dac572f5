#include "qlolite/jsonhelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>

QString JsonHelper::convertQJsonToString(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject JsonHelper::convertStringToQJson(const QString& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString JsonHelper::variantMapSerialize(const QVariantMap& map)
{
    return convertQJsonToString(QJsonObject::fromVariantMap(map));
}

QString JsonHelper::convertVariantToString(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QUrl:
        return value.toString();
    case QMetaType::QVariantMap:
        return variantMapSerialize(value.toMap());
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

Json::Value JsonHelper::variantMapToJsonValue(const QVariantMap& map)
{
    Json::Value out(Json::objectValue);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out[it.key().toStdString()] = variantToJsonValue(it.value());
    return out;
}

Json::Value JsonHelper::variantToJsonValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return Json::Value(Json::nullValue);
    case QMetaType::Bool:
        return Json::Value(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Json::Value(value.toInt());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Json::Value(value.toUInt());
    case QMetaType::LongLong:
    case QMetaType::Long:
        return Json::Value(static_cast<Json::Int64>(value.toLongLong()));
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return Json::Value(static_cast<Json::UInt64>(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Json::Value(value.toDouble());
    case QMetaType::QVariantMap:
        return variantMapToJsonValue(value.toMap());
    case QMetaType::QVariantHash: {
        QVariantMap m;
        const QVariantHash h = value.toHash();
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            m.insert(it.key(), it.value());
        return variantMapToJsonValue(m);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json::Value arr(Json::arrayValue);
        for (const QVariant& item : value.toList())
            arr.append(variantToJsonValue(item));
        return arr;
    }
    case QMetaType::QJsonObject:
        return variantMapToJsonValue(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray:
        return variantToJsonValue(value.toJsonArray().toVariantList());
    case QMetaType::QJsonValue:
        return variantToJsonValue(value.toJsonValue().toVariant());
    default:
        return Json::Value(value.toString().toStdString());
    }
}

QVariant JsonHelper::jsonValueToVariant(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return QVariant();
    case Json::intValue:
        if (value.isInt())
            return QVariant(value.asInt());
        return QVariant(static_cast<qlonglong>(value.asInt64()));
    case Json::uintValue:
        if (value.isInt())
            return QVariant(value.asInt());
        if (value.isInt64())
            return QVariant(static_cast<qlonglong>(value.asInt64()));
        return QVariant(static_cast<qulonglong>(value.asUInt64()));
    case Json::realValue:
        return QVariant(value.asDouble());
    case Json::stringValue:
        return QVariant(QString::fromStdString(value.asString()));
    case Json::booleanValue:
        return QVariant(value.asBool());
    case Json::arrayValue: {
        QVariantList list;
        for (const Json::Value& item : value)
            list.append(jsonValueToVariant(item));
        return list;
    }
    case Json::objectValue:
        return ConvertJsonHelper::jsonValueToVariantMap(value);
    }
    return QVariant();
}

namespace {

// Deeper values are refused: the reader recurses once per level.
constexpr int kMaxJsonDepth = 256;

// Builders are costly to set up; each thread keeps one reader and one writer (neither is reentrant,
// and neither calls out while it works).
Json::CharReader& jsonReader()
{
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["rejectDupKeys"] = false;
        builder["stackLimit"] = kMaxJsonDepth;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return *reader;
}

Json::StreamWriter& jsonWriter()
{
    thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    return *writer;
}

// Reads strict JSON straight from UTF-16 into a value, much faster than the general reader. It
// gives up (false) on anything it is not sure to read exactly as the general reader does:
// comments, trailing text, lone surrogates, control characters, unusual numbers, deep nesting.
// The general reader then reads the text again and decides.
class FastReader {
public:
    FastReader(const QString& text)
        : m_p(reinterpret_cast<const char16_t*>(text.constData()))
        , m_end(m_p + text.size())
    {
    }

    bool read(Json::Value& out)
    {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    // Well below the general reader's limit: deeper texts go to it and get its answer.
    static constexpr int kMaxDepth = 200;

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == u' ' || *m_p == u'\n' || *m_p == u'\r' || *m_p == u'\t'))
            ++m_p;
    }

    bool literal(const char* word)
    {
        for (const char* w = word; *w; ++w, ++m_p) {
            if (m_p == m_end || *m_p != static_cast<char16_t>(*w))
                return false;
        }
        return true;
    }

    bool value(Json::Value& out, int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case u'{':
            return object(out, depth + 1);
        case u'[':
            return array(out, depth + 1);
        case u'"': {
            if (!string(m_text))
                return false;
            out = Json::Value(m_text.data(), m_text.data() + m_text.size());
            return true;
        }
        case u't':
            out = true;
            return literal("true");
        case u'f':
            out = false;
            return literal("false");
        case u'n':
            out = Json::Value();
            return literal("null");
        default:
            return number(out);
        }
    }

    // At an opening bracket: true when the bracket closes at once.
    bool opens(char16_t close)
    {
        ++m_p;
        skipSpace();
        if (m_p == m_end || *m_p != close)
            return false;
        ++m_p;
        return true;
    }

    // After a member or an element: false unless a comma or the closing bracket follows; done
    // tells which.
    bool separator(char16_t close, bool& done)
    {
        skipSpace();
        if (m_p == m_end || (*m_p != close && *m_p != u','))
            return false;
        done = *m_p++ == close;
        skipSpace();
        return true;
    }

    bool object(Json::Value& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        out = Json::Value(Json::objectValue);
        bool done = opens(u'}');
        std::string key;
        while (!done) {
            if (m_p == m_end || *m_p != u'"' || !string(key))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != u':')
                return false;
            ++m_p;
            skipSpace();
            // A repeated key takes the later value, as with the general reader.
            if (!value(out[key], depth) || !separator(u'}', done))
                return false;
        }
        return true;
    }

    bool array(Json::Value& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        out = Json::Value(Json::arrayValue);
        bool done = opens(u']');
        while (!done) {
            if (!value(out.append(Json::Value()), depth) || !separator(u']', done))
                return false;
        }
        return true;
    }

    bool hex4(char32_t& unit)
    {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i, ++m_p) {
            const char16_t c = *m_p;
            unit <<= 4;
            if (c >= u'0' && c <= u'9')
                unit |= c - u'0';
            else if (c >= u'a' && c <= u'f')
                unit |= c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                unit |= c - u'A' + 10;
            else
                return false;
        }
        return true;
    }

    static void appendUtf8(std::string& out, char32_t c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    static bool isHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool isLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    // At the opening quote; leaves the UTF-8 text in out.
    bool string(std::string& out)
    {
        out.clear();
        ++m_p;
        for (;;) {
            const char16_t* run = m_p;
            while (m_p < m_end && *m_p >= 0x20 && *m_p < 0x80 && *m_p != u'"' && *m_p != u'\\')
                ++m_p;
            out.append(run, m_p);
            if (m_p == m_end)
                return false;
            char32_t c = *m_p++;
            if (c == u'"')
                return true;
            if (c < 0x20)
                return false;
            if (c == u'\\') {
                if (m_p == m_end)
                    return false;
                switch (*m_p++) {
                case u'"':
                    c = '"';
                    break;
                case u'\\':
                    c = '\\';
                    break;
                case u'/':
                    c = '/';
                    break;
                case u'b':
                    c = '\b';
                    break;
                case u'f':
                    c = '\f';
                    break;
                case u'n':
                    c = '\n';
                    break;
                case u'r':
                    c = '\r';
                    break;
                case u't':
                    c = '\t';
                    break;
                case u'u': {
                    if (!hex4(c) || isLow(c))
                        return false;
                    if (isHigh(c)) {
                        char32_t low = 0;
                        if (m_end - m_p < 2 || m_p[0] != u'\\' || m_p[1] != u'u')
                            return false;
                        m_p += 2;
                        if (!hex4(low) || !isLow(low))
                            return false;
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    }
                    break;
                }
                default:
                    return false;
                }
            } else if (isHigh(c)) {
                if (m_p == m_end || !isLow(*m_p))
                    return false;
                c = 0x10000 + ((c - 0xD800) << 10) + (*m_p++ - 0xDC00);
            } else if (isLow(c)) {
                return false;
            }
            appendUtf8(out, c);
        }
    }

    bool number(Json::Value& out)
    {
        const char16_t* start = m_p;
        const bool negative = m_p < m_end && *m_p == u'-';
        if (negative)
            ++m_p;
        const char16_t* digits = m_p;
        while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9')
            ++m_p;
        const std::ptrdiff_t count = m_p - digits;
        // No leading zeros, and integers the general reader keeps as 64-bit integers.
        if (count == 0 || (count > 1 && *digits == u'0'))
            return false;
        const bool fraction = m_p < m_end && (*m_p == u'.' || *m_p == u'e' || *m_p == u'E');
        if (!fraction) {
            if (count > 18)
                return false;
            Json::Int64 n = 0;
            for (const char16_t* d = digits; d < m_p; ++d)
                n = n * 10 + (*d - u'0');
            out = negative ? -n : n;
            return true;
        }
        if (*m_p == u'.') {
            ++m_p;
            const char16_t* decimals = m_p;
            while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9')
                ++m_p;
            if (m_p == decimals)
                return false;
        }
        if (m_p < m_end && (*m_p == u'e' || *m_p == u'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == u'+' || *m_p == u'-'))
                ++m_p;
            const char16_t* exponent = m_p;
            while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9')
                ++m_p;
            if (m_p == exponent)
                return false;
        }
        char buffer[64];
        if (m_p - start >= static_cast<std::ptrdiff_t>(sizeof buffer))
            return false;
        std::copy(start, m_p, buffer);
        double d = 0;
        const std::from_chars_result r = std::from_chars(buffer, buffer + (m_p - start), d);
        if (r.ec != std::errc() || r.ptr != buffer + (m_p - start) || !std::isfinite(d))
            return false;
        out = d;
        return true;
    }

    const char16_t* m_p;
    const char16_t* m_end;
    std::string m_text;
};

} // namespace

QString JsonHelper::jsonValueToString(const Json::Value& value)
{
    std::ostringstream out;
    jsonWriter().write(value, &out);
    const std::string text = out.str();
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

bool JsonHelper::parseJsonValue(const QString& text, Json::Value& out, QString* error)
{
    if (FastReader(text).read(out))
        return true;
    out = Json::Value();
    const QByteArray bytes = text.toUtf8();
    std::string errors;
    bool ok = false;
    try {
        ok = jsonReader().parse(bytes.constData(), bytes.constData() + bytes.size(), &out, &errors);
    } catch (const std::exception& e) {
        // The reader throws past its depth limit; outside input must never unwind the caller.
        errors = e.what();
        out = Json::Value();
    }
    if (!ok && error)
        *error = QString::fromStdString(errors).trimmed();
    return ok;
}

QString ConvertJsonHelper::variantMapSerialize(const QVariantMap& map)
{
    return JsonHelper::variantMapSerialize(map);
}

QVariantMap ConvertJsonHelper::jsonValueToVariantMap(const Json::Value& value)
{
    QVariantMap map;
    if (!value.isObject())
        return map;
    for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.name()), JsonHelper::jsonValueToVariant(*it));
    return map;
}
