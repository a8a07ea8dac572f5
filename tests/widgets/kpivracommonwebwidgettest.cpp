#include "base/ktesthooks.h"
#include "control/kpivracorelitecontrol.h"
#include "control/plaxcontrol.h"
#include "control/recorder.h"
#include "control/userinfocontrol.h"
#include "control/webviewcontrol.h"
#include "coreapp/kdomainmgr.h"
#include "plax/plaxdirs.h"
#include "qlolite/kcefcacheloadingwidget.h"
#include "qlolite/kpluginmanager.h"
#include "qlolite/kskin.h"
#include "qlolite/kxheadlessbrowserwidget.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewhost.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "widgets/kpivrawebwidgetlite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStackedLayout>

#include <memory>

namespace {

const QString kMainUrl = QStringLiteral("http://127.0.0.1:9/store/index.html");

using TestApi = pivratest::StubJsApi;

class TestWidget : public KPivraWebWidgetLite {
    Q_OBJECT
public:
    explicit TestWidget(QWidget* parent = nullptr)
        : KPivraWebWidgetLite(parent, QStringLiteral("testshop"), static_cast<pivra::base::KPivraWidgetType>(7))
    {
    }
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        return new TestApi(view, this);
    }
    using KPivraCommonWebWidget::callOnLoadFinish;
    using KPivraCommonWebWidget::getErrorPage;
};

class WebWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        pivra::testhooks::setNow([this] { return now; });
        KDomainMgr::setDomainUrl(QStringLiteral("home"), QStringLiteral("http://127.0.0.1:9"));
        control::clearRecords();
        control::clearWebView();
    }
    void TearDown() override
    {
        widget.reset();
        pivra::testhooks::setNow(nullptr);
    }

    // A shown widget whose browser has been created and whose main page load has been reported.
    TestWidget* makeWidget(const QString& pageUrl = kMainUrl)
    {
        widget.reset(new TestWidget);
        widget->resize(320, 240);
        widget->show();
        widget->init(pageUrl, QStringLiteral("app1"), false, KxWebViewCefJsApiDefault);
        settle();
        return widget.get();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QStringList callbackNames() const
    {
        QStringList names;
        for (const KxPageMessage& m : widget->container()->pageCallbacks())
            names.append(m.function);
        return names;
    }

    QList<KxPageMessage> callbacksTo(const QString& name) const
    {
        QList<KxPageMessage> found;
        for (const KxPageMessage& m : widget->container()->pageCallbacks()) {
            if (m.function == name)
                found.append(m);
        }
        return found;
    }

    static QStringList failureReasons()
    {
        QStringList reasons;
        for (const auto& event : control::eventsNamed(QStringLiteral("pivra_common_webpage_perf"))) {
            if (event.params.value("load_type") == QLatin1String("webloadfai"))
                reasons.append(event.params.value("error_reason"));
        }
        return reasons;
    }

    static int successReports()
    {
        int count = 0;
        for (const auto& event : control::eventsNamed(QStringLiteral("pivra_common_webpage_perf")))
            count += event.params.value("load_type") == QLatin1String("webloadsuc") ? 1 : 0;
        return count;
    }

    QWidget* currentPage() const { return qobject_cast<QStackedLayout*>(widget->layout())->currentWidget(); }
    bool browserShown() const { return currentPage() == widget->container()->browserWidget(); }
    QString currentUrl() const { return widget->container()->currentUrl().toString(); }
    QString errorPageUrl() const { return widget->getErrorPage().toString(); }

    std::unique_ptr<TestWidget> widget;
    qint64 now = 1800000000000LL;
};

