#include "services/kpivrapageopener.h"

#include "control/appscontrol.h"
#include "control/kpivrabasecontrol.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "qlolite/kappcontext.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskapprunner.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesksubpages.h"
#include "veskara/kvesktab.h"
#include "veskara/kvesktabbar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrlQuery>

#include <memory>

namespace {

KVeskApplication* app()
{
    return KVeskApplication::instance();
}

KVeskAppRunner* runner()
{
    return app()->ownAppRunner();
}

class PageOpenerTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearKpivrabase();
        runner()->clearRuns();
    }
    void TearDown() override
    {
        app()->restoreAppRunner();
        app()->setCurrentMainWindow(nullptr);
    }

    // Lets queued invocations run.
    static void settle() { QCoreApplication::processEvents(); }
};

TEST_F(PageOpenerTest, FailuresAreToldByTheirErrorText)
{
    QObject noSlot;
    struct Case {
        const char* what;
        QVariantMap params;
        std::function<void()> setUp;
        const char* error;
    };
    const Case cases[] = {
        { "no open mode", { { "appId", "app" }, { "entry", "home" } }, {}, "open mode is empty" },
        { "empty open mode", { { "openmode", "" }, { "entry", "home" } }, {}, "open mode is empty" },
        { "popup without entry", { { "openmode", "popup" }, { "appId", "app" } }, {}, "entry cannot be empty" },
        { "popup without runner", { { "openmode", "popup" }, { "appId", "app" }, { "entry", "home" } },
            [] { app()->replaceAppRunner(nullptr); }, "on_processHost_veskRunApp error" },
        { "popup with a runner lacking the slot", { { "openmode", "popup" }, { "appId", "app" }, { "entry", "home" } },
            [&noSlot] { app()->replaceAppRunner(&noSlot); }, "on_processHost_veskRunApp error" },
        { "unknown open mode", { { "openmode", "Popup" }, { "entry", "home" } }, {}, "open mode is not supported" },
        { "embedded without plug-in name", { { "openmode", "emedd" }, { "type", "pluginpage" } }, {},
            "pluginName cannot be empty" },
        { "embedded without network service", { { "openmode", "emedd" }, { "pluginName", "kstorepages" } }, {},
            "OpenPluginPivraCommonPage failed" },
    };
    for (const Case& c : cases) {
        app()->restoreAppRunner();
        if (c.setUp)
            c.setUp();
        QString error = QStringLiteral("left by the caller");
        EXPECT_FALSE(openPivraPage(c.params, error, nullptr)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    settle();
    EXPECT_TRUE(runner()->runs().isEmpty());
    EXPECT_TRUE(control::pluginLoadRequests().isEmpty());
}

TEST_F(PageOpenerTest, PopupRunsTheAppLaterWithTheRequestAsText)
{
    const QVariantMap params { { "openmode", "popup" }, { "appId", "storepages" }, { "entry", "home" }, { "n", 3 } };
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(openPivraPage(params, error, nullptr));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(runner()->runs().isEmpty()) << "queued, not run inside the call";

    settle();
    ASSERT_EQ(runner()->runs().size(), 1);
    const KVeskAppRunner::Run run = runner()->runs().first();
    EXPECT_EQ(run.appId, "storepages");
    EXPECT_EQ(run.entry, "home");
    EXPECT_EQ(run.params, KAppContext::switchMapToString(params));
}

TEST_F(PageOpenerTest, OnlyTheThreeShopIdsMapToTheirSplitForm)
{
    const std::pair<const char*, const char*> cases[] = {
        { "picture_resourceshop", "picture_resourceshop_split" },
        { "wordart_resourceshop", "wordart_resourceshop_split" },
        { "textbox_resourceshop", "textbox_resourceshop_split" },
        { "Picture_resourceshop", "Picture_resourceshop" },
        { "picture_resourceshop_split", "picture_resourceshop_split" },
        { "pivraresourceshop", "pivraresourceshop" },
    };
    for (const auto& c : cases) {
        runner()->clearRuns();
        QVariantMap params { { "openmode", "popup" }, { "appId", c.first }, { "entry", "home" } };
        QString error;
        ASSERT_TRUE(openPivraPage(params, error, nullptr)) << c.first;
        settle();
        ASSERT_EQ(runner()->runs().size(), 1) << c.first;
        EXPECT_EQ(runner()->runs().first().appId, c.second);
        params.insert(QStringLiteral("appId"), QString::fromLatin1(c.second));
        EXPECT_EQ(runner()->runs().first().params, KAppContext::switchMapToString(params)) << c.first;
    }
}

TEST_F(PageOpenerTest, EnabledCheck)
{
    control::addPlugin(QStringLiteral("kstorepages"));
    control::addPlugin(QStringLiteral("kpivraresource"));
    control::addApp(QStringLiteral("storepagesapp"));
    control::addApp(QStringLiteral("pivraresourceshop"));
    struct Case {
        const char* plugin;
        const char* appId;
        bool enabled;
        const char* mode;
    };
    const Case cases[] = {
        { "kpivraresource", "pivraresourceshop", false, "untouched" },
        { "kstorepages", "", false, "untouched" },
        { "kstorepages", "unknownapp", false, "popup" },
        { "kmissing", "storepagesapp", false, "popup" },
        { "kstorepages", "storepagesapp", true, "popup" },
        { "kpivraresource", "storepagesapp", true, "popup" },
        { "kstorepages", "pivraresourceshop", true, "popup" },
    };
    for (const Case& c : cases) {
        QString mode = QStringLiteral("untouched");
        EXPECT_EQ(getOpenPivraPageEnabled({ { "pluginName", c.plugin }, { "appId", c.appId } }, mode), c.enabled)
            << c.plugin << " " << c.appId;
        EXPECT_EQ(mode, c.mode) << c.plugin << " " << c.appId;
    }

    control::setAppManagerAvailable(false);
    QString mode;
    EXPECT_FALSE(getOpenPivraPageEnabled({ { "pluginName", "kstorepages" }, { "appId", "storepagesapp" } }, mode));
    control::setAppManagerAvailable(true);
}

// A current main window and the store's network service, so that embedded pages can open.
class EmbeddedPageTest : public PageOpenerTest {
protected:
    void SetUp() override
    {
        PageOpenerTest::SetUp();
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        app()->setCurrentMainWindow(&window);
    }

    static QVariantMap request(const QVariantMap& extra = {})
    {
        QVariantMap params { { "openmode", "emedd" }, { "pluginName", "kstorepages" }, { "type", "pluginpage" } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            params.insert(it.key(), it.value());
        return params;
    }

    bool open(const QVariantMap& params, QObject* host)
    {
        QString error;
        const bool ok = openPivraPage(params, error, host);
        EXPECT_EQ(error, QString());
        return ok;
    }

    static QString decodedQuery(const QString& pageText)
    {
        const QString prefix = QStringLiteral("pageFrom=");
        if (!pageText.startsWith(prefix))
            return QStringLiteral("<no pageFrom prefix>");
        return QString::fromUtf8(QByteArray::fromHex(pageText.mid(prefix.size()).toLatin1()));
    }

    KVeskMainWindow window;
};

TEST_F(EmbeddedPageTest, PageOpensOnceThePluginHasLoaded)
{
    ASSERT_TRUE(open(request({ { "Zeta", 1 }, { "note", "caf\u00e9" } }), nullptr));
    ASSERT_EQ(control::pluginLoadRequests().size(), 1);
    EXPECT_EQ(control::pluginLoadRequests().first().name, "kstorepages");
    EXPECT_TRUE(window.centralArea()->addedPages().isEmpty());

    ASSERT_TRUE(control::progressPluginLoad(QStringLiteral("kstorepages"), 0.5));
    EXPECT_TRUE(window.centralArea()->addedPages().isEmpty());
    ASSERT_TRUE(control::finishPluginLoad(QStringLiteral("kstorepages"), true));

    const auto added = window.centralArea()->addedPages();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].type, KVeskPluginWidget::PluginPage);
    EXPECT_TRUE(added[0].map.isEmpty());
    // Items in key order, upper case first, plain text unchanged; the page text is the hex of the
    // query's UTF-8 bytes, in lower case.
    const QByteArray query
        = QStringLiteral("Zeta=1&note=caf\u00e9&openmode=emedd&pluginName=kstorepages&type=pluginpage").toUtf8();
    EXPECT_EQ(added[0].pageText, QStringLiteral("pageFrom=") + QString::fromLatin1(query.toHex()));
    ASSERT_TRUE(added[0].page);
    EXPECT_EQ(window.centralArea()->currentPage(), added[0].page);

    const auto starts = added[0].page->startCalls();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].text, QString());
    EXPECT_TRUE(starts[0].list.isEmpty());
    EXPECT_EQ(starts[0].mode, 2);
    EXPECT_EQ(starts[0].flag, 0);
    EXPECT_TRUE(starts[0].map.isEmpty());
}

