#include "services/kuserprofessionhelper.h"
#include "base/ikpivrabase.h"
#include "base/kpivrabaselib.h"
#include "base/ktesthooks.h"
#include "control/device.h"
#include "control/fetchracontrol.h"
#include "coreapp/kdomainmgr.h"
#include "plax/kpluginssettings.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

const qint64 kHour = 3600LL * 1000;
const qint64 kDay = 24 * kHour;
const qint64 kNow = 1800000000000LL;
const QString kProfessionPath = QStringLiteral("/proxy/pivra/partner.php/api/startup/v2/pro_recommend/profession_v2");
const QString kGroupPath = QStringLiteral("/proxy/recommend/profession/v1/index_v2");

storestub::ScriptedResponse json(const QByteArray& body)
{
    storestub::ScriptedResponse r;
    r.body = body;
    return r;
}

QString md5Of(const QString& groups, const QString& tag, qint64 ts)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(groups.toUtf8());
    hash.addData(tag.toUtf8());
    hash.addData(QByteArray::number(ts));
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}

class ProfessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        ASSERT_TRUE(server.start());
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        pivra::testhooks::setNow([this] { return now; });
        // The stored profession of an earlier case is not this one's.
        plax::KPluginsSettings settings;
        settings.remove(QStringLiteral("kuserprofession"));
        settings.sync();
        control::clearFetchraTasks();
    }
    void TearDown() override { pivra::testhooks::setNow(nullptr); }

    // Stores a profession as the helper would, stamped ts.
    void seedProfession(const QString& groups, const QString& tag, qint64 ts, bool validMd5 = true)
    {
        IKPivraBase* base = getPivraBase();
        const QString encGroups = base->encryptText(groups);
        const QString encTag = base->encryptText(tag);
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kuserprofession"));
        settings.setValue(QStringLiteral("timestamp"), ts);
        settings.setValue(QStringLiteral("groups"), QStringList { encGroups });
        settings.setValue(QStringLiteral("tag"), encTag);
        settings.setValue(QStringLiteral("md5"), validMd5 ? md5Of(encGroups, encTag, ts) : QStringLiteral("0"));
        settings.endGroup();
        settings.sync();
    }

    qint64 storedTimestamp()
    {
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kuserprofession"));
        return settings.value(QStringLiteral("timestamp"), 0).toLongLong();
    }

    int professionQueries() { return server.requestsTo(kProfessionPath).size(); }
    int groupQueries() { return server.requestsTo(kGroupPath).size(); }

    storestub::StoreStubServer server;
    qint64 now = kNow;
};

TEST_F(ProfessionTest, FirstUseQueriesThenAnswersFromTheStoredProfession)
{
    server.setResponse(QStringLiteral("GET"), kProfessionPath,
        json("{\"result\":\"ok\",\"data\":{\"group\":[\"a\",\"b\"],\"tag\":\"t\"}}"));
    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    EXPECT_EQ(helper->getUserProfession(), "_");
    ASSERT_TRUE(pivratest::waitFor([&] { return storedTimestamp() == kNow; }));
    EXPECT_EQ(helper->getUserProfession(), "t_a;b");
    EXPECT_EQ(helper->getUserProfessionGroups(), "a;b");
    EXPECT_EQ(professionQueries(), 1);
}

TEST_F(ProfessionTest, NumericGroupsAndMatchesAreKeptAsText)
{
    server.setResponse(QStringLiteral("GET"), kProfessionPath,
        json("{\"result\":\"ok\",\"data\":{\"group\":[101,\"b\"],\"tag\":\"t\"}}"));
    server.setResponse(QStringLiteral("GET"), kGroupPath, json("{\"result\":\"ok\",\"data\":[7]}"));
    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    helper->getUserProfession();
    ASSERT_TRUE(pivratest::waitFor([&] { return storedTimestamp() == kNow; }));
    EXPECT_EQ(helper->getUserProfession(), "t_101;b");
    QStringList result;
    helper->isUserProfessionGroupMatch({ QStringLiteral("g") }, nullptr);
    ASSERT_TRUE(pivratest::waitFor([&] { return groupQueries() == 1; }));
    pivratest::waitFor([&] { return helper->isUserProfessionGroupMatch({ QStringLiteral("g") }, &result); }, 2000);
    EXPECT_EQ(result, QStringList { QStringLiteral("7") });
}

