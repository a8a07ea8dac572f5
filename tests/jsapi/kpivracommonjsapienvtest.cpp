#include "jsapi/kpivracommonjsapi.h"

#include "base/ikpivracorelite.h"
#include "base/ikpivrashellthemestylehelper.h"
#include "base/kpivracorelitelib.h"
#include "base/kpivrautils.h"
#include "control/coreliteconfigcontrol.h"
#include "control/kpivrabasecontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "control/privilegecontrol.h"
#include "control/recorder.h"
#include "control/themecontrol.h"
#include "coreapp/kcoreapplication.h"
#include "jsapi/handlers/kpivrajsliteutilhandler.h"
#include "kpivracommonjsapienvtest_support.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "qlolite/kxlocalstorage.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace {

using envtest::DropMenuHost;
using envtest::EnvJsApi;
using envtest::UrlRecorder;

QJsonObject parse(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class EnvMethodsTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearRecords();
        control::clearKpivracorelite();
        control::clearCoreLiteConfig();
        control::clearSelvoConfigQueries();
        control::resetTheme();
        if (withCoreLite()) {
            ASSERT_TRUE(pivratest::installStoreModules());
        }
        host = new DropMenuHost;
        api = new EnvJsApi(&container, host);
        QFile::remove(api->getLocalStoragePath());
    }
    void TearDown() override
    {
        delete api.data();
        delete host.data();
    }
    virtual bool withCoreLite() const { return true; }

    QJsonObject call(const QString& method, const QString& params = QStringLiteral("{}"))
    {
        return parse(container.callFromPage(method, params));
    }
    QJsonObject call(const QString& method, const QJsonObject& params)
    {
        return call(method, QString::fromUtf8(QJsonDocument(params).toJson()));
    }

    QList<KxPageMessage> callbacksTo(const QString& function) const
    {
        return pivratest::callbacksTo(container, function);
    }

    KxWebViewContainer container;
    QPointer<DropMenuHost> host;
    QPointer<EnvJsApi> api;
};

// Runs first in the program: the core-lite library, once loaded, stays for the process.
class EnvMethodsWithoutCoreLiteTest : public EnvMethodsTest {
protected:
    bool withCoreLite() const override { return false; }
};

TEST_F(EnvMethodsWithoutCoreLiteTest, CoreLiteMethodsAnswerNothingOrTheirError)
{
    EXPECT_EQ(call(QStringLiteral("getFpcCombConfig"), QStringLiteral(R"({"moduleGroupId":3})")),
        object(R"({"msg":"pivraCoreLite is not valid"})"));
    EXPECT_EQ(
        control::findLogLines(QStringLiteral("KPivraCommonJsApi"), QStringLiteral("pivraCoreLite is not valid")).size(),
        1);
    EXPECT_EQ(call(QStringLiteral("openFontLicenseDlg"), QStringLiteral(R"({"resType":"font"})")), QJsonObject());
    EXPECT_EQ(call(QStringLiteral("getCommonProperty"), QStringLiteral(R"({"key":"accent"})")), QJsonObject());
    EXPECT_TRUE(control::fontLicenseDialogCalls().isEmpty());
}

