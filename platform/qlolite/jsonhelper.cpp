#include "qlolite/jsonhelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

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

// Deeper values are refused.
constexpr size_t kMaxJsonDepth = 256;

// Builds a JsonCpp tree straight from the events of rapidjson's reader (iterative: no recursion
// however deep the text). Integers become Int64 values, or UInt64 beyond its range, as JsonCpp's own
// reader makes them.
class JsonValueBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonValueBuilder> {
public:
    explicit JsonValueBuilder(Json::Value& root)
        : m_root(root)
    {
        m_open.reserve(16);
    }

    bool Null() { return put(Json::Value()); }
    bool Bool(bool b) { return put(Json::Value(b)); }
    bool Int(int i) { return put(Json::Value(static_cast<Json::Int64>(i))); }
    bool Uint(unsigned u) { return put(Json::Value(static_cast<Json::Int64>(u))); }
    bool Int64(int64_t i) { return put(Json::Value(static_cast<Json::Int64>(i))); }
    bool Uint64(uint64_t u)
    {
        if (u <= static_cast<uint64_t>(std::numeric_limits<Json::Int64>::max()))
            return put(Json::Value(static_cast<Json::Int64>(u)));
        return put(Json::Value(static_cast<Json::UInt64>(u)));
    }
    bool Double(double d) { return put(Json::Value(d)); }
    bool String(const char* text, rapidjson::SizeType length, bool) { return put(Json::Value(text, text + length)); }
    bool StartObject() { return open(Json::objectValue); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_member = m_open.back()->demand(text, text + length);
        return m_member != nullptr;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Json::arrayValue); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    // Where the next value goes: the root, the member just named, or the end of the open array.
    Json::Value* next()
    {
        if (m_open.empty())
            return &m_root;
        Json::Value* top = m_open.back();
        return top->isArray() ? &top->append(Json::Value()) : m_member;
    }
    bool put(Json::Value&& value)
    {
        Json::Value* target = next();
        if (!target)
            return false;
        target->swap(value);
        return true;
    }
    bool open(Json::ValueType type)
    {
        if (m_open.size() >= kMaxJsonDepth)
            return false;
        Json::Value* target = next();
        if (!target)
            return false;
        *target = Json::Value(type);
        m_open.push_back(target);
        return true;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }

    Json::Value& m_root;
    std::vector<Json::Value*> m_open;
    Json::Value* m_member = nullptr;
};

// Comments and text after the value are allowed, as by JsonCpp's default reader.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag
    | rapidjson::kParseCommentsFlag | rapidjson::kParseStopWhenDoneFlag;

// A writer is costly to set up; each thread keeps one (it is not reentrant and calls out to nothing).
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
    const QByteArray bytes = text.toUtf8();
    out = Json::Value();
    QString message;
    try {
        JsonValueBuilder builder(out);
        rapidjson::Reader reader;
        // A byte order mark is skipped, as JsonCpp's reader does.
        rapidjson::StringStream stream(bytes.constData() + (bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0));
        const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, builder);
        if (result)
            return true;
        message = result.Code() == rapidjson::kParseErrorTermination
            ? QStringLiteral("nested deeper than %1 levels").arg(kMaxJsonDepth)
            : QString::fromLatin1(rapidjson::GetParseError_En(result.Code()));
        message += QStringLiteral(" at offset %1").arg(result.Offset());
    } catch (const std::exception& e) {
        // Outside input must never unwind the caller.
        message = QString::fromUtf8(e.what());
    }
    out = Json::Value();
    if (error)
        *error = message;
    return false;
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
