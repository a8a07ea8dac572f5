#include "services/kpivrawebpageprofiler.h"
#include "base/ktesthooks.h"
#include "control/plaxcontrol.h"
#include "control/recorder.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

namespace {

using Params = QMap<QString, QString>;

class ProfilerTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::PlaxValues values = control::plaxValues();
        values.appName = QStringLiteral("VymWriter");
        control::setPlaxValues(values);
        pivra::testhooks::setNow([this] { return now; });
        control::clearRecords();
    }
    void TearDown() override { pivra::testhooks::setNow(nullptr); }

    // The events' own keys, without the common "component" the utility adds.
    static QList<Params> perfEvents()
    {
        QList<Params> found;
        for (const control::TelemetryEvent& event : control::eventsNamed(QStringLiteral("pivra_common_webpage_perf"))) {
            EXPECT_EQ(event.first, 0u);
            EXPECT_EQ(event.second, 0u);
            EXPECT_EQ(event.probability, 1);
            Params params = event.params;
            params.remove(QStringLiteral("component"));
            found.append(params);
        }
        return found;
    }

    static Params success(const QString& cef, const QString& load, const QString& js, const QString& total)
    {
        return { { "load_type", "webloadsuc" }, { "cef_time", cef }, { "webload_time", load }, { "jsinit_time", js },
            { "total_time", total }, { "version", "6.0" }, { "pagetype", "shop" }, { "apptype", "vymwriter" } };
    }

    static Params failure(
        const QString& cef, const QString& load, const QString& js, const QString& total, const QString& reason)
    {
        Params params = success(cef, load, js, total);
        params["load_type"] = QStringLiteral("webloadfai");
        params["error_reason"] = reason;
        return params;
    }

    qint64 now = 1000;
};

TEST_F(ProfilerTest, ReportsEachPhaseOfOneLoadOnceAndAgainAfterANewLoadStarts)
{
    KPivraWebPageProfiler profiler(QStringLiteral("shop"));
    now = 1100;
    profiler.cefCreateDone();
    now = 1300;
    profiler.cefLoadDone();
    now = 1400;
    profiler.scriptLoadDone();
    now = 1450;
    profiler.scriptLoadDone(); // only the first readiness counts
    now = 1500;
    profiler.webLoadDone();
    now = 1600;
    profiler.webLoadDone();

    ASSERT_EQ(perfEvents().size(), 1);
    EXPECT_EQ(perfEvents()[0], success("100", "200", "300", "500"));

    // A new load re-arms the report; without script readiness it counts until the page showed.
    now = 2000;
    profiler.cefLoadStart();
    now = 2250;
    profiler.webLoadDone();
    ASSERT_EQ(perfEvents().size(), 2);
    EXPECT_EQ(perfEvents()[1], success("100", "", "250", "1250"));
}

TEST_F(ProfilerTest, FailuresReportEveryTimeWithEmptyPhasesNotYetStampedAndDoNotEndTheLoad)
{
    KPivraWebPageProfiler profiler(QStringLiteral("shop"));
    for (int i = 1; i <= 3; ++i) {
        now = 1000 + i * 10;
        profiler.webLoadFailed(QStringLiteral("timeout 20000"));
    }
    const QList<Params> events = perfEvents();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0], failure("", "", "", "10", "timeout 20000"));
    EXPECT_EQ(events[2], failure("", "", "", "30", "timeout 20000"));

    now = 1100;
    profiler.cefCreateDone();
    now = 1200;
    profiler.webLoadDone();
    ASSERT_EQ(perfEvents().size(), 4);
    EXPECT_EQ(perfEvents()[3], success("100", "", "100", "200"));
}

TEST_F(ProfilerTest, AStampTakenOutOfOrderGivesANegativeDuration)
{
    KPivraWebPageProfiler profiler(QStringLiteral("shop"));
    now = 1500;
    profiler.cefCreateDone();
    now = 1450; // the script reports before the load start the browser stamped
    profiler.scriptLoadDone();
    now = 1600;
    profiler.cefLoadDone();
    profiler.webLoadDone();
    ASSERT_EQ(perfEvents().size(), 1);
    EXPECT_EQ(perfEvents()[0].value("jsinit_time"), "-50");
}

TEST_F(ProfilerTest, LogsTheSamePairsAsOneLine)
{
    KPivraWebPageProfiler profiler(QStringLiteral("shop"));
    now = 1010;
    profiler.webLoadFailed(QStringLiteral("cef render error"));
    const auto lines = control::findLogLines(QStringLiteral("KPivraWebPageProfiler"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, "info");
    const QString text = lines[0].text;
    ASSERT_TRUE(text.endsWith(QStringLiteral("; ")));
    QStringList pairs = text.left(text.size() - 2).split(QStringLiteral("; "));
    pairs.sort();
    QStringList expected;
    const Params params = failure("", "", "", "10", "cef render error");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        expected.append(it.key() + QLatin1Char(':') + it.value());
    expected.sort();
    EXPECT_EQ(pairs, expected);
}

} // namespace