TEST_F(ProfessionTest, ProfessionQueryUrlIsExact)
{
    KUserProfessionHelper::Instance()->getUserProfession();
    const auto tasks = control::fetchraTasks();
    ASSERT_EQ(tasks.size(), 1);
    const control::DeviceDetails device = control::deviceDetails();
    const QString hdid = getPivraBase()->encodeText(QStringLiteral("{\"hdid\":\"%1\"}").arg(device.hdid));
    EXPECT_EQ(tasks[0].url,
        server.baseUrl() + kProfessionPath + QStringLiteral("?cv=tag_group&rmsp=pc_common_client_") + device.version
            + QLatin1Char('_') + device.mc + QStringLiteral("_&") + hdid);
    EXPECT_EQ(tasks[0].operation, 5);
    EXPECT_EQ(tasks[0].priority, 2);
}

struct AgeCase {
    const char* name;
    qint64 age;
    bool validMd5;
    bool queries;
};

class ProfessionAgeTest : public ProfessionTest, public testing::WithParamInterface<AgeCase> { };

TEST_P(ProfessionAgeTest, StoredProfessionServesSevenDaysWhileItsDigestHolds)
{
    seedProfession(QStringLiteral("x;y"), QStringLiteral("tag"), kNow - GetParam().age, GetParam().validMd5);
    const QString answer = KUserProfessionHelper::Instance()->getUserProfession();
    EXPECT_EQ(control::fetchraTasks().size(), GetParam().queries ? 1 : 0);
    if (!GetParam().queries)
        EXPECT_EQ(answer, "tag_x;y");
    else
        EXPECT_EQ(answer, "_");
}

INSTANTIATE_TEST_SUITE_P(Ages, ProfessionAgeTest,
    testing::Values(AgeCase { "Fresh", kDay, true, false }, AgeCase { "ExactlySevenDays", 7 * kDay, true, false },
        AgeCase { "OneMsOverSevenDays", 7 * kDay + 1, true, true }, AgeCase { "DigestMismatch", kDay, false, true }),
    [](const testing::TestParamInfo<AgeCase>& p) { return p.param.name; });

// After a refused answer the same query waits an hour.
TEST_F(ProfessionTest, RefusedAnswerKeepsTheStoredProfessionAndIsNotAskedAgainForAnHour)
{
    seedProfession(QStringLiteral("old"), QStringLiteral("kept"), kNow - 8 * kDay);
    server.setResponse(
        QStringLiteral("GET"), kProfessionPath, json("{\"result\":\"OK\",\"data\":{\"group\":[],\"tag\":\"\"}}"));
    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    // Asks until a query goes out: one an earlier case left under way holds the next back.
    ASSERT_TRUE(pivratest::waitFor([&] {
        helper->getUserProfession();
        return professionQueries() == 1;
    }));
    pivratest::waitFor([] { return false; }, 200);
    EXPECT_EQ(storedTimestamp(), kNow - 8 * kDay);
    for (int i = 0; i < 3; ++i)
        helper->getUserProfession();
    now = kNow + kHour - 1;
    helper->getUserProfessionGroups();
    pivratest::waitFor([] { return false; }, 200);
    EXPECT_EQ(professionQueries(), 1);

    now = kNow + kHour;
    helper->getUserProfession();
    EXPECT_TRUE(pivratest::waitFor([&] { return professionQueries() == 2; }));
    pivratest::waitFor([] { return false; }, 200);
}

TEST_F(ProfessionTest, CallsWhileAQueryRunsStartNoSecondOne)
{
    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    helper->getUserProfession();
    helper->getUserProfession();
    helper->getUserProfessionGroups();
    EXPECT_EQ(control::fetchraTasks().size(), 1);
}

