/*
 * Exercises the lazy loading of the base, core-lite and monitor libraries, and the lookup of
 * module versions and paths. The tests put working, broken or incomplete modules in the plug-in
 * folder, call an accessor, and then check the returned pointer together with the recorded
 * telemetry, log lines and plug-in loads. Accessors keep what they resolved, so within a test the
 * failing calls come before the module is installed.
 */
#include "base/kpivrabaselib.h"
#include "base/ikpivrabase.h"
#include "base/ikpivracorelite.h"
#include "base/ikpivranetwork.h"
#include "base/kmoduleutils.h"
#include "base/kpivracorelitelib.h"
#include "base/ksremonitor.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "control/wincontrol.h"
#include "control/zantherilcontrol.h"
#include "plax/plaxdirs.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>

using pivratest::installBrokenModule;
using pivratest::installModule;

namespace {

// Builds the expected library path from the same plug-in folder and file name helpers that the
// expected error texts rely on.
QString pluginLibraryPath(const QString& name)
{
    return QDir(plax::pluginconfig::getPluginPath(name, QString())).absoluteFilePath(plax::getLibFileName(name));
}

// Starts each test with no recorded events and no configured plug-ins, since the tests compare
// exact counts.
class LoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearPlugins();
    }
};

// A failure is not remembered: two calls without the library give two events and two log lines,
// and a call after installation succeeds. From then on the same pointer comes back without another
// report.
TEST_F(LoaderTest, MissingLibraryIsReportedOnEveryUseUntilItLoads)
{
    EXPECT_EQ(getPivraBase(), nullptr);
    EXPECT_EQ(getPivraBase(), nullptr);

    const auto events = control::eventsNamed(QStringLiteral("pivracore_load"));
    ASSERT_EQ(events.size(), 2);
    const QString path = pluginLibraryPath(QStringLiteral("kpivrabase"));
    EXPECT_EQ(events[0].params.value("result"), "fail");
    // A missing file has no loader error, so error_code stays empty and only the description
    // explains the failure.
    EXPECT_EQ(events[0].params.value("error_code"), "");
    EXPECT_EQ(events[0].params.value("error_desc"), "path not exist " + path);
    EXPECT_EQ(events[0].params.value("type"), "kpivrabase");
    EXPECT_EQ(events[0].probability, 1);
    EXPECT_TRUE(events[0].hasFlag && events[0].flag);
    EXPECT_EQ(
        control::findLogLines(QStringLiteral("KPivraBase"), QStringLiteral("load dll failed , path not exist ")).size(),
        2);

    ASSERT_TRUE(installModule(QStringLiteral("kpivrabase")));
    // Drops the two failure events, so that the later emptiness check covers only the successful
    // load.
    control::clearRecords();
    IKPivraBase* base = getPivraBase();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->decryptText(base->encryptText(QStringLiteral("round trip"))), "round trip");
    EXPECT_EQ(getPivraBase(), base);
    EXPECT_TRUE(control::eventsNamed(QStringLiteral("pivracore_load")).isEmpty());
    // A successful load ran the plug-in step once; the later use did not.
    EXPECT_EQ(
        control::findLogLines(QStringLiteral("KPivraResBaseLib"), QStringLiteral("no plugin:[kpivrabase] configred"))
            .size(),
        1);
}

// Here the file exists but cannot be loaded, so error_code is filled. The description must be
// longer than the path it ends with, which proves that loader text precedes it.
TEST_F(LoaderTest, UnloadableFileReportsTheLoaderErrorFollowedByThePath)
{
    installBrokenModule(QStringLiteral("kpivrabase"));
    // This accessor uses the same library as getPivraBase, hence the kpivrabase path in the
    // report.
    EXPECT_EQ(getPivraUserInfo(), nullptr);
    const auto events = control::eventsNamed(QStringLiteral("pivracore_load"));
    ASSERT_EQ(events.size(), 1);
    const QString desc = events[0].params.value("error_desc");
    EXPECT_TRUE(desc.endsWith(pluginLibraryPath(QStringLiteral("kpivrabase")))) << desc.toStdString();
    EXPECT_GT(desc.size(), pluginLibraryPath(QStringLiteral("kpivrabase")).size());
    EXPECT_FALSE(events[0].params.value("error_code").isEmpty());
}

// This module loads but lacks the network entry. That gives null on every call without an event or
// a log line, and it must not stop the base entry from resolving.
TEST_F(LoaderTest, MissingEntryIsSilentAndOtherEntriesStillResolve)
{
    ASSERT_TRUE(installModule(QStringLiteral("kpivrabase_nonetwork")));
    EXPECT_EQ(getPivraNetWork(), nullptr);
    EXPECT_EQ(getPivraNetWork(), nullptr);
    EXPECT_NE(getPivraBase(), nullptr);
    EXPECT_TRUE(control::eventsNamed(QStringLiteral("pivracore_load")).isEmpty());
    EXPECT_TRUE(control::findLogLines(QStringLiteral("KPivraBase")).isEmpty());
}

// Filling the slot by hand must be enough for the accessor, which then returns the entry without
// going through the loader.
TEST_F(LoaderTest, NetWorkEntryResolvedDirectlyServesTheAccessor)
{
    ASSERT_TRUE(installModule(QStringLiteral("kpivrabase")));
    loadPivraBaseEntry(QStringLiteral("GetPivraNetWork"), pivraNetWorkEntrySlot());
    ASSERT_NE(*pivraNetWorkEntrySlot(), nullptr);
    control::clearRecords();
    // Configured only after the first load, so that any further load would show up in
    // pluginLoads().
    control::addPlugin(QStringLiteral("kpivrabase"));
    EXPECT_NE(getPivraNetWork(), nullptr);
    // Nothing was loaded again: no plug-in step ran.
    EXPECT_TRUE(control::pluginLoads().isEmpty());
}

