#pragma once

#include <json/json.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Conversions between text, Qt JSON, variants and JsonCpp values. Texts are compact JSON.
class JsonHelper {
public:
    static QString convertQJsonToString(const QJsonObject& object);
    static QJsonObject convertStringToQJson(const QString& text); // empty object when not an object
    static QString variantMapSerialize(const QVariantMap& map);
    static QString convertVariantToString(const QVariant& value); // texts unquoted, the rest as JSON
    static Json::Value variantMapToJsonValue(const QVariantMap& map);
    static Json::Value variantToJsonValue(const QVariant& value);
    static QVariant jsonValueToVariant(const Json::Value& value);
    static QString jsonValueToString(const Json::Value& value); // compact JSON text
    static bool parseJsonValue(const QString& text, Json::Value& out, QString* error = nullptr);
};

class ConvertJsonHelper {
public:
    static QString variantMapSerialize(const QVariantMap& map);
    static QVariantMap jsonValueToVariantMap(const Json::Value& value);
};
