/*
 * Runs the store widget with the real web engine against a local stub server. One test loads a
 * good page and checks the cookies sent, the shown view and the drawn pixels; the other opens
 * failing addresses and expects the local error page. In the good case the page fetches "ping",
 * then calls pageReady, whose signal marks the script step and shows the page. The failing
 * addresses never run that script, so there the widget has to bring up the view without it.
 */
#include "control/kpivracorelitecontrol.h"
#include "control/recorder.h"
#include "coreapp/kdomainmgr.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "widgets/kpivrawebwidgetlite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <memory>

namespace {

constexpr int kTimeoutMs = 30000;

// The page calls pageReady once its script runs; the consumer then shows the page.
class EngineApi : public pivratest::StubJsApi {
    Q_OBJECT
public:
    using pivratest::StubJsApi::StubJsApi;

public slots:
    void pageReady(KxWebViewJSContext&) { emit pageScriptReady(); }

signals:
    void pageScriptReady();
};

class EngineWidget : public KPivraWebWidgetLite {
    Q_OBJECT
public:
    EngineWidget()
        : KPivraWebWidgetLite(nullptr, QStringLiteral("engineshop"), pivra::base::KPivraWidgetTypeNone)
    {
    }
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        auto* api = new EngineApi(view, this);
        // Slots run in the order they were connected, so the script step is marked before the page
        // is shown.
        connect(api, &EngineApi::pageScriptReady, this, &KPivraCommonWebWidget::onScriptReady);
        connect(api, &EngineApi::pageScriptReady, this, &KPivraCommonWebWidget::showWebWidget);
        return api;
    }
    using KPivraCommonWebWidget::getErrorPage;
};

class WebWidgetEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        KxWebEngineBackend::install();
        ASSERT_TRUE(m_folder.isValid());
        QFile page(QDir(m_folder.path()).filePath(QStringLiteral("index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // The address "ping" is relative and becomes /store/ping. pageReady waits for its answer,
        // so the server has received that request before the page asks to be shown.
        page.write(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>store</title>
<style>body { margin: 0; background: #1565c0; }</style></head>
<body><h1>store page</h1><script>
fetch('ping', { credentials: 'same-origin' }).then(function () { pivra.call('pageReady', {}); });
</script></body></html>
)");
        page.close();
        ASSERT_TRUE(m_server.mount(QStringLiteral("/store"), m_folder.path()));
        m_server.setResponse(
            QStringLiteral("GET"), QStringLiteral("/store/ping"), { 200, "{}", "application/json", {} });
        // This 404 has a page body of its own, which must not be what the widget ends up showing.
        m_server.setResponse(QStringLiteral("GET"), QStringLiteral("/store/missing.html"),
            { 404, "<html><body>not here</body></html>", "text/html", {} });
        ASSERT_TRUE(m_server.start());
        // Each test has its own server, so the home address has to be set anew every time.
        KDomainMgr::setDomainUrl(QStringLiteral("home"), m_server.baseUrl());
        control::clearRecords();
    }

    void TearDown() override
    {
        // The widget goes while the backend factory is still set and the server still exists.
        m_widget.reset();
        KxWebViewContainer::setBackendFactory(nullptr);
    }

    // Starts a load in a fresh widget. The new widget is built before reset() deletes the earlier
    // one, so for a moment both exist.
    void open(const QString& url)
    {
        m_widget.reset(new EngineWidget);
        m_widget->resize(480, 320);
        m_widget->show();
        m_widget->init(url, QStringLiteral("engineapp"), false, KxWebViewCefJsApiDefault);
    }

    // Tells whether the browser view is the current widget of the stacked layout; false while
    // there is no view. Needs an earlier open(), since m_widget is null until then.
    bool browserShown() const
    {
        auto* stack = qobject_cast<QStackedLayout*>(m_widget->layout());
        return stack && m_widget->container()->browserWidget()
            && stack->currentWidget() == m_widget->container()->browserWidget();
    }

    QTemporaryDir m_folder;
    storestub::StoreStubServer m_server;
    std::unique_ptr<EngineWidget> m_widget;
};

TEST_F(WebWidgetEngineTest, ShowsTheStorePageWithTheLoginCookies)
{
    control::AccountState account;
    account.loggedIn = true;
    account.loginCookieText = QStringLiteral("pivrasid=abc123;uid=42");
    // Set before the widget is opened, because the very first request is checked for the cookies.
    control::setAccountState(account);
    open(m_server.url(QStringLiteral("/store/index.html")));
    QSignalSpy shown(m_widget.get(), &KPivraCommonWebWidget::loadFinished);

    ASSERT_TRUE(pivratest::waitFor([&] { return shown.count() > 0; }, kTimeoutMs));
    EXPECT_TRUE(shown[0][0].toBool());
    EXPECT_TRUE(browserShown());
    // browserShown() also holds for the local error page, so the path has to show which page it
    // is.
    EXPECT_EQ(m_widget->container()->currentUrl().path(), QStringLiteral("/store/index.html"));

    // The engine sent the cookies with the page itself and with the page's own request.
    for (const QString& path : { QStringLiteral("/store/index.html"), QStringLiteral("/store/ping") }) {
        // The first request for each path counts: cookies that only came with a later one would
        // fail the test.
        const auto requests = m_server.requestsTo(path);
        ASSERT_FALSE(requests.isEmpty()) << path.toStdString();
        const QString cookies = requests[0].headers.value(QStringLiteral("cookie"));
        EXPECT_TRUE(cookies.contains(QStringLiteral("pivrasid=abc123"))) << path.toStdString() << cookies.toStdString();
        EXPECT_TRUE(cookies.contains(QStringLiteral("uid=42"))) << path.toStdString() << cookies.toStdString();
    }

    // The page's blue background shows in the widget.
    const QColor blue(0x15, 0x65, 0xc0);
    QImage image;
    EXPECT_TRUE(pivratest::waitFor(
        [&] {
            image = m_widget->grab().toImage();
            // Looks at the middle, 10 pixels above the lower edge, which is (240, 310) in an
            // unscaled 480 by 320 grab. That is far below the heading, so only the background is
            // there. Drawing can lag behind the load, hence the repeated grabs.
            return image.pixelColor(image.width() / 2, image.height() - 10) == blue;
        },
        kTimeoutMs));
    // Reached even if the colour never matched, so the picture then shows what was drawn instead.
    image.save(QDir(pivratest::artifactDir()).filePath(QStringLiteral("webwidget-engine-store.png")));
}

TEST_F(WebWidgetEngineTest, FallsBackToTheLocalErrorPageWhenTheServerAnswers404OrIsDown)
{
    // Started only to get an address and then stopped, so that nothing answers there any more.
    storestub::StoreStubServer down;
    ASSERT_TRUE(down.start());
    const QString downUrl = down.url(QStringLiteral("/store/index.html"));
    down.stop();

    for (const QString& url : { m_server.url(QStringLiteral("/store/missing.html")), downUrl }) {
        SCOPED_TRACE(url.toStdString());
        open(url);
        const QUrl errorPage = m_widget->getErrorPage();
        // Both are needed: the address alone does not show that the view is in front, and the view
        // alone does not show which page it holds.
        ASSERT_TRUE(pivratest::waitFor(
            [&] { return m_widget->container()->currentUrl() == errorPage && browserShown(); }, kTimeoutMs));
        // The page title is read from the engine's own page object, which the general backend type
        // is cast to reach; the cast gives null for another kind of backend.
        auto* backend = dynamic_cast<KxWebEngineBackend*>(m_widget->container()->backend());
        ASSERT_NE(backend, nullptr);
        QString title;
        // The address can change before the document is read, so the title is waited for as well;
        // it shows that the error page really loaded.
        ASSERT_TRUE(pivratest::waitFor(
            [&] {
                title = backend->page()->title();
                return title == QStringLiteral("network error");
            },
            kTimeoutMs))
            << title.toStdString();
    }
}

} // namespace

#include "kpivracommonwebwidgetenginetest.moc"
