/*
 * Tests the KPivraUtils helpers for telemetry, domains, settings, partner hosts, file hashes,
 * screen data and sampling. Most tests follow one pattern: put device details, domains or settings
 * in place, call the helper, and compare its result with a table of cases. Settings tests also
 * open the written files with plain QSettings, so that the location and key names are fixed and
 * not just the round trip. State that outlives a call, such as the application name or the domain
 * table, makes the order of steps inside a test matter.
 */
#include "base/kpivrautils.h"
#include "control/device.h"
#include "control/recorder.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

namespace {

using Params = QHash<QString, QString>;

// The parameter that requests the mirrored copy when its value is exactly "1".
const QString kMarker = QStringLiteral("ababab_kpivra_kdc_all_event_efefef");
// The event name under which the mirrored copy is posted.
const QString kMirror = QStringLiteral("pivra_commonality_data_pivrasvr");

// Sets an application name with capitals, so that the lower-casing of the component value can be
// seen, and restores global state afterwards.
class PostEventTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        // The name belongs to the whole process, so it is saved here and put back in TearDown.
        m_appName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("VymWriter"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(m_appName);
        // One test switches the poster off; turning it on here restores it even if that test stops
        // early.
        control::setTelemetryPosterAvailable(true);
    }

private:
    QString m_appName;
};

// An empty component counts as missing and is replaced by the lower-cased application name, here
// "vymwriter". A value the caller did set is kept.
TEST_F(PostEventTest, ComponentIsFilledOnlyWhenMissingOrEmpty)
{
    struct Case {
        Params params;
        QString expected;
    };
    const QList<Case> cases = {
        { {}, QStringLiteral("vymwriter") },
        { { { QStringLiteral("component"), QString() } }, QStringLiteral("vymwriter") },
        { { { QStringLiteral("component"), QStringLiteral("x") } }, QStringLiteral("x") },
    };
    for (const Case& c : cases) {
        // Every case expects exactly one event, so the previous one has to go first.
        control::clearEvents();
        KPivraUtils::postEvent(QStringLiteral("pivra_open"), c.params);
        const auto events = control::events();
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].name, "pivra_open");
        EXPECT_EQ(events[0].params.value("component"), c.expected);
        // These are the defaults of the arguments left out of the call: 0, 0 and probability 1,
        // with the flag set.
        EXPECT_EQ(events[0].first, 0u);
        EXPECT_EQ(events[0].second, 0u);
        EXPECT_EQ(events[0].probability, 1);
        EXPECT_TRUE(events[0].hasFlag && events[0].flag);
    }
}

// The original event goes out first and without sub_event_id. The copy follows under the mirror
// name, carries the original name in sub_event_id, and keeps the parameters, both numbers and the
// probability.
TEST_F(PostEventTest, MarkerOneAlsoPostsTheMirroredCopy)
{
    const Params params = { { kMarker, QStringLiteral("1") }, { QStringLiteral("k"), QStringLiteral("v") } };
    // The values 3, 4 and 2 differ from each other and from the defaults, so a swapped or dropped
    // argument would show.
    KPivraUtils::postEvent(QStringLiteral("pivra_apply"), params, 3, 4, 2);

    const auto events = control::events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].name, "pivra_apply");
    EXPECT_FALSE(events[0].params.contains("sub_event_id"));
    EXPECT_EQ(events[1].name, kMirror);
    EXPECT_EQ(events[1].params.value("sub_event_id"), "pivra_apply");
    EXPECT_EQ(events[1].params.value(kMarker), "1");
    EXPECT_EQ(events[1].params.value("k"), "v");
    EXPECT_EQ(events[1].params.value("component"), "vymwriter");
    EXPECT_EQ(events[1].first, 3u);
    EXPECT_EQ(events[1].second, 4u);
    EXPECT_EQ(events[1].probability, 2);
    EXPECT_TRUE(events[1].flag);
    // The caller's map is left as it was.
    EXPECT_EQ(params.size(), 2);
}

