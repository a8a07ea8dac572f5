#include "qlolite/jsonhelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtAlgorithms>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PIVRA_JSON_SSE2 1
#endif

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

std::string& scratchText()
{
    thread_local std::string text;
    return text;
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

    // Strings are decoded into one buffer per thread; a large one is given back after the parse.
    ~FastReader()
    {
        if (m_text.size() > (1u << 20))
            std::string().swap(m_text);
    }

    FastReader(const FastReader&) = delete;
    FastReader& operator=(const FastReader&) = delete;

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
            if (!string())
                return false;
            out = Json::Value(m_text.data(), m_text.data() + m_length);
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
        while (!done) {
            if (m_p == m_end || *m_p != u'"' || !string())
                return false;
            // The key is copied into the object before its value reuses the text.
            Json::Value& member = *out.demand(m_text.data(), m_text.data() + m_length);
            skipSpace();
            if (m_p == m_end || *m_p != u':')
                return false;
            ++m_p;
            skipSpace();
            // A repeated key takes the later value, as with the general reader.
            if (!value(member, depth) || !separator(u'}', done))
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

    // Reads four hex digits at p into unit.
    static bool hex4(const char16_t*& p, const char16_t* end, char32_t& unit)
    {
        if (end - p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i, ++p) {
            const char16_t c = *p;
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

    // True for a unit a string holds as it is, one byte in UTF-8.
    static bool isPlain(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }

    // Room the block copy below needs at d: it writes whole blocks, part of one past the run.
    static constexpr std::ptrdiff_t kRunSlack = 8;

    // Copies the plain units from p on as bytes to d (room up to limit), up to the first unit that is
    // not plain; moves both past the run. Blocks may look past the string into the rest of the text:
    // the string's closing quote stops the run anyway.
    static void copyPlainRun(const char16_t*& p, const char16_t* end, char*& d, const char* limit)
    {
#ifdef PIVRA_JSON_SSE2
        // Eight units at a time; as signed numbers, units past 0x7FFF are below the space.
        const __m128i quote = _mm_set1_epi16('"');
        const __m128i backslash = _mm_set1_epi16('\\');
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i last = _mm_set1_epi16(0x7F);
        while (end - p >= 8 && limit - d >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i odd = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)),
                _mm_or_si128(_mm_cmplt_epi16(v, space), _mm_cmpgt_epi16(v, last)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
            if (const int mask = _mm_movemask_epi8(odd)) {
                const int plain = static_cast<int>(qCountTrailingZeroBits(static_cast<uint>(mask)) / 2);
                p += plain;
                d += plain;
                return;
            }
            p += 8;
            d += 8;
        }
#endif
        while (p < end && d < limit && isPlain(*p))
            *d++ = static_cast<char>(*p++);
    }

    // Writes c in UTF-8 (at most four bytes); returns the end of what it wrote.
    static char* encodeUtf8(char* d, char32_t c)
    {
        if (c < 0x80) {
            *d++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *d++ = static_cast<char>(0xC0 | (c >> 6));
            *d++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *d++ = static_cast<char>(0xE0 | (c >> 12));
            *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *d++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *d++ = static_cast<char>(0xF0 | (c >> 18));
            *d++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *d++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *d++ = static_cast<char>(0x80 | (c & 0x3F));
        }
        return d;
    }

    static bool isHigh(char32_t c)
    {
        return c >= 0xD800 && c <= 0xDBFF;
    }
    static bool isLow(char32_t c)
    {
        return c >= 0xDC00 && c <= 0xDFFF;
    }

    // The unit after a backslash at p (moved past the escape) as a character; false for no escape.
    static bool escape(const char16_t*& p, const char16_t* end, char32_t& c)
    {
        if (p == end)
            return false;
        switch (*p++) {
        case u'"':
            c = '"';
            return true;
        case u'\\':
            c = '\\';
            return true;
        case u'/':
            c = '/';
            return true;
        case u'b':
            c = '\b';
            return true;
        case u'f':
            c = '\f';
            return true;
        case u'n':
            c = '\n';
            return true;
        case u'r':
            c = '\r';
            return true;
        case u't':
            c = '\t';
            return true;
        case u'u': {
            if (!hex4(p, end, c) || isLow(c))
                return false;
            if (!isHigh(c))
                return true;
            char32_t low = 0;
            if (end - p < 2 || p[0] != u'\\' || p[1] != u'u')
                return false;
            p += 2;
            if (!hex4(p, end, low) || !isLow(low))
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            return true;
        }
        default:
            return false;
        }
    }

    // At the opening quote; leaves the UTF-8 text in the first m_length bytes of m_text, which only
    // grows: it is scratch space for every string of the parse. Works on locals, which byte stores
    // could otherwise alias.
    bool string()
    {
        const char16_t* p = m_p + 1;
        const char16_t* const end = m_end;
        char* base = &m_text[0];
        char* limit = base + m_text.size();
        char* d = base;
        for (;;) {
            // Room for a block of the run and for one character after it.
            if (limit - d < kRunSlack + 4) {
                const std::size_t used = static_cast<std::size_t>(d - base);
                m_text.resize(std::max<std::size_t>(m_text.size() * 2, 256));
                base = &m_text[0];
                limit = base + m_text.size();
                d = base + used;
            }
            copyPlainRun(p, end, d, limit - 4);
            // Out of room in the middle of a run: make more and go on.
            if (p < end && isPlain(*p))
                continue;
            if (p == end)
                break;
            char32_t c = *p++;
            if (c == u'"') {
                m_p = p;
                m_length = static_cast<std::size_t>(d - base);
                return true;
            }
            if (c < 0x20)
                break;
            if (c == u'\\') {
                if (!escape(p, end, c))
                    break;
            } else if (isHigh(c)) {
                if (p == end || !isLow(*p))
                    break;
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            } else if (isLow(c)) {
                break;
            }
            d = encodeUtf8(d, c);
        }
        m_p = p;
        return false;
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
    std::string& m_text = scratchText();
    std::size_t m_length = 0;
};

} // namespace

namespace {

// Writes the compact JSON that the stream writer above writes, byte for byte, without a stream. It
// gives up (false) on a value with comments, which that writer writes too.
class CompactWriter {
public:
    explicit CompactWriter(std::string& out)
        : m_out(out)
    {
    }

    bool write(const Json::Value& value)
    {
        if (value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine)
            || value.hasComment(Json::commentAfter))
            return false;
        switch (value.type()) {
        case Json::nullValue:
            m_out += "null";
            return true;
        case Json::intValue:
            return integer(value.asLargestInt());
        case Json::uintValue:
            return integer(value.asLargestUInt());
        case Json::realValue:
            m_out += Json::valueToString(value.asDouble());
            return true;
        case Json::stringValue: {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (value.getString(&begin, &end))
                quoted(begin, end);
            return true;
        }
        case Json::booleanValue:
            m_out += value.asBool() ? "true" : "false";
            return true;
        case Json::arrayValue:
            return array(value);
        case Json::objectValue:
            return object(value);
        }
        return false;
    }

private:
    template <typename Number> bool integer(Number n)
    {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
        m_out.append(digits, r.ptr);
        return true;
    }

    // Indexes missing from a sparse array are written as null, as the stream writer does.
    bool array(const Json::Value& value)
    {
        const Json::ArrayIndex size = value.size();
        m_out += '[';
        auto it = value.begin();
        for (Json::ArrayIndex i = 0; i < size; ++i) {
            if (i)
                m_out += ',';
            if (it != value.end() && it.index() == i) {
                if (!write(*it))
                    return false;
                ++it;
            } else {
                m_out += "null";
            }
        }
        m_out += ']';
        return true;
    }

    bool object(const Json::Value& value)
    {
        m_out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                m_out += ',';
            first = false;
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            quoted(name, end);
            m_out += ':';
            if (!write(*it))
                return false;
        }
        m_out += '}';
        return true;
    }

    // Quotes, backslashes and control characters escaped; everything else as it is (UTF-8).
    void quoted(const char* p, const char* end)
    {
        static const char hex[] = "0123456789abcdef";
        m_out += '"';
        while (p < end) {
            const char* run = p;
            while (p < end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\')
                ++p;
            m_out.append(run, p);
            if (p == end)
                break;
            const char c = *p++;
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default: {
                const char escape[] = { '\\', 'u', '0', '0', hex[(c >> 4) & 0xF], hex[c & 0xF] };
                m_out.append(escape, sizeof escape);
            }
            }
        }
        m_out += '"';
    }

    std::string& m_out;
};

} // namespace

QString JsonHelper::jsonValueToString(const Json::Value& value)
{
    // One buffer kept per thread; a large one is given back after use.
    thread_local std::string text;
    text.clear();
    if (!CompactWriter(text).write(value)) {
        std::ostringstream out;
        jsonWriter().write(value, &out);
        text = out.str();
    }
    const QString result = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    if (text.capacity() > (1u << 20))
        std::string().swap(text);
    return result;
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
