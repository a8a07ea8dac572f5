#include "support/qtprinters.h"

#include <QDebug>

namespace {

// What qDebug() would print, which quotes and escapes texts and names variant types.
template <typename T> void printDebug(const T& value, std::ostream* os)
{
    QString text;
    QDebug(&text).nospace() << value;
    *os << text.toStdString();
}

} // namespace

void PrintTo(const QString& value, std::ostream* os)
{
    printDebug(value, os);
}

void PrintTo(const QByteArray& value, std::ostream* os)
{
    printDebug(value, os);
}

void PrintTo(const QUrl& value, std::ostream* os)
{
    printDebug(value, os);
}

void PrintTo(const QStringList& value, std::ostream* os)
{
    printDebug(value, os);
}

void PrintTo(const QVariant& value, std::ostream* os)
{
    printDebug(value, os);
}

void PrintTo(const QVariantMap& value, std::ostream* os)
{
    printDebug(value, os);
}

void PrintTo(const QVariantList& value, std::ostream* os)
{
    printDebug(value, os);
}

// JSON values print as compact JSON text.
void PrintTo(const QJsonValue& value, std::ostream* os)
{
    const QByteArray text = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    *os << text.mid(1, text.size() - 2).toStdString();
}

void PrintTo(const QJsonObject& value, std::ostream* os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const QJsonArray& value, std::ostream* os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}
