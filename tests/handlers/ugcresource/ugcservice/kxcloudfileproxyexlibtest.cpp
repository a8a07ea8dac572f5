#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"

#include "control/cloudfilecontrol.h"
#include "control/device.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "control/zantherilcontrol.h"
#include "handlers/ugcresource/ugcservice/kugcenum.h"
#include "plax/plaxdirs.h"
#include "qlolite/kvymcloudsafesettings.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <memory>

using pivratest::waitFor;

namespace {

const QString kName = QStringLiteral("kpivracorelite");

struct StorageAnswer {
    int calls = 0;
    QString text;
    qint64 used = -2;
    qint64 total = -2;
};

// Each case gets a root of its own, so that every library variant loads from a path of its own.
class CloudFileProxyTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = std::make_unique<pivratest::TestRoot>();
        control::clearRecords();
        control::clearPlugins();
        control::clearSreMonitorRecords();
        control::clearCloudFiles();
        control::setDeviceDetails(control::DeviceDetails());
        // The monitoring entry is looked up once per process: it must be there from the first case on.
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("zantheril")));
    }

    void TearDown() override { root.reset(); }

    static void makeAddonFolder() { QDir().mkpath(plax::dirs::frameworks(QString()) + "/addons/" + kName); }

    static QString libraryPath()
    {
        return plax::pluginconfig::getPluginPath(kName, QString()) + QDir::separator() + plax::getLibFileName(kName);
    }

    static QString storageQuery(KxCloudFileProxyExLib& proxy, StorageAnswer& answer)
    {
        return proxy.getCloudStorageInfo([&answer](const QString& text, qint64 used, qint64 total) {
            ++answer.calls;
            answer.text = text;
            answer.used = used;
            answer.total = total;
        });
    }

    std::unique_ptr<pivratest::TestRoot> root;
};

TEST_F(CloudFileProxyTest, WithoutTheAddonFolderNothingLoadsAndQueriesAnswerNoSupport)
{
    control::addPlugin(kName);
    ASSERT_TRUE(pivratest::installModule(kName)); // present, but without its folder it is not loaded
    KxCloudFileProxyExLib proxy(nullptr);

    EXPECT_FALSE(proxy.isPersonalWorkspaceForbid());
    EXPECT_EQ(proxy.corpSpecialGroupId(), "");
    EXPECT_TRUE(control::cloudEntryCalls().isEmpty());
    EXPECT_TRUE(control::eventsNamed(QStringLiteral("pivracore_load")).isEmpty());
    ASSERT_EQ(control::pluginLoads().size(), 1);
    EXPECT_EQ(control::pluginLoads()[0].name, kName);
    EXPECT_EQ(control::pluginLoads()[0].first, 0);
    EXPECT_EQ(control::pluginLoads()[0].second, 1);

    // Both forms of the asynchronous answer: to onUnsupported when given, else to the callback.
    StorageAnswer plain;
    EXPECT_EQ(storageQuery(proxy, plain), "");
    QList<int> unsupported;
    int storageCalls = 0;
    proxy.getCloudStorageInfo(
        [&](const QString&, qint64, qint64) { ++storageCalls; }, [&](int code) { unsupported.append(code); });
    QList<bool> forbidAnswers;
    proxy.getPersonalWorkspaceForbid([&](bool forbidden) { forbidAnswers.append(forbidden); });
    int forbidCalls = 0;
    proxy.getPersonalWorkspaceForbid([&](bool) { ++forbidCalls; }, [&](int code) { unsupported.append(code); });
    EXPECT_EQ(plain.calls, 0) << "answers come on a later turn of the event loop";

    ASSERT_TRUE(waitFor([&] { return plain.calls == 1 && unsupported.size() == 2 && forbidAnswers.size() == 1; }));
    EXPECT_EQ(plain.text, "no_support");
    EXPECT_EQ(plain.used, 0);
    EXPECT_EQ(plain.total, 0);
    EXPECT_EQ(unsupported, (QList<int> { KUgcEnum::NO_SUPPORT, KUgcEnum::NO_SUPPORT }));
    EXPECT_EQ(forbidAnswers, QList<bool> { true });
    EXPECT_EQ(storageCalls, 0);
    EXPECT_EQ(forbidCalls, 0);
}

