/*
 * Drives page calls through a web view container into the API object, lets it talk HTTP to a stub
 * store server, and checks what the page gets back. Answers to HTTP calls arrive later as messages
 * stored in the container, so a test polls for the callback name it passed; stream opening and
 * encryption answer in the return value of the call itself. Stream tests also read the control
 * namespace's records of opened and closed streams, which live outside the fixture and are cleared
 * before use. Where a test must show that nothing more happens, it lets a fixed time pass and
 * looks again.
 */
#include "base/ikpivranetwork.h"
#include "base/kpivrabaselib.h"
#include "control/eventstreamcontrol.h"
#include "control/recorder.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kxwebviewcontainer.h"
#include "services/kpivrahttpsettings.h"
#include "storestub/httpexchangeendpoints.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <functional>

using pivratest::waitFor;

namespace {

using TestApi = pivratest::StubJsApi;

// Text that is not a JSON object gives an empty object here instead of a failure. Fields read from
// it then take their defaults, such as "" or 0, so a check that expects such a value needs another
// default to notice a missing field.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// QJsonObject keeps its members sorted by name, so the parameters reach the API in name order, not
// in the order a test writes them.
QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Uses waitFor as a timer: the condition holds only once ms have passed, and the extra second on
// the limit keeps waitFor from giving up first.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    waitFor(
        [&] {
            // Objects released with deleteLater are otherwise destroyed only when control gets
            // back to a suitable event loop level, which a test body running outside one may not
            // reach. Sending the deferred deletes here lets them go during the wait.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return clock.elapsed() >= ms;
        },
        ms + 1000);
}

// The key is relative to the kpivracommon group. The sync comes before the function returns, so
// the value is stored by the time the caller makes its next page call.
void setSetting(const QString& key, const QVariant& value)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(key, value);
    settings.sync();
}

// Owns one server, one container and one API object per test. The API object is deleted in
// TearDown, so it goes before the container it was built on; the members then go in reverse order,
// the container before the server.
class JsApiHttpTest : public testing::Test {
protected:
    // The modules and the server come first, the API object last. If an ASSERT fails here, the
    // test body is skipped but TearDown still runs, with api still null.
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        ASSERT_TRUE(server.start());
        control::clearRecords();
        control::clearEventStreams();
        api = new TestApi(&container, nullptr);
    }

    // Some tests delete the object themselves. The QPointer is null from then on, and deleting
    // null does nothing, so there is no double delete.
    void TearDown() override { delete api.data(); }

    // Drops the return value of the page call; the answer is looked up later under the name given
    // in the "callback" parameter. Tests that need the returned text call the container directly.
    void call(const QString& method, QJsonObject params) { container.callFromPage(method, json(params)); }

    // The messages sent to page function name, waiting until count of them came.
    QList<KxPageMessage> callbacksTo(const QString& name, int count = 1, int timeoutMs = 8000)
    {
        QList<KxPageMessage> found;
        waitFor(
            [&] {
                // Each poll scans the whole message list again, so the result must start empty.
                // Without this, one message seen in two polls would count as two. When the time
                // runs out, whatever was found is returned, so callers check the size themselves.
                found.clear();
                for (const KxPageMessage& m : container.pageCallbacks()) {
                    if (m.function == name)
                        found.append(m);
                }
                return found.size() >= count;
            },
            timeoutMs);
        return found;
    }

    // Looks only at the first message of that name, so a test that sends several requests gives
    // each its own callback name. If none came in time the result is empty, and the field checks
    // of the caller fail instead.
    QJsonObject answerOf(const QString& name)
    {
        const QList<KxPageMessage> messages = callbacksTo(name);
        return messages.isEmpty() ? QJsonObject() : parse(messages.first().payload).value("result").toObject();
    }

    // The echo path answers with a JSON object describing the request it received: method, headers
    // under lower-case names, cookies and body. A test can thus check what was really sent.
    QJsonObject echoArgs(const QString& callback) const
    {
        return QJsonObject { { "url", server.url(QStringLiteral("/http/echo")) }, { "callback", callback } };
    }

    storestub::StoreStubServer server;
    KxWebViewContainer container;
    QPointer<TestApi> api;
};

