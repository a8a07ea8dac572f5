/*
 * Checks what the app run monitor sends by reading back the recorded vas_apprun_monitor events.
 * The helpers set the two inputs that decide whether anything is sent, the stored switch and the
 * device uuid, and the tests then call the report functions and compare parameters. The session
 * tests also replace the clock, so that timestamps and durations can be compared exactly.
 */
#include "base/kapprunmonitor.h"
#include "base/ktesthooks.h"
#include "control/device.h"
#include "control/recorder.h"
#include "plax/kpluginssettings.h"

#include <gtest/gtest.h>

namespace {

// Changes the uuid on a copy of the current details, so that the other device fields keep their
// values.
void setUuid(const QString& uuid)
{
    control::DeviceDetails device = control::deviceDetails();
    device.uuid = uuid;
    control::setDeviceDetails(device);
}

void setStoredSwitch(bool on)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kappmgr"));
    settings.setValue(QStringLiteral("isNeedReport"), on);
    settings.endGroup();
    // Writes the value out now, so that a separate settings object can read it.
    settings.sync();
}

QList<control::TelemetryEvent> reports()
{
    return control::eventsNamed(QStringLiteral("vas_apprun_monitor"));
}

// A code without a text of its own gives plain "failed", even when it lies close to a success
// code: 1002 has a success text, 1010 does not.
TEST(AppRunStatusTest, UnknownCodesAreFailures)
{
    EXPECT_EQ(appRunStatusText(50), "failed");
    EXPECT_EQ(appRunStatusText(-1), "failed");
    EXPECT_EQ(appRunStatusText(0), "failed, app object is null");
    EXPECT_EQ(appRunStatusText(49), "failed, no clientWidget");
    EXPECT_EQ(appRunStatusText(1002), "success, app runner start run app");
    EXPECT_EQ(appRunStatusText(1010), "failed");
}

// One combination of stored switch and device uuid, with the expected outcome; name becomes the
// test's suffix.
struct SwitchCase {
    const char* name;
    bool stored;
    const char* uuid;
    bool reported;
};

class AppRunSwitchTest : public testing::TestWithParam<SwitchCase> { };

TEST_P(AppRunSwitchTest, ReportsFollowTheSettingOrTheDeviceId)
{
    setStoredSwitch(GetParam().stored);
    setUuid(QString::fromLatin1(GetParam().uuid));
    reportAppRunEvent(QStringLiteral("app"), QStringLiteral("op"), QStringLiteral("success"), QStringLiteral("page"));
    EXPECT_EQ(reports().size(), GetParam().reported ? 1 : 0);
}

// With the switch off, the uuid ending in 4 is reported while the one ending in 3 and the empty
// one are not. With the switch on, the ending in 3 no longer matters.
INSTANTIATE_TEST_SUITE_P(Switch, AppRunSwitchTest,
    testing::Values(SwitchCase { "DeviceEndsIn4", false, "abc-4", true },
        SwitchCase { "DeviceEndsIn3", false, "abc-3", false }, SwitchCase { "EmptyDevice", false, "", false },
        SwitchCase { "SettingOn", true, "abc-3", true }),
    [](const testing::TestParamInfo<SwitchCase>& p) { return p.param.name; });

class AppRunSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A uuid ending in 4 lets the reports through whatever the stored switch says.
        setUuid(QStringLiteral("device-4"));
        // The hook reads the member through this, so a test moves time by changing now. TearDown
        // has to remove the hook before the fixture is destroyed.
        pivra::testhooks::setNow([this] { return now; });
    }
    void TearDown() override { pivra::testhooks::setNow(nullptr); }
    qint64 now = 1800000000000LL;
};

// The first step has no explicit app id and takes app_id from the session; the second step's own
// id wins. Each step leaves its operation and time in the map, from which the next one gets
// lastoperation and its duration: 250 ms after "open", "run" reports "open" and "250".
TEST_F(AppRunSessionTest, StepsCarryTheSessionForward)
{
    QVariantMap session { { QStringLiteral("app_id"), QStringLiteral("fromSession") } };
    reportAppRunSession(
        session, QString(), QStringLiteral("open"), QStringLiteral("failed, x"), QStringLiteral("page"));
    now += 250;
    // The capital F is deliberate: "failed, x" gives issuccess "0", whereas "Failed" gives "1", so
    // the failure check is case-sensitive.
    reportAppRunSession(
        session, QStringLiteral("explicit"), QStringLiteral("run"), QStringLiteral("Failed"), QStringLiteral("page"));

    const auto events = reports();
    ASSERT_EQ(events.size(), 2);
    const auto& first = events[0].params;
    const auto& second = events[1].params;
    EXPECT_EQ(first.value("appid"), "fromSession");
    EXPECT_EQ(first.value("lastoperation"), "");
    EXPECT_EQ(first.value("timeconsumption"), "0");
    EXPECT_EQ(first.value("issuccess"), "0");
    EXPECT_EQ(first.value("timestamp"), QString::number(1800000000000LL));
    EXPECT_EQ(second.value("appid"), "explicit");
    EXPECT_EQ(second.value("sessionid"), first.value("sessionid"));
    EXPECT_FALSE(first.value("sessionid").isEmpty());
    EXPECT_EQ(second.value("lastoperation"), "open");
    EXPECT_EQ(second.value("timeconsumption"), "250");
    EXPECT_EQ(second.value("issuccess"), "1");
    EXPECT_EQ(second.value("source"), "page");
    EXPECT_EQ(events[1].probability, 1);
    EXPECT_FALSE(events[1].hasFlag);
    EXPECT_EQ(session.value("lastoperation").toString(), "run");
    EXPECT_EQ(session.value("timestamp").toLongLong(), now);
}

// An empty operation, an empty result, or no app id in either the argument or the session drops
// the report. The session must stay untouched as well, or the next valid step would measure from a
// step that was never sent.
TEST_F(AppRunSessionTest, EmptyOperationOrResultChangesNothing)
{
    QVariantMap session { { QStringLiteral("app_id"), QStringLiteral("a") } };
    const QVariantMap before = session;
    reportAppRunSession(session, QString(), QString(), QStringLiteral("success"), QString());
    reportAppRunSession(session, QString(), QStringLiteral("op"), QString(), QString());
    QVariantMap noApp;
    reportAppRunSession(noApp, QString(), QStringLiteral("op"), QStringLiteral("success"), QString());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(session, before);
    EXPECT_TRUE(noApp.isEmpty());
}

// With no session map there is no earlier step to compare with, so duration, success and last
// operation are empty rather than "0". A session id is still generated.
TEST_F(AppRunSessionTest, OneShotEventHasItsOwnSessionAndNoDuration)
{
    reportAppRunEvent(QStringLiteral("app"), QStringLiteral("op"), QStringLiteral("failed, y"), QStringLiteral("src"));
    const auto events = reports();
    ASSERT_EQ(events.size(), 1);
    EXPECT_FALSE(events[0].params.value("sessionid").isEmpty());
    EXPECT_EQ(events[0].params.value("timeconsumption"), "");
    EXPECT_EQ(events[0].params.value("issuccess"), "");
    EXPECT_EQ(events[0].params.value("lastoperation"), "");
}

} // namespace
