#include "jsapi/handlers/kpivrajsliteutilhandler.h"

#include "control/kpivrabasecontrol.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "jsapi/handlers/kcommonevent.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskcentralarea.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskpage.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesksubpages.h"
#include "veskara/kvesktab.h"
#include "veskara/kvesktabbar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>

#include <functional>
#include <memory>

namespace {

const QString kPlugin = QStringLiteral("kstorepages");

KVeskApplication* app()
{
    return KVeskApplication::instance();
}

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

std::string text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Counts the KCommonEvents that reach the object it filters.
class CommonEventCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == KCommonEvent::EventType ? 1 : 0;
        return false;
    }
};

// A main window whose central area already shows the page that asks; the page's web view, its API
// object and the "pivra.util" handler live inside that page.
class UtilHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearKpivrabase();
        control::clearPlugins();
        if (withNetwork()) {
            ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        }
        app()->setCurrentMainWindow(&window);
        asking = window.centralArea()->addPage(KVeskPluginWidget::PluginPage, QString(), {});
        container = new KxWebViewContainer(asking);
        api = new pivratest::StubJsApi(container, nullptr);
        handler = new KPivraJsLiteUtilHandler(api, api);
        api->setHandler(QStringLiteral("pivra.util"), handler);
    }
    void TearDown() override
    {
        delete container.data();
        app()->setCurrentMainWindow(nullptr);
    }
    virtual bool withNetwork() const { return true; }

    QJsonObject call(const QString& method, const QJsonObject& params, const QString& callback = QString())
    {
        return parse(container->callFromPage(
            QStringLiteral("pivra.util.") + method, QString::fromUtf8(QJsonDocument(params).toJson()), callback));
    }

    QList<QJsonObject> eventsTo(const QString& function) const
    {
        QList<QJsonObject> found;
        for (const KxPageMessage& message : container->pageCallbacks()) {
            if (message.function == function)
                found << parse(message.payload);
        }
        return found;
    }

    QStringList eventNames() const
    {
        QStringList names;
        for (const KxPageMessage& message : container->pageCallbacks())
            names << message.function;
        return names;
    }

    static QJsonObject open(const QString& pageType = QStringLiteral("pluginpage"), bool moveToNext = false)
    {
        QJsonObject params { { "pluginName", kPlugin }, { "pageType", pageType } };
        if (moveToNext)
            params.insert(QStringLiteral("pageMoveToNext"), true);
        return params;
    }

    // Pages the window's area shows or made besides the asking one.
    int pagesAdded() const { return window.centralArea()->addedPages().size() - 1; }

    KVeskMainWindow window;
    KVeskPage* asking = nullptr;
    QPointer<KxWebViewContainer> container;
    pivratest::StubJsApi* api = nullptr;
    KPivraJsLiteUtilHandler* handler = nullptr;
};

// Runs first in the program: once the network entry has been resolved it stays for the process.
class UtilHandlerWithoutNetworkTest : public UtilHandlerTest {
protected:
    bool withNetwork() const override { return false; }
};

TEST_F(UtilHandlerWithoutNetworkTest, OpeningFailsAtOnceAndTheFeatureListIsAnError)
{
    EXPECT_TRUE(call(QStringLiteral("openVeskPluginPage"), open()).isEmpty());
    ASSERT_EQ(eventNames(), QStringList { "pluginloadFailed" });
    EXPECT_EQ(eventsTo(QStringLiteral("pluginloadFailed"))[0], (QJsonObject { { "name", kPlugin } }));

    control::addPlugin(kPlugin);
    EXPECT_EQ(call(QStringLiteral("getPluginFeatureList"), { { "pluginName", kPlugin } }),
        (QJsonObject { { "callstatus", "error" }, { "message", "getPivraNetWork failed" } }));
}

