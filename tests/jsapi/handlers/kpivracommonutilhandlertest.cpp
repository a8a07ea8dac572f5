#include "jsapi/handlers/kpivracommonutilhandler.h"

#include "control/appscontrol.h"
#include "control/device.h"
#include "control/plaxcontrol.h"
#include "control/pluginscontrol.h"
#include "control/recorder.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "support/utilhandlerfixtures.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString AppId = QStringLiteral("writerapp");
const QString WebappUrl = QStringLiteral("https://apps.example.com/app/index.html?lang=en&from=ribbon");

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString json(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

QString addonFolder(const QString& plugin)
{
    return plax::dirs::frameworks() + QStringLiteral("/addons/") + plugin;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void installAddon(const QString& plugin, const QByteArray& cfgIni)
{
    writeFile(addonFolder(plugin) + QLatin1Char('/') + plax::getLibFileName(plugin), QByteArray());
    writeFile(addonFolder(plugin) + QStringLiteral("/cfg.ini"), cfgIni);
}

using pivratest::PlainJsApi;
using pivratest::UrlCatcher;

class CommonUtilHandlerTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearApps();
        control::clearPlugins();
        control::setUrlCheck(nullptr);
        QDir(plax::dirs::frameworks() + QStringLiteral("/addons")).removeRecursively();
        // Launch reports are on for the whole process (the switch is read once).
        control::DeviceDetails device = control::deviceDetails();
        device.uuid = QStringLiteral("device-4");
        control::setDeviceDetails(device);
        control::setTelemetryPosterAvailable(true);

        api = new PlainJsApi(&container);
        handler = new KPivraCommonUtilHandler(api, api);
        api->setHandler(QStringLiteral("common.util"), handler);
    }
    void TearDown() override { delete api; }

    QJsonObject call(const QString& method, const QVariantMap& args)
    {
        return parse(container.callFromPage(QStringLiteral("common.util.") + method, json(args)));
    }

    static void addApp(const QString& id, const QVariantMap& values)
    {
        control::AppConfig config;
        config.values = values;
        control::addApp(id, config);
    }

    static QList<control::TelemetryEvent> reports()
    {
        return control::eventsNamed(QStringLiteral("vas_apprun_monitor"));
    }

    KxWebViewContainer container;
    PlainJsApi* api = nullptr;
    KPivraCommonUtilHandler* handler = nullptr;
};

TEST_F(CommonUtilHandlerTest, CanOpenAppRefusesMissingOrUnknownApps)
{
    EXPECT_EQ(call(QStringLiteral("canOpenApp"), {}),
        (QJsonObject { { "callstatus", "error" }, { "errormsg", "appId can not be empty." } }));

    control::AppConfig unavailable;
    unavailable.available = false;
    control::addApp(QStringLiteral("offapp"), unavailable);
    const QJsonObject notFound { { "result",
        QJsonObject { { "status", "false" }, { "message", "plugin not found." } } } };
    EXPECT_EQ(call(QStringLiteral("canOpenApp"), { { "appId", "nosuchapp" } }), notFound);
    EXPECT_EQ(call(QStringLiteral("canOpenApp"), { { "appId", "offapp" } }), notFound);
}

TEST_F(CommonUtilHandlerTest, DependFlagsComeFromTheDeclaredValuesUntilThePluginsCfgIniDecides)
{
    const QVariantMap declared { { "first", "declared" }, { "nested", QVariantMap { { "a", 1 } } } };
    addApp(AppId, { { "pluginName", "kwriteraddon" }, { "pluginDependParams", declared } });
    addApp(QStringLiteral("nopluginapp"), { { "pluginDependParams", declared } });
    const QVariantMap asked { { "dependParams", QStringList { "first", "second", "nested", "unknown" } } };

    struct Case {
        const char* what;
        QString appId;
        bool installed;
        QJsonObject flags;
    };
    const Case cases[] = {
        { "plug-in not installed: declared values only", AppId, false, { { "first", "declared" } } },
        { "app without a plug-in name ignores other add-ons", QStringLiteral("nopluginapp"), true,
            { { "first", "declared" } } },
        { "installed plug-in: its cfg.ini, default 0", AppId, true,
            { { "first", "0" }, { "second", "1" }, { "nested", "0" }, { "unknown", "0" } } },
    };
    for (const Case& c : cases) {
        QDir(plax::dirs::frameworks() + QStringLiteral("/addons")).removeRecursively();
        if (c.installed)
            installAddon(QStringLiteral("kwriteraddon"), "second=1\nfirst=true\n");
        QVariantMap args = asked;
        args.insert(QStringLiteral("appId"), c.appId);
        EXPECT_EQ(call(QStringLiteral("canOpenApp"), args),
            (QJsonObject { { "result", QJsonObject { { "status", "true" }, { "dependParams", c.flags } } } }))
            << c.what;
    }
}