// The marker is compared as exact text: neither "true" nor a "1" with a leading space asks for the
// copy, and the original event is posted regardless.
TEST_F(PostEventTest, OtherMarkerValuesPostOnce)
{
    for (const QString& value : { QStringLiteral("true"), QStringLiteral(" 1"), QStringLiteral("0"), QString() }) {
        control::clearEvents();
        KPivraUtils::postEvent(QStringLiteral("pivra_apply"), { { kMarker, value } });
        EXPECT_EQ(control::events().size(), 1) << value.toStdString();
    }
}

// The marker is set so that both the original and the copy would be due; without a poster the call
// must return quietly and send neither.
TEST_F(PostEventTest, NothingIsPostedWithoutAPoster)
{
    control::setTelemetryPosterAvailable(false);
    KPivraUtils::postEvent(QStringLiteral("pivra_apply"), { { kMarker, QStringLiteral("1") } });
    EXPECT_TRUE(control::events().isEmpty());
}

// "client-mall" is an alias, made by appending a proxy path to the API server's address. A plain
// name such as "home" is looked up in the manager on each call, and an unknown name gives an empty
// string.
TEST(DomainUrlTest, AliasIsBuiltOnceFromTheApiServerAndOtherNamesAskTheManager)
{
    KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), QStringLiteral("http://127.0.0.1:8123"));
    KDomainMgr::setDomainUrl(QStringLiteral("home"), QStringLiteral("http://127.0.0.1:8124/home"));

    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("client-mall")), "http://127.0.0.1:8123/proxy/client-mall");
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("home")), "http://127.0.0.1:8124/home");
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("unknown")), "");

    // The alias table is kept for the life of the process; plain names follow the manager.
    KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), QStringLiteral("http://127.0.0.1:9999"));
    // Both addresses change, but only "home" follows. The alias keeps port 8123 because its table
    // was built during the first lookup.
    KDomainMgr::setDomainUrl(QStringLiteral("home"), QStringLiteral("http://127.0.0.1:9998"));
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("client-mall")), "http://127.0.0.1:8123/proxy/client-mall");
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("home")), "http://127.0.0.1:9998");
}

// A missing manager gives an empty string for both kinds of name. That failed attempt must not
// leave an empty alias table behind, or the alias would stay empty once the manager is back.
TEST(DomainUrlTest, EmptyWithoutDomainManager)
{
    KDomainMgr::setDomainUrl(QStringLiteral("home"), QStringLiteral("http://127.0.0.1:8124"));
    KCoreApplication::instance()->setDomainMgrAvailable(false);
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("home")), "");
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("client-mall")), "");
    // Also restores the shared application object for whatever runs next.
    KCoreApplication::instance()->setDomainMgrAvailable(true);
    // The alias table was not fixed while the manager was missing.
    KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), QStringLiteral("http://127.0.0.1:8123"));
    EXPECT_EQ(KPivraUtils::domainUrl(QStringLiteral("client-mall")), "http://127.0.0.1:8123/proxy/client-mall");
}

// The cases cover a scheme, port, path and query being dropped, deeper host names being cut to
// their registered domain, and IP addresses and single-label hosts being kept whole.
TEST(CookieDomainTest, UsesTheExtractedDomainElseTheTextWithoutALeadingDot)
{
    const QList<QPair<QString, QString>> cases = {
        { QStringLiteral("https://www.pivrastore.example/page?x=1"), QStringLiteral("pivrastore.example") },
        { QStringLiteral("http://a.b.store.example.com:8080"), QStringLiteral("example.com") },
        { QStringLiteral("api.pivrastore.example"), QStringLiteral("pivrastore.example") },
        { QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("http://localhost/x"), QStringLiteral("localhost") },
        // Nothing extracted: a leading dot is dropped, anything else comes back unchanged.
        { QStringLiteral(".pivrastore.example"), QStringLiteral("pivrastore.example") },
        { QStringLiteral(".bad host"), QStringLiteral("bad host") },
        { QStringLiteral("bad host"), QStringLiteral("bad host") },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KPivraUtils::cookieDomain(c.first), c.second) << c.first.toStdString();
}

