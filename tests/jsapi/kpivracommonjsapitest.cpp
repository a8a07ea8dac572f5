/*
 * Drives a JS API object as a page would, through callFromPage on a web view container, and reads
 * back the JSON answers, the callbacks sent to the page and what the control functions recorded.
 * The fixture clears the control state first, then installs the modules, then builds the object,
 * because the signal connections checked here are made during construction. Calling init() is left
 * to the tests, so that they can change the control state before handlers are registered. In the
 * push tests the order of calls is the subject: a message is queued, delivered or dropped
 * depending on whether a page function is registered at that moment.
 */
#include "jsapi/kpivracommonjsapi.h"

#include "base/kpivrautils.h"
#include "control/kpivrabasecontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/recorder.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kuserinfonotifier.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <thread>

namespace {

// Compared as a whole list, so the order counts as much as the names. A name refused at creation
// still appears in createdHandlerNames(), so the same list fits that case too.
const QStringList kCoreLiteHandlers = {
    QStringLiteral("common.payment"),
    QStringLiteral("common.event"),
    QStringLiteral("common.plugin"),
    QStringLiteral("pivra.vesk.ai"),
};

// Text that does not parse, or that is no JSON object, gives an empty object. An isEmpty() check
// on the result therefore cannot tell "{}" from broken text.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Stands in for the lite object: fills the pure operations and records what reaches it.
class TestCommonJsApi : public KPivraCommonJsApi {
    Q_OBJECT
public:
    using KPivraCommonJsApi::KPivraCommonJsApi;

    QWidget* widgetParent() override { return hostWidget(); }
    QString getSkinConfigPath() override { return QStringLiteral("/skins/pivra/skin.xml"); }
    // Takes snapshots at the moment of the call. They let the init test prove the order of steps:
    // theme first, then this hook, then the core lite handlers.
    void initPivraResourceHandler() override
    {
        ++resourceHandlerInits;
        coreLiteHandlersAtResourceInit = control::createdHandlerNames();
        themeInitsAtResourceInit = control::themeStyleInits().size();
    }
    void notifyJsHidePreview() override { ++hidePreviewCalls; }

    // Plain overrides, not slots: the connections made by name must find the base class's slots.
    void onResDownloadSuccess(const QString& taskId) override { downloads << QStringLiteral("success:") + taskId; }
    // Flattens the failure into one string, for example "error:t2:404:gone", so that one list
    // comparison covers the kind of call, its arguments and its order.
    void onResDownloadError(const QString& taskId, DownloadFailInfo info) override
    {
        downloads << QStringLiteral("error:%1:%2:%3").arg(taskId).arg(info.errorCode).arg(info.description);
    }
    void onUpdateResDownloadProgress(const QString& taskId, int percent) override
    {
        downloads << QStringLiteral("progress:%1:%2").arg(taskId).arg(percent);
    }

    // No test in this suite calls these four, so their bodies leave the context as it is.
    void getSkinColorConfig(KxWebViewJSContext&) override { }
    void getSkinHintConfig(KxWebViewJSContext&) override { }
    void openPivraUnifyPayDlg(KxWebViewJSContext&) override { }
    void checkFontsExist(KxWebViewJSContext&) override { }

    int resourceHandlerInits = 0;
    QStringList coreLiteHandlersAtResourceInit;
    // Starts at -1 so that a hook that never ran differs from one that ran before any theme init,
    // which would store 0.
    int themeInitsAtResourceInit = -1;
    int hidePreviewCalls = 0;
    QStringList downloads;
};

// A hover handler as another module registers it.
class HoverHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;

public slots:
    // Declared as slots so that they are in the meta-object and can be called by name.
    void showHoverPreview(KxWebViewJSContext& ctx) { answer("showHoverPreview", ctx); }
    void hideHoverPreview(KxWebViewJSContext& ctx) { answer("hideHoverPreview", ctx); }
    void getHoverPreviewStatus(KxWebViewJSContext& ctx) { answer("getHoverPreviewStatus", ctx); }

private:
    // Writes back which method was reached and the id from the parameters. One answer thus shows
    // both that the right method ran and that it was given the caller's own context.
    void answer(const char* method, KxWebViewJSContext& ctx)
    {
        ctx.result()["hover"] = method;
        ctx.result()["id"] = ctx.params()["id"];
    }
};

class CommonJsApiTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearKpivracorelite();
        control::clearKpivrabase();
        // A failure here leaves host and api null. The test body is then skipped, but TearDown
        // still runs, and deleting null pointers does nothing.
        ASSERT_TRUE(installModules());
        host = new QWidget;
        api = new TestCommonJsApi(&container, host);
    }
    void TearDown() override
    {
        // The API object goes first, while the host and the container it was built on still exist;
        // the container is a member and outlives TearDown. A test may already have deleted the
        // host, in which case the QPointer is null.
        delete api;
        delete host;
    }

    // Called from SetUp and not from the constructor, so that the override of a derived fixture
    // takes effect.
    virtual bool installModules() { return pivratest::installStoreModules(); }

    QJsonObject call(const QString& method, const QString& params = QStringLiteral("{}"))
    {
        return parse(container.callFromPage(method, params));
    }

    // Looks at one page function. Tests that must show that nothing at all was sent ask the
    // container's pageCallbacks() instead.
    QList<KxPageMessage> callbacksTo(const QString& function) const
    {
        return pivratest::callbacksTo(container, function);
    }

    KxWebViewContainer container;
    QPointer<QWidget> host;
    TestCommonJsApi* api = nullptr;
};

TEST_F(CommonJsApiTest, InitStylesTheThemeThenRegistersSubclassAndCoreLiteHandlersInOrder)
{
    api->init();

    const QList<QStringList> themeInits = control::themeStyleInits();
    ASSERT_EQ(themeInits.size(), 1);
    EXPECT_EQ(themeInits[0], (QStringList { QStringLiteral("pivra"), QStringLiteral("/skins/pivra/skin.xml") }));
    // One theme init and no created handler had been recorded when the hook ran, which fixes its
    // place between the two steps.
    EXPECT_EQ(api->themeInitsAtResourceInit, 1);

    EXPECT_EQ(api->resourceHandlerInits, 1);
    EXPECT_TRUE(api->coreLiteHandlersAtResourceInit.isEmpty());
    EXPECT_EQ(control::createdHandlerNames(), kCoreLiteHandlers);

    // Sends a call through each prefix. "pivra.vesk.ai.echo" must reach the handler
    // "pivra.vesk.ai", so the prefix is all that stands before the method name, however many dots
    // it has.
    for (const QString& name : kCoreLiteHandlers) {
        const QJsonObject result = call(name + QStringLiteral(".echo"), QStringLiteral("{\"n\":7}"));
        EXPECT_EQ(result.value("callstatus").toString(), "ok") << name.toStdString();
        EXPECT_EQ(result.value("handler").toString(), name);
        EXPECT_EQ(result.value("params").toObject().value("n").toInt(), 7);
    }
}

TEST_F(CommonJsApiTest, RefusedHandlerNameIsSkipped)
{
    // Set before init(), which is when the handlers are asked for.
    control::setRefusedHandlerNames({ QStringLiteral("common.event") });
    api->init();

    // The refused name was still asked for, and "common.plugin", which follows it in the list,
    // still answers. One refusal therefore does not end the registration.
    EXPECT_EQ(control::createdHandlerNames(), kCoreLiteHandlers);
    EXPECT_FALSE(api->handlerPrefixes().contains(QStringLiteral("common.event")));
    EXPECT_EQ(call(QStringLiteral("common.event.echo")).value("callstatus").toString(), "error");
    EXPECT_EQ(call(QStringLiteral("common.plugin.echo")).value("handler").toString(), "common.plugin");
}

TEST_F(CommonJsApiTest, WithoutThemeHelperHandlersAreStillRegistered)
{
    control::setThemeHelperAvailable(false);
    api->init();
    EXPECT_TRUE(control::themeStyleInits().isEmpty());
    // This is the last name in the list, so an answer from it shows that registration ran to its
    // end without the theme step.
    EXPECT_EQ(call(QStringLiteral("pivra.vesk.ai.echo")).value("handler").toString(), "pivra.vesk.ai");
}

// Installs only the base module, so nothing that comes from kpivracorelite can be reached.
class CommonJsApiWithoutCoreLiteTest : public CommonJsApiTest {
protected:
    bool installModules() override { return pivratest::installModule(QStringLiteral("kpivrabase")); }
};

