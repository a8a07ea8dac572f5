/*
 * Tests the parts of KPivraUtils that deal with desktop shortcuts, plug-in ini flags, launching
 * apps and asking the app manager. Shortcut tests run against a local stub server that serves the
 * icon, and then look at the files on the desktop and in the icon cache. The remaining tests set
 * up plug-ins, apps and device details through the control library and read back what it recorded.
 * Shortcut creation answers through a callback, so those tests pump events until it arrives,
 * except where an answer is due at once.
 */
#include "base/kapprunmonitor.h"
#include "base/kpivrautils.h"
#include "control/appscontrol.h"
#include "control/device.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "plax/plaxdirs.h"
#include "qlolite/kappcontext.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// What the callback delivered. calls is a counter rather than a flag, so that a second callback
// would be noticed.
struct Outcome {
    int calls = 0;
    bool ok = false;
    QString message;
};

QString desktop()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// Repeats the folder in which downloaded icons are expected, so that the tests can check the files
// directly.
QString iconCache()
{
    return plax::dirs::officeData(false) + QStringLiteral("/pivracommon/icon");
}

// Starts a fresh stub server with one icon for each test. A failed start is fatal in SetUp, so the
// test body does not run without a server.
class ShortcutTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        storestub::ScriptedResponse icon;
        // The length is passed explicitly: one byte for \x89 and 13 for the remaining text. The
        // escape ends before P, which is not a hex digit.
        icon.body = QByteArray("\x89PNG fake icon", 14);
        icon.contentType = QStringLiteral("image/png");
        server.setResponse(QStringLiteral("GET"), QStringLiteral("/icons/app.png"), icon);
    }

    // Turns the asynchronous call into a blocking one: it waits up to five seconds for the
    // callback and returns what arrived. On a timeout calls is still 0, which is why tests assert
    // calls before reading the rest.
    Outcome create(const QString& url, const DesktopShortcutInfo& info, QObject* guard = nullptr)
    {
        Outcome outcome;
        // Serves as guard when the caller passes none. It is destroyed before outcome, so a late
        // answer finds its guard gone and does not write into a dead local.
        QObject fallback;
        KPivraUtils::createDesktopShortcut(
            guard ? guard : &fallback, url, info, [&outcome](bool ok, const QString& message) {
                ++outcome.calls;
                outcome.ok = ok;
                outcome.message = message;
            });
        pivratest::waitFor([&] { return outcome.calls > 0; }, 5000);
        return outcome;
    }

    static DesktopShortcutInfo info(const QString& name, const QString& argument = QStringLiteral("/app=store"))
    {
        DesktopShortcutInfo i;
        i.shortCutName = name;
        i.argument = argument;
        i.description = QStringLiteral("Store app");
        return i;
    }

    storestub::StoreStubServer server;
};

// An input that must be refused, with the exact message. BASE in url stands for the stub server's
// address, which is known only at run time.
struct RefusalCase {
    const char* name;
    const char* url;
    DesktopShortcutInfo info;
    const char* message;
};

// Builds the info inside the case table. Empty icon name and folder are the defaults, so a case
// spells out only the fields it is about.
DesktopShortcutInfo make(const char* name, const char* argument, const char* iconName = "", const char* iconPath = "")
{
    DesktopShortcutInfo i;
    i.shortCutName = QString::fromUtf8(name);
    i.argument = QString::fromUtf8(argument);
    i.saveIconName = QString::fromUtf8(iconName);
    i.saveIconPath = QString::fromUtf8(iconPath);
    return i;
}

// Combines the server fixture with the case parameter, so that a refusal can be shown to send no
// request.
class ShortcutRefusalTest : public ShortcutTest, public testing::WithParamInterface<RefusalCase> { };