// An empty group name falls back to KPivraCommon. The folder must exist after the call, so that a
// database can be opened there straight away; the file itself is not checked.
TEST(LocalStorageDbPathTest, CreatesTheFolderUnderOfficeData)
{
    const QString officeData = plax::dirs::officeData(false);
    const QList<QPair<QString, QString>> cases = {
        { QString(), QStringLiteral("KPivraCommon") },
        { QStringLiteral("pivra"), QStringLiteral("pivra") },
    };
    for (const auto& c : cases) {
        const QString path = KPivraUtils::localStorageDbPath(c.first);
        // The path may come back with native separators, so it is normalised before the
        // comparison.
        EXPECT_EQ(QDir::fromNativeSeparators(path), officeData + "/" + c.second + "/localstorage.db");
        EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    }
}

// An app without a stored mode reads as 0. Setting vymwriter to 1 must leave et at 0, which shows
// that the app name is part of the key.
TEST(SettingsTest, SplitModeIsStoredPerAppInThePluginSettings)
{
    EXPECT_EQ(KPivraUtils::splitResourceShopMode(QStringLiteral("vymwriter")), 0);
    KPivraUtils::setSplitResourceShopMode(QStringLiteral("vymwriter"), 1);
    EXPECT_EQ(KPivraUtils::splitResourceShopMode(QStringLiteral("vymwriter")), 1);
    EXPECT_EQ(KPivraUtils::splitResourceShopMode(QStringLiteral("et")), 0);

    // A separate reader on the file fixes the full key and shows that the value has reached the
    // disk.
    const QSettings file(plax::KPluginsSettings::filePath(plax::KPluginsSettings::UserScope), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("kpivraresource/split/vymwriter/mode")).toInt(), 1);
}

// The last argument picks the store: true means a common.ini in the group's folder, false the
// shared plug-in settings.
TEST(SettingsTest, TextSettingsGoToTheChosenStore)
{
    EXPECT_EQ(KPivraUtils::readSetting(QStringLiteral("pivra"), QStringLiteral("previewIdVisible"), true), "");
    EXPECT_EQ(KPivraUtils::readSetting(QStringLiteral("pivra"), QStringLiteral("previewIdVisible"), false), "");

    // The same group and key get a different text in each store, so a read from the wrong one
    // cannot pass.
    KPivraUtils::writeSetting(QStringLiteral("pivra"), QStringLiteral("previewIdVisible"), QStringLiteral("1"), true);
    KPivraUtils::writeSetting(
        QStringLiteral("pivra"), QStringLiteral("previewIdVisible"), QStringLiteral("plug"), false);
    EXPECT_EQ(KPivraUtils::readSetting(QStringLiteral("pivra"), QStringLiteral("previewIdVisible"), true), "1");
    EXPECT_EQ(KPivraUtils::readSetting(QStringLiteral("pivra"), QStringLiteral("previewIdVisible"), false), "plug");

    // The INI form is a real file in the group's folder, with the key outside any group.
    const QString iniPath = plax::dirs::officeData(false) + "/pivra/common.ini";
    ASSERT_TRUE(QFileInfo::exists(iniPath));
    const QSettings ini(iniPath, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("previewIdVisible")).toString(), "1");
    // In the shared file the group is part of the key, whereas common.ini already has it in its
    // folder name.
    const QSettings plugins(plax::KPluginsSettings::filePath(plax::KPluginsSettings::UserScope), QSettings::IniFormat);
    EXPECT_EQ(plugins.value(QStringLiteral("pivra/previewIdVisible")).toString(), "plug");
}

// The device values contain "%1" and "%2" on purpose. With chained QString::arg calls, the "%1"
// inserted with mc would be taken as the next place marker and replaced by hdid; all values have
// to be filled in one step.
TEST(RmspValueTest, FillsAppVersionMcAndDeviceIdOnce)
{
    control::DeviceDetails details;
    details.version = QStringLiteral("12.1.0.2");
    details.mc = QStringLiteral("%1mc");
    details.hdid = QStringLiteral("hd%2");
    control::setDeviceDetails(details);
    EXPECT_EQ(KPivraUtils::rmspValue(QStringLiteral("pivra")), "pc_pivra_app_12.1.0.2_%1mc_hd%2");
}