TEST_F(EnvMethodsTest, AnswerShapesDifferMethodByMethod)
{
    struct Case {
        const char* method;
        const char* params;
        const char* answer;
    };
    // In order: later cases read what earlier ones wrote.
    const Case cases[] = {
        { "checkNetworkOnline", "{}", R"({"online":1})" },
        { "isSupportPreviewIdChange", "{}", R"({"res":true})" },
        { "getCurrentSkinName", "{}", R"({"result":"default"})" },
        { "getConfig", R"({"key":"K","defaultValue":"ABC"})", R"({"message":"success","value":"abc"})" },
        { "getConfig", R"({"key":"","defaultValue":"ABC"})", R"({"message":"error"})" },
        { "getConfig", "{}", R"({"message":"error"})" },
        { "getPreviewIdVisible", "{}", R"({"visible":false})" },
        { "setPreviewIdVisible", R"({"visible":true})", R"({"status":"ok"})" },
        { "getPreviewIdVisible", "{}", R"({"visible":true})" },
        { "setPreviewIdVisible", "{}", R"({"status":"ok"})" },
        { "getPreviewIdVisible", "{}", R"({"visible":false})" },
        { "setPluginRegeditValue", R"({"plugin":"MyPlugin","key":"Mode","value":"On"})", R"({"callstatus":"ok"})" },
        { "getPluginRegeditValue", R"({"plugin":"myplugin","key":"Mode"})", R"({"callstatus":"ok","value":"on"})" },
        { "getPluginRegeditValue", R"({"plugin":"myplugin","key":"mode"})", R"({"callstatus":"ok","value":""})" },
        { "getPluginRegeditValue", R"({"plugin":"myplugin"})", R"({"callstatus":"error"})" },
        { "setPluginRegeditValue", R"({"key":"Mode","value":"x"})", R"({"callstatus":"error"})" },
        { "fileExistWithMD5", R"({"filePath":"/x"})",
            R"({"callstatus":"error","errormsg":"input json invalid. no filePath or md5"})" },
        { "localStorageBatchGet", "{}", R"({"result":"[]"})" },
        { "localStorageBatchGet", R"({"key":"none."})", R"({"result":"[]"})" },
        { "localStorageBatchDelete", R"({"key":"none."})", "{}" },
        { "getInsufficientSelvoConfig", "{}", R"({"callstatus":"error","errormsg":"contextArgs is empty"})" },
        { "getInsufficientSelvoConfig", R"({"from":"x"})",
            R"({"callstatus":"error","errormsg":"channelCode is empty"})" },
        { "setDropMenuHeight", "{}", R"({"callstatus":"error","errormsg":"contextArgs is empty"})" },
        { "getDropMenuInfo", "{}", R"({"height":120})" },
        { "getFpcCombConfig", "{}", "{}" },
        { "writeLogInfo", R"({"text":"hello"})", "{}" },
        { "showWindow", "{}", "{}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(QString::fromLatin1(c.method), QString::fromLatin1(c.params)), object(c.answer))
            << c.method << " " << c.params;

    const QSettings ini(plax::dirs::officeData(false) + QStringLiteral("/pivra/common.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("previewIdVisible")).toString(), "0");
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("myplugin"));
    EXPECT_EQ(settings.value(QStringLiteral("Mode")).toString(), "on");
}

TEST_F(EnvMethodsTest, EachProgressMethodEmitsItsSignal)
{
    const std::pair<const char*, const char*> cases[] = {
        { "notifyWebPageInitialed", SIGNAL(webPageInitialed()) },
        { "webLoadFinish", SIGNAL(webPageInitialed()) },
        { "onScriptReady", SIGNAL(webScriptReady()) },
        { "notifyWebPerfCollect", SIGNAL(sig_notifyWebPerfCollect()) },
        { "showWindow", SIGNAL(showView()) },
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& signal : cases)
            spies.push_back(std::make_unique<QSignalSpy>(api.data(), signal.second));
        call(QString::fromLatin1(c.first));
        for (size_t i = 0; i < spies.size(); ++i) {
            const bool expected = qstrcmp(cases[i].second, c.second) == 0;
            EXPECT_EQ(spies[i]->count(), expected ? 1 : 0) << c.first << " -> " << cases[i].second;
        }
    }
}

TEST_F(EnvMethodsTest, FileExistWithMd5ComparesAnyCaseUpToFiveMebibytes)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString& name, qint64 size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(static_cast<int>(size), 'x'));
        return file.fileName();
    };
    auto md5Of = [](qint64 size) {
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(static_cast<int>(size), 'x'), QCryptographicHash::Md5).toHex());
    };
    const qint64 limit = 5 * 1024 * 1024;
    const QString small = write(QStringLiteral("small.bin"), 100);
    const QString atLimit = write(QStringLiteral("limit.bin"), limit);
    const QString over = write(QStringLiteral("over.bin"), limit + 1);
    struct Case {
        const char* what;
        QString path;
        QString md5;
        bool exist;
    };
    const Case cases[] = {
        { "upper-case md5", small, md5Of(100).toUpper(), true },
        { "lower-case md5", small, md5Of(100), true },
        { "other md5", small, md5Of(101), false },
        { "missing file", dir.filePath(QStringLiteral("missing.bin")), md5Of(100), false },
        { "exactly 5 MiB", atLimit, md5Of(limit), true },
        { "over 5 MiB", over, md5Of(limit + 1), false },
        { "a folder", dir.path(), md5Of(0), false },
    };
    for (const Case& c : cases) {
        const QJsonObject params { { "filePath", c.path }, { "md5", c.md5 } };
        EXPECT_EQ(call(QStringLiteral("fileExistWithMD5"), params), (QJsonObject { { "exist", c.exist } })) << c.what;
    }
}

