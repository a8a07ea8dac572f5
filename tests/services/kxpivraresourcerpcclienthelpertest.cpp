#include "services/kxpivraresourcerpcclienthelper.h"
#include "services/kxpivraresourcereplyreader.h"
#include "services/kxresourceshopcontroller.h"

#include "control/recorder.h"
#include "plax/kpluginssettings.h"
#include "support/hostservicetestserver.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskdirectservices.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kveskprocesshost.h"
#include "veskara/kveskrecordingchannel.h"
#include "veskara/kveskservicescobclient.h"
#include "veskara/kvesksocketchannel.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesktab.h"
#include "veskara/kvesktabbar.h"

#include <gtest/gtest.h>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <QTcpServer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using KxPivraResourceRpcClientHelper::findDocumentTab;
using KxPivraResourceRpcClientHelper::getCurrentClient;
using KxPivraResourceRpcClientHelper::getCurrentStandaloneClient;
using KxPivraResourceRpcClientHelper::isDocumentPage;
using WidgetType = KVeskPluginWidget::WidgetType;
using StringMap = std::map<std::string, std::string>;

WidgetType type(int value)
{
    return static_cast<WidgetType>(value);
}

KVeskApplication* app()
{
    return KVeskApplication::instance();
}

TEST(IsDocumentPageTest, OnlyWriterCalvoAndSlidraPagesAreDocuments)
{
    for (int value = -1; value <= 8; ++value)
        EXPECT_EQ(isDocumentPage(type(value)), value >= 3 && value <= 5) << value;
}

// A main window whose tab bar can hold a current and a fallback tab, each with a sub-page of a
// given type (-2: a tab without sub-page).
class HostWindows : public testing::Test {
protected:
    static constexpr int NoSubPage = -2;

    void SetUp() override
    {
        control::clearRecords();
        app()->setProcessHostAvailable(true);
        m_requestsBefore = host()->cobClientRequests().size();
        for (int value = -1; value <= 8; ++value) {
            m_clients[value] = std::make_shared<KVeskServicesCobClient>();
            host()->setCobClient(type(value), m_clients[value]);
        }
    }
    void TearDown() override
    {
        app()->setCurrentMainWindow(nullptr);
        app()->setMainWindows({});
    }

    KVeskProcessHost* host() const { return app()->processHost(); }
    // The host is the application's: what earlier cases asked is left out.
    QList<WidgetType> requests() const { return host()->cobClientRequests().mid(m_requestsBefore); }

    KVeskMainWindow* window()
    {
        m_windows.push_back(std::make_unique<KVeskMainWindow>());
        return m_windows.back().get();
    }

    KVeskTab* addTab(KVeskMainWindow* w, int subPageType)
    {
        KVeskSubPage* subPage = nullptr;
        if (subPageType != NoSubPage)
            subPage = new KVeskSubPage(type(subPageType), w);
        return w->tabBar()->addTab(subPage);
    }
    KVeskTab* setCurrent(KVeskMainWindow* w, int subPageType)
    {
        KVeskTab* tab = addTab(w, subPageType);
        w->tabBar()->setCurrentTab(tab);
        return tab;
    }
    KVeskTab* setFallback(KVeskMainWindow* w, int subPageType)
    {
        KVeskTab* tab = addTab(w, subPageType);
        w->tabBar()->setFallbackTab(tab);
        return tab;
    }

    std::shared_ptr<KVeskServicesCobClient> clientOf(int value) { return m_clients.at(value); }

    std::map<int, std::shared_ptr<KVeskServicesCobClient>> m_clients;
    std::vector<std::unique_ptr<KVeskMainWindow>> m_windows;
    int m_requestsBefore = 0;
};

