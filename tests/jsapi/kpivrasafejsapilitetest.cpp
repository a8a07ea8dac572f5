/*
 * Drives the safe script object the way a page does, passing a method name and JSON arguments to
 * callFromPage on its container and comparing the JSON answers as text. The fixture sets the
 * object up in a host window with the core-lite module, an accepted URL list and a local server.
 * The tests look at two things: the direct answer of a call, and its effects, such as requests
 * recorded by the server, functions called back in the page, pay windows opened or handlers
 * created. A refused call must show its answer and none of those effects.
 */
#include "jsapi/kpivrasafejsapilite.h"

#include "control/kpivracorelitecontrol.h"
#include "jsapi/handlers/kpivrasafejslitecommonutilhandler.h"
#include "jsapi/kpivrajsapilite.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"
#include "support/urlchecksettings.h"
#include "veskara/kveskmainwindow.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// Written in the form normalised() gives, compact and with "callstatus" before "errormsg", because
// the answers are compared as text; a space after a colon would break the comparison.
const char EmptyInterface[] = R"({"callstatus":"error","errormsg":"empty interface"})";
const char UrlRefused[] = R"({"callstatus":"error","errormsg":"parameter of 'url' is empty or is not legal"})";

QString json(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Compact JSON text with sorted keys.
std::string normalised(const QString& text)
{
    // Parsing and writing again is what sorts the keys, since QJsonObject keeps them in order.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that is no JSON object, an empty answer for instance, comes back unchanged, so a failed
    // comparison prints what the page really got.
    return doc.isObject() ? doc.toJson(QJsonDocument::Compact).toStdString() : text.toStdString();
}

// Lets a test reach the inner lite object.
class SafeApi : public KPivraSafeJSAPILite {
    Q_OBJECT
public:
    using KPivraSafeJSAPILite::KPivraSafeJSAPILite;
    // Null until the first push registration makes the object; the push channel test relies on
    // that.
    KPivraJsApiLite* inner() const { return baseUtil.data(); }
    using KPivraSafeJSAPILite::setRestrictLevel;
};

// The safe object on a container in a host window, with the core-lite stand-in, and a store server
// that the URL check list accepts (http on 127.0.0.1 only).
class SafeJsApiTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to happen before init() below, because without the module init() registers the util
        // handler alone. A failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivracorelite")));
        pivratest::setAllowedUrls({ QStringLiteral("http") }, { QStringLiteral("127.0.0.1") });
        ASSERT_TRUE(server.start());
        storestub::ScriptedResponse ok;
        ok.body = R"({"answer":42})";
        server.setResponse(QStringLiteral("GET"), QStringLiteral("/safe/get"), ok);
        server.setResponse(QStringLiteral("POST"), QStringLiteral("/safe/post"), ok);
        window = std::make_unique<KVeskMainWindow>();
        container = new KxWebViewContainer(window.get());
        api = new SafeApi(container, container);
        api->init();
    }

    // The page names its answer function under "callback" in the arguments.
    std::string call(const QString& method, QVariantMap args = {}, const QString& callback = QString())
    {
        // With no name given the arguments carry no "callback" key at all, so a bare call sends
        // "{}".
        if (!callback.isEmpty())
            args.insert(QStringLiteral("callback"), callback);
        return normalised(container->callFromPage(method, json(args)));
    }
    QString allowed(const QString& path) const { return server.url(path); }
    // The same server under a host the list does not name.
    QString refused(const QString& path) const
    {
        // The port is the one the server listens on, so a refusal comes from the host name and not
        // from a missing server.
        return QStringLiteral("http://localhost:%1%2").arg(server.port()).arg(path);
    }
    QStringList requestedPaths() const
    {
        // Gives one text per request in the order of the server's record, such as "GET /safe/get",
        // so a single comparison covers method, path, order and number.
        QStringList paths;
        for (const auto& request : server.requests())
            paths << request.method + QLatin1Char(' ') + request.path;
        return paths;
    }
    QString waitForCallback(const QString& name)
    {
        // Looks through the page messages until one for this name has a payload. The loop doesn't
        // stop at the first match, so with several messages of one name the last payload is kept.
        // The result is empty when the wait runs out, and a callback with an empty payload looks
        // the same as none.
        QString payload;
        pivratest::waitFor([&] {
            for (const KxPageMessage& message : container->pageCallbacks()) {
                if (message.function == name)
                    payload = message.payload;
            }
            return !payload.isEmpty();
        });
        return payload;
    }

    // Declared before the window, so it is destroyed after it and outlives the host of the page.
    storestub::StoreStubServer server;
    std::unique_ptr<KVeskMainWindow> window;
    // The fixture never deletes these two itself: the container is created on the window and the
    // safe object on the container.
    KxWebViewContainer* container = nullptr;
    SafeApi* api = nullptr;
};