// Two rules apply without stored settings: listed hosts match by exact name, and listed domains
// match any subdomain but not the bare domain. The near misses check that a longer name ending in
// the same letters, or a partner name in the middle of another host, is not accepted.
TEST(PartnerHostTest, DefaultHostsAndSubdomainsOfPartnerDomains)
{
    const QList<QPair<QString, bool>> cases = {
        { QStringLiteral("https://partner-one.example.com/page"), true },
        { QStringLiteral("https://partner-seven.example.com:8443"), true },
        { QStringLiteral("https://PARTNER-TWO.example.com"), true }, // URL hosts are lower-cased
        { QStringLiteral("https://partner-eight.example.com"), false },
        { QStringLiteral("https://x.partner-one.example.com"), false }, // exact names only
        { QStringLiteral("https://www.pivrastore.example/a"), true },
        { QStringLiteral("https://a.b.partner-apps.example.net"), true },
        { QStringLiteral("https://%77ww.pivrastore.example/"), true }, // decoded before matching
        { QStringLiteral("https://pivrastore.example"), false }, // the bare domain
        { QStringLiteral("https://partner-apps.example.net"), false },
        { QStringLiteral("https://evilpivrastore.example"), false },
        { QStringLiteral("https://www.pivrastore.example.evil.test"), false },
        { QStringLiteral("https://wwwxpivrastore.example"), false }, // dots are matched literally
        { QStringLiteral("not a url"), false },
        { QString(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KPivraUtils::isPartnerHost(c.first), c.second) << c.first.toStdString();
}

// Stored lists replace the built-in ones and do not extend them: hosts that match by default are
// refused here, while the two rules of exact host and subdomain stay the same.
TEST(PartnerHostTest, TableComesFromThePluginSettings)
{
    {
        plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
        settings.beginGroup(QStringLiteral("kpivrapagehost"));
        settings.setValue(QStringLiteral("partnerHosts"), QStringList { QStringLiteral("docs.partner.test") });
        settings.setValue(QStringLiteral("partnerDomains"), QStringList { QStringLiteral("partner.test") });
        settings.endGroup();
        // The settings object is synced and then destroyed with its block, so the values are on
        // disk before the first lookup.
        settings.sync();
    }
    EXPECT_TRUE(KPivraUtils::isPartnerHost(QStringLiteral("https://docs.partner.test")));
    EXPECT_FALSE(KPivraUtils::isPartnerHost(QStringLiteral("https://partner-one.example.com")));
    EXPECT_FALSE(KPivraUtils::isPartnerHost(QStringLiteral("https://www.pivrastore.example")));
    EXPECT_TRUE(KPivraUtils::isPartnerHost(QStringLiteral("https://x.partner.test")));
    EXPECT_FALSE(KPivraUtils::isPartnerHost(QStringLiteral("https://partner.test")));
}

// An empty list that is present differs from a missing key: it switches domain matching off and
// does not bring back the built-in domains. Nor may it become a pattern that accepts every host.
// The host list is not stored, so its defaults still apply.
TEST(PartnerHostTest, NoConfiguredDomainsMatchesNoSubdomain)
{
    {
        plax::KPluginsSettings settings(plax::KPluginsSettings::UserScope);
        settings.beginGroup(QStringLiteral("kpivrapagehost"));
        settings.setValue(QStringLiteral("partnerDomains"), QStringList());
        settings.endGroup();
        settings.sync();
    }
    EXPECT_FALSE(KPivraUtils::isPartnerHost(QStringLiteral("https://any.host.test")));
    EXPECT_FALSE(KPivraUtils::isPartnerHost(QStringLiteral("https://www.pivrastore.example")));
    EXPECT_TRUE(KPivraUtils::isPartnerHost(QStringLiteral("https://partner-one.example.com")));
}

// Writes test files into a temporary folder, which is removed together with the fixture.
class FileMd5Test : public testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in functions returning
        // void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The QFile is destroyed on return, which flushes and closes it, so the caller can read
        // the whole content.
        return path;
    }

    QTemporaryDir m_dir;
};