TEST_F(CommonUtilHandlerTest, OpenAppErrorsLaunchNothing)
{
    addApp(AppId, {});
    struct Case {
        const char* what;
        QVariantMap args;
        QJsonObject answer;
        const char* reportedResult; // null: no report, since reports need an app id
    };
    const Case cases[] = {
        { "no appId", { { "src", "page" } }, { { "callstatus", "error" }, { "errormsg", "appId can not be empty." } },
            nullptr },
        { "no src", { { "appId", AppId } }, { { "callstatus", "error" }, { "errormsg", "src can not be empty." } },
            "failed, no src" },
        { "unknown app", { { "appId", "nosuchapp" }, { "src", "page" } },
            { { "result", QJsonObject { { "status", "false" }, { "message", "plugin not found." } } } },
            "failed, app object is null" },
    };
    for (const Case& c : cases) {
        control::clearEvents();
        EXPECT_EQ(call(QStringLiteral("openApp"), c.args), c.answer) << c.what;
        const QList<control::TelemetryEvent> sent = reports();
        ASSERT_EQ(sent.size(), c.reportedResult ? 1 : 0) << c.what;
        if (c.reportedResult) {
            EXPECT_EQ(sent[0].params.value("result"), c.reportedResult) << c.what;
            EXPECT_EQ(sent[0].params.value("operation"), "KPivraCommonUtilHandler::openApp");
            EXPECT_EQ(sent[0].params.value("source"), c.args.value("src").toString()) << c.what;
        }
    }
    EXPECT_TRUE(control::appRuns().isEmpty());
}

TEST_F(CommonUtilHandlerTest, OpenAppHandsTheReportedSessionToTheRunner)
{
    addApp(AppId, {});
    container.createBrowser(QStringLiteral("about:blank"), 0, 0, QNetworkProxy(), QString(), QString());
    const QVariantMap appParams { { "entrance", 3 }, { "from", "ribbon" }, { "cmdLine", "--open=report.docx" } };
    EXPECT_EQ(
        call(QStringLiteral("openApp"), { { "appId", AppId }, { "src", "storepage" }, { "appParams", appParams } }),
        (QJsonObject { { "result", QJsonObject { { "status", "true" } } } }));

    const QList<control::AppRun> runs = control::appRuns();
    ASSERT_EQ(runs.size(), 1);
    const control::AppRun& run = runs[0];
    EXPECT_EQ(run.appId, AppId);
    EXPECT_EQ(run.args, (QList<int> { 0, 0, 0 }));
    EXPECT_EQ(run.contextAppId, AppId);
    EXPECT_EQ(run.source, "storepage");
    EXPECT_EQ(run.entrance, 3);
    EXPECT_TRUE(run.hasBrowser);
    EXPECT_EQ(run.cmdLine, "--open=report.docx");
    EXPECT_EQ(run.params.value("cmdLine"), "--open=report.docx");
    EXPECT_EQ(run.params.value("from"), "ribbon");
    EXPECT_FALSE(run.params.contains("fullUrl")) << "the app has no web URL";

    const QList<control::TelemetryEvent> sent = reports();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params.value("appid"), AppId);
    EXPECT_EQ(sent[0].params.value("operation"), "KPivraCommonUtilHandler::openApp");
    EXPECT_EQ(sent[0].params.value("result"), "success");
    EXPECT_EQ(sent[0].params.value("source"), "storepage");
    EXPECT_FALSE(sent[0].params.value("sessionid").isEmpty());
    EXPECT_EQ(run.params.value("sessionid").toString(), sent[0].params.value("sessionid"));
    EXPECT_EQ(run.params.value("lastoperation"), "KPivraCommonUtilHandler::openApp");
}

TEST_F(CommonUtilHandlerTest, LaunchTheHostRefusesIsLoggedButStillAnswered)
{
    addApp(AppId, {});
    control::setAppRunResult(false);
    EXPECT_EQ(call(QStringLiteral("openApp"), { { "appId", AppId }, { "src", "storepage" } }),
        (QJsonObject { { "result", QJsonObject { { "status", "true" } } } }));
    EXPECT_EQ(control::appRuns().size(), 1);
    EXPECT_EQ(control::findLogLines(QStringLiteral("KPivraCommonUtilHandler"), AppId).size(), 1);
}