// The subclass hook still runs, but the theme is not styled. The prefix list stays empty because
// the hook of the test class only counts and records, and asking for a resource handler gives null
// instead of failing.
TEST_F(CommonJsApiWithoutCoreLiteTest, OnlyTheSubclassHandlersAreRegistered)
{
    api->init();
    EXPECT_EQ(api->resourceHandlerInits, 1);
    EXPECT_TRUE(control::themeStyleInits().isEmpty());
    EXPECT_TRUE(api->handlerPrefixes().isEmpty());
    EXPECT_EQ(api->getResourceHandler(QStringLiteral("font")), nullptr);
}

TEST_F(CommonJsApiTest, NotificationsQueuedBeforeRegistrationArriveInOrder)
{
    api->ensureNotifyJsActionAndData(QStringLiteral("first"), QStringLiteral("{\"k\":1}"));
    // Parameters that are not JSON do not cost the message: it is delivered with "params" as an
    // empty object, as checked further down.
    api->ensureNotifyJsActionAndData(QStringLiteral("second"), QStringLiteral("not json"));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());

    // Arguments without a handler name register nothing.
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{}"));
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"\"}"));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());

    // A successful registration answers with an empty object; the queued messages travel as
    // separate callbacks to the function just named.
    const QJsonObject answer
        = call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"onPush\"}"));
    EXPECT_TRUE(answer.isEmpty());
    const QList<KxPageMessage> pushes = callbacksTo(QStringLiteral("onPush"));
    ASSERT_EQ(pushes.size(), 2);
    const QJsonObject first = parse(pushes[0].payload);
    EXPECT_EQ(first.value("action").toString(), "first");
    EXPECT_EQ(first.value("params").toObject().value("k").toInt(), 1);
    const QJsonObject second = parse(pushes[1].payload);
    EXPECT_EQ(second.value("action").toString(), "second");
    EXPECT_TRUE(second.value("params").isObject());
    EXPECT_TRUE(second.value("params").toObject().isEmpty());

    // The queue is empty now: a new registration sends nothing again; new pushes go out at once.
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"onPush\"}"));
    EXPECT_EQ(container.pageCallbacks().size(), 2);
    api->ensureNotifyJsActionAndData(QStringLiteral("third"), QStringLiteral("{}"));
    ASSERT_EQ(callbacksTo(QStringLiteral("onPush")).size(), 3);
    EXPECT_EQ(parse(callbacksTo(QStringLiteral("onPush")).last().payload).value("action").toString(), "third");
}

// The stored name is the last non-empty one, and both notification methods use it. Here
// "app.second" gets both messages: "app.first" was replaced, and the empty name that came last
// changed nothing.
TEST_F(CommonJsApiTest, SecondRegistrationReplacesTheNameAndAnEmptyOneKeepsIt)
{
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"app.first\"}"));
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"app.second\"}"));
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"\"}"));
    api->ensureNotifyJsActionAndData(QStringLiteral("a"), QStringLiteral("{}"));
    api->notifyJsActionAndDataObject(QStringLiteral("b"), QStringLiteral("{}"));

    EXPECT_TRUE(callbacksTo(QStringLiteral("app.first")).isEmpty());
    ASSERT_EQ(callbacksTo(QStringLiteral("app.second")).size(), 2);
}

TEST_F(CommonJsApiTest, PushNamesThePageCannotBeCalledByAreRefusedAndTheQueueWaits)
{
    api->ensureNotifyJsActionAndData(QStringLiteral("queued"), QStringLiteral("{}"));
    // The names fail for different reasons: a call expression, an empty part between two dots, a
    // leading digit, a space, and 300 letters that are well formed but too long. "app.onPush"
    // below shows that a single dot between parts is accepted.
    for (const QString& name : { QStringLiteral("alert(1)"), QStringLiteral("app..x"), QStringLiteral("1abc"),
             QStringLiteral("a b"), QString(300, QLatin1Char('a')) }) {
        // Built through QJsonDocument so that each name is escaped properly and reaches the name
        // check unchanged.
        const QString params = QString::fromUtf8(QJsonDocument(QJsonObject { { "handler", name } }).toJson());
        const QJsonObject answer = call(QStringLiteral("registPushUIEventHandler"), params);
        EXPECT_EQ(answer.value("callstatus").toString(), "error") << qPrintable(name);
        EXPECT_EQ(answer.value("errormsg").toString(), "invalid handler name");
    }
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
    // The refusals must leave the queue alone: the message from before them is delivered by the
    // first valid registration.
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"app.onPush\"}"));
    ASSERT_EQ(callbacksTo(QStringLiteral("app.onPush")).size(), 1);
    EXPECT_EQ(parse(callbacksTo(QStringLiteral("app.onPush"))[0].payload).value("action").toString(), "queued");
}