TEST_F(UtilHandlerTest, OpenArgumentErrorsAreNestedUnderResult)
{
    const std::pair<QJsonObject, const char*> cases[] = {
        { { { "pageType", "pluginpage" } }, "plugin name can not be empty." },
        { { { "pluginName", "" }, { "pageType", "pluginpage" } }, "plugin name can not be empty." },
        { { { "pluginName", kPlugin } }, "page type can not be empty." },
    };
    for (const auto& c : cases) {
        const QJsonObject answer = call(QStringLiteral("openVeskPluginPage"), c.first);
        const QJsonObject expected { { "result",
            QJsonObject { { "callstatus", "error" }, { "errormsg", c.second } } } };
        EXPECT_EQ(answer, expected) << text(answer);
    }
    EXPECT_TRUE(control::pluginLoadRequests().isEmpty());
    EXPECT_TRUE(container->pageCallbacks().isEmpty());
}

TEST_F(UtilHandlerTest, ProgressThenCompleteOnceThePageIsPlaced)
{
    bool placedWhenComplete = false;
    QObject::connect(container, &KxWebViewContainer::pageMessageSent, [&](const KxPageMessage& message) {
        if (message.function != QLatin1String("pluginloadComplete"))
            return;
        KVeskPage* current = window.centralArea()->currentPage();
        placedWhenComplete = current && current != asking && current->startCalls().size() == 1;
    });
    EXPECT_TRUE(call(QStringLiteral("openVeskPluginPage"), open()).isEmpty());
    ASSERT_EQ(control::pluginLoadRequests().size(), 1);
    EXPECT_EQ(control::pluginLoadRequests()[0].name, kPlugin);

    for (const double fraction : { 0.5, 0.29, 0.999, 1.0 })
        ASSERT_TRUE(control::progressPluginLoad(kPlugin, fraction));
    QList<int> percents;
    for (const QJsonObject& event : eventsTo(QStringLiteral("pluginloadProgress"))) {
        EXPECT_EQ(event.value("name").toString(), kPlugin);
        percents << event.value("progress").toInt(-1);
    }
    EXPECT_EQ(percents, (QList<int> { 50, 28, 99, 100 }));
    EXPECT_EQ(pagesAdded(), 0);

    ASSERT_TRUE(control::finishPluginLoad(kPlugin, true));
    ASSERT_EQ(pagesAdded(), 1);
    const KVeskCentralArea::AddedPage added = window.centralArea()->addedPages().last();
    EXPECT_EQ(added.type, KVeskPluginWidget::PluginPage);
    const QByteArray query = "pageType=pluginpage&pluginName=kstorepages";
    EXPECT_EQ(added.pageText, QStringLiteral("pageFrom=") + QString::fromLatin1(query.toHex()));
    ASSERT_TRUE(added.page);
    ASSERT_EQ(added.page->startCalls().size(), 1);
    EXPECT_EQ(added.page->startCalls()[0].mode, 2);
    EXPECT_EQ(added.page->startCalls()[0].flag, 0);
    EXPECT_TRUE(placedWhenComplete);
    EXPECT_EQ(eventNames().last(), "pluginloadComplete");
    EXPECT_EQ(
        eventsTo(QStringLiteral("pluginloadComplete")), (QList<QJsonObject> { QJsonObject { { "name", kPlugin } } }));
    EXPECT_TRUE(eventsTo(QStringLiteral("pluginloadFailed")).isEmpty());
}

TEST_F(UtilHandlerTest, EveryArgumentGoesIntoTheQueryAsOneItem)
{
    QJsonObject params = open();
    params.insert(QStringLiteral("from"), QStringLiteral("caf\u00e9&x=1"));
    call(QStringLiteral("openVeskPluginPage"), params);
    ASSERT_TRUE(control::finishPluginLoad(kPlugin, true));
    ASSERT_EQ(pagesAdded(), 1);
    const QString pageText = window.centralArea()->addedPages().last().pageText;
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(pageText.mid(9).toLatin1())),
        QStringLiteral("from=caf\u00e9%26x%3D1&pageType=pluginpage&pluginName=kstorepages"));
}

