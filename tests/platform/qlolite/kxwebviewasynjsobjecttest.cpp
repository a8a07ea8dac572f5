/*
 * Sends page calls into a KxWebViewContainer and reads what comes back from the container's list
 * of page messages. DerivedApi is the object being called, with two UtilHandler objects registered
 * on it under overlapping dotted prefixes. Slots leave their answer in the result of the call
 * context, and the tests read its fields to see which slot ran and what it was given. The message
 * list grows during a test, so a test that counts messages starts with an empty list or clears it
 * with takePageMessages.
 */
#include "control/recorder.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// Text that is no JSON object yields an empty QJsonObject, so a lookup in it gives an empty string
// or 0 and the test's comparison fails there.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Answers with its own object name, which tells the two registered instances apart. As a Q_OBJECT
// class defined in a .cpp it depends on the .moc include at the end.
class UtilHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

public slots:
    void whoAmI(KxWebViewJSContext& ctx) { ctx.result()["handler"] = objectName().toStdString(); }
};

class BaseApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }

public slots:
    void echo(KxWebViewJSContext& ctx)
    {
        ctx.result()["callstatus"] = "ok";
        ctx.result()["params"] = ctx.params();
        ctx.result()["callback"] = ctx.callback().toStdString();
    }
    void shadowed(KxWebViewJSContext& ctx) { ctx.result()["by"] = "base"; }
    // Writes no result; the context is kept as text so that a test can rebuild it with parse() and
    // answer after the call is over.
    void later(KxWebViewJSContext& ctx) { m_stored = ctx.toJsonText(); }
    // Reads its argument without looking at its type, as many slots do: the reader throws on a text.
    void strict(KxWebViewJSContext& ctx) { ctx.result()["n"] = ctx.params()["n"].asInt() + 1; }

signals:
    // Has the same signature as the slots, so the lookup can refuse it only for being a signal.
    void notASlot(KxWebViewJSContext& ctx);

public:
    QString m_stored;
};

class DerivedApi : public BaseApi {
    Q_OBJECT
public:
    using BaseApi::BaseApi;

protected slots:
    // Protected slots are listed in the meta-object too, so a lookup by name can find this one
    // although outside C++ code could not call it.
    void shadowed(KxWebViewJSContext& ctx) { ctx.result()["by"] = "derived"; }
};

class DispatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        api = new DerivedApi(&container);
        // One prefix is the start of the other, so a lookup that stopped at the first match could
        // pick the wrong handler. The object names come back through whoAmI.
        util = new UtilHandler(api, api);
        util->setObjectName(QStringLiteral("util"));
        sub = new UtilHandler(api, api);
        sub->setObjectName(QStringLiteral("sub"));
        api->setHandler(QStringLiteral("pivra.util"), util);
        api->setHandler(QStringLiteral("pivra.util.sub"), sub);
    }

    QJsonObject call(const QString& method, const QString& params = QStringLiteral("{}"), const QString& cb = QString())
    {
        return parse(container.callFromPage(method, params, cb));
    }

    // Sends a whole call text, however malformed, and reads the newest message. The check for an
    // empty list is needed because last() must not be called on one.
    QJsonObject rawCall(const QString& text)
    {
        container.postFromPage(text);
        const QList<KxPageMessage> messages = container.pageMessages();
        return messages.isEmpty() ? QJsonObject() : parse(messages.last().payload);
    }

    KxWebViewContainer container;
    DerivedApi* api = nullptr;
    UtilHandler* util = nullptr;
    UtilHandler* sub = nullptr;
};

TEST_F(DispatchTest, PlainNameReachesTheApiObjectWithArgumentsAndCallback)
{
    const QJsonObject result
        = call(QStringLiteral("echo"), QStringLiteral("{\"a\":1,\"b\":\"x\"}"), QStringLiteral("onDone"));
    EXPECT_EQ(result.value("callstatus").toString(), "ok");
    EXPECT_EQ(result.value("params").toObject().value("a").toInt(), 1);
    EXPECT_EQ(result.value("callback").toString(), "onDone");
}

