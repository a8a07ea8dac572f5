/*
 * Holds JsonHelper to JsonCpp's behaviour in both directions. Reading is checked against a table
 * of fixed results and then, for long strings, against JsonCpp's own reader on the same text.
 * Writing is checked against the text of JsonCpp's stream writer, so those expected texts are
 * computed and not spelled out.
 */
#include "qlolite/jsonhelper.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace {

// A depth of 3 gives "[[[]]]", a valid text that is nested exactly that deep.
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
        // Compared only when the text is accepted, so refused cases leave it empty.
        QString written; // compact JSON of what was read
    };
    // The integers sit at the ends of the signed and unsigned 64-bit ranges, while 1e400 is beyond
    // a double and is refused. 1.5e3 is written as 1500.0, so a real stays a real, and of two
    // equal keys the last wins. Comments, a leading byte order mark and text after the value are
    // tolerated. Nesting is accepted up to 256 and refused from 257; the depth of 200000 makes
    // sure that the limit stops the reader before the stack runs out.
    const QList<Case> cases = {
        { QStringLiteral(R"({"a":1,"b":[true,null,"x"],"c":{"d":-2.5}})"), true,
            QStringLiteral(R"({"a":1,"b":[true,null,"x"],"c":{"d":-2.5}})") },
        { QStringLiteral("9223372036854775807"), true, QStringLiteral("9223372036854775807") },
        { QStringLiteral("18446744073709551615"), true, QStringLiteral("18446744073709551615") },
        { QStringLiteral("-9223372036854775808"), true, QStringLiteral("-9223372036854775808") },
        { QStringLiteral(R"({"a":1,"a":2})"), true, QStringLiteral(R"({"a":2})") },
        { QStringLiteral(R"([-0,1.5e3,0.25,-7,1E-2])"), true, QStringLiteral("[0,1500.0,0.25,-7,0.01]") },
        { QStringLiteral("[01, 1.]"), true, QStringLiteral("[1,1.0]") },
        { QStringLiteral("1234567890123456789"), true, QStringLiteral("1234567890123456789") },
        { QStringLiteral("[1e400]"), false, QString() },
        { QStringLiteral("{\"a\" : [ ] ,\n\"b\":{ }}"), true, QStringLiteral(R"({"a":[],"b":{}})") },
        { QStringLiteral("\"a\tb\""), true, QStringLiteral(R"("a\tb")") },
        { QStringLiteral(R"("\/\b\f\n\r\t")"), true, QStringLiteral(R"("/\b\f\n\r\t")") },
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
        // A refusal must also fill in the error text, even for empty input.
        if (ok)
            EXPECT_EQ(JsonHelper::jsonValueToString(value), c.written) << qPrintable(c.text.left(60));
        else
            EXPECT_FALSE(error.isEmpty()) << qPrintable(c.text.left(60));
    }
}

// Strings are scanned in blocks of units: a unit that needs care is found wherever it falls.
TEST(JsonHelperTest, ReadsEveryUnitOfLongStrings)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Mixes characters outside ASCII, valid escapes, a surrogate pair, a control character, half a
    // pair and the invalid escape \x. Some of these may be refused, as long as both readers agree.
    const QList<QString> odd = { QString(QChar(0xE9)), QStringLiteral("\\n"), QStringLiteral("\\\""),
        QStringLiteral("\\u20ac"), QString(QChar(0x8000)), QString(QChar(0xFFFF)), QString(QChar(0x7F)),
        QString::fromUtf8("\xf0\x9f\x98\x80"), QString(QChar(0x01)), QString(QChar(0xD800)), QStringLiteral("\\x") };
    for (const QString& unit : odd) {
        // The 40 filler characters are split around the unit, which moves it through 41 positions,
        // so it meets the start, middle and end of a block. With 11 units that makes 451 texts.
        for (int at = 0; at <= 40; ++at) {
            const QString text = QLatin1Char('"') + QString(at, QLatin1Char('a')) + unit
                + QString(40 - at, QLatin1Char('b')) + QLatin1Char('"');
            Json::Value fast;
            const bool read = JsonHelper::parseJsonValue(text, fast);
            // JsonCpp reads bytes, so it gets the same text as UTF-8.
            const QByteArray bytes = text.toUtf8();
            Json::Value general;
            const bool generalRead
                = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &general, nullptr);
            EXPECT_EQ(read, generalRead) << qPrintable(text);
            // The values mean something only if both readers accepted the text; a disagreement is
            // already reported by the check above.
            if (read && generalRead) {
                EXPECT_EQ(fast, general) << qPrintable(text);
            }
        }
    }
}

