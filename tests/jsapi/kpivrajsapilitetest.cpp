/*
 * Calls the lite JS API object from a page whose container lies in a host main window, and
 * compares most answers as compact JSON text, so that one string states the whole answer. Effects
 * outside the answer are read from the app runner's runs, the pay dialog and telemetry records,
 * and the messages that document pages received. Apps, plug-ins, the runner, the window list and
 * the fonts folder are shared state that outlives a test, so SetUp resets them before it builds
 * the object. SetUp also calls init(), so each test starts with the handlers registered and adds
 * only the apps, plug-ins, account or pages it needs.
 */
#include "jsapi/kpivrajsapilite.h"

#include "control/appscontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/plaxcontrol.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "control/themecontrol.h"
#include "jsapi/handlers/kpivracommonutilhandler.h"
#include "jsapi/handlers/kpivrajsliteutilhandler.h"
#include "jsapi/handlers/kxpivraresourcelitehandler.h"
#include "plax/plaxdirs.h"
#include "qlolite/kappcontext.h"
#include "qlolite/kxjsapiskinhandler.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskapprunner.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskvympage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// An empty map becomes "{}", which is what the cases named "no arguments" send.
QString json(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Compact JSON text with sorted keys, so that a failed comparison prints readable text.
std::string show(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The values are strings here, so a telemetry field prints as "resid":"7" with quotes. The
// QVariantMap overload below keeps numbers and booleans as they are.
std::string show(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return show(object);
}

std::string show(const QVariantMap& map)
{
    return show(QJsonObject::fromVariantMap(map));
}

KVeskApplication* app()
{
    return KVeskApplication::instance();
}

KVeskAppRunner* runner()
{
    return app()->ownAppRunner();
}

// Makes the folders too, and writes four bytes that are no real font. When such a file counts as
// an existing font, it can only be because of its name and place.
bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("font") == 4;
}

QString fontsFolder()
{
    return plax::dirs::officeHome() + QStringLiteral("/pivraFonts");
}

// The lite object of a consumer whose module name has underscores; counts the shop hook.
class ConsumerJsApi : public KPivraJsApiLite {
    Q_OBJECT
public:
    using KPivraJsApiLite::KPivraJsApiLite;
    // The underscores let the pay window test tell two uses of the name apart: telemetry gets
    // "store_lite_demo", the dialog gets "store-lite-demo".
    QString getModuleName() override { return QStringLiteral("store_lite_demo"); }
    void beforeOpenPivraResourceShop() override { ++shopHookCalls; }
    // Gives null until a test sets makesWidgets, so that both outcomes of navigateOnNewWidget can
    // be reached. The object name carries the URL, which lets the test see what was passed in.
    QWidget* createNewUrlWidget(const QString& url, const QVariantMap&) override
    {
        if (!makesWidgets)
            return nullptr;
        made = new QWidget;
        made->setObjectName(url);
        return made;
    }
    int shopHookCalls = 0;
    bool makesWidgets = false;
    // A QPointer, so that the test can see the widget being deleted when its window is closed.
    QPointer<QWidget> made;
};

// A handler that is registered under the skin prefix but is no skin handler.
class OtherHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    using KxWebViewJSApiHandler::KxWebViewJSApiHandler;
public slots:
    void getSkinColorConfig(KxWebViewJSContext& ctx) { ctx.result()["other"] = true; }
};

