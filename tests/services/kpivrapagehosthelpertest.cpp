#include "services/kpivrapagehosthelper.h"
#include "base/kpivrautils.h"
#include "base/ktesthooks.h"
#include "control/device.h"
#include "control/kpivrabasecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kaesencrypt.h"
#include "qlolite/kxlocalstorage.h"
#include "storestub/pagehostendpoints.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <memory>

namespace {

using Error = KPivraPageHostHelper::Error;

const QString kCheckDomainPath = QStringLiteral("/proxy/text-extraction/tools/check_domain");
const QString kLogTag = QStringLiteral("pivra");
const QString kPartnerHost = QStringLiteral("docs.partner.test");
const qint64 kNowMs = 1800000000000LL;
const QString kTestKey = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=");
const QString kTestIv = QStringLiteral("ZmVkY2JhOTg3NjU0MzIxMA==");

// The answers one check gave, and whether the first came before the call returned.
struct Answers {
    QList<Error> errors;
    bool synchronous = false;
};

std::shared_ptr<Answers> check(const QString& appid, const QString& url)
{
    auto answers = std::make_shared<Answers>();
    KPivraPageHostHelper::checkPageHostSignValid(appid, url, [answers](Error e) { answers->errors.append(e); });
    answers->synchronous = !answers->errors.isEmpty();
    return answers;
}

void clearAll()
{
    control::clearRecords();
    control::clearKpivrabase();
    control::clearSdkDownloads();
}

// Waits for the first answer, then a little longer to catch a second one.
bool settle(const std::shared_ptr<Answers>& answers)
{
    const bool answered = pivratest::waitFor([&] { return !answers->errors.isEmpty(); });
    pivratest::waitFor([] { return false; }, 150);
    return answered;
}

QString pageHostDb()
{
    return KPivraUtils::localStorageDbPath(QStringLiteral("PageHosts"));
}

bool hasLog(const QString& level, const QString& text)
{
    for (const control::LogLine& line : control::findLogLines(kLogTag, text)) {
        if (line.level == level && line.text == text)
            return true;
    }
    return false;
}

void setCacheSettings(const QString& key, const QString& iv)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivrapagehost"));
    settings.setValue(QStringLiteral("hostCacheKey"), key);
    settings.setValue(QStringLiteral("hostCacheIv"), iv);
    settings.endGroup();
    settings.sync();
}

// The store server on 127.0.0.1 serves the registrations and, as the page host, the signature files
// on the port the settings name.
class PageHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
        KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kpivrapagehost"));
        settings.setValue(QStringLiteral("partnerHosts"), QStringList { kPartnerHost });
        settings.setValue(QStringLiteral("signPort"), server.port());
        settings.endGroup();
        settings.sync();
        pivra::testhooks::setNow([this] { return now; });
        clearAll();
    }

    void TearDown() override
    {
        pivra::testhooks::setNow(nullptr);
        server.stop();
    }

    // Registers appid with the signature path of name and serves content there.
    void registerApp(const QString& appid, const QString& name, const QString& abstract, const QByteArray& content)
    {
        ASSERT_TRUE(storestub::addPageHostApp(server, { appid, storestub::pageHostSignPath(name), abstract }));
        ASSERT_TRUE(storestub::putPageHostSign(server, name, content));
    }

    int checkDomainRequests() const { return server.requestsTo(kCheckDomainPath).size(); }
    // Where the check fetches the signature file of name from the page host 127.0.0.1.
    QString signUrl(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(storestub::pageHostSignPath(name));
    }

    storestub::StoreStubServer server;
    qint64 now = kNowMs;
};