TEST_F(JsApiHttpTest, GetCarriesThePageHeadersAndCookiesAndTheDecoration)
{
    QJsonObject args = echoArgs(QStringLiteral("onAnswer"));
    // Copied as it stands, the X-Split value would end its header line after "a" and start a
    // second header, X-Injected. The checks below want neither name at the server, so the whole
    // entry has to be dropped, not cut down to "a". The cookie named split is the same case.
    args.insert("header", QJsonObject { { "X-Page", "one" }, { "X-Split", "a\r\nX-Injected: 1" } });
    args.insert("cookie", QJsonObject { { "sid", "abc" }, { "split", "v\r\nX-Cookie-Injected: 1" } });
    call(QStringLiteral("httpGet"), args);

    const QJsonObject result = answerOf(QStringLiteral("onAnswer"));
    EXPECT_EQ(result.value("error_code").toString(), "0");
    // The default of -1 keeps a missing field from passing as the expected 0.
    EXPECT_EQ(result.value("network_error_code").toInt(-1), 0);
    // The times are sent as strings, so they are converted before being compared; equal times are
    // accepted for a fast answer.
    EXPECT_LE(result.value("network_start_time").toString().toLongLong(),
        result.value("network_end_time").toString().toLongLong());
    const QJsonObject echo = result.value("data").toObject();
    EXPECT_EQ(echo.value("method").toString(), "GET");
    const QJsonObject headers = echo.value("headers").toObject();
    // The test does not pass this header or the x-pivra-decorated one; both are added on the way
    // out, next to the page's own.
    EXPECT_EQ(headers.value("x-requested-with").toString(), "XMLHttpRequest");
    EXPECT_EQ(headers.value("x-page").toString(), "one");
    EXPECT_EQ(headers.value("x-pivra-decorated").toString(), "GET");
    EXPECT_FALSE(headers.contains("x-split"));
    EXPECT_FALSE(headers.contains("x-injected"));
    EXPECT_EQ(echo.value("cookies").toObject().value("sid").toString(), "abc");
    EXPECT_FALSE(echo.value("cookies").toObject().contains("split"));
    EXPECT_FALSE(headers.contains("x-cookie-injected"));

    // The first word of each matching log line names the decorator call. Comparing the full list
    // fixes both the order, with decorateRequest last, and the number of calls: a repeated step
    // fails as well.
    QStringList calls;
    for (const control::LogLine& line : control::findLogLines(QStringLiteral("StubRequestDecorator")))
        calls.append(line.text.section(QLatin1Char(' '), 0, 0));
    EXPECT_EQ(calls, QStringList({ "applyCookies", "applyHeaders", "applyCookieJar", "decorateRequest" }));
}

// The three requests are sent without waiting in between, so their answers may come in any order;
// the separate callback names tell them apart.
TEST_F(JsApiHttpTest, PostAndDeleteSendTheirMethodAndBody)
{
    QJsonObject form = echoArgs(QStringLiteral("onForm"));
    // The values are chosen for the form encoding: the space must become %20, not "+", and the "&"
    // inside b must become %26, or the server would see it as the start of another pair.
    form.insert("data", QJsonObject { { "a", "1 2" }, { "b", "x&y" } });
    call(QStringLiteral("httpPost"), form);
    QJsonObject raw = echoArgs(QStringLiteral("onRaw"));
    // With bRawData the string itself is the body: no form encoding, no added quotes. The three
    // bytes e4 b8 ad are one Chinese character, which shows that the text goes out as UTF-8.
    raw.insert("bRawData", true);
    raw.insert("data", QString::fromUtf8("{\"raw\":\"\xe4\xb8\xad\"}"));
    call(QStringLiteral("httpPost"), raw);
    call(QStringLiteral("httpDelete"), echoArgs(QStringLiteral("onDelete")));

    const QJsonObject formEcho = answerOf(QStringLiteral("onForm")).value("data").toObject();
    EXPECT_EQ(formEcho.value("method").toString(), "POST");
    EXPECT_EQ(formEcho.value("body").toString(), "a=1%202&b=x%26y");
    EXPECT_EQ(formEcho.value("headers").toObject().value("x-pivra-decorated").toString(), "POST");
    const QJsonObject rawEcho = answerOf(QStringLiteral("onRaw")).value("data").toObject();
    EXPECT_EQ(rawEcho.value("body").toString(), QString::fromUtf8("{\"raw\":\"\xe4\xb8\xad\"}"));
    const QJsonObject deleteEcho = answerOf(QStringLiteral("onDelete")).value("data").toObject();
    EXPECT_EQ(deleteEcho.value("method").toString(), "DELETE");
    EXPECT_EQ(deleteEcho.value("headers").toObject().value("x-pivra-decorated").toString(), "DELETE");
}

// One server reply and the answer it must lead to. data is compared as a JSON value, type
// included, so the string "[]" and an empty array are different results. name also becomes the
// suffix of the generated test name and must therefore be unique and alphanumeric.
struct CodeCase {
    const char* name;
    QString path;
    int timeout; // 0: none given
    QString code;
    int networkErrorCode;
    QJsonValue data;
};

class AnswerCodeTest : public JsApiHttpTest, public testing::WithParamInterface<CodeCase> { };

TEST_P(AnswerCodeTest, JsonAnswerCarriesTheCodeAndTheData)
{
    const CodeCase& c = GetParam();
    QJsonObject args { { "url", server.url(c.path) }, { "callback", "onCode" } };
    if (c.timeout > 0)
        args.insert("timeout", c.timeout);
    call(QStringLiteral("httpGet"), args);
    const QJsonObject result = answerOf(QStringLiteral("onCode"));
    EXPECT_EQ(result.value("error_code").toString(), c.code);
    EXPECT_EQ(result.value("network_error_code").toInt(-1), c.networkErrorCode);
    EXPECT_EQ(result.value("data"), c.data);
    // A request must be answered exactly once. In the timeout case the answer is given at about
    // 100 ms while the server replies at 1200 ms; waiting 1500 ms more goes past that late reply,
    // which must not cause a second callback.
    settle(c.timeout > 0 ? 1500 : 100);
    EXPECT_EQ(callbacksTo(QStringLiteral("onCode"), 1, 0).size(), 1);
}