TEST_F(EnvMethodsTest, LocalStorageBatchesAreLiteralKeyPrefixesInKeyOrder)
{
    {
        qlolite::KxLocalStorage seed;
        ASSERT_TRUE(seed.init(api->getLocalStoragePath()));
        seed.webStorageAdd(QStringLiteral("page.b"), QStringLiteral("two \"quoted\""), QStringLiteral("2"));
        seed.webStorageAdd(QStringLiteral("page.a"), QStringLiteral("caf\u00e9"), QStringLiteral("1"));
        seed.webStorageAdd(QStringLiteral("page%x"), QStringLiteral("percent"), QStringLiteral("3"));
        seed.webStorageAdd(QStringLiteral("other"), QStringLiteral("kept"), QStringLiteral("4"));
    }
    auto batch = [this](const char* key) {
        const QJsonObject answer = call(QStringLiteral("localStorageBatchGet"), QJsonObject { { "key", key } });
        return answer.value("result").toString();
    };
    EXPECT_EQ(batch("page."),
        QStringLiteral(R"([{"key":"page.a","stamp":"1","value":"caf)") + QChar(0xe9)
            + QStringLiteral(R"("},{"key":"page.b","stamp":"2","value":"two \"quoted\""}])"));
    EXPECT_EQ(batch("page%"), R"([{"key":"page%x","stamp":"3","value":"percent"}])");
    EXPECT_EQ(batch("_"), "[]");

    call(QStringLiteral("localStorageBatchDelete"), QJsonObject { { "key", "page." } });
    EXPECT_EQ(batch("page."), "[]");
    EXPECT_EQ(batch("page%"), R"([{"key":"page%x","stamp":"3","value":"percent"}])");
    EXPECT_EQ(batch("other"), R"([{"key":"other","stamp":"4","value":"kept"}])");
}

TEST_F(EnvMethodsTest, SettingsOfTheLibraryItselfAreRefused)
{
    plax::KPluginsSettings seed;
    seed.beginGroup(QStringLiteral("kappmgr"));
    seed.setValue(QStringLiteral("isNeedReport"), QStringLiteral("true"));
    seed.endGroup();
    seed.sync();

    const char* groups[] = { "kpivrapagehost", "KPivraCommon", "kappmgr", "kuserprofession", "konlinetaskpane",
        "kpivraresource", "kpivraresource/split", "/kappmgr", "x\\kappmgr" };
    for (const char* group : groups) {
        for (const char* method : { "getPluginRegeditValue", "setPluginRegeditValue" }) {
            const QJsonObject answer = call(QString::fromLatin1(method),
                QJsonObject { { "plugin", group }, { "key", "isNeedReport" }, { "value", "false" } });
            EXPECT_EQ(answer.value("callstatus"), "error") << method << " " << group;
            EXPECT_TRUE(answer.value("errormsg").toString().contains(QStringLiteral("not open to pages")))
                << method << " " << group;
            EXPECT_FALSE(answer.contains(QStringLiteral("value"))) << method << " " << group;
        }
    }
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kappmgr"));
    EXPECT_EQ(settings.value(QStringLiteral("isNeedReport")).toString(), "true");
}