TEST_F(PageHostTest, PartnerHostAndEmptyArgumentsAnswerAtOnceWithoutRequest)
{
    struct Case {
        QString appid;
        QString url;
        Error expected;
        QString level;
        QString log;
    };
    const QString partnerUrl = QStringLiteral("https://%1/page?x=1").arg(kPartnerHost);
    const QList<Case> cases = {
        { QStringLiteral("app1"), partnerUrl, KPivraPageHostHelper::Valid, QStringLiteral("info"),
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid whitelist hit, appid:app1, url:%1.")
                .arg(partnerUrl) },
        // The partner test comes first: a partner host passes without an app id.
        { QString(), partnerUrl, KPivraPageHostHelper::Valid, QStringLiteral("info"),
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid whitelist hit, appid:, url:%1.")
                .arg(partnerUrl) },
        { QStringLiteral("app1"), QString(), KPivraPageHostHelper::EmptyArgument, QStringLiteral("error"),
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid empty, appid:app1, url:.") },
        { QString(), QString(), KPivraPageHostHelper::EmptyArgument, QStringLiteral("error"),
            QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid empty, appid:, url:.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.log));
        control::clearLog();
        const auto answers = check(c.appid, c.url);
        EXPECT_TRUE(answers->synchronous);
        settle(answers);
        EXPECT_EQ(answers->errors, QList<Error> { c.expected });
        EXPECT_TRUE(hasLog(c.level, c.log));
    }
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_TRUE(control::sdkDownloads().isEmpty());
    EXPECT_EQ(checkDomainRequests(), 0);
}

TEST_F(PageHostTest, EmptyCallbackDoesNothing)
{
    registerApp(QStringLiteral("app1"), QStringLiteral("sign.txt"), QStringLiteral("ABC"), "ABC");
    KPivraPageHostHelper::checkPageHostSignValid(
        QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"), nullptr);
    pivratest::waitFor([] { return false; }, 200);
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_TRUE(control::findLogLines(kLogTag).isEmpty());
}

TEST_F(PageHostTest, RegistrationRequestCarriesAppIdAndRmsp)
{
    const QString appid = QStringLiteral("app&id=1 +x");
    const auto answers = check(appid, QStringLiteral("http://127.0.0.1/index.html"));
    ASSERT_TRUE(settle(answers));

    const QList<control::NetworkRequest> requests = control::networkRequests();
    ASSERT_EQ(requests.size(), 1);
    const control::DeviceDetails device = control::deviceDetails();
    const QString rmsp = QStringLiteral("pc_pivra_app_%1_%2_%3").arg(device.version, device.mc, device.hdid);
    const QString query = QStringLiteral("app_id=app%26id%3D1%20%2Bx&rmsp=") + rmsp;
    EXPECT_EQ(requests[0].url.toString(QUrl::FullyEncoded), server.baseUrl() + kCheckDomainPath + "?" + query);
    EXPECT_TRUE(requests[0].args.isEmpty());
    EXPECT_EQ(requests[0].method, 1);
    EXPECT_EQ(requests[0].timeoutMs, 5000);
    const auto received = server.requestsTo(kCheckDomainPath);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].method, QStringLiteral("GET"));
    EXPECT_EQ(received[0].query, query);
    // Not registered on the server.
    EXPECT_EQ(answers->errors, QList<Error> { KPivraPageHostHelper::AppInfoFailed });
}