TEST_F(UtilHandlerTest, HandlerGoneBeforeTheLoadEndsSendsNothing)
{
    call(QStringLiteral("openVeskPluginPage"), open());
    delete handler;
    EXPECT_TRUE(control::progressPluginLoad(kPlugin, 0.5));
    EXPECT_TRUE(control::finishPluginLoad(kPlugin, true));
    EXPECT_TRUE(container->pageCallbacks().isEmpty());
    EXPECT_EQ(pagesAdded(), 0);
}

class PlacementFailureTest;

struct PlacementFailure {
    const char* name;
    std::function<void(PlacementFailureTest&)> setUp;
    bool loads = true;
    const char* pageType = "pluginpage";
};

class PlacementFailureTest : public UtilHandlerTest, public testing::WithParamInterface<PlacementFailure> {
public:
    using UtilHandlerTest::asking;
    using UtilHandlerTest::container;
    using UtilHandlerTest::window;
    KVeskMainWindow other;
};

TEST_P(PlacementFailureTest, AnswersPluginloadFailedAndAddsNothing)
{
    const PlacementFailure& c = GetParam();
    if (c.setUp)
        c.setUp(*this);
    call(QStringLiteral("openVeskPluginPage"), open(QString::fromLatin1(c.pageType)));
    ASSERT_TRUE(control::finishPluginLoad(kPlugin, c.loads));

    EXPECT_EQ(
        eventsTo(QStringLiteral("pluginloadFailed")), (QList<QJsonObject> { QJsonObject { { "name", kPlugin } } }));
    EXPECT_TRUE(eventsTo(QStringLiteral("pluginloadComplete")).isEmpty());
    for (const auto& added : window.centralArea()->addedPages())
        EXPECT_TRUE(!added.page || added.page == asking) << "a page was left added";
    EXPECT_EQ(window.centralArea()->currentPage(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementFailureTest,
    testing::Values(PlacementFailure { "LoadFailed", {}, false },
        PlacementFailure { "UnknownPageType", {}, true, "PluginPage" },
        PlacementFailure { "NoMainWindow",
            [](PlacementFailureTest& fixture) {
                fixture.container->setParent(nullptr);
                app()->setCurrentMainWindow(nullptr);
            } },
        PlacementFailure { "NoCentralArea",
            [](PlacementFailureTest& f) {
                f.container->setParent(nullptr);
                f.other.removeCentralArea();
                app()->setCurrentMainWindow(&f.other);
            } },
        PlacementFailure {
            "AreaRefusesThePage", [](PlacementFailureTest& f) { f.window.centralArea()->setRefusesPages(true); } },
        PlacementFailure { "ClosingPageWithoutTab",
            [](PlacementFailureTest& f) {
                f.asking->setProperty("closeAfterOpen", true);
                f.asking->initialSubPage()->getTab()->setSubPage(nullptr);
            } },
        PlacementFailure { "ClosingPageWithoutSubPage",
            [](PlacementFailureTest& f) {
                f.asking->setProperty("closeAfterOpen", true);
                delete f.asking->initialSubPage();
            } }),
    [](const testing::TestParamInfo<PlacementFailure>& p) { return p.param.name; });

TEST_F(UtilHandlerTest, ClosingAskingPageGetsItsTabBackUnlessTheHeaderBarIsType1AndIsToldToClose)
{
    struct Case {
        const char* what;
        QVariant closeAfterOpen;
        int headerbarType;
        bool reAttached;
        int events;
    };
    const Case cases[] = {
        { "closing, header bar 0", true, 0, true, 1 },
        { "closing, header bar 1", true, 1, false, 1 },
        { "not closing", false, 0, false, 0 },
        { "no property", QVariant(), 0, false, 0 },
    };
    for (const Case& c : cases) {
        asking->setProperty("closeAfterOpen", c.closeAfterOpen);
        window.setHeaderbarType(c.headerbarType);
        KVeskTab* tab = asking->initialSubPage()->getTab();
        const int reAttachesBefore = tab->reAttachCalls().size();
        tab->setAllowReAttachSubwindow(false);
        CommonEventCounter counter;
        asking->installEventFilter(&counter);
        container->takePageMessages();

        call(QStringLiteral("openVeskPluginPage"), open());
        ASSERT_TRUE(control::finishPluginLoad(kPlugin, true)) << c.what;
        QCoreApplication::sendPostedEvents(asking, KCommonEvent::EventType);

        EXPECT_EQ(eventNames(), QStringList { "pluginloadComplete" }) << c.what;
        EXPECT_EQ(tab->allowReAttachSubwindow(), c.reAttached) << c.what;
        const QList<KVeskSubPage*> reAttaches = tab->reAttachCalls().mid(reAttachesBefore);
        EXPECT_EQ(reAttaches, c.reAttached ? QList<KVeskSubPage*> { nullptr } : QList<KVeskSubPage*> {}) << c.what;
        EXPECT_EQ(counter.count, c.events) << c.what;
        asking->removeEventFilter(&counter);
    }
}

// A host that deletes the page that asked as soon as the tab bar gets the new page's tab.
class AskingPageDeleter : public QObject {
public:
    QPointer<QObject> victim;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && victim)
            delete victim.data();
        return false;
    }
};