TEST_F(ProfessionTest, GroupMatchIsCachedPerOrderedKey)
{
    server.setResponse(QStringLiteral("GET"), kGroupPath, json("{\"result\":\"ok\",\"data\":[\"a\"]}"));
    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    QStringList result { QStringLiteral("untouched") };
    EXPECT_FALSE(helper->isUserProfessionGroupMatch({ QStringLiteral("a"), QStringLiteral("b") }, &result));
    EXPECT_EQ(result, QStringList { QStringLiteral("untouched") });
    // A second ask for the same key while its answer is awaited starts nothing new.
    EXPECT_FALSE(helper->isUserProfessionGroupMatch({ QStringLiteral("a"), QStringLiteral("b") }, nullptr));
    EXPECT_EQ(control::fetchraTasks().size(), 1);
    ASSERT_TRUE(pivratest::waitFor([&] {
        return helper->isUserProfessionGroupMatch({ QStringLiteral("a"), QStringLiteral("b") }, &result);
    }));
    EXPECT_EQ(result, QStringList { QStringLiteral("a") });
    EXPECT_FALSE(helper->isUserProfessionGroupMatch({ QStringLiteral("b"), QStringLiteral("a") }, nullptr));
    EXPECT_EQ(control::fetchraTasks().size(), 2);
    const QUrl url(control::fetchraTasks()[0].url);
    EXPECT_EQ(url.path(), kGroupPath);
    EXPECT_TRUE(control::fetchraTasks()[0].url.endsWith(QStringLiteral("&include=a%3Bb")));
}

TEST_F(ProfessionTest, RefusedGroupMatchIsNotCachedAsNoMatchAndNotAskedAgainForAnHour)
{
    server.setResponse(QStringLiteral("GET"), kGroupPath, json("{\"result\":\"error\"}"));
    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    helper->isUserProfessionGroupMatch({ QStringLiteral("g") }, nullptr);
    ASSERT_TRUE(pivratest::waitFor([&] { return groupQueries() == 1; }));
    pivratest::waitFor([] { return false; }, 200);
    for (int i = 0; i < 3; ++i)
        helper->isUserProfessionGroupMatch({ QStringLiteral("g") }, nullptr);
    // Other keys are asked as usual.
    helper->isUserProfessionGroupMatch({ QStringLiteral("h") }, nullptr);
    ASSERT_TRUE(pivratest::waitFor([&] { return groupQueries() == 2; }));
    pivratest::waitFor([] { return false; }, 200);
    EXPECT_EQ(groupQueries(), 2);

    now = kNow + kHour;
    server.setResponse(QStringLiteral("GET"), kGroupPath, json("{\"result\":\"ok\",\"data\":[]}"));
    helper->isUserProfessionGroupMatch({ QStringLiteral("g") }, nullptr);
    ASSERT_TRUE(pivratest::waitFor([&] { return groupQueries() == 3; }));
}

TEST_F(ProfessionTest, StoredGroupMatchesOlderThanSevenDaysAreDroppedAtStart)
{
    QJsonArray caches;
    auto item = [](const QString& key, bool match, qint64 ts, const QString& result) {
        QJsonObject o;
        o.insert(QStringLiteral("argInclude"), key);
        o.insert(QStringLiteral("bMatch"), match);
        o.insert(QStringLiteral("tsLast"), static_cast<double>(ts));
        o.insert(QStringLiteral("result"), result);
        return o;
    };
    caches.append(item(QStringLiteral("fresh"), true, kNow - kDay, QStringLiteral("p|q")));
    caches.append(item(QStringLiteral("empty"), false, kNow - kDay, QString()));
    caches.append(item(QStringLiteral("old"), true, kNow - 7 * kDay, QStringLiteral("z")));
    QJsonObject root;
    root.insert(QStringLiteral("caches"), caches);
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kuserprofession"));
    settings.setValue(QStringLiteral("groupMatchQueryCache"),
        QStringList { QString::fromLatin1(QJsonDocument(root).toJson(QJsonDocument::Compact).toHex()) });
    settings.endGroup();
    settings.sync();

    KUserProfessionHelper* helper = KUserProfessionHelper::Instance();
    QStringList result;
    EXPECT_TRUE(helper->isUserProfessionGroupMatch({ QStringLiteral("fresh") }, &result));
    EXPECT_EQ(result, (QStringList { QStringLiteral("p"), QStringLiteral("q") }));
    EXPECT_FALSE(helper->isUserProfessionGroupMatch({ QStringLiteral("empty") }, &result));
    EXPECT_EQ(result, QStringList { QString() });
    EXPECT_TRUE(control::fetchraTasks().isEmpty());
    EXPECT_FALSE(helper->isUserProfessionGroupMatch({ QStringLiteral("old") }, nullptr));
    EXPECT_EQ(control::fetchraTasks().size(), 1);
}

} // namespace
