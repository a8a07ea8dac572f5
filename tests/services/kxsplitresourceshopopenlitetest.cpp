/*
 * Drives the two entry points, open and handleSplitResourceShop, and watches where a request ends
 * up: a popup shows as a run recorded by the app runner, a taskpane request as a call on a host
 * service. The fixture puts a writer tab in a current window and gives it an in-process service,
 * so most outcomes are read as "one run, no request" or the reverse. The way depends on a mode
 * stored per app id, which tests relying on it set before opening. One test replaces the direct
 * service with a socket to a Thrift server, to check the bytes that really arrive.
 */
#include "services/kxsplitresourceshopopenlite.h"

#include "base/kpivrautils.h"
#include "control/recorder.h"
#include "qlolite/jsonhelper.h"
#include "support/hostservicetestserver.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskapprunner.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskdirectservices.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kveskprocesshost.h"
#include "veskara/kveskservicescobclient.h"
#include "veskara/kvesksocketchannel.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesktabbar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host service's handler: keeps each request as it arrived and answers {"code": "0"}.
class TaskpaneServices : public vym::kvesk::kveskservicesIf {
public:
    void applyPivraResource(
        std::map<std::string, std::string>& result, const std::string& name, const std::string& params) override;

    std::vector<std::pair<std::string, std::string>> requests();

private:
    // Held by both methods, because applyPivraResource runs on the server's thread while the test
    // thread polls requests().
    std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_requests;
};

void TaskpaneServices::applyPivraResource(
    std::map<std::string, std::string>& result, const std::string& name, const std::string& params)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.emplace_back(name, params);
    result = { { "code", "0" } };
}

std::vector<std::pair<std::string, std::string>> TaskpaneServices::requests()
{
    // The list is copied under the lock, so a caller can walk its copy while further requests
    // arrive.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// The member order matters: host is built from services, and port is read from host. Destruction
// runs backwards, so the server thread is stopped and joined before this struct lets go of the
// handler.
struct TaskpaneThriftServer {
    std::shared_ptr<TaskpaneServices> services = std::make_shared<TaskpaneServices>();
    pivratest::HostServiceTestServer host { services };
    const quint16 port = host.port();
};

using KxSplitResourceShopOpenLite::handleSplitResourceShop;
using KxSplitResourceShopOpenLite::open;
using Requests = std::vector<std::pair<std::string, std::string>>;

KVeskApplication* app()
{
    return KVeskApplication::instance();
}

KVeskAppRunner* runner()
{
    return app()->ownAppRunner();
}

// Text that is not a JSON object gives an empty map, so a bad payload makes a comparison fail
// rather than stop the test program.
QVariantMap parse(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).toVariant().toMap();
}

// Undoes the request's encoding in reverse order: base64 to UTF-8 text, then JSON to a map.
QVariantMap decodeTaskpaneParams(const std::string& params)
{
    return parse(QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(params))));
}

// A current main window whose current tab shows a writer document, served by a direct host
// service object.
class ShopOpenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Log records and runs belong to the process and outlive a test. Without clearing them,
        // the exact counts below would include what earlier tests left.
        control::clearRecords();
        runner()->clearRuns();
        app()->setProcessHostAvailable(true);
        writerService = std::make_shared<KVeskDirectServices>();
        // The direct client calls writerService without a socket, so a test can count requests as
        // soon as open returns.
        host()->setCobClient(KVeskPluginWidget::WriterDocument, KVeskServicesCobClient::direct(writerService));
        KVeskTab* tab = window.tabBar()->addTab(new KVeskSubPage(KVeskPluginWidget::WriterDocument, &window));
        window.tabBar()->setCurrentTab(tab);
        app()->setCurrentMainWindow(&window);
    }
    void TearDown() override
    {
        // The window is a member and dies after TearDown, so the application must let go of its
        // pointer here.
        app()->setCurrentMainWindow(nullptr);
        // Clears the whole range of document types, not just the writer's, since tests may install
        // clients for others and the process host is shared.
        for (int type = KVeskPluginWidget::WriterDocument; type <= KVeskPluginWidget::SlidraDocument; ++type)
            host()->setCobClient(static_cast<KVeskPluginWidget::WidgetType>(type), {});
    }

    static KVeskProcessHost* host() { return app()->processHost(); }
    // Runs the events that are pending, so that work posted by open has happened before the runner
    // is looked at. Tests that expect no run call it too, or a late start would go unnoticed.
    static void settle() { QCoreApplication::processEvents(); }

    KVeskMainWindow window;
    std::shared_ptr<KVeskDirectServices> writerService;
};