TEST_F(HostWindows, DocumentTabRules)
{
    EXPECT_EQ(findDocumentTab(nullptr), nullptr);

    KVeskMainWindow* noTabBar = window();
    setFallback(noTabBar, 3);
    noTabBar->removeTabBar();
    EXPECT_EQ(findDocumentTab(noTabBar), nullptr);

    struct Case {
        const char* what;
        int current; // sub-page type of the current tab; -3: no current tab
        int fallback; // sub-page type of the fallback tab; -3: no fallback tab
        bool expectCurrent;
        bool expectFallback;
    };
    const Case cases[] = {
        { "current writer", 3, 6, true, false },
        { "current calvo", 4, -3, true, false },
        { "current slidra", 5, 3, true, false },
        { "current not a document", 6, 2, false, true },
        { "current without sub-page", NoSubPage, 4, false, true },
        { "no current tab", -3, 5, false, true },
        { "fallback without sub-page is still taken", 1, NoSubPage, false, true },
        { "neither", 6, -3, false, false },
    };
    for (const Case& c : cases) {
        KVeskMainWindow* w = window();
        KVeskTab* current = c.current == -3 ? nullptr : setCurrent(w, c.current);
        KVeskTab* fallback = c.fallback == -3 ? nullptr : setFallback(w, c.fallback);
        KVeskTab* expected = c.expectCurrent ? current : (c.expectFallback ? fallback : nullptr);
        EXPECT_EQ(findDocumentTab(w), expected) << c.what;
    }
}

TEST_F(HostWindows, CurrentWindowOutsideTheListIsTriedFirst)
{
    KVeskMainWindow* listed = window();
    setCurrent(listed, 4);
    KVeskMainWindow* current = window();
    KVeskTab* currentTab = setCurrent(current, 3);
    app()->setMainWindows({ listed });
    app()->setCurrentMainWindow(current);

    QPointer<KVeskTab> tab;
    const auto client = getCurrentClient(tab);
    EXPECT_EQ(client, clientOf(3));
    EXPECT_EQ(tab, currentTab);
}

TEST_F(HostWindows, CurrentWindowInTheListMovesToTheFront)
{
    KVeskMainWindow* first = window();
    setCurrent(first, 4);
    KVeskMainWindow* second = window();
    setCurrent(second, 5);
    app()->setMainWindows({ first, second, second });
    app()->setCurrentMainWindow(second);

    EXPECT_EQ(getCurrentClient(), clientOf(5));
    EXPECT_EQ(requests(), (QList<WidgetType> { type(5) }));
}

TEST_F(HostWindows, FallbackTabTypeIsPassedWhateverItIs)
{
    KVeskMainWindow* w = window();
    setCurrent(w, 6);
    KVeskTab* fallback = setFallback(w, 2);
    app()->setMainWindows({ w });

    QPointer<KVeskTab> tab;
    EXPECT_EQ(getCurrentClient(tab), clientOf(2));
    EXPECT_EQ(tab, fallback);
    EXPECT_EQ(requests(), (QList<WidgetType> { type(2) }));
}

TEST_F(HostWindows, WindowsWithoutUsableTabAreSkipped)
{
    KVeskMainWindow* gone = window();
    setCurrent(gone, 3);
    KVeskMainWindow* noTabBar = window();
    noTabBar->removeTabBar();
    KVeskMainWindow* noDocumentTab = window();
    setCurrent(noDocumentTab, 6);
    KVeskMainWindow* tabWithoutSubPage = window();
    setFallback(tabWithoutSubPage, NoSubPage);
    KVeskMainWindow* good = window();
    KVeskTab* goodTab = setCurrent(good, 4);
    app()->setMainWindows({ gone, noTabBar, noDocumentTab, tabWithoutSubPage, good });
    m_windows.erase(m_windows.begin()); // deletes "gone": a null entry now

    QPointer<KVeskTab> tab;
    EXPECT_EQ(getCurrentClient(tab), clientOf(4));
    EXPECT_EQ(tab, goodTab);
}

TEST_F(HostWindows, LastTriedTabIsKeptWhenNoWindowGivesAClient)
{
    KVeskMainWindow* first = window();
    setCurrent(first, 3);
    KVeskMainWindow* second = window();
    KVeskTab* lastTab = setFallback(second, NoSubPage);
    app()->setMainWindows({ first, second });

    app()->setProcessHostAvailable(false);
    QPointer<KVeskTab> tab;
    EXPECT_EQ(getCurrentClient(tab), nullptr);
    EXPECT_EQ(tab, lastTab);

    app()->setMainWindows({});
    tab = nullptr;
    EXPECT_EQ(getCurrentClient(tab), nullptr);
    EXPECT_EQ(tab, nullptr);
}