// The limit is inclusive: 5242880 bytes are hashed and one byte more is refused. A refused file
// leaves the output as it was, while an empty file is a success with the MD5 of no data.
TEST_F(FileMd5Test, HashesFilesUpToTheLimitAndRefusesLargerOnes)
{
    const QByteArray atLimit(KPivraUtils::MaxHashedFileSize, 'a');
    // Fixes the limit at 5 * 1024 * 1024 bytes, since the expected hash below holds only for that
    // many 'a' characters.
    ASSERT_EQ(atLimit.size(), 5242880);
    QString md5 = QStringLiteral("kept");
    EXPECT_TRUE(KPivraUtils::fileMd5(writeFile("limit.bin", atLimit), md5));
    EXPECT_EQ(md5, "79b281060d337b9b2b84ccf390adcf74");

    // Reset to a known text, so that an untouched output can be told from a cleared one.
    md5 = QStringLiteral("kept");
    EXPECT_FALSE(KPivraUtils::fileMd5(writeFile("over.bin", atLimit + 'a'), md5));
    EXPECT_EQ(md5, "kept");

    EXPECT_TRUE(KPivraUtils::fileMd5(writeFile("empty.bin", QByteArray()), md5));
    EXPECT_EQ(md5, "d41d8cd98f00b204e9800998ecf8427e");
}

// In contrast to a file over the limit, a file that cannot be read clears the output, so an old
// hash cannot be taken for a new one.
TEST_F(FileMd5Test, UnreadableFilesAreAFailureWithAnEmptyHash)
{
    // A device reports size 0 and would never end; a folder cannot be read as a file.
    for (const QString& path : { m_dir.filePath("missing.bin"), m_dir.path(), QStringLiteral("/dev/zero") }) {
        QString md5 = QStringLiteral("old");
        EXPECT_FALSE(KPivraUtils::fileMd5(path, md5)) << path.toStdString();
        EXPECT_EQ(md5, "") << path.toStdString();
    }
}

// The data comes from the nearest ancestor with a native window. A null widget, or a chain in
// which no widget has a window yet, gives an empty map.
TEST(ScreenInfoTest, DescribesTheScreenOfTheNearestNativeWindow)
{
    EXPECT_TRUE(KPivraUtils::screenInfo(nullptr).isEmpty());

    QWidget top;
    auto* child = new QWidget(&top);
    // Never shown: no native window anywhere up the chain.
    EXPECT_TRUE(KPivraUtils::screenInfo(child).isEmpty());

    // Showing the top widget creates its native window. The child has none of its own, so the next
    // query has to walk up to its parent.
    top.show();
    ASSERT_NE(top.windowHandle(), nullptr);
    const QVariantMap info = KPivraUtils::screenInfo(child);
    QScreen* screen = top.windowHandle()->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(info.value("dpi").type(), QVariant::Double);
    // dpi is a factor relative to 96, not a count of dots: a logical 120 gives 1.25.
    EXPECT_DOUBLE_EQ(info.value("dpi").toDouble(), screen->logicalDotsPerInch() / 96.0);
    EXPECT_EQ(info.value("width").type(), QVariant::Int);
    // The available area is expected, which leaves out space reserved by panels or a task bar, and
    // not the full screen size.
    EXPECT_EQ(info.value("width").toInt(), screen->availableGeometry().width());
    EXPECT_EQ(info.value("height").toInt(), screen->availableGeometry().height());
}

// The two devices lie on either side of the middle of a byte: 0x7f is 127 and counts as a hit,
// 0x80 is 128 and does not.
TEST(HitSampleTest, LastByteOfTheDeviceHashDecides)
{
    // md5("device-362") ends in 7f, md5("device-385") in 80.
    const QList<QPair<QString, bool>> cases = {
        { QStringLiteral("device-362"), true },
        { QStringLiteral("device-385"), false },
    };
    for (const auto& c : cases) {
        control::DeviceDetails details;
        details.hdid = c.first;
        control::setDeviceDetails(details);
        EXPECT_EQ(KPivraUtils::isHitSample(false), c.second) << c.first.toStdString();
        // Asked twice, because the answer for a device must not change between calls.
        EXPECT_EQ(KPivraUtils::isHitSample(false), c.second) << c.first.toStdString();
        // No particular result is expected for true, only that two calls in a row agree.
        EXPECT_EQ(KPivraUtils::isHitSample(true), KPivraUtils::isHitSample(true));
    }
}

} // namespace
