#include "jsapi/kpivrasafejsapilite.h"

#include "control/appscontrol.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"
#include "support/urlchecksettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kTimeoutMs = 30000;

// The restricted object with one extra method through which the page reports what it heard.
class ReportingSafeApi : public KPivraSafeJSAPILite {
    Q_OBJECT
public:
    using KPivraSafeJSAPILite::KPivraSafeJSAPILite;
    QJsonObject reported;

public slots:
    void report(KxWebViewJSContext& ctx)
    {
        reported = QJsonDocument::fromJson(JsonHelper::jsonValueToString(ctx.params()).toUtf8()).object();
    }
};

std::string show(const QJsonValue& value)
{
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

class SafeJsApiEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        KxWebEngineBackend::install();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.mount(QStringLiteral("/store"), folder.path()));
        ASSERT_TRUE(server.start());
        storestub::ScriptedResponse ok;
        ok.body = R"({"answer":42})";
        server.setResponse(QStringLiteral("GET"), QStringLiteral("/api/allowed"), ok);
        server.setResponse(QStringLiteral("GET"), QStringLiteral("/api/refused"), ok);
        // The page's own server is the only one the URL check accepts.
        pivratest::setAllowedUrls({ QStringLiteral("http") }, { QStringLiteral("127.0.0.1") });
    }
    void TearDown() override { KxWebViewContainer::setBackendFactory(nullptr); }

    QString page(const QString& name, const QString& script)
    {
        QFile file(QDir(folder.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>safe</title></head><body><script>\n");
        file.write(script.toUtf8());
        file.write("\n</script></body></html>\n");
        return server.url(QStringLiteral("/store/") + name);
    }

    QTemporaryDir folder;
    storestub::StoreStubServer server;
};

TEST_F(SafeJsApiEngineTest, RestrictedPageGetsOnlyTheGatedMethods)
{
    control::addApp(QStringLiteral("writerapp"));
    KxWebViewContainer container;
    container.resize(320, 200);
    auto* api = new ReportingSafeApi(&container, nullptr);
    api->init();
    container.show();

    const QString allowed = server.url(QStringLiteral("/api/allowed"));
    const QString refused = QStringLiteral("http://localhost:%1/api/refused").arg(server.port());
    container.loadURL(QUrl(page(QStringLiteral("safe.html"),
        QStringLiteral(R"(
var heard = {};
var allowedBody = new Promise(function (resolve) { window.onAllowed = resolve; });
window.onRefused = function (value) { heard.refusedCallback = value; };
function ask(key, method, params) {
    return pivra.call(method, params).then(function (answer) { heard[key] = answer; });
}
ask('httpDelete', 'httpDelete', { url: '%1', callback: 'onRefused' })
    .then(function () { return ask('checkUserLogin', 'checkUserLogin', {}); })
    .then(function () { return ask('refusedGet', 'httpGet', { url: '%2', callback: 'onRefused' }); })
    .then(function () { return ask('allowedGet', 'httpGet', { url: '%1', callback: 'onAllowed' }); })
    .then(function () { return allowedBody; })
    .then(function (body) { heard.allowedCallback = body; })
    .then(function () {
        return ask('openApp', 'common.util.openApp',
                   { appId: 'writerapp', src: 'page', appParams: { cmdLine: '--evil' } });
    })
    .then(function () { return ask('otherUtil', 'common.util.creatDesktopShortCut', { icon: 'x' }); })
    .then(function () { pivra.call('report', heard); });
)")
            .arg(allowed, refused))));
    ASSERT_TRUE(pivratest::waitFor([&] { return !api->reported.isEmpty(); }, kTimeoutMs));
    const QJsonObject& heard = api->reported;

    const std::string emptyInterface = R"({"callstatus":"error","errormsg":"empty interface"})";
    EXPECT_EQ(show(heard.value("httpDelete")), emptyInterface);
    EXPECT_EQ(show(heard.value("checkUserLogin")), emptyInterface);
    EXPECT_EQ(show(heard.value("refusedGet")),
        R"({"callstatus":"error","errormsg":"parameter of 'url' is empty or is not legal"})");
    EXPECT_FALSE(heard.contains("refusedCallback"));
    EXPECT_EQ(show(heard.value("allowedCallback")),
        R"({"result":{"data":"{\"answer\":42}","error_code":"0","network_error_code":0}})");
    EXPECT_EQ(show(heard.value("openApp")), R"({"result":{"status":"true"}})");
    const QJsonObject other = heard.value("otherUtil").toObject();
    EXPECT_EQ(other.value("callstatus"), "error") << show(other);
    EXPECT_TRUE(other.value("errormsg").toString().contains("creatDesktopShortCut")) << show(other);

    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/allowed")).size(), 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/api/refused")).isEmpty());
    const QList<control::AppRun> runs = control::appRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].cmdLine, QString());
}

} // namespace

#include "kpivrasafejsapiliteenginetest.moc"