TEST_F(CommonJsApiTest, PushesAfterANavigationWaitForTheNextPagesFunction)
{
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"app.old\"}"));
    // Loading another page ends the registration made by the old one. Without that, the next
    // message would go out at once to "app.old", a function the new page may not have.
    container.loadURL(QUrl(QStringLiteral("https://other.example.com/")));
    api->ensureNotifyJsActionAndData(QStringLiteral("moved"), QStringLiteral("{}"));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());

    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"app.new\"}"));
    ASSERT_EQ(callbacksTo(QStringLiteral("app.new")).size(), 1);
    EXPECT_EQ(parse(callbacksTo(QStringLiteral("app.new"))[0].payload).value("action").toString(), "moved");
    // The callback is tied to the document loaded now, not to the one that was current when the
    // object was built.
    EXPECT_EQ(callbacksTo(QStringLiteral("app.new"))[0].document, container.currentDocument());
    EXPECT_TRUE(callbacksTo(QStringLiteral("app.old")).isEmpty());
}

// Unlike ensureNotifyJsActionAndData, this method does not queue. A message sent before
// registration is lost, and registering later does not bring it back.
TEST_F(CommonJsApiTest, DirectNotificationWithoutPushFunctionIsDropped)
{
    api->notifyJsActionAndDataObject(QStringLiteral("lost"), QStringLiteral("{}"));
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral("{\"handler\":\"onPush\"}"));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

TEST_F(CommonJsApiTest, HoverMethodsForwardTheContextToTheHoverHandler)
{
    const QStringList methods = { QStringLiteral("showHoverPreview"), QStringLiteral("hideHoverPreview"),
        QStringLiteral("getHoverPreviewStatus") };
    for (const QString& method : methods)
        EXPECT_TRUE(call(method).isEmpty()) << method.toStdString();

    // The same methods gave empty answers just before, so the handler is looked up at each call
    // and may be registered at any time after construction.
    api->setHandler(QStringLiteral("common.hoverhandler"), new HoverHandler(api, api));
    for (const QString& method : methods) {
        const QJsonObject result = call(method, QStringLiteral("{\"id\":\"r1\"}"));
        EXPECT_EQ(result.value("hover").toString(), method);
        EXPECT_EQ(result.value("id").toString(), "r1");
    }
}

TEST_F(CommonJsApiTest, MatchParamsAreNotSupported)
{
    const QJsonObject result = call(QStringLiteral("getMatchParams"), QStringLiteral("{\"x\":1}"));
    EXPECT_EQ(result.value("callstatus").toString(), "error");
    EXPECT_EQ(result.value("errormsg").toString(), "not support.");
}

TEST_F(CommonJsApiTest, InvokablesReachTheObjectAndTheHostWidgetGoesNullWithTheHost)
{
    QWidget* widget = nullptr;
    // invokeMethod returns false when the meta-object has no method with this name and these
    // argument types, so the assertion guards the exact signature. The object lives in this
    // thread, so the call is direct and the return value is there at once.
    ASSERT_TRUE(QMetaObject::invokeMethod(api, "GetHostWidget", Q_RETURN_ARG(QWidget*, widget)));
    EXPECT_EQ(widget, host.data());

    QString moduleName;
    ASSERT_TRUE(QMetaObject::invokeMethod(api, "GetModuleName", Q_RETURN_ARG(QString, moduleName)));
    EXPECT_EQ(moduleName, "pivra");
    ASSERT_TRUE(QMetaObject::invokeMethod(api, "NotifyJsHidePreview"));
    EXPECT_EQ(api->hidePreviewCalls, 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(api, "CallbackToJS", Q_ARG(QString, QStringLiteral("onEvent")),
        Q_ARG(QString, QStringLiteral("{\"v\":2}")), Q_ARG(bool, true)));
    ASSERT_EQ(callbacksTo(QStringLiteral("onEvent")).size(), 1);
    EXPECT_EQ(parse(callbacksTo(QStringLiteral("onEvent"))[0].payload).value("v").toInt(), 2);

    // The object outlives its host here. It must then report null instead of the old address,
    // which the local variable still holds until the next call overwrites it.
    delete host;
    ASSERT_TRUE(QMetaObject::invokeMethod(api, "GetHostWidget", Q_RETURN_ARG(QWidget*, widget)));
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(api->hostWidget(), nullptr);
}