// The plug-in step runs whether or not the library loads: the first call fails, the second
// succeeds, and together they leave two plug-in loads but only one failure line.
TEST_F(LoaderTest, ConfiguredPluginIsLoadedAfterFailureAndSuccessAlike)
{
    control::addPlugin(QStringLiteral("kpivracorelite"));
    EXPECT_EQ(getPivraCoreLite(), nullptr);
    ASSERT_TRUE(installModule(QStringLiteral("kpivracorelite")));
    EXPECT_NE(getPivraCoreLite(), nullptr);
    const auto loads = control::pluginLoads();
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0].name, "kpivracorelite");
    EXPECT_EQ(loads[0].first, 0);
    EXPECT_EQ(loads[0].second, 1);
    EXPECT_EQ(control::findLogLines(QStringLiteral("KPivraCoreLite"), QStringLiteral("load dll failed")).size(), 1);
}

// No plug-in is configured here. The base library writes the same message under KPivraResBaseLib,
// so the tag is what tells the two apart.
TEST_F(LoaderTest, CoreLiteLogsItsMissingPluginUnderItsOwnTag)
{
    ASSERT_TRUE(installModule(QStringLiteral("kpivracorelite")));
    EXPECT_NE(getPivraCoreLite(), nullptr);
    EXPECT_EQ(
        control::findLogLines(QStringLiteral("KPivraCoreLite"), QStringLiteral("no plugin:[kpivracorelite] configred"))
            .size(),
        1);
}

// Unlike the other accessors, a missing library here gives null without a telemetry event. Once
// the module is installed, the returned function is called with a filled record to prove that it
// reaches the recorder.
TEST_F(LoaderTest, MonitorEntryLoadsOnEveryCallWithoutReport)
{
    EXPECT_EQ(getSreMonitorPost(), nullptr);
    EXPECT_TRUE(control::events().isEmpty());
    ASSERT_TRUE(installModule(QStringLiteral("zantheril")));
    SreMonitorPostFunction post = getSreMonitorPost();
    ASSERT_NE(post, nullptr);
    SreMonitorRecord record;
    record.event = QStringLiteral("resapply");
    record.params.insert(QStringLiteral("k"), QStringLiteral("v"));
    record.value2 = 4;
    post(&record);
    const auto records = control::sreMonitorRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].event, "resapply");
    EXPECT_EQ(records[0].params.value("k"), "v");
    EXPECT_EQ(records[0].value2, 4);
}

TEST(ModuleVersionTest, ReadsTheStampOfTheModuleHoldingTheAddress)
{
    EXPECT_EQ(pivraModuleVersion(), QStringLiteral(PIVRA_TEST_LIBRARY_VERSION));
    // The control library carries no version stamp.
    EXPECT_EQ(moduleFileVersion(reinterpret_cast<const void*>(&control::clearRecords)), "0.0.0.0");
    EXPECT_EQ(moduleFileVersion(nullptr), "0.0.0.0");
}

// length is the full path length including the "/m/" prefix; fromModule tells whether that path or
// the plug-in folder path is expected.
struct PathCase {
    const char* name;
    int length;
    bool fromModule;
};

class ModulePathTest : public testing::TestWithParam<PathCase> { };

TEST_P(ModulePathTest, LongModulePathsAreReadTwiceThenFallBack)
{
    QString path = QStringLiteral("/m/");
    // The prefix takes three characters, so length 259 adds 256 times 'x'.
    path += QString(GetParam().length - path.size(), QLatin1Char('x'));
    control::clearRecords();
    control::registerFakeModule(QStringLiteral("libfakemodule.so"), path);
    const QString result = GetModulePath(QStringLiteral("fakemodule"));
    if (GetParam().fromModule) {
        EXPECT_EQ(result, path);
        EXPECT_TRUE(control::findLogLines(QStringLiteral("kpivramodulepath")).isEmpty());
    } else {
        // The fallback path is returned along with a log line, so the caller still gets a usable
        // name and not an empty string.
        EXPECT_EQ(result, pluginLibraryPath(QStringLiteral("fakemodule")));
        EXPECT_EQ(control::findLogLines(
                      QStringLiteral("kpivramodulepath"), QStringLiteral("GetModulePath failed moduleName: fakemodule"))
                      .size(),
            1);
    }
    // The registered path would otherwise answer lookups made by later tests.
    control::clearFakeModules();
}

// The values sit on both sides of two limits. Going from 259 to 260 changes nothing for the
// caller, because a longer second read succeeds; 1039 is still read in full, and 1040 falls back.
INSTANTIATE_TEST_SUITE_P(Lengths, ModulePathTest,
    testing::Values(PathCase { "Length259", 259, true }, PathCase { "Length260", 260, true },
        PathCase { "Length1039", 1039, true }, PathCase { "Length1040", 1040, false }),
    [](const testing::TestParamInfo<PathCase>& p) { return p.param.name; });

// A module that is not loaded has no path to ask for, so its place in the plug-in folder is
// returned, even though no file was installed there.
TEST(ModulePathFallbackTest, UnloadedModuleIsLookedUpInItsPluginFolder)
{
    EXPECT_EQ(GetModulePath(QStringLiteral("kpivrabase")), pluginLibraryPath(QStringLiteral("kpivrabase")));
}

} // namespace