TEST_F(HostWindows, StandaloneClientNeedsHeaderBarOneAndADocumentPage)
{
    KVeskMainWindow* w = window();
    app()->setCurrentMainWindow(w);
    auto* page = new KVeskPage(type(5), w);
    w->centralArea()->setCurrentPage(page);

    EXPECT_EQ(getCurrentStandaloneClient(), nullptr) << "header-bar type 0";
    w->setHeaderbarType(1);
    EXPECT_EQ(getCurrentStandaloneClient(), clientOf(5));

    page->setWidgetType(type(6));
    EXPECT_EQ(getCurrentStandaloneClient(), nullptr) << "not a document page";
    page->setWidgetType(type(3));
    app()->setProcessHostAvailable(false);
    EXPECT_EQ(getCurrentStandaloneClient(), nullptr) << "no process host";
    app()->setProcessHostAvailable(true);
    w->centralArea()->setCurrentPage(nullptr);
    EXPECT_EQ(getCurrentStandaloneClient(), nullptr) << "no current page";
    w->removeCentralArea();
    EXPECT_EQ(getCurrentStandaloneClient(), nullptr) << "no central area";
    app()->setCurrentMainWindow(nullptr);
    EXPECT_EQ(getCurrentStandaloneClient(), nullptr) << "no current window";
}

TEST(CallApplyPivraResourceTest, DirectPathAnswersBeforeTheCallReturns)
{
    auto service = std::make_shared<KVeskDirectServices>();
    service->setReply({ { "code", "0" } });
    auto client = KVeskServicesCobClient::direct(service);

    KVeskServicesCobClient* ranWith = nullptr;
    StringMap seen;
    const bool sent = callApplyPivraResource(
        *client,
        [&](KVeskServicesCobClient* c) {
            ranWith = c;
            seen = c->result;
        },
        "openPivraResourceTaskpane", "eyJhIjoxfQ==");

    EXPECT_TRUE(sent);
    EXPECT_EQ(ranWith, client.get());
    EXPECT_EQ(seen, (StringMap { { "code", "0" } }));
    EXPECT_EQ(service->requests(),
        (std::vector<std::pair<std::string, std::string>> { { "openPivraResourceTaskpane", "eyJhIjoxfQ==" } }));
}

TEST(CallApplyPivraResourceTest, AsynchronousPathRunsTheContinuationWhenTheReplyArrives)
{
    auto channel = std::make_shared<KVeskRecordingChannel>();
    auto client = KVeskServicesCobClient::overChannel(channel);

    KVeskServicesCobClient* ranWith = nullptr;
    ASSERT_TRUE(callApplyPivraResource(
        *client, [&](KVeskServicesCobClient* c) { ranWith = c; }, "openPivraResourceTaskpane", "cGFyYW1z"));
    EXPECT_EQ(ranWith, nullptr);

    // The call went out as the service's message.
    ASSERT_EQ(channel->sentMessages().size(), 1u);
    auto sent = std::make_shared<apache::thrift::transport::TMemoryBuffer>();
    sent->write(reinterpret_cast<const uint8_t*>(channel->sentMessages()[0].data()),
        static_cast<uint32_t>(channel->sentMessages()[0].size()));
    apache::thrift::protocol::TBinaryProtocol in(sent);
    std::string method;
    apache::thrift::protocol::TMessageType messageType;
    int32_t sequenceId = -1;
    in.readMessageBegin(method, messageType, sequenceId);
    vym::kvesk::kveskservices_applyPivraResource_args args;
    args.read(&in);
    EXPECT_EQ(method, "applyPivraResource");
    EXPECT_EQ(messageType, apache::thrift::protocol::T_CALL);
    EXPECT_EQ(sequenceId, KxPivraResourceReplyReader::CobClientSequenceId);
    EXPECT_EQ(args.name, "openPivraResourceTaskpane");
    EXPECT_EQ(args.params, "cGFyYW1z");

    ASSERT_TRUE(channel->deliverReply(std::string()));
    EXPECT_EQ(ranWith, client.get());
}