TEST_F(WebWidgetTest, InitCreatesTheBrowserWithTheStoreSettings)
{
    control::PlaxValues values = control::plaxValues();
    values.dunqValues.insert(QStringLiteral("vymoffice/plugins/webwidget/timeout"), 5000);
    control::setPlaxValues(values);
    makeWidget();

    const auto creations = control::browserCreations();
    ASSERT_EQ(creations.size(), 1);
    EXPECT_EQ(creations[0].url, kMainUrl);
    EXPECT_EQ(creations[0].linkClickPolicy, 1);
    EXPECT_EQ(creations[0].customHeaderPolicy, 1);
    EXPECT_EQ(creations[0].proxyType, static_cast<int>(QNetworkProxy::DefaultProxy));
    EXPECT_EQ(creations[0].proxyHost, QString());
    EXPECT_EQ(creations[0].proxyPort, 0);
    const QString cacheDir = QDir::toNativeSeparators(plax::dirs::morvaneHome() + "/vym/addons/data/win-i386/pivras");
    EXPECT_EQ(creations[0].cacheDir, cacheDir);
    EXPECT_TRUE(QDir(cacheDir).exists());
    EXPECT_EQ(creations[0].cookiePath, QString());

    QWidget* browser = widget->container()->browserWidget();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->property("EnableMouseDownEditMenu").toBool());
    EXPECT_TRUE(browser->property("ResetCocoaMenuBar").toBool());
    EXPECT_TRUE(KxWebViewHost::instance()->instances(QStringLiteral("PivraPage")).contains(widget->container()));
    EXPECT_EQ(widget->property("qtspyName").toString(), "PivraCommonWebWidget");
    EXPECT_EQ(widget->GetWidgetType(), 7);
    EXPECT_EQ(
        control::findLogLines("KPivraCommonWebWidget", "[testshop] init appid: app1, url: " + kMainUrl).size(), 1);

    widget->onLoadedTimeout();
    EXPECT_EQ(control::findLogLines("KPivraCommonWebWidget",
                  "[testshop] onLoadedTimeout timeout: 5000ms, url: " + kMainUrl + ", status: loading")
                  .size(),
        1);
    EXPECT_EQ(failureReasons(), QStringList { "timeout 5000" });
}

TEST_F(WebWidgetTest, QueuedCallbacksReachThePageInCallOrderOnceItIsReady)
{
    makeWidget();
    widget->callbackToJS(QStringLiteral("first"), QStringLiteral("{\"n\":1}"), true);
    widget->callbackToJS(QStringLiteral("second"), QStringLiteral("{\"n\":2}"));
    widget->callbackToJS(QStringLiteral("third"), QVariantMap { { "n", 3 } });
    widget->NotifyDisplay();
    EXPECT_EQ(callbackNames(), QStringList());

    widget->onScriptReady();
    EXPECT_EQ(callbackNames(), (QStringList { "first", "second", "third" }));
    EXPECT_EQ(callbacksTo("third")[0].payload, "{\"n\":3}");

    widget->callbackToJS(QStringLiteral("fourth"), QStringLiteral("{}"));
    EXPECT_EQ(callbackNames(), (QStringList { "first", "second", "third", "fourth" }));
    // Asked before the page was ready: never sent, not even now.
    EXPECT_TRUE(callbacksTo("notifyDisplay").isEmpty());
    widget->NotifyDisplay();
    EXPECT_EQ(callbacksTo("notifyDisplay").size(), 1);
}

TEST_F(WebWidgetTest, SkinChangesReachThePageAtOnceAndRefreshTheWaitingWidget)
{
    auto* skin = new KSkin(QCoreApplication::instance());
    makeWidget();
    auto* waiting = qobject_cast<KCefCacheLoadingWidget*>(currentPage());
    ASSERT_NE(waiting, nullptr);
    skin->notifySkinChanged();
    EXPECT_EQ(callbackNames(), QStringList { "onSkinChanged" });
    EXPECT_EQ(waiting->skinRefreshCount(), 1);
    delete skin;
}

TEST_F(WebWidgetTest, AClosureThatMakesThePageReadyAgainRunsOnce)
{
    makeWidget();
    QStringList ran;
    widget->callOnLoadFinish([&] {
        ran.append("a");
        widget->onScriptReady(); // drains again from inside the drain
    });
    widget->callOnLoadFinish([&] { ran.append("b"); });
    widget->callOnLoadFinish([&] { ran.append("c"); });
    widget->showWebWidget();
    EXPECT_EQ(ran, (QStringList { "a", "b", "c" }));
    widget->callOnLoadFinish([&] { ran.append("now"); });
    EXPECT_EQ(ran.last(), "now");
}