TEST_F(CloudFileProxyTest, AnswerComesEvenWhenTheProxyIsGone)
{
    auto proxy = std::make_unique<KxCloudFileProxyExLib>(nullptr);
    StorageAnswer answer;
    storageQuery(*proxy, answer);
    proxy.reset();
    EXPECT_TRUE(waitFor([&] { return answer.calls == 1; }));
}

TEST_F(CloudFileProxyTest, MissingLibraryIsReportedOncePerProxy)
{
    makeAddonFolder();
    {
        KxCloudFileProxyExLib proxy(nullptr);
        StorageAnswer answer;
        storageQuery(proxy, answer);
        proxy.isPersonalWorkspaceForbid();
        proxy.corpSpecialGroupId();
        ASSERT_TRUE(waitFor([&] { return answer.calls == 1; }));
        EXPECT_EQ(answer.text, "no_support");

        const auto events = control::eventsNamed(QStringLiteral("pivracore_load"));
        ASSERT_EQ(events.size(), 1);
        const QString desc = "path not exist " + libraryPath();
        EXPECT_EQ(events[0].params,
            (QMap<QString, QString> {
                { "result", "fail" }, { "error_code", "" }, { "error_desc", desc }, { "type", kName } }));
        EXPECT_EQ(events[0].probability, 1);
        EXPECT_TRUE(events[0].hasFlag && events[0].flag);
        EXPECT_EQ(
            control::findLogLines(QStringLiteral("KxCloudFileProxyExLib"), "load dll failed , " + desc).size(), 1);

        const auto records = control::sreMonitorRecords();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].event, "resapply");
        EXPECT_EQ(records[0].name, "KxCloudFileProxyExLib::tryInit");
        EXPECT_EQ(records[0].message, "error_code , error_desc " + desc);
        EXPECT_TRUE(records[0].params.isEmpty());
        EXPECT_EQ(records[0].extra1, "");
        EXPECT_EQ(records[0].extra2, "");
        EXPECT_EQ((QList<int> { records[0].value1, records[0].value2, records[0].value3, records[0].value4 }),
            (QList<int> { 0, 4, 3, 0 }));

        // The library arriving later does not make this proxy load or report again.
        ASSERT_TRUE(pivratest::installModule(kName));
        EXPECT_FALSE(proxy.isPersonalWorkspaceForbid());
        EXPECT_EQ(control::eventsNamed(QStringLiteral("pivracore_load")).size(), 1);
        EXPECT_TRUE(control::cloudEntryCalls().isEmpty());
    }
    // A new proxy tries again, and now finds the library.
    control::setCorpSpecialGroupId(QStringLiteral("77"));
    KxCloudFileProxyExLib second(nullptr);
    EXPECT_EQ(second.corpSpecialGroupId(), "77");
    EXPECT_EQ(control::eventsNamed(QStringLiteral("pivracore_load")).size(), 1);
}

