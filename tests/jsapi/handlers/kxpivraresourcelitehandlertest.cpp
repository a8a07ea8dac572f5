/*
 * Calls KxPivraResourceLiteHandler the way a page does and compares whole JSON answers for
 * storing, reading and using the split mode of an app. The stored mode decides how
 * openSplitResourceShop opens: 1 sends a taskpane request to the host service, 0 starts a popup
 * through the app runner, and 2 opens nothing. The fixture supplies both receivers, so a test can
 * see which one was reached. Settings and the application object outlive a test, hence SetUp and
 * TearDown reset what they touch.
 */
#include "jsapi/handlers/kxpivraresourcelitehandler.h"

#include "base/kpivrautils.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskapprunner.h"
#include "veskara/kveskdirectservices.h"
#include "veskara/kveskmainwindow.h"
#include "veskara/kveskprocesshost.h"
#include "veskara/kveskservicescobclient.h"
#include "veskara/kvesksubpage.h"
#include "veskara/kvesktabbar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <memory>

namespace {

// Text that is not a JSON object gives an empty object, which matches neither ok() nor error(), so
// a malformed answer fails the comparison.
QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString json(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Success also carries an errormsg, with the text "ok". The type of result counts, since a
// QJsonValue holding true does not equal one holding 1.
QJsonObject ok(const QJsonValue& result)
{
    return { { "callstatus", "ok" }, { "errormsg", "ok" }, { "result", result } };
}

// Has no result key, so comparing the whole object also checks that a refusal returns no result.
QJsonObject error(const char* message)
{
    return { { "callstatus", "error" }, { "errormsg", message } };
}

// Every key stored under the split-mode settings.
QStringList storedSplitKeys()
{
    QSettings settings(plax::KPluginsSettings::filePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("kpivraresource/split"));
    // allKeys also lists keys in subgroups, so an entry nested deeper by a slash in its name would
    // show up here.
    return settings.allKeys();
}

// The Q_OBJECT class sits in a source file, which is why the file ends by including its own moc
// output.
class Api : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }
};

// A page talking to the handler, and a current main window whose document tab has a host service
// that records taskpane requests at once.
class ResourceHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        {
            // Removing the group drops the modes of all apps, so each test starts with nothing
            // stored. The sync writes this to the file, which other settings objects read.
            plax::KPluginsSettings settings;
            settings.beginGroup(QStringLiteral("kpivraresource"));
            settings.remove(QStringLiteral("split"));
            settings.endGroup();
            settings.sync();
        }
        app()->ownAppRunner()->clearRuns();
        app()->setProcessHostAvailable(true);
        service = std::make_shared<KVeskDirectServices>();
        // The fixture keeps its own share of the service, so tests can read the requests that the
        // client passes to it.
        app()->processHost()->setCobClient(KVeskPluginWidget::WriterDocument, KVeskServicesCobClient::direct(service));
        KVeskTab* tab = window.tabBar()->addTab(new KVeskSubPage(KVeskPluginWidget::WriterDocument, &window));
        window.tabBar()->setCurrentTab(tab);
        app()->setCurrentMainWindow(&window);

        api = new Api(&container);
        handler = new KxPivraResourceLiteHandler(api, api);
        api->setHandler(QStringLiteral("common.pivraresource"), handler);
    }
    void TearDown() override
    {
        // Runs before the fixture members are destroyed, so container is still alive when api
        // goes. The application must then let go of window, which is a member and ends with the
        // fixture.
        delete api;
        app()->setCurrentMainWindow(nullptr);
        app()->processHost()->setCobClient(KVeskPluginWidget::WriterDocument, {});
    }

    static KVeskApplication* app() { return KVeskApplication::instance(); }

    QJsonObject call(const QString& method, const QVariantMap& args)
    {
        return parse(container.callFromPage(QStringLiteral("common.pivraresource.") + method, json(args)));
    }

    KVeskMainWindow window;
    std::shared_ptr<KVeskDirectServices> service;
    KxWebViewContainer container;
    Api* api = nullptr;
    KxPivraResourceLiteHandler* handler = nullptr;
};

// A missing mode is refused, but a null one is present and counts as 0. Other values are converted
// to an integer: "abc" gives 0, "1" and true give 1, 2.0 gives 2, and -1 is kept without a range
// check.
TEST_F(ResourceHandlerTest, SplitModeIsStoredAsTheWholeNumberOfTheValue)
{
    struct Case {
        const char* what;
        QVariantMap args;
        QJsonObject answer;
        int storedAfter; // the mode of "writerapp" afterwards
    };
    const Case cases[] = {
        { "empty appId", { { "appId", "" }, { "mode", 1 } }, error("appId can not be empty."), 0 },
        { "missing mode", { { "appId", "writerapp" } }, error("mode can not be empty."), 0 },
        { "text mode stores 0", { { "appId", "writerapp" }, { "mode", "abc" } }, ok(true), 0 },
        { "numeric text mode", { { "appId", "writerapp" }, { "mode", "1" } }, ok(true), 1 },
        { "null mode stores 0", { { "appId", "writerapp" }, { "mode", QVariant() } }, ok(true), 0 },
        { "boolean mode", { { "appId", "writerapp" }, { "mode", true } }, ok(true), 1 },
        { "mode 1", { { "appId", "writerapp" }, { "mode", 1 } }, ok(true), 1 },
        { "mode 2.0", { { "appId", "writerapp" }, { "mode", 2.0 } }, ok(true), 2 },
        { "mode -1", { { "appId", "writerapp" }, { "mode", -1 } }, ok(true), -1 },
    };
    for (const Case& c : cases) {
        // Keeps a mode stored by one case from being read back in the next; the refused cases rely
        // on it to read 0.
        KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 0);
        EXPECT_EQ(call(QStringLiteral("setOpenSplitResourceShopMode"), c.args), c.answer) << c.what;
        EXPECT_EQ(call(QStringLiteral("getOpenSplitResourceShopMode"), { { "appId", "writerapp" } }), ok(c.storedAfter))
            << c.what;
    }
}