TEST_F(SafeJsApiTest, RefusedMethodsAnswerEmptyInterfaceAndSendNothing)
{
    // Each method gets an accepted URL and a callback name, so neither a bad URL nor a missing
    // callback can be the reason for the answer.
    const char* const methods[] = { "checkNetworkUrl", "httpDelete", "navigateOnNewCefWidget",
        "vorlaOpenVipAutoLoginUrl", "checkUserLogin", "getUserInfoCookie", "getUserLoginInfo" };
    for (const char* method : methods) {
        EXPECT_EQ(call(QString::fromLatin1(method), { { "url", allowed(QStringLiteral("/safe/get")) } }, "onDone"),
            EmptyInterface)
            << method;
    }
    // The flag alone keeps the login methods closed: at 0 the base methods answer.
    api->setRestrictLevel(0);
    EXPECT_EQ(call(QStringLiteral("checkUserLogin")), R"({"callstatus":"ok","result":false})");
    // Lowering the level opens the login check but not this method, whose refusal doesn't depend
    // on the level.
    EXPECT_EQ(call(QStringLiteral("httpDelete")), EmptyInterface);

    // Time for a stray request to arrive.
    pivratest::waitFor([] { return false; }, 200);
    // The refusal is told in the direct answer alone: no request goes out, and the "onDone"
    // function named in the calls above is not called.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(container->pageCallbacks().isEmpty());
}

TEST_F(SafeJsApiTest, HttpMethodsSendOnlyForCheckedUrls)
{
    struct Case {
        const char* method;
        QVariantMap args;
    };
    // Covers a url that is missing, empty, on another host, of another scheme, and a number
    // instead of text. They share one answer, so it doesn't tell which check refused the url.
    const Case refusedCases[] = {
        { "httpGet", {} },
        { "httpGet", { { "url", "" } } },
        { "httpGet", { { "url", refused(QStringLiteral("/safe/refused-get")) } } },
        { "httpGet", { { "url", QStringLiteral("file:///etc/hostname") } } },
        { "httpPost",
            { { "url", refused(QStringLiteral("/safe/refused-post")) }, { "data", QVariantMap { { "a", 1 } } } } },
        { "httpPost", { { "url", 7 } } },
    };
    for (const Case& c : refusedCases)
        EXPECT_EQ(call(QString::fromLatin1(c.method), c.args, QStringLiteral("onRefused")), UrlRefused) << c.method;

    // "{}" only says that the request was taken; its result comes later through the callback.
    EXPECT_EQ(call(QStringLiteral("httpGet"), { { "url", allowed(QStringLiteral("/safe/get")) } }, "onGet"), "{}");
    // The server's body arrives as a string inside "data", hence the escaped quotes, and is not
    // merged in as an object. "error_code" is the text "0" while "network_error_code" is the
    // number 0, so the types are part of what is checked.
    EXPECT_EQ(normalised(waitForCallback(QStringLiteral("onGet"))),
        R"({"result":{"data":"{\"answer\":42}","error_code":"0","network_error_code":0}})");
    EXPECT_EQ(
        call(QStringLiteral("httpPost"),
            { { "url", allowed(QStringLiteral("/safe/post")) }, { "data", QVariantMap { { "a", 1 } } } }, "onPost"),
        "{}");
    EXPECT_FALSE(waitForCallback(QStringLiteral("onPost")).isEmpty());

    // An exact list, so a request for one of the refused paths would show as an extra entry. The
    // order is fixed because the test waits for "onGet" before it posts.
    EXPECT_EQ(requestedPaths(), (QStringList { "GET /safe/get", "POST /safe/post" }));
    for (const KxPageMessage& message : container->pageCallbacks())
        EXPECT_NE(message.function, QStringLiteral("onRefused"));
}