TEST_F(WebWidgetTest, QueuedCallbacksAreReleasedUnrunWithTheWidget)
{
    makeWidget();
    auto token = std::make_shared<int>(0);
    bool ran = false;
    widget->callOnLoadFinish([token, &ran] { ran = true; });
    widget->callbackToJS(QStringLiteral("late"), QStringLiteral("{}"));
    EXPECT_EQ(token.use_count(), 2);
    widget.reset();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(ran);
}

TEST_F(WebWidgetTest, ErrorPageFollowsOnlyFailureCodesOfTheCurrentPage)
{
    struct Case {
        int code;
        bool errorPage;
    };
    const Case cases[]
        = { { 404, true }, { 302, true }, { 503, true }, { 200, false }, { 500, false }, { 301, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        control::clearRecords();
        control::setHeadlessLoadResult(kMainUrl, { true, true, c.code, QString() });
        makeWidget();
        EXPECT_EQ(currentUrl(), c.errorPage ? errorPageUrl() : kMainUrl);
        EXPECT_EQ(failureReasons(),
            c.errorPage ? QStringList { QStringLiteral("error code: %1").arg(c.code) } : QStringList());
        EXPECT_EQ(browserShown(), c.errorPage);
    }
}

TEST_F(WebWidgetTest, CodesForAnotherUrlOrWhileOnTheErrorPageChangeNothing)
{
    makeWidget();
    widget->onLoadedFinishedWithCode(QUrl(QStringLiteral("http://127.0.0.1:9/other.html")), 404);
    EXPECT_EQ(currentUrl(), kMainUrl);

    control::setHeadlessLoadResult(errorPageUrl(), { false, true, 200, QString() }); // stays loading
    widget->onLoadedTimeout();
    ASSERT_EQ(currentUrl(), errorPageUrl());
    widget->onLoadedFinishedWithCode(QUrl(errorPageUrl()), 404);
    EXPECT_EQ(failureReasons(), QStringList { "timeout 20000" });
}

TEST_F(WebWidgetTest, TheMainPageLoadShowsNothingByItself)
{
    makeWidget();
    EXPECT_EQ(currentUrl(), kMainUrl);
    EXPECT_FALSE(browserShown());
    EXPECT_EQ(successReports(), 0);
    EXPECT_TRUE(failureReasons().isEmpty());
    widget->showWebWidget();
    EXPECT_TRUE(browserShown());
    EXPECT_EQ(successReports(), 1);
}

TEST_F(WebWidgetTest, AFailedLoadShowsTheErrorPageAndReportsItAsNoSuccess)
{
    control::setHeadlessLoadResult(kMainUrl, { true, false, 0, QStringLiteral("net::ERR_CONNECTION_REFUSED") });
    widget.reset(new TestWidget);
    widget->show();
    QSignalSpy finished(widget.get(), &KPivraCommonWebWidget::loadFinished);
    widget->init(kMainUrl, QStringLiteral("app1"), false, KxWebViewCefJsApiDefault);
    settle();

    EXPECT_EQ(currentUrl(), errorPageUrl());
    EXPECT_TRUE(browserShown());
    EXPECT_EQ(failureReasons(), QStringList { "net::ERR_CONNECTION_REFUSED" });
    EXPECT_EQ(successReports(), 0); // the error page is no page load
    ASSERT_EQ(finished.count(), 1);
    const auto loads = control::eventsNamed(QStringLiteral("pivra_common_plugin_load"));
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].params.value("result"), "fail");
    EXPECT_EQ(control::findLogLines("KPivraCommonWebWidget",
                  "[testshop] onLoadedFinished status: 0, message: net::ERR_CONNECTION_REFUSED")
                  .size(),
        1);
}

