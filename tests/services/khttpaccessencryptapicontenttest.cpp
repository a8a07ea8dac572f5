#include "services/khttpaccessencryptapicontent.h"
#include "plax/kpluginssettings.h"
#include "services/kpivrahttpsettings.h"
#include "storestub/httpexchangeendpoints.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

using pivratest::waitFor;

namespace {

class EncryptApiContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::useFixtureEncryptionKeys(KPivraHttpSettings::encryptApiIv()));
        ASSERT_TRUE(server.start());
    }

    // Posts through content and returns the answer body; empty when nothing was sent.
    QByteArray post(KHttpAccessEncryptApiContent& content, const QByteArray& data, int* status = nullptr)
    {
        QNetworkRequest request(QUrl(server.url(QStringLiteral("/encryptapi/echo"))));
        std::unique_ptr<QNetworkReply> reply(
            content.Post(&manager, request, data, QStringLiteral("json"), QStringLiteral("v=1&os=x")));
        if (!reply)
            return QByteArray();
        EXPECT_EQ(request.rawHeader("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->readAll();
    }

    static QString tokenOf(const QByteArray& answer)
    {
        return QJsonDocument::fromJson(answer).object().value(QStringLiteral("tk")).toString();
    }

    storestub::StoreStubServer server;
    QNetworkAccessManager manager;
};

TEST_F(EncryptApiContentTest, FormCarriesItsFieldsInOrderAndTheServerDecryptsTheBody)
{
    KHttpAccessEncryptApiContent content;
    int status = 0;
    const QByteArray answer = post(content, QByteArray("{\"q\":\"a+b/c\xe4\xb8\xad\"}\0after zero", 28), &status);
    ASSERT_EQ(status, 200) << answer.toStdString();
    const QJsonObject echo = QJsonDocument::fromJson(answer).object();
    EXPECT_EQ(echo.value("fields").toArray(), QJsonArray({ "rmsp", "tk", "kv", "data", "sk", "format" }));
    EXPECT_EQ(echo.value("plain").toString(), QString::fromUtf8("{\"q\":\"a+b/c\xe4\xb8\xad\"}"));
    EXPECT_EQ(echo.value("kv").toString(), "20160113");
    EXPECT_EQ(echo.value("sk").toString(), "");
    EXPECT_EQ(echo.value("rmsp").toString(), "v=1&os=x");
    EXPECT_EQ(echo.value("format").toString(), "json");

    const QByteArray* plain = content.Parse(answer);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(*plain, QByteArray("{\"q\":\"a+b/c\xe4\xb8\xad\"}"));
}

TEST_F(EncryptApiContentTest, OneObjectReusesItsTokenAndAnotherMakesItsOwn)
{
    KHttpAccessEncryptApiContent first;
    KHttpAccessEncryptApiContent second;
    const QString token = tokenOf(post(first, "one"));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(tokenOf(post(first, "two")), token);
    const QString other = tokenOf(post(second, "three"));
    ASSERT_FALSE(other.isEmpty());
    EXPECT_NE(other, token);

    // A body posted by one object does not decrypt with the other's key.
    const QByteArray answer = post(first, "four");
    EXPECT_EQ(*first.Parse(answer), "four");
    EXPECT_EQ(second.Parse(answer), nullptr);
}

TEST_F(EncryptApiContentTest, UnreadableAnswersGiveNull)
{
    KHttpAccessEncryptApiContent content;
    EXPECT_EQ(content.Parse("{\"data\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}"), nullptr) << "never posted: no key";
    ASSERT_FALSE(post(content, "x").isEmpty());
    for (const QByteArray& answer : { QByteArray("{\"data\":\"\"}"), QByteArray("{}"),
             QByteArray("{\"data\":{\"x\":1}}"), QByteArray("{\"data\":[1]}"), QByteArray("[1]"),
             QByteArray("not json"), QByteArray("{\"data\":\"not base64 !\"}"), QByteArray("{\"data\":12}"),
             "{\"data\":" + QByteArray(5000, '[') })
        EXPECT_EQ(content.Parse(answer), nullptr) << answer.toStdString();
}

TEST_F(EncryptApiContentTest, UnusablePublicKeySendsNothing)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(QStringLiteral("encryptPublicKey"), QStringLiteral("bm90IGEga2V5"));
    settings.sync();
    KHttpAccessEncryptApiContent content;
    QNetworkRequest request(QUrl(server.url(QStringLiteral("/encryptapi/echo"))));
    EXPECT_EQ(content.Post(&manager, request, "x", QString(), QString()), nullptr);
    EXPECT_EQ(content.Post(nullptr, request, "x", QString(), QString()), nullptr);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/encryptapi/echo")).isEmpty());
}

} // namespace