// The page gets {"callstatus":"ok","result":{"id":"t1"}}: the map is nested under "result" and not
// merged with the status.
TEST_F(CommonJsApiTest, NotifyCallbackWrapsTheMapInTheOkShape)
{
    api->notifyCallback(QStringLiteral("onDone"), { { QStringLiteral("id"), QStringLiteral("t1") } });
    const QList<KxPageMessage> done = callbacksTo(QStringLiteral("onDone"));
    ASSERT_EQ(done.size(), 1);
    const QJsonObject answer = parse(done[0].payload);
    EXPECT_EQ(answer.value("callstatus").toString(), "ok");
    EXPECT_EQ(answer.value("result").toObject().value("id").toString(), "t1");
}

TEST_F(CommonJsApiTest, ModuleFacts)
{
    // The separators are normalised first, because the returned path may use the platform's own.
    EXPECT_EQ(QDir::fromNativeSeparators(api->getLocalStoragePath()),
        plax::dirs::officeData(false) + QStringLiteral("/pivra/localstorage.db"));
    EXPECT_EQ(api->getModuleVersion(), QStringLiteral(PIVRA_TEST_LIBRARY_VERSION));
    EXPECT_EQ(api->getFeedBackUrl(), "");
    EXPECT_EQ(api->createNewUrlWidget(QStringLiteral("https://x.test"), {}), nullptr);
}

// init() is not called, so these connections must come from construction. Signals sent in this
// thread arrive directly, which is why the list can be compared at once.
TEST_F(CommonJsApiTest, BatchDownloadSignalsReachTheDownloadSlots)
{
    DownloadFailInfo info;
    info.errorCode = 404;
    info.description = QStringLiteral("gone");
    control::emitBatchDownloadProgress(QStringLiteral("t1"), 40);
    control::emitBatchDownloadSuccess(QStringLiteral("t1"));
    control::emitBatchDownloadError(QStringLiteral("t2"), info);
    EXPECT_EQ(api->downloads,
        (QStringList {
            QStringLiteral("progress:t1:40"), QStringLiteral("success:t1"), QStringLiteral("error:t2:404:gone") }));

    // From another thread the calls are queued, which needs the argument types registered.
    api->downloads.clear();
    std::thread worker([info] {
        control::emitBatchDownloadProgress(QStringLiteral("t3"), 90);
        control::emitBatchDownloadError(QStringLiteral("t3"), info);
    });
    // Joining first means that both signals have been sent. Their slots run only when this thread
    // handles events, so the list is waited for, not read straight away.
    worker.join();
    EXPECT_TRUE(pivratest::waitFor([this] { return api->downloads.size() == 2; }));
    EXPECT_EQ(api->downloads, (QStringList { QStringLiteral("progress:t3:90"), QStringLiteral("error:t3:404:gone") }));
}

TEST_F(CommonJsApiTest, UserInfoNotifierIsConnectedWhenTheApplicationGivesOne)
{
    KUserInfoNotifier* notifier = KCoreApplication::instance()->userInfoNotifier();
    ASSERT_NE(notifier, nullptr);
    // Disconnecting succeeds only where a connection was made.
    EXPECT_TRUE(
        QObject::disconnect(notifier, &KUserInfoNotifier::userInfoChange, api, &KPivraCommonJsApi::onUserInfoChange));

    // The notifier is asked for during construction, so the second object has to be built while
    // the switch is off.
    KCoreApplication::instance()->setUserInfoNotifierAvailable(false);
    TestCommonJsApi other(&container, nullptr);
    EXPECT_FALSE(QObject::disconnect(
        notifier, &KUserInfoNotifier::userInfoChange, &other, &KPivraCommonJsApi::onUserInfoChange));
    // The application object is shared with other tests, so the switch must go back. The check
    // above is an EXPECT, so this line is reached even if it fails.
    KCoreApplication::instance()->setUserInfoNotifierAvailable(true);
}

} // namespace

#include "kpivracommonjsapitest.moc"