TEST_F(UtilHandlerTest, AskingPageDeletedWhileTheNewTabIsAddedLeavesTheNewPageShown)
{
    asking->setProperty("closeAfterOpen", true);
    asking->subPages()->setCurrentSubPage(asking->initialSubPage());
    AskingPageDeleter deleter;
    deleter.victim = asking;
    window.tabBar()->installEventFilter(&deleter);

    call(QStringLiteral("openVeskPluginPage"), open(QStringLiteral("pluginpage"), true));
    ASSERT_TRUE(control::finishPluginLoad(kPlugin, true));
    window.tabBar()->removeEventFilter(&deleter);
    QCoreApplication::sendPostedEvents();

    EXPECT_FALSE(deleter.victim) << "the host deleted the asking page";
    EXPECT_FALSE(container) << "and the web view, its API object and the handler with it";
    KVeskPage* opened = window.centralArea()->addedPages().last().page;
    ASSERT_TRUE(opened);
    EXPECT_EQ(window.centralArea()->currentPage(), opened);
    EXPECT_EQ(opened->startCalls().size(), 1);
    EXPECT_TRUE(window.tabBar()->tabMoves().isEmpty()) << "no asking tab to follow";
}

TEST_F(UtilHandlerTest, PageMoveToNextPutsTheNewTabRightAfterTheAskingPagesTab)
{
    asking->subPages()->setCurrentSubPage(asking->initialSubPage());
    KVeskTab* askingTab = window.tabBar()->tabs().first();
    KVeskTab* second = window.tabBar()->addTab(new KVeskSubPage(KVeskPluginWidget::WriterDocument, &window));
    KVeskTab* third = window.tabBar()->addTab(new KVeskSubPage(KVeskPluginWidget::CalvoDocument, &window));

    call(QStringLiteral("openVeskPluginPage"), open(QStringLiteral("pluginpage"), true));
    ASSERT_TRUE(control::finishPluginLoad(kPlugin, true));
    KVeskPage* opened = window.centralArea()->addedPages().last().page;
    ASSERT_TRUE(opened);
    KVeskTab* newTab = window.tabBar()->tabOfSubPage(opened->subPages()->currentSubPage());
    EXPECT_EQ(window.tabBar()->tabs(), (QList<KVeskTab*> { askingTab, newTab, second, third }));

    call(QStringLiteral("openVeskPluginPage"), open());
    ASSERT_TRUE(control::finishPluginLoad(kPlugin, true));
    EXPECT_EQ(window.tabBar()->tabs().size(), 5);
    EXPECT_EQ(window.tabBar()->tabMoves().size(), 1) << "without the flag the tab stays at the end";
}