TEST_F(PageHostTest, MatchIsCachedForThirtyCalendarDaysThenCheckedAgain)
{
    registerApp(QStringLiteral("app1"), QStringLiteral("sign.txt"), QStringLiteral("ABC"), "ABC");
    const QString page = QStringLiteral("http://127.0.0.1:8123/app/index.html?from=store#top");

    const auto first = check(QStringLiteral("app1"), page);
    EXPECT_FALSE(first->synchronous);
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(first->errors, QList<Error> { KPivraPageHostHelper::Valid });
    EXPECT_TRUE(hasLog(QStringLiteral("info"),
        QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid sign hit, appid:app1, url:%1.").arg(page)));
    // Port and query of the page are dropped.
    const QList<control::SdkDownload> downloads = control::sdkDownloads();
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].urls, QStringList { signUrl(QStringLiteral("sign.txt")) });
    EXPECT_TRUE(downloads[0].savePath.isEmpty());
    const auto signRequests = server.requestsTo(storestub::pageHostSignPath(QStringLiteral("sign.txt")));
    ASSERT_EQ(signRequests.size(), 1);
    EXPECT_TRUE(signRequests[0].query.isEmpty());

    // The entry holds the host encrypted, stamped in seconds.
    qlolite::KxLocalStorage store;
    ASSERT_TRUE(store.init(pageHostDb()));
    QString value, stamp;
    ASSERT_TRUE(store.webStorageGet(QStringLiteral("app1"), value, stamp));
    EXPECT_FALSE(value.isEmpty());
    EXPECT_FALSE(value.contains(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(stamp, QString::number(kNowMs / 1000));

    const qint64 expiry = QDateTime::fromMSecsSinceEpoch(kNowMs).addDays(30).toMSecsSinceEpoch();
    now = expiry - 1000;
    clearAll();
    const auto repeat = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/other/page.html"));
    EXPECT_TRUE(repeat->synchronous);
    settle(repeat);
    EXPECT_EQ(repeat->errors, QList<Error> { KPivraPageHostHelper::Valid });
    EXPECT_TRUE(hasLog(QStringLiteral("info"),
        QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid cache hit, appid:app1, url:"
                       "http://127.0.0.1/other/page.html.")));
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_TRUE(control::sdkDownloads().isEmpty());

    now = expiry;
    const auto expired = check(QStringLiteral("app1"), page);
    EXPECT_FALSE(expired->synchronous);
    ASSERT_TRUE(settle(expired));
    EXPECT_EQ(expired->errors, QList<Error> { KPivraPageHostHelper::Valid });
    EXPECT_EQ(control::networkRequests().size(), 1);
    ASSERT_TRUE(store.webStorageGet(QStringLiteral("app1"), value, stamp));
    EXPECT_EQ(stamp, QString::number(expiry / 1000));
}

TEST_F(PageHostTest, SuccessForAnotherHostReplacesTheCachedHost)
{
    setCacheSettings(kTestKey, kTestIv);
    const QByteArray key = QByteArray::fromBase64(kTestKey.toLatin1());
    const QByteArray iv = QByteArray::fromBase64(kTestIv.toLatin1());
    QString cipher;
    ASSERT_TRUE(KAesEncrypt::aesEncryptCBCMode(key, iv, "old.example", cipher));
    qlolite::KxLocalStorage store;
    ASSERT_TRUE(store.init(pageHostDb()));
    ASSERT_TRUE(store.webStorageAdd(QStringLiteral("app1"), cipher, QString::number(kNowMs / 1000)));
    registerApp(QStringLiteral("app1"), QStringLiteral("sign.txt"), QStringLiteral("ABC"), "ABC");

    const auto answers = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    EXPECT_FALSE(answers->synchronous);
    ASSERT_TRUE(settle(answers));
    EXPECT_EQ(answers->errors, QList<Error> { KPivraPageHostHelper::Valid });

    QString value, stamp;
    ASSERT_TRUE(store.webStorageGet(QStringLiteral("app1"), value, stamp));
    QByteArray plain;
    ASSERT_TRUE(KAesEncrypt::aesDecryptCBCMode(key, iv, value, plain));
    EXPECT_EQ(plain, QByteArray("127.0.0.1"));
}

struct SeedCase {
    const char* name;
    const char* storedHost; // null: a value that is no cipher text of this key
    qint64 ageMs;
    const char* stamp; // null: the stamp of ageMs
    bool hit;
};

class PageHostSeedTest : public PageHostTest, public testing::WithParamInterface<SeedCase> { };

TEST_P(PageHostSeedTest, StoredEntryHitsOnlyWhenItDecryptsToTheHostWithinThirtyDays)
{
    const SeedCase& c = GetParam();
    setCacheSettings(kTestKey, kTestIv);
    QString value = QStringLiteral("bm90IGEgY2lwaGVyIHRleHQ=");
    if (c.storedHost) {
        ASSERT_TRUE(KAesEncrypt::aesEncryptCBCMode(QByteArray::fromBase64(kTestKey.toLatin1()),
            QByteArray::fromBase64(kTestIv.toLatin1()), QByteArray(c.storedHost), value));
    }
    const QString stamp = c.stamp ? QString::fromLatin1(c.stamp) : QString::number((kNowMs - c.ageMs) / 1000);
    qlolite::KxLocalStorage store;
    ASSERT_TRUE(store.init(pageHostDb()));
    ASSERT_TRUE(store.webStorageAdd(QStringLiteral("app1"), value, stamp));

    const auto answers = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    EXPECT_EQ(answers->synchronous, c.hit);
    ASSERT_TRUE(settle(answers));
    // A miss runs the full check; the app is not registered, so it fails there.
    EXPECT_EQ(
        answers->errors, QList<Error> { c.hit ? KPivraPageHostHelper::Valid : KPivraPageHostHelper::AppInfoFailed });
    EXPECT_EQ(checkDomainRequests(), c.hit ? 0 : 1);
}

const qint64 kDayMs = 24LL * 3600 * 1000;

INSTANTIATE_TEST_SUITE_P(Entries, PageHostSeedTest,
    testing::Values(SeedCase { "fresh", "127.0.0.1", kDayMs, nullptr, true },
        SeedCase { "almostThirtyDays", "127.0.0.1", 30 * kDayMs - 1000, nullptr, true },
        SeedCase { "thirtyDays", "127.0.0.1", 30 * kDayMs, nullptr, false },
        SeedCase { "otherHost", "127.0.0.2", kDayMs, nullptr, false },
        SeedCase { "emptyHost", "", kDayMs, nullptr, false },
        SeedCase { "notCipherText", nullptr, kDayMs, nullptr, false },
        SeedCase { "emptyStamp", "127.0.0.1", 0, "", false },
        SeedCase { "textStamp", "127.0.0.1", 0, "yesterday", false }),
    [](const testing::TestParamInfo<SeedCase>& param) { return std::string(param.param.name); });

TEST_F(PageHostTest, EntryOfAnotherKeyIsAMiss)
{
    // Written under the shipped key, read under another one.
    registerApp(QStringLiteral("app1"), QStringLiteral("sign.txt"), QStringLiteral("ABC"), "ABC");
    const auto first = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    ASSERT_TRUE(settle(first));
    ASSERT_EQ(first->errors, QList<Error> { KPivraPageHostHelper::Valid });

    setCacheSettings(kTestKey, kTestIv);
    const auto second = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    EXPECT_FALSE(second->synchronous);
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(second->errors, QList<Error> { KPivraPageHostHelper::Valid });
    EXPECT_EQ(checkDomainRequests(), 2);
}

TEST_F(PageHostTest, SignatureWithTrailingLineEndIsAMismatch)
{
    registerApp(QStringLiteral("app1"), QStringLiteral("sign.txt"), QStringLiteral("ABC"), "ABC\n");
    const auto answers = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    ASSERT_TRUE(settle(answers));
    EXPECT_EQ(answers->errors, QList<Error> { KPivraPageHostHelper::SignMismatch });
    EXPECT_TRUE(hasLog(QStringLiteral("error"),
        QStringLiteral(
            "KPivraPageHostHelper::checkPageHostSignValid sign match error, open sign:ABC, host sign:ABC\n.")));
    qlolite::KxLocalStorage store;
    ASSERT_TRUE(store.init(pageHostDb()));
    QString value, stamp;
    EXPECT_FALSE(store.webStorageGet(QStringLiteral("app1"), value, stamp));
}

TEST_F(PageHostTest, SignatureFileIsFetchedFromTheSchemesPortUnlessTheSettingsNameOne)
{
    registerApp(QStringLiteral("app1"), QStringLiteral("sign.txt"), QStringLiteral("ABC"), "ABC");
    const struct {
        const char* name;
        QVariant port; // invalid: no setting
    } cases[] = {
        { "no setting", QVariant() },
        { "not a number", QStringLiteral("eighty") },
        { "zero", 0 },
        { "past the last port", 65536 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearAll();
        plax::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("kpivrapagehost"));
        if (c.port.isValid())
            settings.setValue(QStringLiteral("signPort"), c.port);
        else
            settings.remove(QStringLiteral("signPort"));
        settings.endGroup();
        settings.sync();

        settle(check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1:8123/index.html")));
        const QList<control::SdkDownload> downloads = control::sdkDownloads();
        ASSERT_EQ(downloads.size(), 1);
        EXPECT_EQ(downloads[0].urls, QStringList { QStringLiteral("http://127.0.0.1/pagehost/signs/sign.txt") });
    }
}

TEST_F(PageHostTest, FailedSignatureDownloadAnswersThree)
{
    ASSERT_TRUE(storestub::addPageHostApp(server,
        { QStringLiteral("app1"), storestub::pageHostSignPath(QStringLiteral("missing.txt")), QStringLiteral("ABC") }));
    const auto answers = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1:9/index.html"));
    ASSERT_TRUE(settle(answers));
    EXPECT_EQ(answers->errors, QList<Error> { KPivraPageHostHelper::SignDownloadFailed });
    const auto lines = control::findLogLines(kLogTag,
        QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid download sign error, url:%1, httpCode:404, error:")
            .arg(signUrl(QStringLiteral("missing.txt"))));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].level, QStringLiteral("error"));
}