// The lite object on a container inside a host main window, with the stand-in core library and a
// base library without network service, and nothing known to the app or plug-in managers.
class JsApiLiteTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearKpivracorelite();
        control::clearApps();
        control::clearPlugins();
        control::setAppManagerAvailable(true);
        control::setUrlCheck({});
        runner()->clearRuns();
        // A test may have replaced the runner, so the application's own one is put back before
        // anything is opened.
        app()->restoreAppRunner();
        app()->setMainWindows({});
        QDir(fontsFolder()).removeRecursively();
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivracorelite")));
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase_nonetwork")));

        // The window comes first because the container is created inside it. The pay window test
        // relies on this: the object must find this window as the parent for the dialog.
        window = std::make_unique<KVeskMainWindow>();
        container = new KxWebViewContainer(window.get());
        api = new ConsumerJsApi(container, container);
        api->init();
    }
    void TearDown() override
    {
        // SetUp resets this state as well; putting it back here keeps a replaced runner, a URL
        // check or font files from reaching tests that do not use this fixture.
        window.reset();
        app()->setMainWindows({});
        app()->restoreAppRunner();
        control::setUrlCheck({});
        QDir(fontsFolder()).removeRecursively();
    }

    // Gives the answer exactly as the page receives it. Use it where the raw text matters, because
    // answer() and call() turn unparsable text into an empty object.
    QString callText(const QString& method, const QVariantMap& args = {})
    {
        return container->callFromPage(method, json(args));
    }
    QJsonObject answer(const QString& method, const QVariantMap& args = {}) { return parse(callText(method, args)); }
    // The answer as compact JSON text with sorted keys.
    std::string call(const QString& method, const QVariantMap& args = {}) { return show(answer(method, args)); }

    // Both parts are needed: the shop information test shows that the plug-in without the app
    // still counts as unavailable.
    static void makeShopAvailable()
    {
        control::addPlugin(QStringLiteral("kpivraresource"));
        control::addApp(QStringLiteral("pivraresourceshop"));
    }

    std::unique_ptr<KVeskMainWindow> window;
    KxWebViewContainer* container = nullptr;
    ConsumerJsApi* api = nullptr;
};

TEST_F(JsApiLiteTest, RegistersItsThreeHandlersInOrderAndReachesThemByDottedNames)
{
    QStringList created;
    // QObject keeps its children in the order they were added, so the class names come out in
    // order of creation.
    for (QObject* child : api->children()) {
        if (qobject_cast<KxWebViewJSApiHandler*>(child))
            created << QString::fromLatin1(child->metaObject()->className());
    }
    // Only the first three are compared, so handlers added after them do not matter here.
    EXPECT_EQ(created.mid(0, 3).join(',').toStdString(),
        "KxPivraResourceLiteHandler,KPivraJsLiteUtilHandler,KPivraCommonUtilHandler");
    // findHandler takes a full method name and matches its prefix. The method "x" need not exist.
    EXPECT_TRUE(qobject_cast<KxPivraResourceLiteHandler*>(api->findHandler("common.pivraresource.x").second));
    EXPECT_TRUE(qobject_cast<KPivraJsLiteUtilHandler*>(api->findHandler("pivra.util.x").second));
    EXPECT_TRUE(qobject_cast<KPivraCommonUtilHandler*>(api->findHandler("common.util.x").second));
    EXPECT_EQ(control::createdHandlerNames().join(',').toStdString(),
        "common.payment,common.event,common.plugin,pivra.vesk.ai")
        << "the common object's handlers stay in place";

    // Real answers show that calls arrive as well. The shapes differ: the error of "common.util"
    // stands at the top level, while "pivra.util" puts it inside "result".
    EXPECT_EQ(call("common.util.canOpenApp"), R"({"callstatus":"error","errormsg":"appId can not be empty."})");
    EXPECT_EQ(call("pivra.util.openVeskPluginPage", { { "type", "pluginpage" } }),
        R"({"result":{"callstatus":"error","errormsg":"plugin name can not be empty."}})");
    EXPECT_EQ(
        answer("common.pivraresource.getOpenSplitResourceShopMode", { { "appId", "writerapp" } })["callstatus"], "ok");
}