TEST_F(CommonUtilHandlerTest, FullUrlIsTheAppsUrlFollowedByThePageParameters)
{
    const QString app = QStringLiteral("https://apps.example.com/app");
    const struct {
        const char* what;
        QString webappUrl;
        QVariantMap args;
        const char* fullUrl; // null: no "fullUrl"
    } cases[] = {
        { "a path and query suffix", app, { { "urlParams", "/detail?id=5" } },
            "https://apps.example.com/app/detail?id=5" },
        { "plus and hash routes stay", app, { { "urlParams", "#/list?q=a+b" } },
            "https://apps.example.com/app#/list?q=a+b" },
        { "query text after the app's own query", WebappUrl, { { "urlParams", "&q=1" } },
            "https://apps.example.com/app/index.html?lang=en&from=ribbon&q=1" },
        { "query text wins over the query map", app,
            { { "urlParams", "?q=1" }, { "urlQueryParams", QVariantMap { { "other", "2" } } } },
            "https://apps.example.com/app?q=1" },
        { "query map replaces an item and leaves empty values out", WebappUrl,
            { { "urlQueryParams", QVariantMap { { "from", "page" }, { "empty", "" }, { "n", 5 } } } },
            "https://apps.example.com/app/index.html?lang=en&from=page&n=5" },
        { "another host", QStringLiteral("https://apps.example.com"), { { "urlParams", ".evil.test/x" } }, nullptr },
        { "user info", QStringLiteral("https://apps.example.com"), { { "urlParams", "@evil.test/x" } }, nullptr },
        { "another port", QStringLiteral("https://apps.example.com"), { { "urlParams", ":8443/x" } }, nullptr },
    };
    for (const auto& c : cases) {
        control::clearApps();
        addApp(AppId, { { "webappUrl", c.webappUrl } });
        QVariantMap args = c.args;
        args.insert(QStringLiteral("appId"), AppId);
        args.insert(QStringLiteral("src"), QStringLiteral("page"));
        call(QStringLiteral("openApp"), args);
        ASSERT_EQ(control::appRuns().size(), 1) << c.what;
        const QVariantMap params = control::appRuns()[0].params;
        if (c.fullUrl)
            EXPECT_EQ(params.value("fullUrl").toString(), QString::fromUtf8(c.fullUrl)) << c.what;
        else
            EXPECT_FALSE(params.contains("fullUrl"))
                << c.what << ": " << params.value("fullUrl").toString().toStdString();
    }
}

TEST_F(CommonUtilHandlerTest, FullUrlIsPercentEncodedText)
{
    addApp(AppId, { { "webappUrl", QStringLiteral("https://apps.example.com/app") } });
    call(QStringLiteral("openApp"),
        { { "appId", AppId }, { "src", "page" },
            { "urlQueryParams", QVariantMap { { "name", QStringLiteral("a b/\u00e9") } } } });
    ASSERT_EQ(control::appRuns().size(), 1);
    EXPECT_EQ(control::appRuns()[0].params.value("fullUrl"), "https://apps.example.com/app?name=a%20b%2F%C3%A9");
}

TEST_F(CommonUtilHandlerTest, IsFileExistLooksUpBareNamesOnTheDesktop)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    writeFile(desktop + QStringLiteral("/report.docx"), "x");
    const QString elsewhere = plax::dirs::root() + QStringLiteral("/files/notes.txt");
    writeFile(elsewhere, "x");

    EXPECT_EQ(call(QStringLiteral("isFileExist"), {}),
        (QJsonObject { { "callstatus", "error" }, { "errormsg", "path can not be empty." } }));
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", "report.docx" } }),
        (QJsonObject {
            { "bexist", true }, { "filePath", desktop + QDir::separator() + QStringLiteral("report.docx") } }));
    EXPECT_EQ(
        call(QStringLiteral("isFileExist"), { { "path", "missing.docx" } }), (QJsonObject { { "bexist", false } }));
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", elsewhere } }),
        (QJsonObject { { "bexist", true }, { "filePath", elsewhere } }));
    EXPECT_EQ(call(QStringLiteral("isFileExist"), { { "path", QFileInfo(elsewhere).absolutePath() } }),
        (QJsonObject { { "bexist", false } }))
        << "a folder is no file";
}

TEST_F(CommonUtilHandlerTest, InnerOpenUrlOpensOnlyCheckedUrls)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    control::setUrlCheck(
        [](const QString& url) { return url.startsWith(QLatin1String("https://store.example.com/")); });

    const QJsonObject nothing;
    EXPECT_EQ(call(QStringLiteral("innerOpenUrl"), {}), nothing);
    EXPECT_EQ(call(QStringLiteral("innerOpenUrl"), { { "url", "" } }), nothing);
    EXPECT_EQ(call(QStringLiteral("innerOpenUrl"), { { "url", "https://evil.example.com/" } }), nothing);
    EXPECT_TRUE(catcher.opened.isEmpty());

    EXPECT_EQ(
        call(QStringLiteral("innerOpenUrl"), { { "url", "https://store.example.com/a" } }).value("callstatus"), "ok");
    EXPECT_EQ(catcher.opened, (QList<QUrl> { QUrl(QStringLiteral("https://store.example.com/a")) }));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

} // namespace