TEST_F(SafeJsApiTest, PageMayNotReplaceTheStoresCredentials)
{
    // The account is logged in with a cookie text of its own, so any of it mixed into the page's
    // request would show in the Cookie header compared at the end.
    control::AccountState account;
    account.loggedIn = true;
    account.loginCookieText = QStringLiteral("sid=secret;uid=7");
    control::setAccountState(account);
    const QString url = allowed(QStringLiteral("/safe/get"));

    const char HeaderRefused[] = R"({"callstatus":"error","errormsg":"parameter of 'header' is not legal"})";
    const char CookieRefused[] = R"({"callstatus":"error","errormsg":"parameter of 'cookie' is not legal"})";
    // The entry " authorization" has a leading space and a small first letter and is refused all
    // the same, so header names can't be compared as they stand. The cookie "sid" is a name the
    // account's cookie text also holds, whereas "theme" passes further down.
    const struct {
        QVariantMap extra;
        const char* answer;
    } cases[] = {
        { { { "header", QVariantMap { { "Cookie", "sid=page" } } } }, HeaderRefused },
        { { { "header", QVariantMap { { " authorization", "Bearer page" } } } }, HeaderRefused },
        { { { "header", QVariantMap { { "Proxy-Authorization", "x" } } } }, HeaderRefused },
        { { { "cookie", QVariantMap { { "sid", "page" } } } }, CookieRefused },
    };
    for (const auto& c : cases) {
        QVariantMap args = c.extra;
        // The url is an accepted one, which leaves the extra header or cookie as the only reason
        // to refuse.
        args.insert(QStringLiteral("url"), url);
        EXPECT_EQ(call(QStringLiteral("httpGet"), args, "onGet"), c.answer) << json(c.extra).toStdString();
        EXPECT_EQ(call(QStringLiteral("httpPost"), args, "onGet"), c.answer) << json(c.extra).toStdString();
    }

    EXPECT_EQ(call(QStringLiteral("httpGet"),
                  { { "url", url }, { "header", QVariantMap { { "X-Page", "1" } } },
                      { "cookie", QVariantMap { { "theme", "dark" } } } },
                  "onGet"),
        "{}");
    ASSERT_FALSE(waitForCallback(QStringLiteral("onGet")).isEmpty());
    const QList<storestub::RecordedRequest> sent = server.requests();
    // Four cases sent through two methods make eight refused calls; only the accepted one after
    // them may have reached the server.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].headers.value("x-page"), "1");
    // The page's map { theme: dark } becomes exactly "theme=dark", with nothing of the account's
    // cookie text before or after it.
    EXPECT_EQ(sent[0].headers.value("cookie"), "theme=dark");
}

TEST_F(SafeJsApiTest, NavigationAndPayWithRefusedUrlsDoNothing)
{
    for (const char* method : { "navigateOnNewWidget", "openPivraUnifyPayDlg" }) {
        const QString name = QString::fromLatin1(method);
        // Unlike the HTTP methods, these two refuse without an error text: a missing url, an
        // unlisted host and a javascript: url all give "{}".
        EXPECT_EQ(call(name), "{}") << method;
        EXPECT_EQ(call(name, { { "url", refused(QStringLiteral("/pay")) } }), "{}") << method;
        EXPECT_EQ(call(name, { { "url", QStringLiteral("javascript:alert(1)") } }), "{}") << method;
    }
    // The pay method also answers "{}" when it succeeds, so the list of opened windows is what
    // tells a refusal from a success.
    EXPECT_TRUE(control::payDialogCalls().isEmpty());
    // An accepted URL reaches the base methods: no widget is made for it here, and the pay window opens.
    EXPECT_EQ(call(QStringLiteral("navigateOnNewWidget"), { { "url", allowed(QStringLiteral("/pay")) } }),
        R"({"callstatus":"error","errormsg":"no window for the url"})");
    EXPECT_EQ(call(QStringLiteral("openPivraUnifyPayDlg"), { { "url", allowed(QStringLiteral("/pay")) } }), "{}");
    const QList<control::PayDialogCall> opened = control::payDialogCalls();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].url, allowed(QStringLiteral("/pay")));
    // The pay window is handed the safe object itself, not another script object.
    EXPECT_EQ(opened[0].jsApi.data(), api);
}

TEST_F(SafeJsApiTest, RegistersTheSafeUtilFirstThenTheCoreLiteSafeHandlersOnce)
{
    // Listed in the order of creation, which the children check below depends on as well.
    const QStringList expected { "common.safe.payment", "common.safe.report", "common.safe.account",
        "common.safe.event", "common.safe.skin", "common.safe.vymoffice", "common.safe.profile",
        "common.safe.network" };
    EXPECT_EQ(control::createdHandlerNames(), expected);

    QStringList children;
    // QObject keeps children in the order they were added, so this list shows that the util
    // handler came first. It has no object name, so its class name stands in for it; children that
    // aren't handlers are left out.
    for (QObject* child : api->children()) {
        if (qobject_cast<KxWebViewJSApiHandler*>(child))
            children << (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                       : child->objectName());
    }
    EXPECT_EQ(children, QStringList { "KPivraSafeJsLiteCommonUtilHandler" } + expected);
    // The prefixes are sorted and lack the "safe" part: the handler named "common.safe.payment" is
    // reached as "common.payment", as the echo call below confirms.
    EXPECT_EQ(api->handlerPrefixes(),
        (QStringList { "common.account", "common.event", "common.network", "common.payment", "common.profile",
            "common.report", "common.skin", "common.util", "common.vymoffice" }));
    EXPECT_EQ(call(QStringLiteral("common.payment.echo")),
        R"({"callstatus":"ok","handler":"common.safe.payment","params":{}})");

    api->initHandlers();
    EXPECT_EQ(control::createdHandlerNames(), expected) << "a second initHandlers creates nothing";
    // Eight safe handlers plus two make 10 children; a handler made a second time would raise the
    // number.
    EXPECT_EQ(api->children().size(), expected.size() + 2) << "the util handler, the safe ones, the network manager";
}