TEST(CallApplyPivraResourceTest, ClientWithNeitherPathSaysSoAndRunsNothing)
{
    control::clearRecords();
    KVeskServicesCobClient client;
    bool ran = false;
    EXPECT_FALSE(callApplyPivraResource(
        client, [&](KVeskServicesCobClient*) { ran = true; }, "openPivraResourceTaskpane", "{}"));
    EXPECT_FALSE(ran);
    const auto lines = control::findLogLines(QStringLiteral("callApplyPivraResource"), QStringLiteral("nothing sent"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, "error");
}

// The host service on 127.0.0.1, in this process: the generated processor behind a framed binary
// Thrift server on its own thread.
class RecordingServices : public vym::kvesk::kveskservicesIf {
public:
    void applyPivraResource(StringMap& result, const std::string& name, const std::string& params) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            requests.emplace_back(name, params);
        }
        if (name == "refuse")
            throw std::runtime_error("the host refused " + params);
        if (name == "stall") {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [this] { return stallsReleased; });
        }
        if (name == "huge") {
            // Just over the frame limit once framed.
            result = { { "big", std::string(KVeskSocketChannel::MaxFrameSize, 'x') } };
            return;
        }
        result = { { "request", name }, { "echo", params } };
    }

    // Lets every stalled call answer.
    void releaseStalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stallsReleased = true;
        released.notify_all();
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> requests;
    std::condition_variable released;
    bool stallsReleased = false;
};

struct ThriftServer {
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    pivratest::HostServiceTestServer host { services };
    const quint16 port = host.port();
};

class RealServerTest : public testing::Test {
protected:
    void SetUp() override { control::clearRecords(); }

    static std::shared_ptr<KVeskServicesCobClient> clientOn(quint16 port)
    {
        return KVeskServicesCobClient::overChannel(
            std::make_shared<KVeskSocketChannel>(QStringLiteral("127.0.0.1"), port));
    }

    // Sends name through client with the library's reply handler as continuation; the count of
    // its runs.
    static std::shared_ptr<int> callWithHandler(
        KVeskServicesCobClient& client, const std::string& name, const std::string& params)
    {
        auto handled = std::make_shared<int>(0);
        EXPECT_TRUE(callApplyPivraResource(
            client,
            [handled](KVeskServicesCobClient* c) {
                KxResourceShopController::recv_applyPivraResource(c);
                ++*handled;
            },
            name, params));
        return handled;
    }

    static QList<control::LogLine> handlerLog()
    {
        return control::findLogLines(QStringLiteral("KxResourceShopController::recv_applyPivraResource"));
    }
};

TEST_F(RealServerTest, RepliesReachTheContinuationInCallOrder)
{
    ThriftServer server;
    {
        auto client = KVeskServicesCobClient::overChannel(
            std::make_shared<KVeskSocketChannel>(QStringLiteral("127.0.0.1"), server.port));

        std::vector<StringMap> replies;
        auto readReply = [&](KVeskServicesCobClient* c) {
            StringMap reply;
            KxPivraResourceReplyReader::recv_applyPivraResource(*c->asyncClient, reply);
            replies.push_back(reply);
        };
        ASSERT_TRUE(callApplyPivraResource(*client, readReply, "openPivraResourceTaskpane", "first"));
        ASSERT_TRUE(callApplyPivraResource(*client, readReply, "openPivraResourceTaskpane", "second"));
        EXPECT_TRUE(replies.empty());
        ASSERT_TRUE(pivratest::waitFor([&] { return replies.size() == 2; }));
        EXPECT_EQ(replies[0], (StringMap { { "request", "openPivraResourceTaskpane" }, { "echo", "first" } }));
        EXPECT_EQ(replies[1], (StringMap { { "request", "openPivraResourceTaskpane" }, { "echo", "second" } }));

        bool handled = false;
        ASSERT_TRUE(callApplyPivraResource(
            *client,
            [&](KVeskServicesCobClient* c) {
                KxResourceShopController::recv_applyPivraResource(c);
                handled = true;
            },
            "openPivraResourceTaskpane", "third"));
        ASSERT_TRUE(pivratest::waitFor([&] { return handled; }));
    }
    EXPECT_TRUE(control::findLogLines(QString()).isEmpty());
    std::lock_guard<std::mutex> lock(server.services->mutex);
    EXPECT_EQ(server.services->requests.size(), 3u);
}