TEST_F(ShopOpenTest, StoredModeAndForceFlagsChooseTheWay)
{
    enum Way { Popup, Taskpane, Nothing };
    struct Case {
        const char* appId;
        int mode;
        QVariantMap flags;
        Way way;
    };
    // Without flags, mode 0 means popup, 1 means taskpane and 2 means that open returns false.
    // Either force flag set to true wins over the mode, even over 2 and -1, while a flag set to
    // false counts as absent.
    const Case cases[] = {
        { "mode0", 0, {}, Popup },
        { "mode1", 1, {}, Taskpane },
        { "mode1forcePopupMode", 1, { { "forcePopupMode", true } }, Popup },
        { "mode1forcePopup", 1, { { "forcePopup", true } }, Popup },
        { "mode1forceFalse", 1, { { "forcePopup", false }, { "forcePopupMode", false } }, Taskpane },
        { "mode2", 2, {}, Nothing },
        { "mode2forcePopup", 2, { { "forcePopup", true } }, Popup },
        { "mode-1forcePopupMode", -1, { { "forcePopupMode", true } }, Popup },
    };
    for (const Case& c : cases) {
        runner()->clearRuns();
        // The service keeps its requests for the whole test, so each row compares against the
        // count before it. The runner's list is simply emptied per row.
        const size_t sentBefore = writerService->requests().size();
        KPivraUtils::setSplitResourceShopMode(QString::fromLatin1(c.appId), c.mode);
        QVariantMap params = c.flags;
        // A popup cannot open without an entry, so leaving it out would turn the popup rows into
        // failures.
        params.insert(QStringLiteral("entry"), QStringLiteral("storeentry"));

        EXPECT_EQ(open(QString::fromLatin1(c.appId), params), c.way != Nothing) << c.appId;
        settle();
        EXPECT_EQ(runner()->runs().size(), c.way == Popup ? 1 : 0) << c.appId;
        const Requests sent = writerService->requests();
        // Asserted rather than expected, because sent.back() below needs an element.
        ASSERT_EQ(sent.size(), sentBefore + (c.way == Taskpane ? 1 : 0)) << c.appId;
        if (c.way == Popup) {
            EXPECT_EQ(runner()->runs().first().appId, c.appId);
        }
        if (c.way == Taskpane) {
            EXPECT_EQ(sent.back().first, "openPivraResourceTaskpane");
            EXPECT_EQ(decodeTaskpaneParams(sent.back().second).value("appId"), c.appId);
        }
        // A forced popup is for one call: "mode1forcePopup" opens a popup and its stored mode
        // still reads 1.
        EXPECT_EQ(KPivraUtils::splitResourceShopMode(QString::fromLatin1(c.appId)), c.mode) << "open keeps the mode";
    }
}

// The extra map travels as JSON text inside the JSON parameters, not as a nested object. A missing
// extra, or one that is no map such as "text", becomes "{}" instead of failing.
TEST_F(ShopOpenTest, PopupPassesExtraAsItsJsonText)
{
    struct Case {
        const char* what;
        QVariantMap params;
        const char* extra;
    };
    const Case cases[] = {
        { "extra map", { { "extra", QVariantMap { { "from", "ribbon" }, { "n", 2 } } } },
            R"({"from":"ribbon","n":2})" },
        { "no extra", {}, "{}" },
        { "extra not a map", { { "extra", "text" } }, "{}" },
    };
    for (const Case& c : cases) {
        runner()->clearRuns();
        QVariantMap params = c.params;
        params.insert(QStringLiteral("entry"), QStringLiteral("storeentry"));
        // The caller's own appId must lose to the one derived from open's first argument. For
        // "picture_resourceshop" that is "picture_resourceshop_split", expected both on the run
        // and inside its parameters.
        params.insert(QStringLiteral("appId"), QStringLiteral("replaced"));
        ASSERT_TRUE(open(QStringLiteral("picture_resourceshop"), params)) << c.what;
        settle();
        ASSERT_EQ(runner()->runs().size(), 1) << c.what;
        const KVeskAppRunner::Run run = runner()->runs().first();
        EXPECT_EQ(run.appId, "picture_resourceshop_split") << c.what;
        EXPECT_EQ(run.entry, "storeentry");
        const QVariantMap sent = parse(run.params);
        // The type is checked as well as the text, since a nested object would be the likeliest
        // mistake here.
        EXPECT_EQ(sent.value("extra").type(), QVariant::String) << c.what;
        EXPECT_EQ(sent.value("extra").toString(), c.extra) << c.what;
        EXPECT_EQ(sent.value("openmode"), "popup");
        EXPECT_EQ(sent.value("appId"), "picture_resourceshop_split");
    }
}