TEST_F(EmbeddedPageTest, ValuesCannotAddItemsToTheQuery)
{
    ASSERT_TRUE(open(request({ { "note", "a&pluginName=evil&x=1 2" }, { "k=v&j", "w" } }), nullptr));
    ASSERT_TRUE(control::finishPluginLoad(QStringLiteral("kstorepages"), true));
    const auto added = window.centralArea()->addedPages();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(decodedQuery(added[0].pageText),
        "k%3Dv%26j=w&note=a%26pluginName%3Devil%26x%3D1 2&openmode=emedd&pluginName=kstorepages&type=pluginpage");

    const QUrlQuery query(decodedQuery(added[0].pageText));
    QStringList keys;
    for (const auto& item : query.queryItems())
        keys.append(item.first);
    EXPECT_EQ(keys, (QStringList { "k=v&j", "note", "openmode", "pluginName", "type" }));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("note"), QUrl::FullyDecoded), "a&pluginName=evil&x=1 2");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("pluginName")), "kstorepages");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("k=v&j"), QUrl::FullyDecoded), "w");
}

TEST_F(EmbeddedPageTest, PlacementFailuresOpenNothingAndAreLogged)
{
    struct Case {
        const char* what;
        QVariantMap params;
        bool loads;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        { "plug-in failed to load", request(), false, {} },
        { "unknown page type", request({ { "type", "PluginPage" } }), true, {} },
        { "no main window", request(), true, [] { app()->setCurrentMainWindow(nullptr); } },
        { "area refuses the page", request(), true, [this] { window.centralArea()->setRefusesPages(true); } },
    };
    for (const Case& c : cases) {
        control::clearRecords();
        app()->setCurrentMainWindow(&window);
        window.centralArea()->setRefusesPages(false);
        if (c.setUp)
            c.setUp();
        ASSERT_TRUE(open(c.params, nullptr)) << c.what;
        ASSERT_TRUE(control::finishPluginLoad(QStringLiteral("kstorepages"), c.loads)) << c.what;
        EXPECT_EQ(window.centralArea()->currentPage(), nullptr) << c.what;
        EXPECT_EQ(control::findLogLines(QStringLiteral("openPivraPage"), QStringLiteral("kstorepages")).size(), 1)
            << c.what;
    }
    for (const auto& added : window.centralArea()->addedPages())
        EXPECT_EQ(added.page, nullptr);
}