TEST_F(EnvMethodsTest, CommonPropertiesLiveOnTheThemeObjectButQtsOwnAreRefused)
{
    EXPECT_EQ(call(QStringLiteral("setCommonProperty"), QStringLiteral(R"({"key":"accent","value":"#ff0000"})")),
        QJsonObject());
    EXPECT_EQ(call(QStringLiteral("getCommonProperty"), QStringLiteral(R"({"key":"accent"})")),
        object(R"({"result":"#ff0000"})"));
    EXPECT_EQ(
        call(QStringLiteral("getCommonProperty"), QStringLiteral(R"({"key":"unset"})")), object(R"({"result":null})"));
    EXPECT_EQ(call(QStringLiteral("getCommonProperty"), QStringLiteral(R"({"key":""})")), QJsonObject());

    for (const char* key : { "objectName", "_q_styleSheetWidgetFont" }) {
        for (const char* method : { "setCommonProperty", "getCommonProperty" }) {
            const QJsonObject answer
                = call(QString::fromLatin1(method), QJsonObject { { "key", key }, { "value", "changed" } });
            EXPECT_EQ(answer.value("callstatus"), "error") << method << " " << key;
        }
    }
    control::setThemeHelperAvailable(false);
    EXPECT_EQ(call(QStringLiteral("getCommonProperty"), QStringLiteral(R"({"key":"accent"})")), QJsonObject());
    control::setThemeHelperAvailable(true);
}

TEST_F(EnvMethodsTest, PagesAddOnlySoManyCommonPropertyNames)
{
    QObject* theme = dynamic_cast<QObject*>(getPivraCoreLite()->shellThemeStyleHelper());
    ASSERT_NE(theme, nullptr);
    for (const QByteArray& name : theme->dynamicPropertyNames())
        theme->setProperty(name.constData(), QVariant());
    theme->setProperty("hostAccent", QStringLiteral("#000000"));
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(QStringLiteral("commonPropertyMaxNames"), 2);

    const auto set = [this](const char* key, const char* value) {
        return call(QStringLiteral("setCommonProperty"), QJsonObject { { "key", key }, { "value", value } });
    };
    const auto get = [this](const char* key) {
        return call(QStringLiteral("getCommonProperty"), QJsonObject { { "key", key } }).value("result");
    };
    struct Step {
        const char* key;
        const char* value;
        bool refused;
    };
    const Step steps[] = {
        { "first", "1", false },
        { "second", "2", false },
        { "third", "3", true },
        { "first", "1b", false },
        { "hostAccent", "#ffffff", false },
    };
    for (const Step& step : steps) {
        const QJsonObject answer = set(step.key, step.value);
        EXPECT_EQ(answer.value("callstatus") == "error", step.refused) << step.key;
        if (step.refused) {
            EXPECT_TRUE(answer.value("errormsg").toString().contains("at most 2")) << step.key;
        }
    }
    EXPECT_EQ(get("first"), "1b");
    EXPECT_EQ(get("second"), "2");
    EXPECT_TRUE(get("third").isNull());
    EXPECT_EQ(get("hostAccent"), "#ffffff");
    EXPECT_FALSE(theme->dynamicPropertyNames().contains("third"));

    // A name taken back (no value) frees its place; a new API object reads the names and shares the bound.
    EXPECT_EQ(call(QStringLiteral("setCommonProperty"), QJsonObject { { "key", "second" } }), QJsonObject());
    EXPECT_EQ(set("third", "3"), QJsonObject());
    delete api.data();
    api = new EnvJsApi(&container, host);
    EXPECT_EQ(get("third"), "3");
    EXPECT_EQ(set("fourth", "4").value("callstatus"), "error");
}

class OpenLocalPathTest : public EnvMethodsTest {
protected:
    void SetUp() override
    {
        EnvMethodsTest::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        EnvMethodsTest::TearDown();
    }
    UrlRecorder recorder;
};

TEST_F(OpenLocalPathTest, OpensExistingFoldersOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a #1?x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = dir.filePath(QStringLiteral("run.sh"));
    QFile(file).open(QIODevice::WriteOnly);

    EXPECT_EQ(call(QStringLiteral("openLocalPath"), QJsonObject { { "path", folder + QStringLiteral("/./") } }),
        object(R"({"open":true})"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(folder));
    EXPECT_EQ(recorder.opened[0].toLocalFile(), folder);

    for (const QString& path : { file, dir.filePath(QStringLiteral("missing")), QString() }) {
        const QJsonObject answer = call(QStringLiteral("openLocalPath"), QJsonObject { { "path", path } });
        EXPECT_EQ(answer, object(R"({"open":false,"callstatus":"error","errormsg":"path is not an existing folder"})"))
            << path.toStdString();
    }
    EXPECT_EQ(recorder.opened.size(), 1);
}

TEST_F(EnvMethodsTest, LogLinesKeepPageTextOnOneLine)
{
    call(QStringLiteral("writeLogInfo"),
        QJsonObject { { "text", QStringLiteral("a\nINFO forged\r\tb\\n\x01") + QChar(0x2028) } });
    call(QStringLiteral("writeLogInfo"), QJsonObject { { "text", "bad" }, { "level", "error" } });
    call(QStringLiteral("writeLogInfo"), QJsonObject { { "text", "" }, { "level", "error" } });
    const QList<control::LogLine> lines = control::findLogLines(QStringLiteral("KPivraCommonJsApi"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].level, "info");
    EXPECT_EQ(lines[0].text, R"(--XX jscall XX-- a\nINFO forged\r\tb\\n\u0001\u2028)");
    EXPECT_EQ(lines[1].level, "error");
    EXPECT_EQ(lines[1].text, "--XX jscall XX-- bad");
}

TEST_F(EnvMethodsTest, FpcConfigErrorsAndOneWatchPerGroup)
{
    const std::pair<const char*, const char*> errors[] = {
        { R"({"addWatch":true})", "moduleGroupId is not valid" },
        { R"({"moduleGroupId":"seven"})", "moduleGroupId is not valid" },
        { R"({"moduleGroupId":1.5})", "moduleGroupId is not valid" },
        { R"({"moduleGroupId":1e20})", "moduleGroupId is not valid" },
        { R"({"moduleGroupId":[1]})", "moduleGroupId is not valid" },
    };
    for (const auto& e : errors) {
        EXPECT_EQ(call(QStringLiteral("getFpcCombConfig"), QString::fromLatin1(e.first)),
            (QJsonObject { { "msg", e.second } }))
            << e.first;
    }
    control::setFpcCombConfigReady(false);
    EXPECT_EQ(call(QStringLiteral("getFpcCombConfig"), QStringLiteral(R"({"moduleGroupId":7,"addWatch":true})")),
        object(R"({"msg":"pivraCoreLite fpc init is not finished"})"));
    EXPECT_EQ(control::findLogLines(QStringLiteral("KPivraCommonJsApi")).size(), 6);
    control::setFpcCombConfigReady(true);
    EXPECT_TRUE(control::fpcWatchRequests().isEmpty());

    control::setFpcCombConfig(7, object(R"({"banner":{"id":3}})"));
    for (const char* params : { R"({"moduleGroupId":7,"addWatch":true})", R"({"moduleGroupId":"7","addWatch":true})",
             R"({"moduleGroupId":7})" }) {
        EXPECT_EQ(
            call(QStringLiteral("getFpcCombConfig"), QString::fromLatin1(params)), object(R"({"banner":{"id":3}})"))
            << params;
    }
    call(QStringLiteral("getFpcCombConfig"), QStringLiteral(R"({"moduleGroupId":8})"));
    EXPECT_EQ(control::fpcWatchRequests(), QList<int> { 7 });
}

TEST_F(EnvMethodsTest, FpcNoticeGoesOutOnlyForAWatchedReadyNonEmptyGroup)
{
    call(QStringLiteral("registPushUIEventHandler"), QStringLiteral(R"({"handler":"onPush"})"));
    control::setFpcCombConfig(7, object(R"({"banner":1})"));
    control::setFpcCombConfig(8, object(R"({"banner":2})"));
    call(QStringLiteral("getFpcCombConfig"), QStringLiteral(R"({"moduleGroupId":7,"addWatch":true})"));
    call(QStringLiteral("getFpcCombConfig"), QStringLiteral(R"({"moduleGroupId":9,"addWatch":true})"));

    control::notifyFpcCombConfigChange(7, 42);
    const QList<KxPageMessage> pushes = callbacksTo(QStringLiteral("onPush"));
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0].kind, KxPageMessage::RawCallback);
    EXPECT_EQ(parse(pushes[0].payload),
        object(R"({"action":"onFpcCombConfigNotify","param":{"params":{"banner":1},"moduleId":7}})"));

    container.takePageMessages();
    api->onFpcCombConfigNotify(0, 8); // not watched
    control::notifyFpcCombConfigChange(9, 0); // watched, empty
    control::setFpcCombConfigReady(false);
    control::notifyFpcCombConfigChange(7, 0); // watched, not ready
    api->onFpcCombConfigNotify(0, 7LL + (1LL << 32));
    EXPECT_TRUE(container.pageCallbacks().isEmpty());
}

TEST_F(EnvMethodsTest, FontLicenseDialogAnswersItsCodeAndSurvivesWhatThePageDoesMeanwhile)
{
    QWidget dialogParent;
    KCoreApplication::instance()->setDialogParentWidget(&dialogParent);
    control::setFontLicenseDialogScript([] { return 3; });
    EXPECT_EQ(
        call(QStringLiteral("openFontLicenseDlg"), QStringLiteral(R"({"resType":"font"})")), object(R"({"code":3})"));
    ASSERT_EQ(control::fontLicenseDialogCalls().size(), 1);
    EXPECT_EQ(control::fontLicenseDialogCalls()[0].resType, "font");
    EXPECT_EQ(control::fontLicenseDialogCalls()[0].parent, &dialogParent);
    EXPECT_TRUE(dialogParent.findChildren<QDialog*>().isEmpty()) << "the dialog is deleted after use";

    // A second call while the dialog is shown is refused; the first still gets its answer.
    QJsonObject nested;
    control::setFontLicenseDialogScript([&] {
        nested = call(QStringLiteral("openFontLicenseDlg"), QStringLiteral(R"({"resType":"font"})"));
        return 0;
    });
    EXPECT_EQ(
        call(QStringLiteral("openFontLicenseDlg"), QStringLiteral(R"({"resType":"font"})")), object(R"({"code":0})"));
    EXPECT_EQ(nested, object(R"({"callstatus":"error","errormsg":"font license dialog is already shown"})"));
    EXPECT_EQ(control::fontLicenseDialogCalls().size(), 2);

    // The object going away while the dialog is shown ends the call without an answer.
    control::setFontLicenseDialogScript([this] {
        delete api.data();
        return 1;
    });
    EXPECT_EQ(container.callFromPage(QStringLiteral("openFontLicenseDlg"), QStringLiteral(R"({"resType":"font"})")),
        QString());
    EXPECT_TRUE(api.isNull());

    KCoreApplication::instance()->setDialogParentWidget(nullptr);
}

TEST_F(EnvMethodsTest, FontLicenseDialogMissingIsAnError)
{
    control::setFontLicenseDialogAvailable(false);
    EXPECT_EQ(call(QStringLiteral("openFontLicenseDlg"), QStringLiteral(R"({"resType":"font"})")),
        object(R"({"callstatus":"error","errormsg":"font license dialog is not available"})"));
}

TEST_F(EnvMethodsTest, EnvironmentFacts)
{
    const QJsonObject desktop = call(QStringLiteral("getDesktopPath"));
    EXPECT_EQ(desktop.value("path").toString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_GT(desktop.value("free").toDouble(), 0.0);
    EXPECT_EQ(call(QStringLiteral("isHitABTest")), (QJsonObject { { "devabtest", KPivraUtils::isHitSample(false) } }));

    EXPECT_EQ(call(QStringLiteral("getScreenResolution")), QJsonObject()) << "the host is not shown";
    host->show();
    const QJsonObject screen = call(QStringLiteral("getScreenResolution"));
    EXPECT_GT(screen.value("width").toInt(), 0);
    EXPECT_GT(screen.value("height").toInt(), 0);
    EXPECT_GT(screen.value("dpi").toDouble(), 0.0);

    control::setSkinName(QStringLiteral("dark"));
    EXPECT_EQ(call(QStringLiteral("getCurrentSkinName")), object(R"({"result":"dark"})"));
}

TEST_F(EnvMethodsTest, HostAndPrivilegeCallsGoThroughWithTheirArguments)
{
    call(QStringLiteral("setDropMenuHeight"), QStringLiteral(R"({"bNormal":false})"));
    call(QStringLiteral("setDropMenuHeight"), QStringLiteral(R"({"other":1})"));
    EXPECT_EQ(host->heights, (QList<bool> { false, true }));
    delete host.data();
    EXPECT_EQ(call(QStringLiteral("getDropMenuInfo")), QJsonObject());

    EXPECT_EQ(
        call(QStringLiteral("getInsufficientSelvoConfig"),
            QStringLiteral(R"({"channelCode":"c1","from":"shop","noCache":true,"timeOut":500,"extraData":{"a":1}})")),
        QJsonObject());
    ASSERT_EQ(control::selvoConfigQueries().size(), 1);
    const control::SelvoConfigQuery query = control::selvoConfigQueries()[0];
    EXPECT_EQ(query.channelCode, "c1");
    EXPECT_EQ(query.from, "shop");
    EXPECT_TRUE(query.noCache);
    EXPECT_EQ(query.timeOut, 500);
    EXPECT_EQ(query.extraData.value(QStringLiteral("a")).toInt(), 1);
    EXPECT_TRUE(query.extra.isEmpty());
    EXPECT_TRUE(query.async);
}

TEST_F(EnvMethodsTest, OpenVeskPluginPageGoesToThePivraUtilHandler)
{
    control::clearKpivrabase();
    call(QStringLiteral("openVeskPluginPage"),
        QStringLiteral(R"({"pluginName":"kstorepages","pageType":"pluginpage"})"));
    EXPECT_TRUE(control::pluginLoadRequests().isEmpty()) << "no handler registered";

    api->setHandler(QStringLiteral("pivra.util"), new KPivraJsLiteUtilHandler(api, api));
    EXPECT_EQ(call(QStringLiteral("openVeskPluginPage"), QStringLiteral(R"({"pluginName":""})")),
        object(R"({"result":{"callstatus":"error","errormsg":"plugin name can not be empty."}})"));
    call(QStringLiteral("openVeskPluginPage"),
        QStringLiteral(R"({"pluginName":"kstorepages","pageType":"pluginpage"})"));
    ASSERT_EQ(control::pluginLoadRequests().size(), 1);
    EXPECT_EQ(control::pluginLoadRequests()[0].name, "kstorepages");
}

} // namespace