TEST_F(JsApiLiteTest, FontsAreInstalledFamiliesOrPlainNamedFilesOfTheFontsFolder)
{
    const QStringList families = QFontDatabase().families();
    ASSERT_FALSE(families.isEmpty()) << "the machine has no fonts";
    const QString family = families.first();
    const QString otherCase = family.toUpper() != family ? family.toUpper() : family.toLower();
    // The two spellings must differ, or the expected map below would hold one key with both true
    // and false.
    ASSERT_NE(otherCase, family);

    // One file lies in the fonts folder, one in a folder below it and one beside it. The last two
    // exist, so "../Outside" and "sub/Inner" can only be answered false because of the form of the
    // name, not because the file is absent.
    ASSERT_TRUE(touch(fontsFolder() + QStringLiteral("/PivraDemoFace.ttf")));
    ASSERT_TRUE(touch(fontsFolder() + QStringLiteral("/sub/Inner.ttf")));
    ASSERT_TRUE(touch(plax::dirs::officeHome() + QStringLiteral("/Outside.ttf")));

    const QVariantList names { family, otherCase, QStringLiteral("PivraDemoFace"), QStringLiteral("pivrademoface"),
        QStringLiteral("NoSuchFace"), QStringLiteral("../Outside"), QStringLiteral("sub/Inner"),
        QStringLiteral("sub\\Inner"), QString() };
    const QJsonObject found = answer(QStringLiteral("checkFontsExist"), { { "fontNames", names } });
    // Each requested name becomes a key with its own result, the empty name included, and there is
    // no "callstatus" around them.
    QJsonObject expected { { family, true }, { otherCase, false }, { "PivraDemoFace", true },
        { "pivrademoface", false }, { "NoSuchFace", false }, { "../Outside", false }, { "sub/Inner", false },
        { "sub\\Inner", false }, { "", false } };
    EXPECT_EQ(show(found), show(expected))
        << "families match case-sensitively; only plain names are probed in the fonts folder";

    EXPECT_EQ(call(QStringLiteral("checkFontsExist"), { { "fontNames", QVariantList() } }), "{}");
    // Checked as raw text too, because the parsed form would also print "{}" for text that is not
    // JSON.
    EXPECT_EQ(callText(QStringLiteral("checkFontsExist"), { { "fontNames", QVariantList() } }).toStdString(), "{}");
    // A missing list is an error, while an empty list is a valid question with an empty answer.
    EXPECT_EQ(call(QStringLiteral("checkFontsExist"), { { "names", names } }),
        R"({"callstatus":"error","errormsg":"input json invalid. no fontNames."})");
}

TEST_F(JsApiLiteTest, SkinMethodsAnswerThroughTheSkinHandlerOnly)
{
    EXPECT_EQ(call(QStringLiteral("getSkinColorConfig")), "{}") << "nothing without a skin handler";

    // The prefix alone is not enough: a handler of another type under "common.skin" is passed over
    // and the answer stays empty.
    api->setHandler(QStringLiteral("common.skin"), new OtherHandler(api, api));
    EXPECT_EQ(call(QStringLiteral("getSkinHintConfig")), "{}") << "a handler that is no skin handler";

    control::setSkinName(QStringLiteral("dark"));
    // Registering under the same name again takes the place of the other handler. Each answer
    // names the method that was called, so two swapped methods would show.
    api->setHandler(QStringLiteral("common.skin"), new KxJSApiSkinHandler(api, api));
    EXPECT_EQ(call(QStringLiteral("getSkinColorConfig")),
        R"({"callstatus":"ok","result":{"method":"getSkinColorConfig","skinName":"dark"}})");
    EXPECT_EQ(call(QStringLiteral("getSkinHintConfig")),
        R"({"callstatus":"ok","result":{"method":"getSkinHintConfig","skinName":"dark"}})");
}

TEST_F(JsApiLiteTest, ResourceShopInfoFollowsPluginAndApp)
{
    // The page reads "shop" and "taskpane" separately. "result" turns true along with "shop",
    // while "taskpane" stays false even when both the plug-in and the app are there.
    const char* unavailable = R"({"result":false,"shop":false,"taskpane":false})";
    EXPECT_EQ(call(QStringLiteral("getPivraResourceShopInfo")), unavailable);
    control::addPlugin(QStringLiteral("kpivraresource"));
    EXPECT_EQ(call(QStringLiteral("getPivraResourceShopInfo")), unavailable) << "plug-in without the shop app";
    control::addApp(QStringLiteral("pivraresourceshop"));
    EXPECT_EQ(call(QStringLiteral("getPivraResourceShopInfo")), R"({"result":true,"shop":true,"taskpane":false})");
}

// Several calls break more than one rule at once, and the message shows which check comes first.
// The first call asks for the task pane, has no shop and gives no entry, yet the task pane is what
// gets reported.
TEST_F(JsApiLiteTest, ResourceShopChecksTaskpaneThenAvailabilityThenEntry)
{
    const QString open = QStringLiteral("openPivraResourceShop");
    EXPECT_EQ(call(open, { { "type", "taskpane" } }), R"({"message":"taskpane cannot use","result":false})");
    EXPECT_EQ(call(open), R"({"message":"plugin cannot use","result":false})");
    makeShopAvailable();
    EXPECT_EQ(call(open, { { "type", "taskpane" }, { "entry", "ribbon" } }),
        R"({"message":"taskpane cannot use","result":false})")
        << "even when the shop is available";
    // A type other than "taskpane" is let through and gets as far as the entry check.
    EXPECT_EQ(call(open, { { "type", "page" } }), R"({"message":"entry cannot be empty","result":false})");
    // None of the refusals so far may have run the hook; it belongs after the last argument check.
    EXPECT_EQ(api->shopHookCalls, 0);

    // Without a runner the app cannot be started. The arguments were fine, so the message is
    // empty, and the hook has already run, which shows that it comes before the host is asked.
    app()->replaceAppRunner(nullptr);
    EXPECT_EQ(call(open, { { "entry", "ribbon" } }), R"({"message":"","result":false})") << "the host refused";
    EXPECT_EQ(api->shopHookCalls, 1);
}