// Non-empty objects and arrays give code "0" with parsed data. Any other body of a successful
// reply here gives "1" with the body as text, including {} and [], and {"k":1}x, where text
// follows the JSON. An error status gives "7" and a timeout "8". The network codes are
// QNetworkReply error numbers, not HTTP statuses: status 500 shows as 401, a timeout as 4.
// 12345678901234 is too large for 32 bits but exact in a double, so a narrowed number would be
// noticed.
INSTANTIATE_TEST_SUITE_P(JsApi, AnswerCodeTest,
    testing::Values(CodeCase { "Object", QStringLiteral("/http/delay?body=%7B%22k%22%3A12345678901234%7D"), 0, "0", 0,
                        QJsonObject { { "k", 12345678901234.0 } } },
        CodeCase { "Array", QStringLiteral("/http/delay?body=%5B1%2C2%5D"), 0, "0", 0, QJsonArray { 1, 2 } },
        CodeCase { "EmptyArrayIsText", QStringLiteral("/http/delay?body=%5B%5D"), 0, "1", 0, QJsonValue("[]") },
        CodeCase { "EmptyObjectIsText", QStringLiteral("/http/delay?body=%7B%7D"), 0, "1", 0, QJsonValue("{}") },
        CodeCase { "TrailingTextIsText", QStringLiteral("/http/delay?body=%7B%22k%22%3A1%7Dx"), 0, "1", 0,
            QJsonValue("{\"k\":1}x") },
        CodeCase { "PlainText", QStringLiteral("/http/delay?body=plain"), 0, "1", 0, QJsonValue("plain") },
        CodeCase { "TooDeepIsText", QStringLiteral("/http/delay?body=") + QString("%5B").repeated(300), 0, "1", 0,
            QJsonValue(QString(300, QLatin1Char('['))) },
        CodeCase { "ErrorStatus", QStringLiteral("/http/status?code=500"), 0, "7", 401, QJsonValue("error page 500") },
        CodeCase { "Timeout", QStringLiteral("/http/delay?ms=1200"), 100, "8", 4, QJsonValue("") },
        CodeCase { "NoTimeoutGivenWaitsForTheAnswer", QStringLiteral("/http/delay?ms=300&body=%5B3%5D"), 0, "0", 0,
            QJsonArray { 3 } }),
    [](const testing::TestParamInfo<CodeCase>& p) { return p.param.name; });

// The body reader and the answer writer are kept between answers: a body the reader gave up on
// must not spoil the next answer.
TEST_F(JsApiHttpTest, AnswersAfterAnUnreadableBodyAreWhole)
{
    call(QStringLiteral("httpGet"),
        QJsonObject { { "url", server.url(QStringLiteral("/http/delay?body=") + QString("%5B").repeated(300)) },
            { "callback", "onDeep" } });
    EXPECT_EQ(answerOf(QStringLiteral("onDeep")).value("error_code").toString(), "1");
    // The first round follows the unreadable body, the second a normal answer, so state kept from
    // either kind would show.
    for (int i = 0; i < 2; ++i) {
        const QString callback = QStringLiteral("onNext%1").arg(i);
        call(QStringLiteral("httpGet"),
            QJsonObject {
                { "url", server.url(QStringLiteral("/http/delay?body=%7B%22b%22%3A%5B1%5D%2C%22a%22%3A%22x%22%7D")) },
                { "callback", callback } });
        const QList<KxPageMessage> answer = callbacksTo(callback);
        ASSERT_EQ(answer.size(), 1);
        // Compares only the start of the payload, because the times that follow differ from run to
        // run. The server sent b before a; the answer has them sorted.
        EXPECT_TRUE(answer[0].payload.startsWith(
            QStringLiteral("{\"result\":{\"data\":{\"a\":\"x\",\"b\":[1]},\"error_code\":\"0\",")))
            << answer[0].payload.toStdString();
    }
}