TEST_P(ShortcutRefusalTest, IsAnsweredAtOnceWithItsText)
{
    const RefusalCase& c = GetParam();
    Outcome outcome;
    QObject guard;
    // Called directly instead of through create(), which pumps events. With no event processing in
    // between, calls can be 1 only if the callback ran inside the call.
    KPivraUtils::createDesktopShortcut(&guard,
        QString::fromUtf8(c.url).replace(QStringLiteral("BASE"), server.baseUrl()), c.info,
        [&outcome](bool ok, const QString& message) {
            ++outcome.calls;
            outcome.ok = ok;
            outcome.message = message;
        });
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    // The refusal has to come before any download starts.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The first two cases also fix the order of the checks: with everything empty the URL is named
// first, and with both argument and name empty the argument is named. In the last case no icon
// name is given and the URL ends in a slash, so nothing is left to derive a name from.
INSTANTIATE_TEST_SUITE_P(Checks, ShortcutRefusalTest,
    testing::Values(RefusalCase { "NoUrl", "", make("", ""), "iconUrl empty" },
        RefusalCase { "ArgumentBeforeName", "BASE/icons/app.png", make("", ""), "argument empty" },
        RefusalCase { "NoName", "BASE/icons/app.png", make("", "/a"), "shortCutName empty" },
        RefusalCase { "NameClimbsOut", "BASE/icons/app.png", make("../evil", "/a"), "shortCutName invalid" },
        RefusalCase { "NameWithSeparator", "BASE/icons/app.png", make("a/b", "/a"), "shortCutName invalid" },
        RefusalCase { "AbsoluteIconFolder", "BASE/icons/app.png", make("n", "/a", "", "/etc"), "errorPath=/etc" },
        RefusalCase {
            "IconFolderClimbsOut", "BASE/icons/app.png", make("n", "/a", "", "x/../../y"), "errorPath=x/../../y" },
        RefusalCase {
            "IconNameWithSeparator", "BASE/icons/app.png", make("n", "/a", "..\\x.png"), "saveIconName invalid" },
        RefusalCase { "UrlEndsInSlash", "BASE/icons/", make("n", "/a"), "saveIconName invalid" }),
    [](const testing::TestParamInfo<RefusalCase>& p) { return p.param.name; });

// Follows one shortcut through its whole life: create it, resolve it, delete it, then delete it
// again. The second deletion must fail with a message, because the file is already gone.
TEST_F(ShortcutTest, DownloadsTheIconAndWritesAShortcutThatReadsBack)
{
    const Outcome outcome = create(server.url(QStringLiteral("/icons/app.png")), info(QStringLiteral("Store")));
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QString());
    EXPECT_TRUE(QFileInfo::exists(iconCache() + QStringLiteral("/app.png")));

    DesktopShortcutTarget target;
    ASSERT_TRUE(KPivraUtils::resolveDesktopShortcut(QStringLiteral("Store"), target));
    EXPECT_EQ(target.target, plax::dirs::compactLaunchExePath());
    EXPECT_EQ(target.targetArgument, "/app=store");
    // The shortcut points at the cached file and not at the URL, so it does not depend on the
    // server afterwards.
    EXPECT_EQ(target.iconPath, iconCache() + QStringLiteral("/app.png"));

    QString error;
    EXPECT_TRUE(KPivraUtils::deleteDesktopShortcut(QStringLiteral("Store"), error));
    EXPECT_FALSE(QFileInfo::exists(desktop() + QStringLiteral("/Store.desktop")));
    EXPECT_FALSE(KPivraUtils::deleteDesktopShortcut(QStringLiteral("Store"), error));
    EXPECT_EQ(error, "error, remove failed");
    // An empty name is refused before any lookup, and the reason is placed in the target's
    // message.
    EXPECT_FALSE(KPivraUtils::resolveDesktopShortcut(QString(), target));
    EXPECT_EQ(target.message, "shortCutName empty");
}

// With no icon name given, the last part of the URL is used together with its query, so
// "q.png?v=2" is the literal file name. saveIconPath names a folder below the cache.
TEST_F(ShortcutTest, IconNameFromTheUrlKeepsItsQueryAndStaysInASubfolderOfTheCache)
{
    storestub::ScriptedResponse icon;
    icon.body = "icon";
    server.setResponse(QStringLiteral("GET"), QStringLiteral("/icons/q.png"), icon);
    DesktopShortcutInfo i = info(QStringLiteral("Query"));
    i.saveIconPath = QStringLiteral("store");
    // Only the cache folder itself is created here; the "store" folder below it is left to the
    // code under test.
    ASSERT_TRUE(QDir().mkpath(iconCache()));
    const Outcome outcome = create(server.url(QStringLiteral("/icons/q.png?v=2")), i);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(iconCache() + QStringLiteral("/store/q.png?v=2")));
}