struct AppInfoCase {
    const char* name;
    int status; // 0: the registered answer of the endpoints; -1: not registered
    const char* body; // for a scripted answer
    const char* path; // registered path (with a served empty file) when status is 0
    const char* abstract;
    const char* log; // expected error line part, or null for none
};

class PageHostAppInfoTest : public PageHostTest, public testing::WithParamInterface<AppInfoCase> { };

TEST_P(PageHostAppInfoTest, RegistrationFailureAnswersFour)
{
    const AppInfoCase& c = GetParam();
    if (c.status > 0) {
        storestub::ScriptedResponse response;
        response.status = c.status;
        response.body = c.body;
        server.setResponse(QStringLiteral("GET"), kCheckDomainPath, response);
    } else if (c.status == 0) {
        // An empty file is served wherever the path points on the page host.
        ASSERT_TRUE(storestub::addPageHostApp(
            server, { QStringLiteral("app1"), QString::fromLatin1(c.path), QString::fromLatin1(c.abstract) }));
        ASSERT_TRUE(storestub::putPageHostSign(server, QStringLiteral("empty.txt"), QByteArray()));
    }
    const auto answers = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    EXPECT_FALSE(answers->synchronous);
    ASSERT_TRUE(settle(answers));
    EXPECT_EQ(answers->errors, QList<Error> { KPivraPageHostHelper::AppInfoFailed });
    EXPECT_TRUE(control::sdkDownloads().isEmpty());
    const auto errors = control::findLogLines(kLogTag, QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid"));
    if (c.log) {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].level, QStringLiteral("error"));
        EXPECT_TRUE(errors[0].text.contains(QString::fromLatin1(c.log))) << qPrintable(errors[0].text);
    } else {
        EXPECT_TRUE(errors.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PageHostAppInfoTest,
    testing::Values(AppInfoCase { "notRegistered", -1, nullptr, nullptr, nullptr, nullptr },
        AppInfoCase { "resultFail", 200, "{\"result\":\"fail\"}", nullptr, nullptr, nullptr },
        AppInfoCase { "notJson", 200, "<html>busy</html>", nullptr, nullptr, nullptr },
        // An empty signature would match the empty file.
        AppInfoCase { "emptyAbstract", 0, nullptr, "/pagehost/signs/empty.txt", "", "app info unusable, appid:app1" },
        AppInfoCase { "emptyPath", 0, nullptr, "", "ABC", "app info unusable" },
        AppInfoCase { "relativePath", 0, nullptr, "pagehost/signs/empty.txt", "ABC", "app info unusable" },
        AppInfoCase { "otherAuthority", 0, nullptr, "//evil.example/sign.txt", "ABC", "app info unusable" }),
    [](const testing::TestParamInfo<AppInfoCase>& param) { return std::string(param.param.name); });

TEST_F(PageHostTest, HttpErrorLogNamesItsStatus)
{
    storestub::ScriptedResponse response;
    response.status = 503;
    response.body = "{}";
    server.setResponse(QStringLiteral("GET"), kCheckDomainPath, response);
    const auto answers = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    ASSERT_TRUE(settle(answers));
    EXPECT_EQ(answers->errors, QList<Error> { KPivraPageHostHelper::AppInfoFailed });
    const auto lines = control::findLogLines(kLogTag, QStringLiteral("httpCode:503, error:"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].text.startsWith(
        QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid fetchAppInfo error, url:%1%2?app_id=app1&rmsp=")
            .arg(server.baseUrl(), kCheckDomainPath)));
}

TEST_F(PageHostTest, MissingServicesAnswerFourWithoutRequest)
{
    // First: a resolved network entry stays cached for the process.
    pivratest::removeModule(QStringLiteral("kpivrabase"));
    const auto noNetwork = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    ASSERT_TRUE(settle(noNetwork));
    EXPECT_EQ(noNetwork->errors, QList<Error> { KPivraPageHostHelper::AppInfoFailed });
    EXPECT_EQ(checkDomainRequests(), 0);

    ASSERT_TRUE(pivratest::installModule(QStringLiteral("kpivrabase")));
    KCoreApplication::instance()->setDomainMgrAvailable(false);
    const auto noManager = check(QStringLiteral("app1"), QStringLiteral("http://127.0.0.1/index.html"));
    ASSERT_TRUE(settle(noManager));
    KCoreApplication::instance()->setDomainMgrAvailable(true);
    EXPECT_EQ(noManager->errors, QList<Error> { KPivraPageHostHelper::AppInfoFailed });
    EXPECT_TRUE(control::networkRequests().isEmpty());
    EXPECT_EQ(checkDomainRequests(), 0);
}

TEST_F(PageHostTest, SignatureIsFetchedOnlyOverHttpsOrFromLoopback)
{
    struct Case {
        QString url;
        bool gated;
    };
    const QList<Case> cases = {
        { QStringLiteral("http://apps.example.com/index.html"), true },
        { QStringLiteral("ftp://127.0.0.1/index.html"), true },
        { QStringLiteral("file:///tmp/index.html"), true },
        { QStringLiteral("not a url"), true },
        // Not registered: https passes the gate and fails at the registration.
        { QStringLiteral("https://apps.example.com/index.html"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.url));
        clearAll();
        server.clearRequests();
        const auto answers = check(QStringLiteral("app1"), c.url);
        EXPECT_FALSE(answers->synchronous);
        ASSERT_TRUE(settle(answers));
        EXPECT_EQ(answers->errors,
            QList<Error> { c.gated ? KPivraPageHostHelper::SignDownloadFailed : KPivraPageHostHelper::AppInfoFailed });
        EXPECT_EQ(checkDomainRequests(), c.gated ? 0 : 1);
        EXPECT_TRUE(control::sdkDownloads().isEmpty());
        EXPECT_EQ(
            hasLog(QStringLiteral("error"),
                QStringLiteral("KPivraPageHostHelper::checkPageHostSignValid untrusted scheme, appid:app1, url:%1.")
                    .arg(c.url)),
            c.gated);
    }
}

} // namespace
