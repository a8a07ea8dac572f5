#include "base/kmoduleutils.h"
#include "base/ktesthooks.h"
#include "control/device.h"
#include "control/kpivracorelitecontrol.h"
#include "control/recorder.h"
#include "control/userinfocontrol.h"
#include "control/zantherilcontrol.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "coreapp/kuserinfonotifier.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using AccountApi = pivratest::StubJsApi;

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class AccountTest : public testing::Test {
protected:
    void SetUp() override
    {
        pivra::testhooks::setNow([this] { return now; });
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), QStringLiteral("http://127.0.0.1:9"));
        container.loadURL(QUrl(QStringLiteral("http://127.0.0.1:9/store/index.html")));
    }
    void TearDown() override { pivra::testhooks::setNow(nullptr); }

    AccountApi* makeApi()
    {
        auto* api = new AccountApi(&container, nullptr);
        api->init();
        return api;
    }

    QList<KxPageMessage> callbacksTo(const QString& name) const
    {
        QList<KxPageMessage> found;
        for (const KxPageMessage& m : container.pageCallbacks()) {
            if (m.function == name)
                found.append(m);
        }
        return found;
    }

    KxWebViewContainer container;
    qint64 now = 1800000000000LL;
};

TEST_F(AccountTest, AccountStateIsQueriedAndAnsweredToTheNamedCallback)
{
    ASSERT_TRUE(pivratest::installStoreModules());
    AccountApi* api = makeApi();
    QSignalSpy spy(api, &KPivraCommonJsApi::sig_queryUserAccountInfoState);
    EXPECT_EQ(parse(container.callFromPage(QStringLiteral("getUserAccountInfoState"),
                  QStringLiteral("{\"forceUpdate\":true}"), QStringLiteral("onState"))),
        QJsonObject());
    EXPECT_EQ(spy.count(), 1);
    container.callFromPage(QStringLiteral("getUserAccountInfoState"), QStringLiteral("{}"), QStringLiteral("onState2"));

    const auto registrations = control::userInfoRegistrations();
    ASSERT_EQ(registrations.size(), 1);
    EXPECT_EQ(registrations[0].moduleName, "pivra");
    EXPECT_EQ(registrations[0].displayName, "pivra");
    EXPECT_EQ(registrations[0].moduleVersion, pivraModuleVersion());
    EXPECT_EQ(registrations[0].extra, QString());
    EXPECT_TRUE(registrations[0].infoKeys.isEmpty());
    EXPECT_EQ(registrations[0].infoUrls,
        QStringList { QStringLiteral("http://127.0.0.1:9/proxy/client/user/v1/all_info_v6") });

    const auto queries = control::pendingUserInfoQueries();
    ASSERT_EQ(queries.size(), 2);
    EXPECT_TRUE(queries[0].forceUpdate);
    EXPECT_FALSE(queries[1].forceUpdate);

    ASSERT_TRUE(control::answerUserInfoQuery(0, QStringLiteral("vip")));
    ASSERT_TRUE(control::answerUserInfoQuery(
        3, QStringLiteral("none"), { { QStringLiteral("phone"), QStringLiteral("555-0100") } }));
    const auto first = callbacksTo(QStringLiteral("onState"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].payload, "{\"callstatus\":\"ok\",\"result\":{\"state\":\"vip\"}}");
    EXPECT_EQ(callbacksTo(QStringLiteral("onState2")).size(), 1);

    const auto lines = control::findLogLines(QStringLiteral("kpivrajsapilite"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, "KPivraCommonJsApi::getUserAccountInfoState:result queryResult: vip");
    EXPECT_TRUE(lines[1].text.startsWith(
        QStringLiteral("KPivraCommonJsApi::getUserAccountInfoState:result error queryResult: none respInfo:")));
    EXPECT_FALSE(lines[1].text.contains(QStringLiteral("555-0100")));
}

TEST_F(AccountTest, AnswerAfterTheObjectIsGoneIsDropped)
{
    ASSERT_TRUE(pivratest::installStoreModules());
    AccountApi* api = makeApi();
    container.callFromPage(QStringLiteral("getUserAccountInfoState"), QStringLiteral("{}"), QStringLiteral("onState"));
    delete api;
    EXPECT_TRUE(control::answerUserInfoQuery(0, QStringLiteral("vip")));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

TEST_F(AccountTest, MissingUserInfoServiceAnswersTheCallbackWithAnError)
{
    makeApi();
    container.callFromPage(QStringLiteral("getUserAccountInfoState"), QStringLiteral("{}"), QStringLiteral("onState"));
    const auto answers = callbacksTo(QStringLiteral("onState"));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(parse(answers[0].payload).value("callstatus").toString(), "error");
}

TEST_F(AccountTest, LegacyApiUseIsRecordedOncePerPageUrl)
{
    ASSERT_TRUE(pivratest::installStoreModules());
    makeApi();
    KxWebViewContainer second;
    second.loadURL(container.currentUrl());
    new AccountApi(&second, nullptr);
    container.callFromPage(QStringLiteral("getUserAccountInfoState"), QStringLiteral("{}"), QStringLiteral("a"));
    second.callFromPage(QStringLiteral("getUserAccountInfoState"), QStringLiteral("{}"), QStringLiteral("b"));
    const auto records = control::sreMonitorRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].event, "pivra_legacy_web_api");
    EXPECT_EQ(records[0].name, "getUserAccountInfoState");
    EXPECT_EQ(records[0].message, "");
    EXPECT_EQ(records[0].params.value("web_version"), "web1");
    EXPECT_EQ(records[0].params.value("url"), "http://127.0.0.1:9/store/index.html");
    EXPECT_EQ(QList<int>({ records[0].value1, records[0].value2, records[0].value3, records[0].value4 }),
        QList<int>({ 0, 4, 3, 0 }));
    EXPECT_EQ(control::pendingUserInfoQueries().size(), 2);
}

