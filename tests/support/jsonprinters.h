/*
 * Lets gtest show Qt JSON objects and single values in its messages.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <ostream>

// Readable gtest output for Qt JSON values: compact JSON text.
inline void PrintTo(const QJsonObject& object, std::ostream* out)
{
    *out << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

inline void PrintTo(const QJsonValue& value, std::ostream* out)
{
    // A document holds only an array or object, so the value is wrapped and the brackets cut off
    // again: 5 becomes [5], then 5.
    const QJsonDocument doc(QJsonArray { value });
    const QByteArray text = doc.toJson(QJsonDocument::Compact);
    *out << text.mid(1, text.size() - 2).toStdString();
}