TEST_F(EmbeddedPageTest, PageGoesToTheHostsWindowElseToTheCurrentOne)
{
    KVeskMainWindow hostWindow;
    auto host = std::make_unique<QObject>(&hostWindow);
    ASSERT_TRUE(open(request(), host.get()));
    ASSERT_TRUE(control::finishPluginLoad(QStringLiteral("kstorepages"), true));
    EXPECT_EQ(hostWindow.centralArea()->addedPages().size(), 1);
    EXPECT_TRUE(window.centralArea()->addedPages().isEmpty());

    ASSERT_TRUE(open(request(), host.get()));
    host.reset();
    ASSERT_TRUE(control::finishPluginLoad(QStringLiteral("kstorepages"), true));
    EXPECT_EQ(hostWindow.centralArea()->addedPages().size(), 1);
    EXPECT_EQ(window.centralArea()->addedPages().size(), 1) << "a host gone by then counts as none";
}

TEST_F(EmbeddedPageTest, PageMoveToNextPutsTheTabAfterTheAskingPage)
{
    enum Host { InsidePage, NotInAPage, Gone };
    struct Case {
        const char* what;
        bool moveToNext;
        Host host;
        bool moved;
    };
    const Case cases[] = {
        { "asking page", true, InsidePage, true },
        { "flag off", false, InsidePage, false },
        { "host is no page and has none above it", true, NotInAPage, false },
        { "host gone", true, Gone, false },
    };
    for (const Case& c : cases) {
        KVeskMainWindow w;
        app()->setCurrentMainWindow(&w);
        KVeskPage* asking = w.centralArea()->addPage(KVeskPluginWidget::PluginPage, QString(), {});
        w.tabBar()->addTab(new KVeskSubPage(KVeskPluginWidget::WriterDocument, &w));
        w.tabBar()->addTab(new KVeskSubPage(KVeskPluginWidget::CalvoDocument, &w));
        const QList<KVeskTab*> before = w.tabBar()->tabs();

        auto host = std::make_unique<QWidget>(c.host == NotInAPage ? static_cast<QWidget*>(&w) : asking);
        ASSERT_TRUE(open(request({ { "pageMoveToNext", c.moveToNext } }), host.get())) << c.what;
        if (c.host == Gone)
            host.reset();
        ASSERT_TRUE(control::finishPluginLoad(QStringLiteral("kstorepages"), true)) << c.what;

        ASSERT_EQ(w.centralArea()->addedPages().size(), 2) << c.what;
        KVeskPage* opened = w.centralArea()->addedPages().last().page;
        ASSERT_TRUE(opened);
        KVeskTab* newTab = w.tabBar()->tabOfSubPage(opened->subPages()->currentSubPage());
        ASSERT_TRUE(newTab);
        const QList<KVeskTab*> expected = c.moved ? QList<KVeskTab*> { before[0], newTab, before[1], before[2] }
                                                  : QList<KVeskTab*> { before[0], before[1], before[2], newTab };
        EXPECT_EQ(w.tabBar()->tabs(), expected) << c.what;
        EXPECT_EQ(w.tabBar()->tabMoves().size(), c.moved ? 1 : 0) << c.what;
        if (c.moved) {
            EXPECT_EQ(w.tabBar()->tabMoves().first(), qMakePair(3, 1));
        }
    }
}

} // namespace