// The page gets a JSON body written anew: compact, members in ascending byte order of their names,
// the last of a repeated name, numbers and escapes as the writer puts them, other bytes as they came.
TEST_F(JsApiHttpTest, JsonBodiesAreAnsweredInTheirCompactSortedForm)
{
    // Some cases worked out: 1e2 becomes 100.0, -0 becomes 0 and 01 becomes 1.
    // 12345678901234567890 still fits an unsigned 64-bit integer and keeps its digits, while
    // 99999999999999999999 does not and becomes 1e+20. "a\n" sorts before "aZ" because a real
    // newline (0x0a) is below Z (0x5a); sorting the escaped text would reverse them, as a
    // backslash is 0x5c. The name "a" comes before "ab", its longer form. The last two cases come
    // with status 500.
    const struct {
        QByteArray body;
        QByteArray data;
        int status = 200;
    } cases[] = {
        { R"({"":0,"a":[true,false,null,-5,0,123456789012345678],"b":{"c":"x\n\"\\\b\f\r\ty/"},"c":{},"d":[]})",
            R"({"":0,"a":[true,false,null,-5,0,123456789012345678],"b":{"c":"x\n\"\\\b\f\r\ty/"},"c":{},"d":[]})" },
        { "[\"\xe4\xb8\xad\xff\x7f\",[[]]]", "[\"\xe4\xb8\xad\xff\x7f\",[[]]]" },
        { R"({"b":1,"a":2})", R"({"a":2,"b":1})" },
        { R"({"ab":1,"a":2})", R"({"a":2,"ab":1})" },
        { R"([{"z":1,"y":[{"b":0,"a":0}]}])", R"([{"y":[{"a":0,"b":0}],"z":1}])" },
        { "{ \"a\" : [ 1 , 2 ] }\n", R"({"a":[1,2]})" },
        { "\r\n\t [\"x\"] \n", R"(["x"])" },
        { "[1]\n\n", "[1]" },
        { R"({"a":1,"a":2})", R"({"a":2})" },
        { R"([0.5,1e2,-0,01,12345678901234567890,99999999999999999999])",
            R"([0.5,100.0,0,1,12345678901234567890,1e+20])" },
        { R"({"a":"\u00e9\/","b":"\ud83d\ude00"})", "{\"a\":\"\xc3\xa9/\",\"b\":\"\xf0\x9f\x98\x80\"}" },
        { R"({"aZ":2,"a\n":1})", R"({"a\n":1,"aZ":2})" },
        { "[\"a\x01\"]", R"(["a\u0001"])" },
        { QByteArray(70, '[') + "1" + QByteArray(70, ']'), QByteArray(70, '[') + "1" + QByteArray(70, ']') },
        { R"({"e":[1]})", R"({"e":[1]})", 500 },
        { R"({"f":1,"e":2})", R"({"e":2,"f":1})", 500 },
    };
    // The pattern is anchored at both ends and spells out each field after the data, so an extra,
    // missing or reordered field fails the match. Group 1 is the data, 2 the error code, 3 the end
    // time, 4 the network code and 5 the start time. The dot also matches line breaks, so one
    // inside the data shows up in the comparison instead of as a failed match.
    const QRegularExpression shape(QStringLiteral("^\\{\"result\":\\{\"data\":(.*),\"error_code\":\"(\\d+)\","
                                                  "\"network_end_time\":\"(\\d+)\",\"network_error_code\":(\\d+),"
                                                  "\"network_start_time\":\"(\\d+)\"\\}\\}$"),
        QRegularExpression::DotMatchesEverythingOption);
    // Messages from earlier cases stay in the container, so each case has its own callback name,
    // and its own server path for the scripted reply.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        storestub::ScriptedResponse response;
        response.status = cases[i].status;
        response.body = cases[i].body;
        const QString path = QStringLiteral("/json/%1").arg(i);
        server.setResponse(QStringLiteral("GET"), path, response);
        const QString callback = QStringLiteral("onJson%1").arg(i);
        call(QStringLiteral("httpGet"), QJsonObject { { "url", server.url(path) }, { "callback", callback } });
        const QList<KxPageMessage> answer = callbacksTo(callback);
        ASSERT_EQ(answer.size(), 1) << i;
        const QRegularExpressionMatch parts = shape.match(answer[0].payload);
        ASSERT_TRUE(parts.hasMatch()) << i << ": " << answer[0].payload.toStdString();
        // The expected bytes go through fromUtf8 since the payload is a QString. The byte ff in
        // the second case is not valid UTF-8 and turns into the replacement character, so that is
        // what is compared there.
        EXPECT_EQ(parts.captured(1), QString::fromUtf8(cases[i].data)) << i;
        // An error status changes the codes, not the handling of the data: a JSON body sent with
        // status 500 is still parsed and sorted.
        const bool failed = cases[i].status != 200;
        EXPECT_EQ(parts.captured(2), failed ? "7" : "0") << i;
        EXPECT_EQ(parts.captured(4), failed ? "401" : "0") << i;
        // Group 5 is the start and group 3 the end, since the fields are in name order.
        EXPECT_LE(parts.captured(5).toLongLong(), parts.captured(3).toLongLong()) << i;
    }
}

// With type "text" a successful body is passed on as it is, in a message of another kind and
// without the result object. A failure still comes as the usual result object, so a page asking
// for text has to expect both forms.
TEST_F(JsApiHttpTest, OtherTypesGetThePlainBodyOrTheErrorObject)
{
    call(QStringLiteral("httpGet"),
        QJsonObject { { "url", server.url(QStringLiteral("/http/delay?body=%7B%22k%22%3A1%7D")) },
            { "callback", "onText" }, { "type", "text" } });
    call(QStringLiteral("httpGet"),
        QJsonObject { { "url", server.url(QStringLiteral("/http/status?code=404")) }, { "callback", "onFail" },
            { "type", "text" } });

    const QList<KxPageMessage> text = callbacksTo(QStringLiteral("onText"));
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].kind, KxPageMessage::RawCallback);
    EXPECT_EQ(text[0].payload, "{\"k\":1}");
    const QList<KxPageMessage> fail = callbacksTo(QStringLiteral("onFail"));
    ASSERT_EQ(fail.size(), 1);
    EXPECT_EQ(fail[0].kind, KxPageMessage::Callback);
    const QJsonObject result = parse(fail[0].payload).value("result").toObject();
    EXPECT_EQ(result.value("error_code").toString(), "7");
    EXPECT_EQ(result.value("network_error_code").toInt(), 203);
    EXPECT_EQ(result.value("data").toString(), "error page 404");
    EXPECT_TRUE(result.contains("network_start_time") && result.contains("network_end_time"));
}