TEST_F(WebWidgetTest, LoadsAfterTheErrorPageShowItAgainOrOnlyLog)
{
    control::setHeadlessLoadResult(kMainUrl, { true, false, 0, QStringLiteral("refused") });
    makeWidget();
    ASSERT_EQ(currentUrl(), errorPageUrl());
    QSignalSpy finished(widget.get(), &KPivraCommonWebWidget::loadFinished);

    // The error page reloads (its own retry): still on the error page, shown again.
    widget->container()->reportLoadFinished(QUrl(errorPageUrl()), true, 200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(control::findLogLines("KPivraCommonWebWidget", "load error page failed.").isEmpty());

    widget->container()->reportLoadFinished(QUrl(errorPageUrl()), false, 0);
    EXPECT_EQ(control::findLogLines("KPivraCommonWebWidget", "load error page failed.").size(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(control::findLogLines("KPivraCommonWebWidget", "[testshop] loadErrorPage").size(), 1);
}

TEST_F(WebWidgetTest, AWidgetDeletedWhenTheErrorPageShowsIsNotTouchedAgain)
{
    control::setHeadlessLoadResult(kMainUrl, { true, false, 0, QStringLiteral("refused") });
    widget.reset(new TestWidget);
    int shown = 0;
    QObject::connect(widget.get(), &KPivraCommonWebWidget::loadFinished, [this, &shown] {
        ++shown;
        widget.reset();
    });
    widget->init(kMainUrl, QStringLiteral("app1"), false, KxWebViewCefJsApiDefault);
    settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(widget, nullptr);
}

TEST_F(WebWidgetTest, ASecondFailureWhileTheErrorPageLoadsShowsItOnce)
{
    control::setHeadlessLoadResult(kMainUrl, { true, false, 0, QStringLiteral("refused") });
    widget.reset(new TestWidget);
    QSignalSpy finished(widget.get(), &KPivraCommonWebWidget::loadFinished);
    widget->init(kMainUrl, QStringLiteral("app1"), false, KxWebViewCefJsApiDefault);
    QCoreApplication::processEvents(); // the main page fails; the error page starts loading
    widget->onLoadedTimeout(); // and fails once more before it is there
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(control::findLogLines("KPivraCommonWebWidget", "[testshop] showWebWidget").size(), 1);
}

TEST_F(WebWidgetTest, BrowserFailuresAreRecordedWithTheirReasons)
{
    makeWidget();
    widget->container()->reportBrowserException(7);
    EXPECT_EQ(currentUrl(), kMainUrl);
    EXPECT_EQ(control::findLogLines("KxCommonWebWidget", "browser exception 7").size(), 1);

    widget->container()->reportRenderProcessTerminated(2);
    settle();
    EXPECT_EQ(currentUrl(), errorPageUrl());
    EXPECT_TRUE(browserShown());
    EXPECT_EQ(failureReasons(), (QStringList { "cef browser error", "cef render error" }));
}

TEST_F(WebWidgetTest, LoginCookiesAreSetFromTheAccountText)
{
    control::AccountState account;
    account.loggedIn = true;
    account.loginCookieText = QStringLiteral("a=b=c;d=;=e; f=g;;h");
    control::setAccountState(account);
    makeWidget();

    const auto calls = control::webViewCookieCalls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].action, "delete");
    EXPECT_EQ(calls[0].name, "a");
    EXPECT_EQ(calls[1].action, "set");
    EXPECT_EQ(calls[1].url, "http://127.0.0.1:9");
    const QNetworkCookie& cookie = calls[1].cookie;
    EXPECT_EQ(cookie.name(), "a");
    EXPECT_EQ(cookie.value(), "b=c");
    EXPECT_EQ(cookie.domain(), "127.0.0.1");
    EXPECT_EQ(cookie.path(), "/");
    EXPECT_TRUE(cookie.isHttpOnly());
    EXPECT_FALSE(cookie.isSecure());
    EXPECT_EQ(cookie.expirationDate().toMSecsSinceEpoch(), now + 7LL * 24 * 3600 * 1000);
    EXPECT_EQ(calls[2].name, " f");
    EXPECT_EQ(calls[3].cookie.name(), " f");
    EXPECT_EQ(calls[3].cookie.value(), "g");

    // An account change sets them again.
    control::emitAccountChange();
    EXPECT_EQ(control::webViewCookieCalls().size(), 8);
}

TEST_F(WebWidgetTest, NoCookiesWithoutALoggedInUser)
{
    control::AccountState account;
    account.loginCookieText = QStringLiteral("a=b");
    control::setAccountState(account);
    makeWidget();
    control::emitAccountChange();
    EXPECT_TRUE(control::webViewCookieCalls().isEmpty());
}

TEST_F(WebWidgetTest, SecureCookiesFollowTheSchemeInAnyLetterCase)
{
    control::AccountState account;
    account.loggedIn = true;
    account.loginCookieText = QStringLiteral("sid=1");
    control::setAccountState(account);
    const QPair<QString, bool> cases[]
        = { { "http://127.0.0.1:9", false }, { "https://127.0.0.1:9", true }, { "HTTPS://127.0.0.1:9", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        KDomainMgr::setDomainUrl(QStringLiteral("home"), c.first);
        control::clearWebView();
        makeWidget();
        const auto calls = control::webViewCookieCalls();
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[1].cookie.isSecure(), c.second);
    }
}

TEST_F(WebWidgetTest, OnlyTheFirstShowOfTheProcessPostsTheShowEvent)
{
    makeWidget();
    now += 600;
    widget->setLoadInfo({ { "startLoadTime", static_cast<qulonglong>(now - 2600) }, { "needDownload", true } });
    widget->showWebWidget();
    const auto shows = control::eventsNamed(QStringLiteral("pivra_common_plugin_show"));
    ASSERT_EQ(shows.size(), 1);
    QMap<QString, QString> params = shows[0].params;
    params.remove("component");
    EXPECT_EQ(params,
        (QMap<QString, QString> { { "plugin_name", "testshop" }, { "plugin_pageload", "600" },
            { "contain_download", "true" }, { "plugin_total", "2600" }, { "version", "1.0" } }));
    EXPECT_FALSE(widget->property("startLoadTime").isValid());

    makeWidget();
    widget->setLoadInfo({ { "startLoadTime", static_cast<qulonglong>(now) } });
    widget->showWebWidget();
    EXPECT_EQ(control::eventsNamed(QStringLiteral("pivra_common_plugin_show")).size(), 1);
}

TEST_F(WebWidgetTest, AFirstShowWithoutStartTimeSuppressesTheShowEventForTheProcess)
{
    makeWidget();
    widget->showWebWidget();
    makeWidget();
    widget->setLoadInfo({ { "startLoadTime", static_cast<qulonglong>(now) } });
    widget->showWebWidget();
    EXPECT_TRUE(control::eventsNamed(QStringLiteral("pivra_common_plugin_show")).isEmpty());
}

TEST_F(WebWidgetTest, TheLoadEventIsPostedOnceWhenTheWaitingWidgetGoes)
{
    makeWidget();
    now += 1234;
    widget->showWebWidget();
    widget->OnBackGround();
    EXPECT_FALSE(browserShown());
    widget->showWebWidget();
    const auto loads = control::eventsNamed(QStringLiteral("pivra_common_plugin_load"));
    ASSERT_EQ(loads.size(), 1);
    QMap<QString, QString> params = loads[0].params;
    params.remove("component");
    EXPECT_EQ(params,
        (QMap<QString, QString> {
            { "plugin_name", "testshop" }, { "time", "1234" }, { "result", "success" }, { "version", "2.0" } }));
}

TEST_F(WebWidgetTest, RendersTheWaitingWidgetUntilThePageIsShown)
{
    makeWidget();
    const QPoint centre(160, 120);
    const QImage before = widget->grab().toImage();
    before.save(QDir(pivratest::artifactDir()).filePath("webwidget-waiting.png"));
    EXPECT_EQ(before.pixelColor(centre), KLiteSkeletonWaitingWidgetBase::backgroundColor());

    widget->onScriptReady(); // ready for callbacks, not yet shown
    EXPECT_EQ(widget->grab().toImage().pixelColor(centre), KLiteSkeletonWaitingWidgetBase::backgroundColor());

    widget->showWebWidget();
    const QImage after = widget->grab().toImage();
    after.save(QDir(pivratest::artifactDir()).filePath("webwidget-page.png"));
    EXPECT_EQ(after.pixelColor(centre), KxHeadlessBrowserWidget::bandColor());
}

TEST_F(WebWidgetTest, UserInfoUpdatesReachThePageWithOnlyTheirKeysLogged)
{
    makeWidget();
    EXPECT_TRUE(control::userInfoListeners().contains(widget.get()));
    control::sendAllInfoUpdate({ { "nickname", "Secret Name" }, { "vip", 3 } });
    EXPECT_TRUE(callbacksTo("onAllInfoUpdate").isEmpty());
    widget->onScriptReady();
    const auto updates = callbacksTo("onAllInfoUpdate");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(updates[0].payload.toUtf8()).object(),
        QJsonObject(
            { { "callstatus", "ok" }, { "result", QJsonObject({ { "nickname", "Secret Name" }, { "vip", 3 } }) } }));
    const auto lines = control::findLogLines("pivra", "KPivraCommonWebWidget::onAllInfoUpdate callback to js");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].text.contains("nickname"));
    EXPECT_FALSE(lines[0].text.contains("Secret Name"));

    IKUserInfoEvent* listener = widget.get();
    widget.reset();
    EXPECT_FALSE(control::userInfoListeners().contains(listener));
}