TEST_F(JsApiLiteTest, ResourceShopRequestDefaultsAndPopupFlag)
{
    makeShopAvailable();
    // The default app type is the running application's name in lower case, so it is worked out
    // here instead of being written down.
    const QString appType = QCoreApplication::applicationName().toLower();
    struct Case {
        const char* what;
        QVariantMap args;
        QVariantMap request;
    };
    // The page writes "apptype" but the request says "appType". "forcePopupMode" is passed on only
    // when it is exactly "1"; with "true" the key is left out altogether.
    const Case cases[] = {
        { "defaults", { { "entry", "ribbon" } },
            { { "entry", "ribbon" }, { "action", "home" }, { "appType", appType } } },
        { "given", { { "entry", "menu" }, { "action", "search" }, { "apptype", "calvo" }, { "forcePopupMode", "1" } },
            { { "entry", "menu" }, { "action", "search" }, { "appType", "calvo" }, { "forcePopupMode", "1" } } },
        { "popup flag other than 1", { { "entry", "ribbon" }, { "forcePopupMode", "true" } },
            { { "entry", "ribbon" }, { "action", "home" }, { "appType", appType } } },
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the single run found below belongs to this case.
        runner()->clearRuns();
        EXPECT_EQ(call(QStringLiteral("openPivraResourceShop"), c.args), R"({"message":"","result":true})") << c.what;
        // Pending events are handled before the runs are read, so that a start that was only
        // posted is counted too.
        QCoreApplication::processEvents();
        ASSERT_EQ(runner()->runs().size(), 1) << c.what;
        EXPECT_EQ(runner()->runs().first().appId.toStdString(), "pivraresourceshop") << c.what;
        EXPECT_EQ(runner()->runs().first().params.toStdString(), show(c.request)) << c.what;
    }
    // The hook ran once for each of the three successful calls.
    EXPECT_EQ(api->shopHookCalls, 3);
}