TEST_F(JsApiHttpTest, WithoutCallbackTheRequestGoesOutUnanswered)
{
    call(QStringLiteral("httpGet"), QJsonObject { { "url", server.url(QStringLiteral("/http/echo?quiet=1")) } });
    // Has neither URL nor callback; it must not reach the server, which is why the count stays at
    // one.
    call(QStringLiteral("httpGet"), QJsonObject {});
    EXPECT_TRUE(waitFor([&] { return server.requestsTo(QStringLiteral("/http/echo")).size() == 1; }));
    // Gives a second request or a late callback time to appear before the two checks that there is
    // none.
    settle(300);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/http/echo")).size(), 1);
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

// The file really exists and has known content, so a fetch that did read it would be seen in the
// payload. The refusal is still delivered to the callback, once per call and with empty data, so
// the page is not left waiting. For the "text" request too it comes as the result object.
TEST_F(JsApiHttpTest, OnlyWebUrlsAreFetched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("local secret");
    secret.close();
    const QString fileUrl = QUrl::fromLocalFile(secret.fileName()).toString();
    const QList<std::pair<QString, QJsonObject>> calls = {
        { QStringLiteral("httpGet"), QJsonObject { { "url", fileUrl }, { "callback", "onGet" }, { "type", "text" } } },
        { QStringLiteral("httpPost"), QJsonObject { { "url", fileUrl }, { "callback", "onPost" } } },
        { QStringLiteral("httpDelete"),
            QJsonObject { { "url", "qrc:///x" }, { "callback", "onDelete" }, { "bEncode", false } } },
    };
    for (const auto& c : calls) {
        call(c.first, c.second);
        const QList<KxPageMessage> answers = callbacksTo(c.second.value("callback").toString());
        ASSERT_EQ(answers.size(), 1) << c.first.toStdString();
        EXPECT_FALSE(answers[0].payload.contains(QStringLiteral("local secret")));
        const QJsonObject result = parse(answers[0].payload).value("result").toObject();
        EXPECT_EQ(result.value("error_code").toString(), "7") << c.first.toStdString();
        EXPECT_EQ(result.value("network_error_code").toInt(), QNetworkReply::ProtocolUnknownError);
        EXPECT_EQ(result.value("data").toString(), "");
    }
}

TEST_F(JsApiHttpTest, EraseHisCookieReplacesTheJarCookiesOfTheUrl)
{
    // Waits for the answer before returning, so the three requests run one after the other and
    // each starts from the cookies the previous one left in the jar.
    const auto send = [&](const QString& callback, const QJsonObject& cookie, bool erase) {
        QJsonObject args = echoArgs(callback);
        args.insert("cookie", cookie);
        args.insert("eraseHisCookie", erase);
        call(QStringLiteral("httpGet"), args);
        return answerOf(callback).value("data").toObject().value("cookies").toObject();
    };
    // The first request leaves a in the jar, so the second, which passes only b, sends both. The
    // third passes c with eraseHisCookie, and a and b are gone.
    EXPECT_EQ(send(QStringLiteral("first"), QJsonObject { { "a", "1" } }, false), (QJsonObject { { "a", "1" } }));
    EXPECT_EQ(send(QStringLiteral("second"), QJsonObject { { "b", "2" } }, false),
        (QJsonObject { { "a", "1" }, { "b", "2" } }));
    EXPECT_EQ(send(QStringLiteral("third"), QJsonObject { { "c", "3" } }, true), (QJsonObject { { "c", "3" } }));
}

TEST_F(JsApiHttpTest, ExchangeOutlivingTheObjectEndsWithoutAnswer)
{
    call(QStringLiteral("httpGet"),
        QJsonObject { { "url", server.url(QStringLiteral("/http/delay?ms=800")) }, { "callback", "onLate" } });
    // Deleting the object before the request is out would prove nothing, so the test waits until
    // the server has it. The server replies after 800 ms; the 1200 ms wait below covers that
    // moment.
    EXPECT_TRUE(waitFor([&] { return server.requestsTo(QStringLiteral("/http/delay")).size() == 1; }));
    delete api.data();
    settle(1200);
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

// Adds the fixture keys after the base set-up has installed the modules. An answer holds two
// parts: "sk", a 32-byte key wrapped with the public key, and "en", the data encrypted under that
// key.
class JsApiEncryptTest : public JsApiHttpTest {
protected:
    void SetUp() override
    {
        JsApiHttpTest::SetUp();
        ASSERT_TRUE(pivratest::useFixtureEncryptionKeys(QByteArray()));
    }

    QJsonObject encrypt(const QJsonObject& params)
    {
        return parse(container.callFromPage(QStringLiteral("rsaAesEncrypt"), json(params)));
    }

    // The plain text behind an answer, through the server's private key.
    QByteArray decrypt(const QJsonObject& answer, bool urlEncoded)
    {
        // Percent encoding is the outermost layer and has to come off first. Then sk is unwrapped,
        // as its key is needed to decrypt en.
        QByteArray sk = answer.value("sk").toString().toLatin1();
        QByteArray en = answer.value("en").toString().toLatin1();
        if (urlEncoded) {
            sk = QByteArray::fromPercentEncoding(sk);
            en = QByteArray::fromPercentEncoding(en);
        }
        QByteArray key;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions.
        EXPECT_TRUE(storestub::unwrapEncryptApiKey(sk, key));
        EXPECT_EQ(key.size(), 32);
        QByteArray plain;
        EXPECT_TRUE(storestub::decryptEncryptApiData(key, KPivraHttpSettings::rsaAesEncryptIv(), en, plain));
        return plain;
    }
};

TEST_F(JsApiEncryptTest, AnswerDecryptsToTheIndentedJsonOfTheData)
{
    const QJsonObject data { { "name", QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87") }, { "n", 1 } };
    const QByteArray expected = QJsonDocument(data).toJson(QJsonDocument::Indented);
    for (bool urlEncode : { false, true }) {
        const QJsonObject answer = encrypt(QJsonObject { { "data", data }, { "urlEncode", urlEncode } });
        EXPECT_EQ(answer.value("encrypted").toString(), "ok");
        EXPECT_EQ(answer.value("kv").toString(), "20160113");
        // len counts the UTF-16 units of the text, not its bytes. The two Chinese characters in
        // name count as 2 but take 6 bytes in UTF-8, so the byte size would be 4 too high.
        EXPECT_EQ(answer.value("len").toString(), QString::number(QString::fromUtf8(expected).size()));
        if (urlEncode) {
            // These characters have a meaning of their own in a URL query; with urlEncode they
            // have to arrive as percent escapes.
            EXPECT_FALSE(answer.value("sk").toString().contains(QRegExp("[+/=]")));
            EXPECT_FALSE(answer.value("en").toString().contains(QRegExp("[+/=]")));
        }
        EXPECT_EQ(decrypt(answer, urlEncode), expected);
    }
    // Without a "data" parameter an empty object is encrypted; the call is not refused.
    EXPECT_EQ(decrypt(encrypt(QJsonObject { { "other", 1 } }), false),
        QJsonDocument(QJsonObject()).toJson(QJsonDocument::Indented));
}

TEST_F(JsApiEncryptTest, UnusablePublicKeyIsAnEncryptionError)
{
    setSetting(QStringLiteral("encryptPublicKey"), QStringLiteral("AAAA"));
    const QJsonObject answer = encrypt(QJsonObject { { "data", QJsonObject { { "a", 1 } } } });
    // Compares the whole object, so no sk or en may come along with the error.
    EXPECT_EQ(answer, (QJsonObject { { "encrypted", "error" }, { "msg", "rsaEncrypt error" } }));
}

// The texts expected from the stub's stream, over all batches and in order. Leading spaces and the
// empty entry are part of it: trimming a line or skipping a blank one makes the comparison fail.
const QStringList kStreamLines = {
    QStringLiteral(" {\"n\":1,\"text\":\"first\"}"),
    QStringLiteral("{\"n\":2}"),
    QStringLiteral(" second line of two"),
    QString::fromUtf8(" \xe4\xb8\xad\xe6\x96\x87 text"),
    QString(),
    QStringLiteral(" last"),
};

TEST_F(JsApiHttpTest, EventStreamIsOpenedReadAndEndsThroughTheNetworkService)
{
    QJsonObject args { { "url", server.url(QStringLiteral("/sse/stream?chunk=5")) },
        { "header", QJsonObject { { "X-Stream", "1" } } }, { "cookie", QJsonObject { { "sid", "s" } } },
        { "data", QJsonObject { { "q", "a b" } } } };
    // The session id comes back directly from the call; reading and closing both need it.
    const QJsonObject opened = parse(container.callFromPage(QStringLiteral("ssePost"), json(args)));
    const QString id = opened.value("session_id").toString();
    ASSERT_FALSE(id.isEmpty());
    const auto opens = control::eventStreamOpens();
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens[0].method, 6);
    // The page gave no timeout, so this is the default that the API passes on.
    EXPECT_EQ(opens[0].timeoutMs, 5000);
    // The body is already form-encoded when it reaches the network service, while cookies and
    // headers are still maps.
    EXPECT_EQ(opens[0].args.value("data").toByteArray(), "q=a%20b");
    EXPECT_EQ(opens[0].args.value("Cookie").toMap().value("sid").toString(), "s");
    EXPECT_EQ(opens[0].args.value("header").toMap().value("X-Stream").toString(), "1");
    EXPECT_FALSE(opens[0].args.value("bRawData").toBool());

    container.callFromPage(
        QStringLiteral("sseRead"), json(QJsonObject { { "session_id", id } }), QStringLiteral("onEvents"));
    QStringList lines;
    bool ended = false;
    waitFor(
        [&] {
            // Each poll goes through all messages from the start, so the lines are collected anew.
            // How the lines are split over the batches is left open; only their sequence counts.
            lines.clear();
            for (const KxPageMessage& m : container.pageCallbacks()) {
                const QJsonObject events = parse(m.payload);
                EXPECT_EQ(m.function, "onEvents");
                EXPECT_EQ(events.value("session_id").toString(), id);
                for (const QJsonValue& line : events.value("data").toArray())
                    lines.append(line.toString());
                ended = ended || events.value("end").toBool();
            }
            return ended;
        },
        10000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(lines, kStreamLines);

    // A close asked for by the page is passed to the service even though the page has already read
    // the end.
    container.callFromPage(QStringLiteral("sseClose"), json(QJsonObject { { "session_id", id } }));
    EXPECT_EQ(control::eventStreamCloses(), QStringList({ id }));
}

TEST_F(JsApiHttpTest, StreamsGetTheChecksOfEveryPageRequest)
{
    // A refused stream shows as an answer without session_id. The check after the loop shows that
    // the refusal comes before the network service is asked to open anything.
    for (const QString& url : { QStringLiteral("file:///etc/passwd"), QStringLiteral("qrc:/x"), QString() }) {
        const QJsonObject opened
            = parse(container.callFromPage(QStringLiteral("ssePost"), json(QJsonObject { { "url", url } })));
        EXPECT_FALSE(opened.contains("session_id")) << qPrintable(url);
    }
    EXPECT_TRUE(control::eventStreamOpens().isEmpty());

    // A line break in a header name, a header value or a cookie value drops just that entry. The
    // stream still opens with the remaining ones, here X-Ok and sid.
    const QJsonObject args { { "url", server.url(QStringLiteral("/sse/stream")) },
        { "header", QJsonObject { { "X-Ok", "1" }, { "X-Bad", "a\r\nInjected: 1" }, { "X-Bad\nName", "v" } } },
        { "cookie", QJsonObject { { "sid", "s" }, { "evil", "x\r\nInjected: 1" } } } };
    const QJsonObject opened = parse(container.callFromPage(QStringLiteral("ssePost"), json(args)));
    EXPECT_FALSE(opened.value("session_id").toString().isEmpty());
    const auto opens = control::eventStreamOpens();
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens[0].args.value("header").toMap().keys(), QStringList { "X-Ok" });
    EXPECT_EQ(opens[0].args.value("Cookie").toMap().keys(), QStringList { "sid" });
    container.callFromPage(
        QStringLiteral("sseClose"), json(QJsonObject { { "session_id", opened.value("session_id") } }));
}

TEST_F(JsApiHttpTest, ClosedStreamSendsNothingMore)
{
    const QJsonObject opened = parse(container.callFromPage(QStringLiteral("ssePost"),
        json(QJsonObject { { "url", server.url(QStringLiteral("/sse/stream?chunk=100000&hold=3000")) } })));
    const QString id = opened.value("session_id").toString();
    container.callFromPage(
        QStringLiteral("sseRead"), json(QJsonObject { { "session_id", id } }), QStringLiteral("onEvents"));
    ASSERT_FALSE(callbacksTo(QStringLiteral("onEvents")).isEmpty());
    container.callFromPage(QStringLiteral("sseClose"), json(QJsonObject { { "session_id", id } }));
    // Taken once sseClose has returned: messages sent before stay in the list, and any later one
    // would raise the count.
    const int before = container.pageCallbacks().size();
    settle(300);
    EXPECT_EQ(container.pageCallbacks().size(), before);
    // Closing is not reported as an end, so the page gets no message with end set for a stream it
    // closed itself.
    for (const KxPageMessage& m : container.pageCallbacks())
        EXPECT_FALSE(parse(m.payload).value("end").toBool());
}

TEST_F(JsApiHttpTest, AllStreamsOfAPageEndWhenThePageOrItsObjectGoes)
{
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        { "navigation", [this] { container.loadURL(QUrl(QStringLiteral("https://other.example.com/"))); } },
        { "new browser",
            [this] {
                container.createBrowser(
                    QStringLiteral("https://other.example.com/"), 0, 0, QNetworkProxy(), QString(), QString());
            } },
        { "object deleted", [this] { delete api.data(); } },
    };
    // As many as the network manager connects to one host at a time.
    const int streams = 6;
    for (const Case& c : cases) {
        ASSERT_TRUE(waitFor([] { return storestub::servedEventStreams() == 0; })) << "streams of an earlier test";
        control::clearEventStreams();
        // Makes a new object if a case has deleted it, so the cases do not depend on their order.
        if (!api)
            api = new TestApi(&container, nullptr);
        QStringList ids;
        for (int i = 0; i < streams; ++i) {
            const QJsonObject opened = parse(container.callFromPage(QStringLiteral("ssePost"),
                json(QJsonObject { { "url", server.url(QStringLiteral("/sse/stream?endless=1")) } })));
            ids.append(opened.value("session_id").toString());
        }
        // All streams have to be connected at the server before the page leaves; otherwise the
        // later wait for zero could succeed without any connection having been dropped.
        ASSERT_TRUE(waitFor([&] { return storestub::servedEventStreams() == streams; })) << c.name;
        container.callFromPage(QStringLiteral("sseClose"), json(QJsonObject { { "session_id", ids.first() } }));

        c.leave();
        // The first id was closed by hand, the other five are closed by leaving, in the order they
        // were opened. Equality with ids also shows that the first is not closed a second time.
        EXPECT_EQ(control::eventStreamCloses(), ids) << c.name;
        EXPECT_EQ(control::heldEventStreams(), 0) << c.name;
        // The closes are recorded at once, but the server notices the dropped connections only
        // later, hence the wait.
        EXPECT_TRUE(waitFor([] { return storestub::servedEventStreams() == 0; }))
            << c.name << ": " << storestub::servedEventStreams() << " streams still connected";
    }

    // The next page's stream gets a connection.
    api = new TestApi(&container, nullptr);
    // If the earlier six streams still held their connections, this one would be queued behind
    // them and no events would come.
    const QJsonObject opened = parse(container.callFromPage(
        QStringLiteral("ssePost"), json(QJsonObject { { "url", server.url(QStringLiteral("/sse/stream")) } })));
    container.callFromPage(QStringLiteral("sseRead"),
        json(QJsonObject { { "session_id", opened.value("session_id") } }), QStringLiteral("onEvents"));
    EXPECT_FALSE(callbacksTo(QStringLiteral("onEvents")).isEmpty());
}

TEST_F(JsApiHttpTest, AStreamWhoseEndThePageReadIsNotKeptForClosing)
{
    control::clearEventStreams();
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject opened = parse(container.callFromPage(
            QStringLiteral("ssePost"), json(QJsonObject { { "url", server.url(QStringLiteral("/sse/stream")) } })));
        ids.append(opened.value("session_id").toString());
    }
    // The page reads the first to its end; the second ends unread.
    const auto ended = [this] {
        const QList<KxPageMessage> batches = callbacksTo(QStringLiteral("onEvents"));
        return !batches.isEmpty() && parse(batches.last().payload).value("end").toBool();
    };
    container.callFromPage(
        QStringLiteral("sseRead"), json(QJsonObject { { "session_id", ids.first() } }), QStringLiteral("onEvents"));
    ASSERT_TRUE(waitFor(ended));
    container.loadURL(QUrl(QStringLiteral("https://other.example.com/")));
    // Leaving the page closes only the second stream. The first is off the list because its end
    // was delivered to the page; for the second no end was delivered, so it still counts as open.
    EXPECT_EQ(control::eventStreamCloses(), QStringList { ids.last() });
}

TEST_F(JsApiHttpTest, TheStandInEndsUnansweredStreamsAtTheirLimitAndForgetsEndedOnes)
{
    // Takes connections and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QPointer<QTcpSocket>> accepted;
    // One newConnection signal may stand for several waiting connections, so they are taken until
    // none is left. Entries are not removed from the list, so its size is the number of
    // connections ever made.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection())
            accepted.append(socket);
    });
    const auto connected = [&accepted] {
        return int(std::count_if(accepted.cbegin(), accepted.cend(),
            [](const QPointer<QTcpSocket>& s) { return s && s->state() == QAbstractSocket::ConnectedState; }));
    };
    // This test calls the network service directly, without the API object in between.
    IKPivraNetWork* network = getPivraNetWork();
    ASSERT_NE(network, nullptr);

    struct Case {
        QString url;
        int limitMs;
        int endCode;
    };
    // The silent server can end only through the 200 ms limit, with a timeout error. The stub's
    // stream finishes by itself long before 60000 ms and ends without error.
    const Case cases[] = {
        { QStringLiteral("http://127.0.0.1:%1/sse").arg(silent.serverPort()), 200, int(QNetworkReply::TimeoutError) },
        { server.url(QStringLiteral("/sse/stream")), 60000, int(QNetworkReply::NoError) },
    };
    for (const Case& c : cases) {
        const QString id = network->openEventStream(QUrl(c.url), {}, 6, {}, {}, {}, 0, c.limitMs, 0, 1);
        QList<QVariantMap> batches;
        network->readEventStream(id, [&batches](const QVariantMap& events) { batches.append(events); });
        ASSERT_TRUE(waitFor([&] { return !batches.isEmpty() && batches.last().value("end").toBool(); }))
            << qPrintable(c.url);
        EXPECT_EQ(batches.last().value("error_code").toInt(), c.endCode) << qPrintable(c.url);
        // Nobody called close: reaching the end is enough for the stream to be given up.
        EXPECT_EQ(control::heldEventStreams(), 0) << qPrintable(c.url);
    }
    // One connection in total means the timed-out stream was not tried again; the next check waits
    // for that connection to be dropped as well.
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_TRUE(waitFor([&] { return connected() == 0; }));
}

