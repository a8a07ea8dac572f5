#include "qlolite/jsonhelper.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QString nested(int depth)
{
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// Texts from outside: read as JsonCpp's own reader did, or refused without unwinding the caller.
TEST(JsonHelperTest, ReadsWhatJsonCppReadAndRefusesTheRest)
{
    struct Case {
        QString text;
        bool ok;
        QString written; // compact JSON of what was read
    };
    const QList<Case> cases = {
        { QStringLiteral(R"({"a":1,"b":[true,null,"x"],"c":{"d":-2.5}})"), true,
            QStringLiteral(R"({"a":1,"b":[true,null,"x"],"c":{"d":-2.5}})") },
        { QStringLiteral("9223372036854775807"), true, QStringLiteral("9223372036854775807") },
        { QStringLiteral("18446744073709551615"), true, QStringLiteral("18446744073709551615") },
        { QStringLiteral("-9223372036854775808"), true, QStringLiteral("-9223372036854775808") },
        { QStringLiteral(R"({"a":1,"a":2})"), true, QStringLiteral(R"({"a":2})") },
        { QStringLiteral(R"("\u00e9\ud83d\ude00")"), true, QString::fromUtf8("\"\xc3\xa9\xf0\x9f\x98\x80\"") },
        { QStringLiteral(R"({"k\u0000":"v\u0000w"})"), true, QStringLiteral(R"({"k\u0000":"v\u0000w"})") },
        { QStringLiteral("// note\n{\"a\":1} /* end */"), true, QStringLiteral(R"({"a":1})") },
        { QStringLiteral("{\"a\":1} trailing"), true, QStringLiteral(R"({"a":1})") },
        { QString(QChar(0xFEFF)) + QStringLiteral("[1]"), true, QStringLiteral("[1]") },
        { nested(256), true, nested(256) },
        { nested(257), false, QString() },
        { nested(200000), false, QString() },
        { QStringLiteral(R"("\ud800")"), false, QString() },
        { QStringLiteral(R"({"a":})"), false, QString() },
        { QString(), false, QString() },
        { QStringLiteral("NaN"), false, QString() },
    };
    for (const Case& c : cases) {
        Json::Value value;
        QString error;
        const bool ok = JsonHelper::parseJsonValue(c.text, value, &error);
        EXPECT_EQ(ok, c.ok) << qPrintable(c.text.left(60));
        if (ok)
            EXPECT_EQ(JsonHelper::jsonValueToString(value), c.written) << qPrintable(c.text.left(60));
        else
            EXPECT_FALSE(error.isEmpty()) << qPrintable(c.text.left(60));
    }
}

TEST(JsonHelperTest, IntegersKeepTheirKinds)
{
    Json::Value value;
    ASSERT_TRUE(JsonHelper::parseJsonValue(QStringLiteral("[1,-1,4294967296,18446744073709551615,1.5]"), value));
    EXPECT_EQ(value[0].type(), Json::intValue);
    EXPECT_EQ(value[1].type(), Json::intValue);
    EXPECT_EQ(value[2].asInt64(), 4294967296LL);
    EXPECT_EQ(value[3].type(), Json::uintValue);
    EXPECT_EQ(value[4].type(), Json::realValue);
}

} // namespace