TEST_F(JsApiLiteTest, OpenPivraPageReportsSuccessOnlyForAnOpenedPage)
{
    struct Case {
        const char* what;
        QVariantMap args;
        const char* answer;
    };
    // Each failure has a message of its own, so a page can tell a bad argument from a load that
    // failed. The last case passes the argument checks and fails only when the plug-in page is to
    // be loaded.
    const Case cases[] = {
        { "no arguments", {}, R"({"message":"args empty","result":false})" },
        { "popup", { { "openmode", "popup" }, { "appId", "storepages" }, { "entry", "home" } },
            R"({"message":"","result":true})" },
        { "popup without entry", { { "openmode", "popup" }, { "appId", "storepages" } },
            R"({"message":"entry cannot be empty","result":false})" },
        { "unknown open mode", { { "openmode", "sidebar" }, { "appId", "storepages" } },
            R"({"message":"open mode is not supported","result":false})" },
        { "embedded without plug-in name", { { "openmode", "emedd" }, { "type", "pluginpage" } },
            R"({"message":"pluginName cannot be empty","result":false})" },
        { "embedded load that cannot start", { { "openmode", "emedd" }, { "pluginName", "kstorepages" } },
            R"({"message":"OpenPluginPivraCommonPage failed","result":false})" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(QStringLiteral("openPivraPage"), c.args), c.answer) << c.what;
    QCoreApplication::processEvents();
    // Read once after the whole table: of the six calls, only the complete popup request may have
    // started an app.
    ASSERT_EQ(runner()->runs().size(), 1);
    EXPECT_EQ(runner()->runs().first().appId.toStdString(), "storepages");
}

TEST_F(JsApiLiteTest, PageEnabledAnswersItsStateAsJsonText)
{
    control::addPlugin(QStringLiteral("kstorepages"));
    control::addApp(QStringLiteral("storepages"));
    struct Case {
        const char* what;
        QVariantMap args;
        const char* answer;
    };
    // "result" holds JSON as text inside a string, so a page has to parse it a second time. "code"
    // repeats the inner "ret". An unknown app still reports the open mode "popup", while the
    // resource shop itself gets an empty mode.
    const Case cases[] = {
        { "no arguments", {}, R"({"code":false,"result":"args empty"})" },
        { "known app", { { "pluginName", "kstorepages" }, { "appId", "storepages" } },
            R"({"code":true,"result":"{\"openmode\":\"popup\",\"ret\":true}"})" },
        { "unknown app", { { "pluginName", "kstorepages" }, { "appId", "nosuchapp" } },
            R"({"code":false,"result":"{\"openmode\":\"popup\",\"ret\":false}"})" },
        { "the resource shop itself", { { "pluginName", "kpivraresource" }, { "appId", "pivraresourceshop" } },
            R"({"code":false,"result":"{\"openmode\":\"\",\"ret\":false}"})" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(QStringLiteral("getPivraPageEnabled"), c.args), c.answer) << c.what;
}

TEST_F(JsApiLiteTest, PayWindowOpensForCheckedUrlsWithTheHyphenatedModuleName)
{
    control::AccountState account;
    account.userId = QStringLiteral("u-42");
    control::setAccountState(account);
    // The query holds an encoded space, which separates two uses of the URL: the dialog must get
    // the text unchanged, while telemetry must get the decoded value "top bar".
    const QString url = QStringLiteral("https://pay.store.test/win?csource=ribbon&position=top%20bar");
    // Holds a number and leaves out some fields on purpose. The event must carry 7 as the text "7"
    // and the absent fields as empty strings.
    const QVariantMap reportInfo { { "vip_type", "gold" }, { "resid", 7 }, { "win_type", "full" } };
    const QVariantMap args { { "url", url }, { "bReport", true }, { "reportInfo", reportInfo } };

    EXPECT_EQ(call(QStringLiteral("openPivraUnifyPayDlg"), args), "{}") << "nothing is answered";

    const QList<control::PayDialogCall> calls = control::payDialogCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].url.toStdString(), url.toStdString());
    EXPECT_EQ(calls[0].moduleName.toStdString(), "store-lite-demo");
    EXPECT_EQ(calls[0].parent.data(), window.get()) << "the main window the object lies in";
    EXPECT_EQ(calls[0].jsApi.data(), api);
    EXPECT_EQ(show(calls[0].args), show(args));

    const QList<control::TelemetryEvent> events = control::eventsNamed(QStringLiteral("pivra_pay_win_show"));
    ASSERT_EQ(events.size(), 1);
    // "mod_name" keeps the underscores. "csource" and "position" come from the URL's query,
    // "userid" from the account state set above, and "vip_type", "resid" and "win_type" from the
    // page's report data.
    const QMap<QString, QString> expected { { "mod_name", "store_lite_demo" }, { "vip_type", "gold" }, { "resid", "7" },
        { "res_type", "" }, { "respid", "" }, { "reason", "" }, { "win_type", "full" }, { "userid", "u-42" },
        { "side", "web" }, { "csource", "ribbon" }, { "position", "top bar" } };
    QMap<QString, QString> posted = events[0].params;
    posted.remove(QStringLiteral("component")); // a common field of every event
    EXPECT_EQ(show(posted), show(expected));
    EXPECT_EQ(events[0].probability, 1);

    // Clears the events only. The dialog records keep adding up, which is why three calls are
    // expected at the end.
    control::clearEvents();
    // Asks for a report without any report data and with a URL that has no query; the event must
    // still be sent.
    call(QStringLiteral("openPivraUnifyPayDlg"), { { "url", "https://pay.store.test/win" }, { "bReport", true } });
    ASSERT_EQ(control::eventsNamed(QStringLiteral("pivra_pay_win_show")).size(), 1);
    const QMap<QString, QString> plain = control::eventsNamed(QStringLiteral("pivra_pay_win_show"))[0].params;
    EXPECT_FALSE(plain.contains("csource") || plain.contains("position")) << "query items only when present";
    // Without "bReport" the dialog opens all the same, but the number of events stays at one.
    call(QStringLiteral("openPivraUnifyPayDlg"), { { "url", "https://pay.store.test/win" } });
    EXPECT_EQ(control::eventsNamed(QStringLiteral("pivra_pay_win_show")).size(), 1) << "reported only when asked";
    EXPECT_EQ(control::payDialogCalls().size(), 3);
}