// Does not use the fixture, whose set-up installs the usual store modules; here the base module
// without the network service is installed instead. The server is running all the same, so an
// empty request list means the stream was refused, not that the server was out of reach.
TEST(JsApiHttpNoNetworkTest, WithoutTheNetworkServiceStreamsAreRefused)
{
    ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase_nonetwork")));
    ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivracorelite")));
    control::clearEventStreams();
    storestub::StoreStubServer server;
    ASSERT_TRUE(server.start());
    KxWebViewContainer container;
    TestApi api(&container, nullptr);
    const QJsonObject opened = parse(container.callFromPage(
        QStringLiteral("ssePost"), json(QJsonObject { { "url", server.url(QStringLiteral("/sse/stream")) } })));
    EXPECT_FALSE(opened.contains("session_id"));
    // No open has returned this id. Reading and closing it must pass quietly, with no close
    // recorded.
    container.callFromPage(
        QStringLiteral("sseRead"), json(QJsonObject { { "session_id", "sse-1" } }), QStringLiteral("onEvents"));
    container.callFromPage(QStringLiteral("sseClose"), json(QJsonObject { { "session_id", "sse-1" } }));
    EXPECT_TRUE(control::eventStreamOpens().isEmpty());
    EXPECT_TRUE(control::eventStreamCloses().isEmpty());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/sse/stream")).isEmpty());
}

} // namespace