TEST_F(ShopOpenTest, FailedOpeningsGiveFalse)
{
    // Mode 1 sends the rows without a force flag to the taskpane; the popup rows override it with
    // forcePopup.
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 1);
    struct Case {
        const char* what;
        QVariantMap params;
        // Breaks one precondition just before open is called; left empty where the parameters
        // alone cause the failure.
        std::function<void()> setUp;
    };
    const Case cases[] = {
        { "popup without entry", { { "forcePopup", true } }, {} },
        { "popup without runner", { { "forcePopup", true }, { "entry", "storeentry" } },
            [] { app()->replaceAppRunner(nullptr); } },
        { "taskpane without document window", { { "entry", "storeentry" } },
            [] { app()->setCurrentMainWindow(nullptr); } },
        { "taskpane client that can send nothing", { { "entry", "storeentry" } },
            [] {
                // Takes the place of the client from SetUp and is not put back between rows, so
                // this row has to stay last.
                host()->setCobClient(KVeskPluginWidget::WriterDocument, std::make_shared<KVeskServicesCobClient>());
            } },
    };
    for (const Case& c : cases) {
        if (c.setUp)
            c.setUp();
        EXPECT_FALSE(open(QStringLiteral("writerapp"), c.params)) << c.what;
        // Runner and window are restored after each row, so the next one fails for its own reason
        // and not for the previous one's.
        app()->restoreAppRunner();
        app()->setCurrentMainWindow(&window);
    }
    // A false result must also mean that nothing was started, so pending events run before both
    // recorders are checked.
    settle();
    EXPECT_TRUE(runner()->runs().isEmpty());
    EXPECT_TRUE(writerService->requests().empty());
}

// The page in the central area is a Calvo document and the current tab a writer document, each
// with its own service, so the counts tell which client was used. Header bar type 1 picks the
// page's client, type 0 the tab's.
TEST_F(ShopOpenTest, StandaloneClientIsTriedFirst)
{
    auto calvoService = std::make_shared<KVeskDirectServices>();
    host()->setCobClient(KVeskPluginWidget::CalvoDocument, KVeskServicesCobClient::direct(calvoService));
    auto* page = new KVeskPage(KVeskPluginWidget::CalvoDocument, &window);
    window.centralArea()->setCurrentPage(page);
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("calvoapp"), 1);

    window.setHeaderbarType(1);
    ASSERT_TRUE(open(QStringLiteral("calvoapp"), { { "entry", "storeentry" } }));
    EXPECT_EQ(calvoService->requests().size(), 1u);
    EXPECT_TRUE(writerService->requests().empty());

    window.setHeaderbarType(0);
    ASSERT_TRUE(open(QStringLiteral("calvoapp"), { { "entry", "storeentry" } }));
    // The Calvo count stays at 1 from the first open, while the writer's goes from 0 to 1.
    EXPECT_EQ(calvoService->requests().size(), 1u);
    EXPECT_EQ(writerService->requests().size(), 1u) << "the document tab's client otherwise";
}