TEST_F(ResourceHandlerTest, SplitModeReadsZeroUntilSet)
{
    EXPECT_EQ(call(QStringLiteral("getOpenSplitResourceShopMode"), {}), error("appId can not be empty."));
    EXPECT_EQ(call(QStringLiteral("getOpenSplitResourceShopMode"), { { "appId", "neverset" } }), ok(0));
    EXPECT_EQ(
        call(QStringLiteral("setOpenSplitResourceShopMode"), { { "appId", "calvoapp" }, { "mode", 1 } }), ok(true));
    EXPECT_EQ(call(QStringLiteral("getOpenSplitResourceShopMode"), { { "appId", "calvoapp" } }), ok(1));
    // Read again after another app was set, to show that modes are kept per appId.
    EXPECT_EQ(call(QStringLiteral("getOpenSplitResourceShopMode"), { { "appId", "neverset" } }), ok(0));
}

// QSettings treats a slash in a key as a group separator, so "other/split/victim" would create
// nested groups. Both slash and backslash are refused, and the store must stay empty afterwards.
TEST_F(ResourceHandlerTest, AppIdWithSeparatorsIsRefusedAndNestsNothing)
{
    for (const char* appId : { "other/split/victim", "..\\up", "/" }) {
        EXPECT_EQ(call(QStringLiteral("setOpenSplitResourceShopMode"), { { "appId", appId }, { "mode", 1 } }),
            error("appId can not contain separators."))
            << appId;
    }
    EXPECT_EQ(storedSplitKeys(), QStringList());
}

TEST_F(ResourceHandlerTest, OpenSplitResourceShopSignalsFirstAndPassesTheWholeArgumentMap)
{
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 1);
    QList<size_t> requestsAtSignal;
    // Connected without a context object, so the lambda runs directly during the emit and records
    // how many requests exist at that moment. The single 0 expected below proves one signal, sent
    // ahead of the request.
    QObject::connect(handler, &KxPivraResourceHandler::beforeOpenResourceShop,
        [&] { requestsAtSignal.append(service->requests().size()); });

    const QVariantMap args { { "appId", "writerapp" }, { "entry", "ribbon" }, { "extra", QVariantMap { { "n", 2 } } },
        { "k", true } };
    EXPECT_EQ(call(QStringLiteral("openSplitResourceShop"), args), ok(true));
    EXPECT_EQ(requestsAtSignal, (QList<size_t> { 0 })) << "the signal comes before the request is sent";
    ASSERT_EQ(service->requests().size(), 1u);
    // The second half of a recorded request is base64 over JSON. It must hold the page's arguments
    // complete, nested map included, plus openmode.
    const QByteArray sent = QByteArray::fromBase64(QByteArray::fromStdString(service->requests()[0].second));
    QVariantMap expected = args;
    expected.insert(QStringLiteral("openmode"), QStringLiteral("taskpane"));
    EXPECT_EQ(QJsonDocument::fromJson(sent).toVariant().toMap(), expected);
}

// An opening that fails is still a successful call with result false. The signal depends on the
// appId check alone: the call without appId emits none, the three after it emit one each, whether
// or not anything opens.
TEST_F(ResourceHandlerTest, OpenSplitResourceShopSignalsAlsoWhenTheOpeningFails)
{
    int emitted = 0;
    QObject::connect(handler, &KxPivraResourceHandler::beforeOpenResourceShop, [&] { ++emitted; });

    EXPECT_EQ(
        call(QStringLiteral("openSplitResourceShop"), { { "entry", "ribbon" } }), error("appId can not be empty."));
    EXPECT_EQ(emitted, 0);

    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 2);
    EXPECT_EQ(
        call(QStringLiteral("openSplitResourceShop"), { { "appId", "writerapp" }, { "entry", "ribbon" } }), ok(false));
    EXPECT_EQ(emitted, 1);

    KPivraUtils::setSplitResourceShopMode(QStringLiteral("writerapp"), 0);
    EXPECT_EQ(call(QStringLiteral("openSplitResourceShop"), { { "appId", "writerapp" } }), ok(false))
        << "a popup needs an entry";
    EXPECT_EQ(
        call(QStringLiteral("openSplitResourceShop"), { { "appId", "writerapp" }, { "entry", "ribbon" } }), ok(true));
    EXPECT_EQ(emitted, 3);
    // Lets queued events run before the runs are counted. Of the two calls in mode 0, the one with
    // an entry is the single run expected.
    QCoreApplication::processEvents();
    ASSERT_EQ(app()->ownAppRunner()->runs().size(), 1);
    EXPECT_TRUE(service->requests().empty());
}

} // namespace

#include "kxpivraresourcelitehandlertest.moc"