TEST_F(UtilHandlerTest, FeatureListComesLaterFromThePluginsAttributes)
{
    control::PluginConfig config;
    config.featureList = QStringLiteral("share,print");
    control::addPlugin(kPlugin, config);

    EXPECT_EQ(call(QStringLiteral("getPluginFeatureList"), { { "pluginName", "kunknown" } }),
        (QJsonObject { { "callstatus", "ok" }, { "featureList", "" } }));
    EXPECT_TRUE(control::pluginLoadRequests().isEmpty());

    struct Case {
        bool loads;
        const char* features;
    };
    for (const Case& c : { Case { true, "share,print" }, Case { false, "" } }) {
        container->takePageMessages();
        EXPECT_TRUE(
            call(QStringLiteral("getPluginFeatureList"), { { "pluginName", kPlugin } }, "onFeatures").isEmpty());
        ASSERT_TRUE(control::finishPluginLoad(kPlugin, c.loads));
        QList<KxPageMessage> published;
        for (const KxPageMessage& message : container->pageMessages()) {
            if (message.kind == KxPageMessage::Published)
                published << message;
        }
        ASSERT_EQ(published.size(), 1) << c.features;
        EXPECT_EQ(published[0].function, "onFeatures");
        EXPECT_EQ(parse(published[0].payload), (QJsonObject { { "callstatus", "ok" }, { "featureList", c.features } }));
    }

    // Nothing is answered once the JS object is gone.
    container->takePageMessages();
    call(QStringLiteral("getPluginFeatureList"), { { "pluginName", kPlugin } }, "onFeatures");
    container->takePageMessages();
    KxWebViewContainer* keep = container;
    delete api;
    ASSERT_TRUE(control::finishPluginLoad(kPlugin, true));
    EXPECT_TRUE(keep->pageMessages().isEmpty());
}

// Shortcuts write real desktop entries; the icon comes from the stand-in server.
class ShortcutMethodsTest : public UtilHandlerTest {
protected:
    void SetUp() override
    {
        UtilHandlerTest::SetUp();
        ASSERT_TRUE(server.start());
        storestub::ScriptedResponse icon;
        icon.body = QByteArray("\x89PNG fake icon", 14);
        icon.contentType = QStringLiteral("image/png");
        server.setResponse(QStringLiteral("GET"), QStringLiteral("/icons/app.png"), icon);
        QFile::remove(shortcutFile(QStringLiteral("Store")));
    }

    static QString shortcutFile(const QString& name)
    {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/') + name
            + QStringLiteral(".desktop");
    }

    QJsonObject createParams(const QString& argument) const
    {
        return { { "icon", server.url(QStringLiteral("/icons/app.png")) }, { "argument", argument },
            { "shortCutName", "Store" }, { "description", "Store app" } };
    }

    storestub::StoreStubServer server;
};

TEST_F(ShortcutMethodsTest, ArgumentErrorsAreAnsweredAtOnceInOrder)
{
    const QJsonObject full = createParams(QStringLiteral("/app=store"));
    struct Case {
        const char* method;
        QJsonObject params;
        const char* callback;
        const char* error;
    };
    auto without = [&full](const char* key) {
        QJsonObject params = full;
        params.remove(QLatin1String(key));
        return params;
    };
    const Case cases[] = {
        { "creatDesktopShortCut", full, "", "callback empty" },
        { "creatDesktopShortCut", without("icon"), "onShortcut", "icon empty" },
        { "creatDesktopShortCut", without("argument"), "onShortcut", "argument empty" },
        { "creatDesktopShortCut", without("shortCutName"), "onShortcut", "shortCutName empty" },
        { "resolveDesktopShortCut", { { "argument", "/a" } }, "", "shortCutName empty" },
        { "resolveDesktopShortCut", { { "shortCutName", "Store" } }, "", "argument empty" },
        { "deleteDesktopShortCut", {}, "", "shortCutName empty" },
    };
    for (const Case& c : cases) {
        const QJsonObject answer = call(QString::fromLatin1(c.method), c.params, QString::fromLatin1(c.callback));
        EXPECT_EQ(answer, (QJsonObject { { "callstatus", "error" }, { "errormsg", c.error } }))
            << c.method << text(answer);
    }
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/icons/app.png")).isEmpty());
}