TEST(JsonHelperTest, IntegersKeepTheirKinds)
{
    Json::Value value;
    ASSERT_TRUE(JsonHelper::parseJsonValue(QStringLiteral("[1,-1,4294967296,18446744073709551615,1.5]"), value));
    EXPECT_EQ(value[0].type(), Json::intValue);
    EXPECT_EQ(value[1].type(), Json::intValue);
    // 4294967296 is 2 to the power of 32 and would not fit a 32-bit integer.
    EXPECT_EQ(value[2].asInt64(), 4294967296LL);
    // The largest unsigned 64-bit number is too big for the signed kind, so it has to be kept as
    // unsigned and not turned into a real.
    EXPECT_EQ(value[3].type(), Json::uintValue);
    EXPECT_EQ(value[4].type(), Json::realValue);
}

// The compact text JsonCpp's own stream writer gives (no indentation, UTF-8 as it is).
QString jsonCppText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream out;
    writer->write(value, &out);
    return QString::fromStdString(out.str());
}

// Answers are written without JsonCpp's writer but must read exactly as its text did.
TEST(JsonHelperTest, WritesWhatJsonCppWrites)
{
    // Setting index 3 of an empty array gives it size 4, and the gaps at 0 to 2 read as null.
    Json::Value sparse(Json::arrayValue);
    sparse[3] = "last";
    Json::Value commented(Json::objectValue);
    commented["a"] = 1;
    // A comment attached to a value can affect JsonCpp's text, so the helper has to treat it the
    // same way.
    commented["a"].setComment(std::string("// why"), Json::commentBefore);
    Json::Value nestedObject(Json::objectValue);
    nestedObject["list"].append(Json::Value(Json::objectValue));
    nestedObject["list"].append(Json::Value(Json::arrayValue));
    nestedObject["list"].append(-0.0);
    // The lengths 4 and 3 are given because the key and the value contain a null character, at
    // which a plain C string would end.
    nestedObject[std::string("k\x01\0y", 4)] = std::string("v\0w", 3);
    // JsonCpp's writer handles long arrays on another path than short ones, and 40 elements are
    // enough to reach it.
    Json::Value longArray(Json::arrayValue);
    for (int i = 0; i < 40; ++i)
        longArray.append(i);
    // Includes the values a writer easily gets wrong: the ends of the integer ranges, whole and
    // very small reals, NaN, infinity, control characters and bytes that aren't valid UTF-8.
    const QList<Json::Value> values = {
        Json::Value(),
        Json::Value(true),
        Json::Value(std::numeric_limits<Json::Int64>::min()),
        Json::Value(std::numeric_limits<Json::UInt64>::max()),
        Json::Value(0.1),
        Json::Value(1.0),
        Json::Value(1e300),
        Json::Value(1.5e-7),
        Json::Value(std::nan("")),
        Json::Value(-std::numeric_limits<double>::infinity()),
        Json::Value(std::string("\"\\/\b\f\n\r\t\x01\x1f\x7f \xc3\xa9 \xff\xfe broken")),
        Json::Value(""),
        sparse,
        commented,
        nestedObject,
        longArray,
    };
    for (const Json::Value& value : values)
        EXPECT_EQ(JsonHelper::jsonValueToString(value), jsonCppText(value)) << qPrintable(jsonCppText(value));
}

} // namespace