TEST_F(JsApiLiteTest, PayWindowNeedsOnlyAUrl)
{
    // The store's own page decides what the pay window shows; the URL check is the restricted object's.
    control::setUrlCheck([](const QString&) { return false; });
    const QVariantMap missing[] = {
        {},
        { { "bReport", true } },
        { { "url", "" }, { "bReport", true } },
    };
    // A missing URL and an empty one are treated alike: no dialog and no event, even when a report
    // was asked for, and the page is told nothing.
    for (const QVariantMap& args : missing)
        EXPECT_EQ(call(QStringLiteral("openPivraUnifyPayDlg"), args), "{}") << show(args);
    EXPECT_TRUE(control::payDialogCalls().isEmpty());
    EXPECT_TRUE(control::eventsNamed(QStringLiteral("pivra_pay_win_show")).isEmpty());

    call(QStringLiteral("openPivraUnifyPayDlg"), { { "url", "https://elsewhere.test/pay" }, { "bReport", true } });
    ASSERT_EQ(control::payDialogCalls().size(), 1);
    EXPECT_EQ(control::payDialogCalls()[0].url, "https://elsewhere.test/pay");
    EXPECT_EQ(control::eventsNamed(QStringLiteral("pivra_pay_win_show")).size(), 1);

    EXPECT_EQ(control::payDialogCalls().size(), 1);
}

TEST_F(JsApiLiteTest, AccountMethodsAnswerFromTheSignedInAccount)
{
    // Fills in the user id and cookie even when nobody is signed in. An answer that looked at
    // those fields without checking the login state would then give them away and fail the test.
    const auto accountOf = [](bool available, bool loggedIn) {
        control::AccountState account;
        account.available = available;
        account.loggedIn = loggedIn;
        account.userId = QStringLiteral("u-42");
        account.loginCookieText = QStringLiteral("sid=abc;uid=u-42");
        return account;
    };
    const char NotLoggedIn[] = R"({"callstatus":"error","errormsg":"not logged in"})";
    // The login check itself never fails: signed out is a plain false with status "ok". The other
    // two methods have nothing to return then, so they answer with an error. In the last row the
    // account says it is logged in, but the missing service outweighs that.
    const struct {
        const char* what;
        control::AccountState account;
        const char* loggedIn;
        const char* cookie;
        const char* info;
    } cases[] = {
        { "signed in", accountOf(true, true), R"({"callstatus":"ok","result":true})",
            R"({"callstatus":"ok","result":"sid=abc;uid=u-42"})",
            R"({"callstatus":"ok","result":{"isLogin":true,"userId":"u-42"}})" },
        { "signed out", accountOf(true, false), R"({"callstatus":"ok","result":false})", NotLoggedIn, NotLoggedIn },
        { "no account service", accountOf(false, true), R"({"callstatus":"ok","result":false})", NotLoggedIn,
            NotLoggedIn },
    };
    for (const auto& c : cases) {
        control::setAccountState(c.account);
        EXPECT_EQ(call(QStringLiteral("checkUserLogin")), c.loggedIn) << c.what;
        EXPECT_EQ(call(QStringLiteral("getUserInfoCookie")), c.cookie) << c.what;
        EXPECT_EQ(call(QStringLiteral("getUserLoginInfo")), c.info) << c.what;
    }
}

TEST_F(JsApiLiteTest, NavigateOnNewWidgetShowsTheConsumersWidgetAsAWindow)
{
    const char NoWebUrl[] = R"({"callstatus":"error","errormsg":"not an http(s) url"})";
    // The scheme is checked before a widget is asked for: a missing URL and a "javascript:" one
    // get this error, while a valid URL gets as far as the missing widget below.
    EXPECT_EQ(call(QStringLiteral("navigateOnNewWidget")), NoWebUrl);
    EXPECT_EQ(call(QStringLiteral("navigateOnNewWidget"), { { "url", "javascript:alert(1)" } }), NoWebUrl);
    EXPECT_EQ(call(QStringLiteral("navigateOnNewWidget"), { { "url", "https://store.test/page" } }),
        R"({"callstatus":"error","errormsg":"no window for the url"})");

    // From here on createNewUrlWidget gives a widget without a parent, which has to be shown as a
    // window of its own.
    api->makesWidgets = true;
    EXPECT_EQ(call(QStringLiteral("navigateOnNewWidget"), { { "url", "https://store.test/page" } }),
        R"({"callstatus":"ok"})");
    ASSERT_TRUE(api->made);
    EXPECT_EQ(api->made->objectName(), "https://store.test/page");
    EXPECT_TRUE(api->made->isWindow());
    EXPECT_TRUE(api->made->isVisible());
    api->made->close();
    // Deferred deletion normally waits for control to return to the event loop, which does not
    // happen within a test body, so these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(api->made) << "closing the window deletes it";
}