TEST_F(WebWidgetTest, InjectsNamedValuesInKeyOrder)
{
    makeWidget();
    widget->injectJsObject(
        QStringLiteral("pivraInfo"), { { "b", 1 }, { "a", "x%1" }, { "c", QVariantMap { { "k", true } } } });
    const auto values = control::injectedObjectValues();
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].key, "a");
    EXPECT_EQ(values[0].value, "a=x%1");
    EXPECT_EQ(values[1].value, "b=1");
    EXPECT_EQ(values[2].value, "c={\"k\":true}");
    EXPECT_EQ(values[0].objectName, "pivraInfo");
    EXPECT_EQ(values[0].frame, "top");
    EXPECT_EQ(values[0].flag, "false");
    EXPECT_EQ(control::injectorReleaseCount(), 1);

    widget->injectJsObject(QString(), { { "a", 1 } });
    widget->injectJsObject(QStringLiteral("pivraInfo"), {});
    control::setNamedObjectInjectorAvailable(false);
    widget->injectJsObject(QStringLiteral("pivraInfo"), { { "a", 1 } });
    control::setJsCoreAvailable(false);
    widget->injectJsObject(QStringLiteral("pivraInfo"), { { "a", 1 } });
    EXPECT_EQ(control::injectedObjectValues().size(), 3);
    EXPECT_EQ(control::injectorReleaseCount(), 1);
}

TEST_F(WebWidgetTest, TheLocalisedErrorPageIsUsedWhenInstalled)
{
    const auto install = [](const QString& module) {
        const QString path = kpluginconfig::getPluginPath(module, QString())
            + QStringLiteral("/mui/default/res/web/common/error-net.html");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body>offline</body></html>");
        return QUrl::fromLocalFile(path);
    };
    makeWidget();
    const QUrl builtIn = widget->getErrorPage();
    EXPECT_TRUE(builtIn.isLocalFile());
    EXPECT_TRUE(QFileInfo::exists(builtIn.toLocalFile()));

    const QUrl lite = install(QStringLiteral("kpivracorelite"));
    EXPECT_EQ(widget->getErrorPage(), lite);
    const QUrl core = install(QStringLiteral("kpivracore"));
    EXPECT_EQ(widget->getErrorPage(), core);
}

} // namespace

#include "kpivracommonwebwidgettest.moc"