TEST_F(ShopOpenTest, TaskpaneRequestReachesTheHostServiceAsBase64Json)
{
    TaskpaneThriftServer server;
    host()->setCobClient(KVeskPluginWidget::WriterDocument,
        KVeskServicesCobClient::overChannel(
            std::make_shared<KVeskSocketChannel>(QStringLiteral("127.0.0.1"), server.port)));
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 1);

    // The caller's appId and openmode are there to be overwritten with "writerapp" and "taskpane".
    const QVariantMap params { { "entry", "storeentry" }, { "extra", QVariantMap { { "from", "ribbon" } } },
        { "appId", "ignored" }, { "openmode", "ignored" } };
    ASSERT_TRUE(open(QStringLiteral("writerapp"), params));
    // The request arrives on the server's thread, so it is waited for; front() below relies on its
    // being there.
    ASSERT_TRUE(pivratest::waitFor([&] { return server.services->requests().size() == 1; }));

    const auto request = server.services->requests().front();
    EXPECT_EQ(request.first, "openPivraResourceTaskpane");
    // The encoded text can be compared as a whole because Qt writes object keys in sorted order,
    // which makes the JSON the same on every run.
    EXPECT_EQ(request.second,
        "eyJhcHBJZCI6IndyaXRlcmFwcCIsImVudHJ5Ijoic3RvcmVlbnRyeSIsImV4dHJhIjp7ImZyb20iOiJyaWJib24ifSwib3Blbm1vZGUiOiJ0"
        "YXNrcGFuZSJ9");
    EXPECT_EQ(decodeTaskpaneParams(request.second),
        (QVariantMap { { "appId", "writerapp" }, { "entry", "storeentry" },
            { "extra", QVariantMap { { "from", "ribbon" } } }, { "openmode", "taskpane" } }));

    // The reply is read by the shop controller, which logs only failures.
    pivratest::waitFor([] { return false; }, 200);
    // The wait above always lasts its full time, as its condition never holds. That gives a
    // failure in reading the reply the chance to be logged before the log is searched.
    EXPECT_TRUE(control::findLogLines(QStringLiteral("KxResourceShopController::recv_applyPivraResource")).isEmpty());
    // Drops the client while the server still runs; the server is a local whose destructor stops
    // it at the end of this test.
    host()->setCobClient(KVeskPluginWidget::WriterDocument, {});
}

// Only a split_pivraresourceshop flag that is present and true makes a split request. When it is
// missing or false the call returns false and mode 1 stays; when it is true the mode becomes 0
// first-hand and the shop opens as a popup, with no taskpane request.
TEST_F(ShopOpenTest, SplitRequestResetsTheModeAndOpensAPopup)
{
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 1);
    EXPECT_FALSE(handleSplitResourceShop({ { "appId", "writerapp" }, { "entry", "storeentry" } }));
    EXPECT_FALSE(handleSplitResourceShop(
        { { "split_pivraresourceshop", false }, { "appId", "writerapp" }, { "entry", "storeentry" } }));
    EXPECT_EQ(KPivraUtils::splitResourceShopMode(QStringLiteral("writerapp")), 1) << "not a split request";

    EXPECT_TRUE(handleSplitResourceShop(
        { { "split_pivraresourceshop", true }, { "appId", "writerapp" }, { "entry", "storeentry" } }));
    EXPECT_EQ(KPivraUtils::splitResourceShopMode(QStringLiteral("writerapp")), 0);
    settle();
    ASSERT_EQ(runner()->runs().size(), 1);
    EXPECT_EQ(runner()->runs().first().appId, "writerapp");
    EXPECT_TRUE(writerService->requests().empty());
}

// The result tells whether the request was a split request, not whether the shop opened. Without
// an entry the opening fails, yet the call returns true, the mode is still reset to 0 and the
// failure shows only in the log.
TEST_F(ShopOpenTest, SplitRequestThatCannotOpenIsHandledAndLogged)
{
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 1);
    EXPECT_TRUE(handleSplitResourceShop({ { "split_pivraresourceshop", true }, { "appId", "writerapp" } }))
        << "the request was a split request, even though no entry lets the shop open";
    EXPECT_EQ(KPivraUtils::splitResourceShopMode(QStringLiteral("writerapp")), 0);
    // Exactly one line can be demanded because SetUp cleared the records.
    EXPECT_EQ(
        control::findLogLines(QStringLiteral("KxSplitResourceShopOpenLite"), QStringLiteral("writerapp")).size(), 1);
    settle();
    EXPECT_TRUE(runner()->runs().isEmpty());
}

} // namespace