// The server has no answer set for this path. The failure must arrive through the callback with
// some text, and no shortcut may be left pointing at an icon that was never saved.
TEST_F(ShortcutTest, FailedDownloadIsReported)
{
    const Outcome outcome = create(server.url(QStringLiteral("/icons/missing.png")), info(QStringLiteral("Missing")));
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(desktop() + QStringLiteral("/Missing.desktop")));
}

// The guard bounds the life of the request: once it is destroyed, the callback must not run, since
// what it captured may be gone as well.
TEST_F(ShortcutTest, GuardDestroyedDuringTheDownloadMeansNoShortcutAndNoCallback)
{
    int calls = 0;
    auto* guard = new QObject;
    KPivraUtils::createDesktopShortcut(guard, server.url(QStringLiteral("/icons/app.png")),
        info(QStringLiteral("Gone")), [&calls](bool, const QString&) { ++calls; });
    // No events are processed between the call and this line, so the guard goes before any answer
    // can be handled.
    delete guard;
    // Waits until the request has reached the server, so that the test does not pass merely
    // because nothing was sent.
    ASSERT_TRUE(pivratest::waitFor([&] { return server.requests().size() == 1; }));
    // The condition never holds, so this simply processes events for 200 ms and gives an unwanted
    // callback time to show itself.
    pivratest::waitFor([] { return false; }, 200);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(QFileInfo::exists(desktop() + QStringLiteral("/Gone.desktop")));
}

// iniText is the whole content of the ini file; a null pointer means that no file is written,
// which differs from an empty one.
struct FlagCase {
    const char* name;
    const char* iniText;
    bool expected;
};

class PluginIniFlagTest : public testing::TestWithParam<FlagCase> { };