TEST_F(AccountTest, NoLegacyRecordOnTheAlternativePlatform)
{
    ASSERT_TRUE(pivratest::installStoreModules());
    control::DeviceDetails device = control::deviceDetails();
    device.firebasePlatform = true;
    control::setDeviceDetails(device);
    makeApi();
    container.callFromPage(QStringLiteral("getUserAccountInfoState"), QStringLiteral("{}"), QStringLiteral("a"));
    EXPECT_TRUE(control::sreMonitorRecords().isEmpty());
}

TEST_F(AccountTest, LoginCarriesTheConfirmIdToTheAccount)
{
    ASSERT_TRUE(pivratest::installStoreModules());
    makeApi();
    container.callFromPage(QStringLiteral("login"), QStringLiteral("{\"confirmId\":\"c-42\",\"from\":\"store\"}"));
    container.callFromPage(QStringLiteral("logout"), QStringLiteral("{\"from\":\"store\"}"));
    const auto logins = control::loginCalls();
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].value("confirmId").toString(), "c-42");
    EXPECT_EQ(logins[0].value("from").toString(), "store");
    ASSERT_EQ(control::logoutCalls().size(), 1);
    EXPECT_EQ(control::logoutCalls()[0].value("from").toString(), "store");
}

TEST_F(AccountTest, ProfessionIsAnsweredAtOnce)
{
    makeApi();
    EXPECT_TRUE(
        parse(container.callFromPage(QStringLiteral("getUserProfessionNew"))).contains(QStringLiteral("profession")));
}

class VipTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_TRUE(pivratest::installStoreModules());
        control::AccountState account;
        account.loggedIn = true;
        control::setAccountState(account);
        api = makeApi();
    }
    int vipEvents() const { return callbacksTo(QStringLiteral("onVipInfoChange")).size(); }

    AccountApi* api = nullptr;
};

TEST_F(VipTest, EqualMembershipMapsAreReportedOnce)
{
    api->onVipInfoChange({ { QStringLiteral("level"), 2 }, { QStringLiteral("byPush"), true } });
    api->onVipInfoChange({ { QStringLiteral("level"), 2 }, { QStringLiteral("byPush"), false } });
    EXPECT_EQ(vipEvents(), 1);
    api->onVipInfoChange({ { QStringLiteral("level"), 3 } });
    EXPECT_EQ(vipEvents(), 2);
}

TEST_F(VipTest, ChangeWithinASecondOfAUserInfoChangeIsDropped)
{
    emit KCoreApplication::instance()->userInfoNotifier()->userInfoChange(1);
    now += 500;
    api->onVipInfoChange({ { QStringLiteral("level"), 2 } });
    EXPECT_EQ(vipEvents(), 0);
    now += 501;
    api->onVipInfoChange({ { QStringLiteral("level"), 2 } });
    EXPECT_EQ(vipEvents(), 1);
}

TEST_F(VipTest, NothingIsReportedWhenLoggedOut)
{
    control::setAccountState(control::AccountState());
    api->onVipInfoChange({ { QStringLiteral("level"), 2 } });
    EXPECT_EQ(vipEvents(), 0);
}

} // namespace