TEST_F(RealServerTest, HandlerLogsTheServiceException)
{
    ThriftServer server;
    {
        auto client = clientOn(server.port);
        const auto handled = callWithHandler(*client, "refuse", "the taskpane");
        ASSERT_TRUE(pivratest::waitFor([&] { return *handled > 0; }));
    }
    const auto lines = handlerLog();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, "error");
    EXPECT_EQ(lines[0].text, "the host refused the taskpane");
}

TEST_F(RealServerTest, ContinuationMayReleaseTheClientWithCallsStillDue)
{
    ThriftServer server;
    auto client = KVeskServicesCobClient::overChannel(
        std::make_shared<KVeskSocketChannel>(QStringLiteral("127.0.0.1"), server.port));
    int ran = 0;
    const auto release = [&](KVeskServicesCobClient*) {
        ++ran;
        client.reset();
    };
    ASSERT_TRUE(callApplyPivraResource(*client, release, "openPivraResourceTaskpane", "1"));
    ASSERT_TRUE(callApplyPivraResource(*client, release, "openPivraResourceTaskpane", "2"));
    ASSERT_TRUE(pivratest::waitFor([&] { return ran > 0; }));
    EXPECT_FALSE(pivratest::waitFor([&] { return ran > 1; }, 300));
    EXPECT_EQ(ran, 1);
}

void setHostServiceTimeout(const QVariant& ms)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    if (ms.isValid())
        settings.setValue(QStringLiteral("hostServiceTimeout"), ms);
    else
        settings.remove(QStringLiteral("hostServiceTimeout"));
    settings.sync();
}

TEST_F(RealServerTest, AHostThatNeverAnswersEndsTheCallAtTheDeadline)
{
    setHostServiceTimeout(300);
    const std::shared_ptr<void> restore(nullptr, [](void*) { setHostServiceTimeout(QVariant()); });
    ThriftServer server;
    const std::shared_ptr<void> unstall(nullptr, [&server](void*) { server.services->releaseStalls(); });
    auto client = clientOn(server.port);
    const auto handled = callWithHandler(*client, "stall", "{}");

    ASSERT_TRUE(pivratest::waitFor([&] { return *handled > 0; }, 10000)) << "the call waits for ever";
    const auto deadline = control::findLogLines(QStringLiteral("callApplyPivraResource"));
    ASSERT_EQ(deadline.size(), 1);
    EXPECT_EQ(deadline[0].level, "error");
    EXPECT_EQ(deadline[0].text, "no answer from the host service to stall within 300 ms");
    const auto read = handlerLog();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].text, "No more data to read.") << "a transport error";

    // The late reply ends nothing a second time.
    server.services->releaseStalls();
    EXPECT_FALSE(pivratest::waitFor([&] { return *handled > 1; }, 500));
}

TEST_F(RealServerTest, AReplyOverTheFrameLimitIsReportedAsTooLarge)
{
    ThriftServer server;
    auto client = clientOn(server.port);
    const auto handled = callWithHandler(*client, "huge", "{}");
    ASSERT_TRUE(pivratest::waitFor([&] { return *handled > 0; }, 10000));
    const auto lines = handlerLog();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].text.contains(QStringLiteral("too large"))) << lines[0].text.toStdString();
}

TEST_F(RealServerTest, NoServerMeansATransportErrorNotAWait)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    auto client = clientOn(port);
    const auto handled = callWithHandler(*client, "openPivraResourceTaskpane", "{}");
    ASSERT_TRUE(pivratest::waitFor([&] { return *handled > 0; }));
    EXPECT_EQ(handlerLog().size(), 1);
}

} // namespace