TEST_F(DispatchTest, DottedNameGoesToTheHandlerOfTheLongestRegisteredPrefix)
{
    EXPECT_EQ(call(QStringLiteral("pivra.util.whoAmI")).value("handler").toString(), "util");
    EXPECT_EQ(call(QStringLiteral("pivra.util.sub.whoAmI")).value("handler").toString(), "sub");

    // findHandler returns the rest of the name and the handler. After "pivra.util." nothing is
    // left, so the rest is empty. "pivra.utility.x" begins with the same letters as "pivra.util"
    // but not with the same dotted part, so it matches nothing.
    const auto found = api->findHandler(QStringLiteral("pivra.util."));
    EXPECT_EQ(found.second, util);
    EXPECT_EQ(found.first, QString());
    EXPECT_EQ(api->findHandler(QStringLiteral("pivra.utility.x")).second, nullptr);
}

TEST_F(DispatchTest, MostDerivedSlotWinsEvenWhenProtected)
{
    EXPECT_EQ(call(QStringLiteral("shadowed")).value("by").toString(), "derived");
}

// Puts depth arrays inside one another: nested(2) gives x the value [[]]. The call object and
// params add two levels, so 250 makes 252 and 300 makes 302, and the reader's limit has to lie
// between them.
QString nested(int depth)
{
    return QStringLiteral("{\"method\":\"echo\",\"id\":7,\"params\":{\"x\":%1%2}}")
        .arg(QString(depth, QLatin1Char('[')), QString(depth, QLatin1Char(']')));
}

struct BadCall {
    const char* name;
    QString text;
    QString message;
};

class BadCallTest : public DispatchTest, public testing::WithParamInterface<BadCall> { };

TEST_P(BadCallTest, IsAnsweredWithAnErrorAndNoCrash)
{
    const QJsonObject result = rawCall(GetParam().text);
    EXPECT_EQ(result.value("callstatus").toString(), "error");
    EXPECT_EQ(result.value("errormsg").toString(), GetParam().message);
}

// Messages take three forms: "invalid call" for a text that cannot be used, "method not found"
// with the full dotted name, and "call failed" with the text of what the slot threw. UnknownPrefix
// and UnknownHandlerMethod end in echo, which the api object has, so a dotted name must not fall
// back to it. TooLarge wraps MaxCallTextLength letters in 35 characters of JSON and so passes the
// limit by 35.
INSTANTIATE_TEST_SUITE_P(Dispatch, BadCallTest,
    testing::Values(
        BadCall { "NotJson", QStringLiteral("{method: echo"), QStringLiteral("invalid call: call is not JSON") },
        BadCall { "NotAnObject", QStringLiteral("[1,2]"), QStringLiteral("invalid call: call is not a JSON object") },
        BadCall {
            "NoMethod", QStringLiteral("{\"params\":{}}"), QStringLiteral("invalid call: call has no method name") },
        BadCall { "MethodNotText", QStringLiteral("{\"method\":5}"),
            QStringLiteral("invalid call: call has no method name") },
        BadCall { "ArgumentsNotObject", QStringLiteral("{\"method\":\"echo\",\"params\":[1]}"),
            QStringLiteral("invalid call: arguments are not a JSON object") },
        BadCall { "CallbackNotText", QStringLiteral("{\"method\":\"echo\",\"callback\":{}}"),
            QStringLiteral("invalid call: callback is not a text") },
        BadCall {
            "UnknownMethod", QStringLiteral("{\"method\":\"nothing\"}"), QStringLiteral("method not found: nothing") },
        BadCall { "UnknownPrefix", QStringLiteral("{\"method\":\"no.such.echo\"}"),
            QStringLiteral("method not found: no.such.echo") },
        BadCall { "UnknownHandlerMethod", QStringLiteral("{\"method\":\"pivra.util.echo\"}"),
            QStringLiteral("method not found: pivra.util.echo") },
        BadCall { "SignalIsNoMethod", QStringLiteral("{\"method\":\"notASlot\"}"),
            QStringLiteral("method not found: notASlot") },
        BadCall { "QObjectSlotIsNoMethod", QStringLiteral("{\"method\":\"deleteLater\"}"),
            QStringLiteral("method not found: deleteLater") },
        BadCall { "TooLarge",
            QStringLiteral("{\"method\":\"echo\",\"params\":{\"x\":\"%1\"}}")
                .arg(QString(KxWebViewAsynJSObject::MaxCallTextLength, QLatin1Char('a'))),
            QStringLiteral("invalid call: call too large") },
        BadCall { "NestedPastTheLimit", nested(300), QStringLiteral("invalid call: call is not JSON") },
        BadCall { "FarPastTheLimit", nested(100000), QStringLiteral("invalid call: call is not JSON") },
        BadCall { "LoneHighSurrogate", QStringLiteral("{\"method\":\"echo\",\"params\":{\"s\":\"\\ud800\"}}"),
            QStringLiteral("invalid call: call is not JSON") },
        BadCall { "WrongTypeForASlot", QStringLiteral("{\"method\":\"strict\",\"params\":{\"n\":\"x\"}}"),
            QStringLiteral("call failed: Value is not convertible to Int.") }),
    [](const testing::TestParamInfo<BadCall>& p) { return p.param.name; });