TEST_F(JsApiLiteTest, ComponentMessageGoesToTheFirstDocumentPageOfItsType)
{
    // The next few windows are obstacles that the search has to pass: one without a central area,
    // one that is destroyed, and one whose page has the right type but another class.
    auto noCentralArea = std::make_unique<KVeskMainWindow>();
    noCentralArea->removeCentralArea();
    auto gone = std::make_unique<KVeskMainWindow>();
    KVeskMainWindow other, first, second;
    new KVeskPage(KVeskPluginWidget::CalvoDocument, other.centralArea());
    // The first window holds a writer and a calvo page, the second a later calvo page and the only
    // slidra page. This way the test covers both taking the first match and searching on into a
    // later window.
    auto* writer = new KVeskVymPage(KVeskPluginWidget::WriterDocument, first.centralArea());
    auto* calvo = new KVeskVymPage(KVeskPluginWidget::CalvoDocument, first.centralArea());
    auto* laterCalvo = new KVeskVymPage(KVeskPluginWidget::CalvoDocument, second.centralArea());
    auto* slidra = new KVeskVymPage(KVeskPluginWidget::SlidraDocument, second.centralArea());
    // The order is part of the test: the obstacles come before the windows with usable pages, so a
    // search that stopped or crashed at one of them would never reach those.
    app()->setMainWindows({ gone.get(), noCentralArea.get(), &other, &first, &second });
    // Destroyed only after it was put in the list, so the search has to cope with a window that
    // has gone in the meantime.
    gone.reset();

    // One value of each kind, because the page receives strings only: 3 becomes "3", true becomes
    // "true", lists and maps become compact JSON text, and null becomes "". The caller's
    // "funcEntry" is overwritten with "kpivrajsapi".
    const QVariantMap data { { "action", "refresh" }, { "count", 3 }, { "on", true }, { "funcEntry", "page" },
        { "nested", QVariantMap { { "a", 1 } } }, { "list", QVariantList { 1 } }, { "none", QVariant() } };
    const QString notify = QStringLiteral("notifyComponentMsg");
    EXPECT_EQ(call(notify, { { "targetPage", "calvo" }, { "data", data } }), R"({"result":true})");
    ASSERT_EQ(calvo->appcenterMessages().size(), 1);
    EXPECT_EQ(show(calvo->appcenterMessages().first()),
        R"({"action":"refresh","count":"3","funcEntry":"kpivrajsapi","list":"[1]","nested":"{\"a\":1}","none":"","on":"true"})");
    EXPECT_TRUE(laterCalvo->appcenterMessages().isEmpty()) << "only the first window's page";

    // Without any data the message is still sent, holding just the "funcEntry" that the object
    // adds.
    EXPECT_EQ(call(notify, { { "targetPage", "writer" } }), R"({"result":true})");
    ASSERT_EQ(writer->appcenterMessages().size(), 1);
    EXPECT_EQ(show(writer->appcenterMessages().first()), R"({"funcEntry":"kpivrajsapi"})");
    EXPECT_EQ(call(notify, { { "targetPage", "slidra" } }), R"({"result":true})");
    EXPECT_EQ(slidra->appcenterMessages().size(), 1) << "found in a later window";

    // Target names must match exactly: another letter case, a page type that is no document, a
    // number and an empty name all find nothing, although a matching calvo page is open.
    for (const char* target : { "Calvo", "pluginpage", "4", "" })
        EXPECT_EQ(call(notify, { { "targetPage", target }, { "data", data } }), R"({"result":false})") << target;
    app()->setMainWindows({ &other });
    EXPECT_EQ(call(notify, { { "targetPage", "calvo" } }), R"({"result":false})")
        << "a page of the type that is no document page";
    // The refused calls after the first one must not have reached the page, so its message count
    // is still one.
    EXPECT_EQ(calvo->appcenterMessages().size(), 1);
}

} // namespace

#include "kpivrajsapilitetest.moc"