TEST_F(CloudFileProxyTest, UnloadableLibraryReportsTheLoadersText)
{
    makeAddonFolder();
    pivratest::installBrokenModule(kName);
    control::DeviceDetails details;
    details.firebasePlatform = true;
    control::setDeviceDetails(details);
    KxCloudFileProxyExLib proxy(nullptr);

    const auto events = control::eventsNamed(QStringLiteral("pivracore_load"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(events[0].params.value("error_code")).hasMatch())
        << qPrintable(events[0].params.value("error_code"));
    const QString desc = events[0].params.value("error_desc");
    EXPECT_TRUE(desc.endsWith(libraryPath())) << qPrintable(desc);
    EXPECT_GT(desc.size(), libraryPath().size());
    EXPECT_TRUE(control::sreMonitorRecords().isEmpty()) << "no monitoring record on that platform";
    EXPECT_FALSE(proxy.isPersonalWorkspaceForbid());
}

TEST_F(CloudFileProxyTest, LoadedLibraryAnswersThroughItsEntries)
{
    makeAddonFolder();
    ASSERT_TRUE(pivratest::installModule(kName));
    control::setCloudStorage({ true, QStringLiteral("space"), 300, 1000, QStringLiteral("returned") });
    control::setWorkspaceForbid({ true, true });
    control::setCorpSpecialGroupId(QStringLiteral("9007199254740993"));
    KxCloudFileProxyExLib proxy(nullptr);

    StorageAnswer answer;
    EXPECT_EQ(storageQuery(proxy, answer), "returned");
    QList<bool> forbid;
    proxy.getPersonalWorkspaceForbid(
        [&](bool forbidden) { forbid.append(forbidden); }, [&](int) { ADD_FAILURE() << "the entry exists"; });
    ASSERT_TRUE(waitFor([&] { return answer.calls == 1 && forbid.size() == 1; }));
    EXPECT_EQ(answer.text, "space");
    EXPECT_EQ(answer.used, 300);
    EXPECT_EQ(answer.total, 1000);
    EXPECT_EQ(forbid, QList<bool> { true });
    EXPECT_TRUE(proxy.isPersonalWorkspaceForbid());
    EXPECT_EQ(proxy.corpSpecialGroupId(), "9007199254740993");
    EXPECT_TRUE(control::eventsNamed(QStringLiteral("pivracore_load")).isEmpty());
}

TEST_F(CloudFileProxyTest, QueryTheLibraryNeverAnswersStaysOpen)
{
    makeAddonFolder();
    ASSERT_TRUE(pivratest::installModule(kName));
    control::CloudStorageState held;
    held.autoAnswer = false;
    control::setCloudStorage(held);
    KxCloudFileProxyExLib proxy(nullptr);

    StorageAnswer answer;
    storageQuery(proxy, answer);
    EXPECT_FALSE(waitFor([&] { return answer.calls > 0; }, 100));
    ASSERT_EQ(control::pendingCloudStorageQueries(), 1);
    ASSERT_TRUE(control::answerCloudStorageQuery(QString(), 5, 6));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.total, 6);
}

TEST_F(CloudFileProxyTest, LibraryLackingOneEntryAnswersItsEmptyValueOnly)
{
    makeAddonFolder();
    ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivracorelite_noforbid")));
    control::setWorkspaceForbid({ true, true });
    control::setCorpSpecialGroupId(QStringLiteral("5"));
    KxCloudFileProxyExLib proxy(nullptr);

    EXPECT_FALSE(proxy.isPersonalWorkspaceForbid());
    EXPECT_EQ(proxy.corpSpecialGroupId(), "5");
    StorageAnswer answer;
    storageQuery(proxy, answer);
    ASSERT_TRUE(waitFor([&] { return answer.calls == 1; }));
    EXPECT_EQ(answer.total, 1073741824);
    EXPECT_FALSE(control::cloudEntryCalls().contains(QStringLiteral("IsPersonalWorkspaceForbid")));
}

TEST_F(CloudFileProxyTest, SyncRootIsReadUnderTheSignedInUser)
{
    {
        KVymCloudSafeSettings settings;
        settings.beginGroup(QStringLiteral("UserCenter"));
        settings.setValue(QStringLiteral("syncFileRoot"), QStringLiteral("/nobody"));
        for (const char* user : { "u1", "u2" }) {
            settings.beginGroup(QString::fromLatin1(user));
            settings.setValue(QStringLiteral("syncFileRoot"), QStringLiteral("/sync/") + user);
            settings.endGroup();
        }
        settings.endGroup();
        settings.sync();
    }
    control::setCloudUserId(QStringLiteral("u2"));
    EXPECT_EQ(readCloudSyncFileRoot(), "/sync/u2");
    for (const QString& user : { QStringLiteral("u3"), QString() }) {
        control::setCloudUserId(user);
        EXPECT_EQ(readCloudSyncFileRoot(), "") << "user '" << user.toStdString() << "'";
    }
}

} // namespace