TEST_F(DispatchTest, NestingUpToTheLimitIsRead)
{
    container.postFromPage(nested(250));
    const KxPageMessage answer = container.pageMessages().last();
    EXPECT_EQ(answer.callId, 7);
    EXPECT_EQ(parse(answer.payload).value("callstatus").toString(), "ok");
}

TEST_F(DispatchTest, EveryCallIsAnsweredOnceUnderTheIdThePageGaveIt)
{
    // givenId travels beside the text, with -1 for none. With "id":5 in the text, -1 is answered
    // under 5, but 6 is answered under 6. A text that cannot be read keeps its id only because it
    // was given separately.
    struct Case {
        QString text;
        qint64 givenId;
        qint64 answeredId;
    };
    const QString tooLarge(KxWebViewAsynJSObject::MaxCallTextLength + 1, QLatin1Char(' '));
    // The last two ids, 1e19 and 18446744073709551615, are above 9223372036854775807, the largest
    // qint64, so the answer stays at -1.
    const QList<Case> cases = {
        { QStringLiteral("{\"method\":\"echo\",\"id\":5}"), -1, 5 },
        { QStringLiteral("{\"method\":\"echo\",\"id\":5}"), 6, 6 },
        { QStringLiteral("{\"method\":\"echo\",\"id\":\"\\ud800\"}"), 8, 8 },
        { nested(300), 9, 9 },
        { tooLarge, 10, 10 },
        // Ids no 64-bit integer can hold are no ids.
        { QStringLiteral("{\"method\":\"echo\",\"id\":1e19}"), -1, -1 },
        { QStringLiteral("{\"method\":\"echo\",\"id\":18446744073709551615}"), -1, -1 },
    };
    for (const Case& c : cases) {
        container.takePageMessages();
        container.postFromPage(c.text, c.givenId);
        const QList<KxPageMessage> messages = container.pageMessages();
        ASSERT_EQ(messages.size(), 1) << qPrintable(c.text.left(80));
        EXPECT_EQ(messages[0].kind, KxPageMessage::Result);
        EXPECT_EQ(messages[0].callId, c.answeredId) << qPrintable(c.text.left(80));
    }
}

TEST_F(DispatchTest, CallbacksCarryDataAndRefuseNamesThatAreNoIdentifiers)
{
    // A function name must be identifiers joined by single dots. A call expression, an empty name
    // and the empty part in "a..b" are refused and post nothing, which leaves two callbacks below.
    EXPECT_TRUE(api->callbackToJS(QStringLiteral("app.onEvent"), QStringLiteral("{\"k\":1}")));
    EXPECT_TRUE(api->callbackToJSRaw(QStringLiteral("onRaw"), QStringLiteral("plain </script> text")));
    EXPECT_FALSE(api->callbackToJS(QStringLiteral("alert(1);x"), QStringLiteral("{}")));
    EXPECT_FALSE(api->callbackToJS(QString(), QStringLiteral("{}")));
    EXPECT_FALSE(api->callbackToJSRaw(QStringLiteral("a..b"), QStringLiteral("x")));

    const QList<KxPageMessage> callbacks = container.pageCallbacks();
    ASSERT_EQ(callbacks.size(), 2);
    EXPECT_EQ(callbacks[0].kind, KxPageMessage::Callback);
    EXPECT_EQ(callbacks[0].function, "app.onEvent");
    EXPECT_EQ(callbacks[1].kind, KxPageMessage::RawCallback);
    EXPECT_EQ(callbacks[1].payload, "plain </script> text");
}

TEST_F(DispatchTest, StoredContextIsPublishedLaterToItsCallId)
{
    container.callFromPage(QStringLiteral("later"), QStringLiteral("{\"x\":2}"), QStringLiteral("onLater"));
    ASSERT_FALSE(api->m_stored.isEmpty());

    // The rebuilt context keeps method, arguments, callback and call id, so the late result goes
    // out under the id of the first call and names onLater as its function.
    KxWebViewJSContext copy;
    ASSERT_TRUE(copy.parse(api->m_stored));
    EXPECT_EQ(copy.method(), "later");
    EXPECT_EQ(copy.params()["x"].asInt(), 2);
    copy.result()["callstatus"] = "ok";
    api->publishResult(copy);

    const KxPageMessage last = container.pageMessages().last();
    EXPECT_EQ(last.kind, KxPageMessage::Published);
    EXPECT_EQ(last.function, "onLater");
    EXPECT_EQ(last.callId, copy.callId());
    EXPECT_EQ(parse(last.payload).value("callstatus").toString(), "ok");
}

