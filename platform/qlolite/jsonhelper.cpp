#include "qlolite/jsonhelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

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