TEST_F(ShortcutMethodsTest, CreatedShortcutReadsBackAndItsArgumentStaysOneArgument)
{
    const QString argument = QStringLiteral("/app=store \"q\" $HOME %f");
    EXPECT_TRUE(call(QStringLiteral("creatDesktopShortCut"), createParams(argument), "onShortcut").isEmpty());
    ASSERT_TRUE(pivratest::waitFor([&] { return !eventsTo(QStringLiteral("onShortcut")).isEmpty(); }));
    EXPECT_EQ(eventsTo(QStringLiteral("onShortcut"))[0],
        (QJsonObject { { "callstatus", "ok" }, { "errormsg", "" }, { "success", true } }));

    QFile entry(shortcutFile(QStringLiteral("Store")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(entryText.contains(QStringLiteral(" \"/app=store \\\\\"q\\\\\" \\\\$HOME %%f\"\n")))
        << entryText.toStdString();

    const QJsonObject same
        = call(QStringLiteral("resolveDesktopShortCut"), { { "shortCutName", "Store" }, { "argument", argument } });
    EXPECT_EQ(same.value("callstatus"), "ok");
    EXPECT_EQ(same.value("success"), true) << text(same);
    const QJsonObject info = parse(same.value("targetInfo").toString());
    EXPECT_EQ(info.value("target").toString(), plax::dirs::compactLaunchExePath());
    EXPECT_EQ(info.value("targetArgument").toString(), argument);
    EXPECT_TRUE(info.value("iconPath").toString().endsWith(QStringLiteral("/app.png")));
    EXPECT_EQ(info.value("iconIndex"), 0);

    const QJsonObject other
        = call(QStringLiteral("resolveDesktopShortCut"), { { "shortCutName", "Store" }, { "argument", "/app=other" } });
    EXPECT_EQ(other.value("success"), false);
    EXPECT_EQ(parse(other.value("targetInfo").toString()).value("targetArgument").toString(), argument);

    EXPECT_EQ(call(QStringLiteral("deleteDesktopShortCut"), { { "shortCutName", "Store" } }),
        (QJsonObject { { "callstatus", "ok" }, { "success", true } }));
    EXPECT_EQ(call(QStringLiteral("deleteDesktopShortCut"), { { "shortCutName", "Store" } }),
        (QJsonObject { { "callstatus", "ok" }, { "success", false } }));
    const QJsonObject gone
        = call(QStringLiteral("resolveDesktopShortCut"), { { "shortCutName", "Store" }, { "argument", argument } });
    EXPECT_EQ(gone.value("success"), false);
    EXPECT_FALSE(gone.value("targetInfo").toString().isEmpty());
}

TEST_F(ShortcutMethodsTest, NoAnswerOnceTheJsObjectIsGone)
{
    // A handler that outlives the JS object it answers to.
    KPivraJsLiteUtilHandler own(nullptr, api);
    Json::Value params;
    const QJsonObject p = createParams(QStringLiteral("/app=store"));
    for (auto it = p.begin(); it != p.end(); ++it)
        params[it.key().toStdString()] = it.value().toString().toStdString();
    KxWebViewJSContext ctx(QStringLiteral("creatDesktopShortCut"), params, QStringLiteral("onShortcut"));
    own.creatDesktopShortCut(ctx);
    delete api;

    ASSERT_TRUE(pivratest::waitFor([&] { return QFile::exists(shortcutFile(QStringLiteral("Store"))); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(container->pageCallbacks().isEmpty());
}

} // namespace