// The flag is compared as text: "1" is true, while "true", "0", a missing key and a missing file
// are all false.
TEST_P(PluginIniFlagTest, OnlyTheTextOneIsTrue)
{
    const QString folder = plax::dirs::frameworks() + QStringLiteral("/addons/kdemo");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file under the library's name stays empty; these cases need it to exist, not to load.
    QFile library(folder + QLatin1Char('/') + plax::getLibFileName(QStringLiteral("kdemo")));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.close();
    if (GetParam().iniText) {
        // The local QFile is closed and flushed at the end of this block, before the flag is read.
        QFile ini(folder + QStringLiteral("/cfg.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(GetParam().iniText);
    }
    EXPECT_EQ(KPivraUtils::pluginIniFlag(QStringLiteral("kdemo"), QStringLiteral("flag"), QStringLiteral("cfg.ini")),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, PluginIniFlagTest,
    testing::Values(FlagCase { "One", "flag=1\n", true }, FlagCase { "True", "flag=true\n", false },
        FlagCase { "Zero", "flag=0\n", false }, FlagCase { "MissingKey", "other=1\n", false },
        FlagCase { "MissingFile", nullptr, false }),
    [](const testing::TestParamInfo<FlagCase>& p) { return p.param.name; });

// The folder lies outside the usual addons tree, so the flag can be found only through the
// plug-in's localPath.
TEST(PluginIniFlagManagerTest, LoadedPluginOfTheManagerIsReadFromItsFolder)
{
    const QString folder = plax::dirs::root() + QStringLiteral("/elsewhere/kmanaged");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(folder + QStringLiteral("/cfg.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("flag=1\n");
    // Closed explicitly, as the object lives to the end of the test and the text might otherwise
    // still sit in its buffer.
    ini.close();
    control::PluginConfig config;
    // The plug-in starts in state 0 and reaches 3 through a load. The flag lookup has to trigger
    // that load itself, and the checks below expect exactly one.
    config.state = 0;
    config.stateAfterLoad = 3;
    config.localPath = folder;
    control::addPlugin(QStringLiteral("kmanaged"), config);
    EXPECT_TRUE(
        KPivraUtils::pluginIniFlag(QStringLiteral("kmanaged"), QStringLiteral("flag"), QStringLiteral("cfg.ini")));
    ASSERT_EQ(control::pluginLoads().size(), 1);
    // The arguments are the reverse of those the library accessors pass, which are 0 and 1.
    EXPECT_EQ(control::pluginLoads()[0].first, 1);
    EXPECT_EQ(control::pluginLoads()[0].second, 0);
}

// Supplies a context whose source can be recognised in reports, and a device uuid ending in 4,
// with which run reports are sent even when the stored switch is off.
class RunAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::DeviceDetails device = control::deviceDetails();
        device.uuid = QStringLiteral("device-4");
        control::setDeviceDetails(device);
        context.reset(new KAppContext);
        context->source = QStringLiteral("page");
    }
    QSharedPointer<KAppContext> context;
};

TEST_F(RunAppTest, RunnerLaunchesTheApp)
{
    EXPECT_TRUE(KPivraUtils::runApp(QStringLiteral("app"), context));
    ASSERT_EQ(control::appRuns().size(), 1);
    EXPECT_EQ(control::appRuns()[0].appId, "app");
    // runApp has no parameters for these values, so the runner must receive zeros.
    EXPECT_EQ(control::appRuns()[0].args, (QList<int> { 0, 0, 0 }));
}

// Three calls fail but only two are reported: without a context, runApp returns false and sends
// nothing.
TEST_F(RunAppTest, MissingManagerOrRunnerIsReportedWithItsOwnStatus)
{
    control::setAppRunnerAvailable(false);
    EXPECT_FALSE(KPivraUtils::runApp(QStringLiteral("app"), context));
    // The runner is still unavailable at this point, so status 2 in the second event shows that
    // the manager is checked first.
    control::setAppManagerAvailable(false);
    EXPECT_FALSE(KPivraUtils::runApp(QStringLiteral("app"), context));
    EXPECT_FALSE(KPivraUtils::runApp(QStringLiteral("app"), nullptr));
    const auto events = control::eventsNamed(QStringLiteral("vas_apprun_monitor"));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].params.value("result"), appRunStatusText(1));
    EXPECT_EQ(events[1].params.value("result"), appRunStatusText(2));
    EXPECT_EQ(events[1].params.value("operation"), "KPivraUtils::runApp");
    EXPECT_EQ(events[1].params.value("source"), "page");
}

// An app can be opened only if the manager knows it and it is available. Each query must also cope
// with an unknown app or a missing manager: the answer is then false or an invalid value.
TEST(AppQueryTest, AnswersComeFromTheAppManager)
{
    control::AppConfig config;
    config.values.insert(QStringLiteral("pluginName"), QStringLiteral("kdemo"));
    control::addApp(QStringLiteral("shop"), config);
    control::AppConfig off;
    off.available = false;
    control::addApp(QStringLiteral("off"), off);
    EXPECT_TRUE(KPivraUtils::canOpenApp(QStringLiteral("shop")));
    EXPECT_FALSE(KPivraUtils::canOpenApp(QStringLiteral("off")));
    EXPECT_FALSE(KPivraUtils::canOpenApp(QStringLiteral("unknown")));
    EXPECT_EQ(KPivraUtils::appStringValue(QStringLiteral("shop"), "pluginName"), "kdemo");
    EXPECT_FALSE(KPivraUtils::appProperty(QStringLiteral("unknown"), "pluginName").isValid());
    EXPECT_FALSE(KPivraUtils::isResourceShopAvailable());
    // The resource shop is available only after both its plug-in and its app exist, so the two are
    // added together after the negative check.
    control::addPlugin(QStringLiteral("kpivraresource"));
    control::addApp(QStringLiteral("pivraresourceshop"));
    EXPECT_TRUE(KPivraUtils::isResourceShopAvailable());
    // The same queries are repeated without the manager, so the earlier true answers must not have
    // been kept.
    control::setAppManagerAvailable(false);
    EXPECT_FALSE(KPivraUtils::canOpenApp(QStringLiteral("shop")));
    EXPECT_FALSE(KPivraUtils::isResourceShopAvailable());
}

} // namespace