// Uses no fixture, so nothing here installs the core-lite module, and init() must still leave a
// working object.
TEST(SafeJsApiWithoutCoreLiteTest, RegistersOnlyTheUtilHandler)
{
    KxWebViewContainer container;
    auto* api = new KPivraSafeJSAPILite(&container, nullptr);
    api->init();
    EXPECT_EQ(api->handlerPrefixes(), QStringList { "common.util" });
    // The lookup takes a whole method name and goes by its prefix; the handler is the second part
    // of the pair it returns.
    EXPECT_TRUE(qobject_cast<KPivraSafeJsLiteCommonUtilHandler*>(api->findHandler("common.util.x").second));
    EXPECT_TRUE(control::createdHandlerNames().isEmpty());
    const QString answer = container.callFromPage(QStringLiteral("common.payment.echo"));
    EXPECT_EQ(QJsonDocument::fromJson(answer.toUtf8()).object().value("callstatus"), "error");
}

TEST_F(SafeJsApiTest, WebLoadFinishEmitsOncePerCallAndAnswersNothing)
{
    // The count is read straight after each call without waiting, so the signal has to be emitted
    // inside the call. A second call emits again, as nothing remembers the first.
    QSignalSpy spy(api, &KPivraSafeCommonJSAPI::webPageInitialed);
    EXPECT_EQ(call(QStringLiteral("webLoadFinish")), "{}");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(call(QStringLiteral("webLoadFinish")), "{}");
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(SafeJsApiTest, PushChannelUsesOneInnerLiteObjectThePageCannotReach)
{
    // The inner object is made on demand: init() in the fixture leaves it null and the first
    // registration creates it.
    EXPECT_EQ(api->inner(), nullptr);
    call(QStringLiteral("registPushUIEventHandler"), { { "handler", "firstPush" } });
    // A QPointer turns null when its object is destroyed, which the check after the delete below
    // needs; a plain pointer would dangle there.
    QPointer<KPivraJsApiLite> inner = api->inner();
    ASSERT_TRUE(inner);
    call(QStringLiteral("registPushUIEventHandler"), { { "handler", "app.latestPush" } });
    EXPECT_EQ(api->inner(), inner.data()) << "reused, not made again";
    EXPECT_EQ(api->findChildren<KPivraJsApiLite*>().size(), 1);

    // The data goes in as JSON text and must come out under "params" as an object. Only the
    // handler registered last is told, so there is one message for "app.latestPush" and none for
    // "firstPush".
    inner->ensureNotifyJsActionAndData(QStringLiteral("vipChanged"), QStringLiteral(R"({"level":2})"));
    const QList<KxPageMessage> pushes = container->pageCallbacks();
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].function, QStringLiteral("app.latestPush"));
    EXPECT_EQ(normalised(pushes[0].payload), R"({"action":"vipChanged","params":{"level":2}})");

    // The page's calls reach the safe object only, never the unrestricted lite one.
    EXPECT_EQ(container->jsObject(), api);
    EXPECT_EQ(call(QStringLiteral("httpDelete"), { { "url", allowed(QStringLiteral("/x")) } }), EmptyInterface);
    // These names are unknown to the safe object, which answers "method not found", unlike
    // "httpDelete" above, which it knows and refuses with "empty interface".
    for (const char* method : { "getPivraResourceShopInfo", "notifyComponentMsg", "pivra.util.getPluginFeatureList",
             "common.pivraresource.getOpenSplitResourceShopMode" }) {
        const QJsonObject answer
            = QJsonDocument::fromJson(container->callFromPage(QString::fromLatin1(method)).toUtf8()).object();
        EXPECT_EQ(answer.value("callstatus"), "error") << method;
        EXPECT_TRUE(answer.value("errormsg").toString().startsWith("method not found")) << method;
    }

    // From here on the fixture's api pointer dangles, so the remaining checks go through the
    // container only.
    delete api;
    EXPECT_FALSE(inner) << "the inner object goes with the safe one";
    EXPECT_EQ(container->jsObject(), nullptr);
    // With its object gone the container answers with an empty text, not with an error object.
    EXPECT_EQ(container->callFromPage(QStringLiteral("getPivraResourceShopInfo")), QString());
}

} // namespace

#include "kpivrasafejsapilitetest.moc"
