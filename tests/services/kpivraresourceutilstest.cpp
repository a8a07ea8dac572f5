#include "services/kpivraresourceutils.h"

#include "control/appscontrol.h"
#include "control/pluginscontrol.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kappcontext.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskapprunner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace {

using KPivraResourceUtils::getPushUiEventParams;
using KPivraResourceUtils::isCanAutoPopDocSimilar;
using KPivraResourceUtils::openPivraResourceShop;
using KPivraResourceUtils::setCanAutoPopDocSmilar;

const char* const IconListParams = R"({"path":"fixed_icon","product_entry":"insert_popup","targetResType":"icon"})";

TEST(PushUiEventParamsTest, ParamsAndTheIconListRoute)
{
    const QVariantMap iconList { { "routerName", "icon-list" } };
    struct Case {
        const char* what;
        QVariantMap event;
        const char* params;
    };
    const Case cases[] = {
        { "params given: extra ignored", { { "params", "p=1" }, { "extra", iconList } }, "p=1" },
        { "extra map", { { "extra", iconList } }, IconListParams },
        { "extra JSON text", { { "extra", R"({"routerName":"icon-list","x":1})" } }, IconListParams },
        { "empty params count as none", { { "params", "" }, { "extra", iconList } }, IconListParams },
        { "other route", { { "extra", QVariantMap { { "routerName", "font-list" } } } }, "" },
        { "route in other case", { { "extra", QVariantMap { { "routerName", "Icon-List" } } } }, "" },
        { "extra not JSON", { { "extra", "icon-list" } }, "" },
        { "extra JSON array", { { "extra", R"(["icon-list"])" } }, "" },
        { "no extra", {}, "" },
    };
    for (const Case& c : cases) {
        QVariantMap event = c.event;
        event.insert(QStringLiteral("action"), QStringLiteral("open"));
        event.insert(QStringLiteral("entry"), QStringLiteral("ribbon"));
        QString action = QStringLiteral("stale"), entry = QStringLiteral("stale"), params = QStringLiteral("stale");
        getPushUiEventParams(event, action, entry, params);
        EXPECT_EQ(action, "open") << c.what;
        EXPECT_EQ(entry, "ribbon") << c.what;
        EXPECT_EQ(params, c.params) << c.what;
    }

    QString action = QStringLiteral("stale"), entry = QStringLiteral("stale"), params = QStringLiteral("stale");
    getPushUiEventParams({}, action, entry, params);
    EXPECT_TRUE(action.isEmpty() && entry.isEmpty() && params.isEmpty());
}

TEST(AutoPopDocSimilarTest, DefaultsToOnAndIsStoredForTheUser)
{
    EXPECT_TRUE(isCanAutoPopDocSimilar());
    setCanAutoPopDocSmilar(false);
    EXPECT_FALSE(isCanAutoPopDocSimilar());
    {
        plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
        settings.beginGroup(QStringLiteral("konlinetaskpane"));
        settings.beginGroup(QStringLiteral("LibrarySimilar"));
        EXPECT_EQ(settings.value(QStringLiteral("switch")).toBool(), false);
        EXPECT_TRUE(settings.contains(QStringLiteral("switch")));
    }
    setCanAutoPopDocSmilar(true);
    EXPECT_TRUE(isCanAutoPopDocSimilar());
}

class OpenShopTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::addPlugin(QStringLiteral("kpivraresource"));
        control::addApp(QStringLiteral("pivraresourceshop"));
        runner()->clearRuns();
    }
    void TearDown() override { app()->restoreAppRunner(); }

    static KVeskApplication* app() { return KVeskApplication::instance(); }
    static KVeskAppRunner* runner() { return app()->ownAppRunner(); }
};

TEST_F(OpenShopTest, RunsTheShopWithTheUnchangedParams)
{
    QVariantMap params { { "entry", "ribbon" }, { "action", "home" }, { "n", 1 } };
    const QVariantMap original = params;
    ASSERT_TRUE(openPivraResourceShop(params));
    EXPECT_EQ(params, original);
    EXPECT_TRUE(runner()->runs().isEmpty()) << "queued, not run inside the call";

    QCoreApplication::processEvents();
    ASSERT_EQ(runner()->runs().size(), 1);
    const KVeskAppRunner::Run run = runner()->runs().first();
    EXPECT_EQ(run.appId, "pivraresourceshop");
    EXPECT_EQ(run.entry, "ribbon");
    EXPECT_EQ(run.params, KAppContext::switchMapToString(original)) << "the application name only gates";
}

TEST_F(OpenShopTest, Refusals)
{
    QObject noSlot;
    const QVariantMap good { { "entry", "ribbon" }, { "action", "home" }, { "appType", "writer" } };
    auto without = [&good](const char* key) {
        QVariantMap params = good;
        params.remove(QString::fromLatin1(key));
        return params;
    };
    struct Case {
        const char* what;
        QVariantMap params;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        { "no resource plug-in", good, [] { control::removePlugin(QStringLiteral("kpivraresource")); } },
        { "no shop app", good, [] { control::clearApps(); } },
        { "no app manager", good, [] { control::setAppManagerAvailable(false); } },
        { "no entry", without("entry"), {} },
        { "empty action",
            [&] {
                QVariantMap p = good;
                p.insert(QStringLiteral("action"), QString());
                return p;
            }(),
            {} },
        { "no action", without("action"), {} },
        { "no runner", good, [] { app()->replaceAppRunner(nullptr); } },
        { "runner without the slot", good, [&noSlot] { app()->replaceAppRunner(&noSlot); } },
    };
    for (const Case& c : cases) {
        SetUp();
        control::setAppManagerAvailable(true);
        app()->restoreAppRunner();
        if (c.setUp)
            c.setUp();
        QVariantMap params = c.params;
        EXPECT_FALSE(openPivraResourceShop(params)) << c.what;
    }
    control::setAppManagerAvailable(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(runner()->runs().isEmpty());
}

} // namespace