TEST_F(DispatchTest, LateAnswersGoOnlyToTheDocumentThatAsked)
{
    container.callFromPage(QStringLiteral("later"), QStringLiteral("{}"), QStringLiteral("onLater"));
    KxWebViewJSContext stored;
    ASSERT_TRUE(stored.parse(api->m_stored));
    const QString asking = stored.document();
    EXPECT_EQ(asking, container.currentDocument());

    // Loading a URL changes the current document, so the stored context now belongs to one no
    // longer shown. The list is emptied afterwards so that it holds just what is sent from here
    // on.
    container.loadURL(QUrl(QStringLiteral("https://other.test/")));
    ASSERT_NE(container.currentDocument(), asking);
    container.takePageMessages();
    api->publishResult(stored);
    {
        // While a scope lives, callbacks sent through api belong to its document. The inner scope
        // below takes over from this one until both end at the brace.
        const KxWebViewAsynJSObject::DocumentScope scope(api, asking);
        EXPECT_EQ(api->callDocument(), asking);
        api->callbackToJS(QStringLiteral("onLate"), QStringLiteral("{}"));
        api->callbackToJSRaw(QStringLiteral("onLateRaw"), QStringLiteral("x"));
        // A scope of the document shown lets its messages through.
        const KxWebViewAsynJSObject::DocumentScope current(api, container.currentDocument());
        api->callbackToJS(QStringLiteral("onCurrent"), QStringLiteral("{}"));
    }
    // Outside any scope a message is an event for whichever document is shown.
    api->callbackToJS(QStringLiteral("onEvent"), QStringLiteral("{}"));

    QStringList delivered;
    for (const KxPageMessage& m : container.pageMessages())
        delivered << m.function;
    EXPECT_EQ(delivered, (QStringList { "onCurrent", "onEvent" }));
    // The three dropped messages are the published result, onLate and onLateRaw.
    EXPECT_EQ(control::findLogLines(QStringLiteral("KxWebViewContainer"), QStringLiteral("gone dropped")).size(), 3);
}

TEST_F(DispatchTest, QueuedCallsRunOnALaterTurnInOrder)
{
    api->queueJSAsynCall(QStringLiteral("{\"id\":1,\"method\":\"echo\",\"params\":{\"n\":1}}"));
    api->queueJSAsynCall(QStringLiteral("{\"id\":2,\"method\":\"echo\",\"params\":{\"n\":2}}"));
    // Queueing does not run the call; that happens when events are processed.
    EXPECT_TRUE(container.pageMessages().isEmpty());
    QCoreApplication::processEvents();
    const QList<KxPageMessage> messages = container.pageMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].callId, 1);
    EXPECT_EQ(messages[1].callId, 2);
}

TEST_F(DispatchTest, Base64CallIsDecodedFirst)
{
    const QString text = QStringLiteral("{\"id\":5,\"method\":\"echo\",\"params\":{\"n\":5}}");
    api->fromJSAsynCallBase64(QString::fromLatin1(text.toUtf8().toBase64()));
    EXPECT_EQ(parse(container.pageMessages().last().payload).value("params").toObject().value("n").toInt(), 5);

    api->fromJSAsynCallBase64(QStringLiteral("@@not base64@@"));
    EXPECT_EQ(parse(container.pageMessages().last().payload).value("callstatus").toString(), "error");
}

TEST_F(DispatchTest, HandlerOutlivedByTheObjectIsForgotten)
{
    // The prefix is still registered when its handler is deleted. The lookup must treat that entry
    // as gone instead of calling through it, and the longer prefix must keep working.
    delete util;
    util = nullptr;
    EXPECT_EQ(
        call(QStringLiteral("pivra.util.whoAmI")).value("errormsg").toString(), "method not found: pivra.util.whoAmI");
    EXPECT_EQ(call(QStringLiteral("pivra.util.sub.whoAmI")).value("handler").toString(), "sub");
}

} // namespace

#include "kxwebviewasynjsobjecttest.moc"
