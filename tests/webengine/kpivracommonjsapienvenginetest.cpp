/*
 * Loads small pages in the real web engine from a local stub server and checks what their
 * pivra.call requests do on the host side. A test writes its page into the temporary folder
 * mounted at /store and loads it in a container, a widget or a dialog. It then waits for a report,
 * a telemetry event or a change of the shown widget. The API objects made by createJsApi link the
 * two sides: a page's call arrives in a slot of the same name, and a signal can carry it on to the
 * widget.
 */
#include "base/ktesthooks.h"
#include "control/recorder.h"
#include "plax/kpluginssettings.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxlocalstorage.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "widgets/kpivracommonwebdiaglog.h"
#include "widgets/kpivrawebwidgetlite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kTimeoutMs = 30000;
// The test's clock in milliseconds. The function given to setNow captures nothing and reads this
// variable, so pageReady can move the time.
qint64 g_now = 0;

// Keeps what the page reports.
class ReportingApi : public pivratest::ReportingJsApi {
    Q_OBJECT
public:
    using pivratest::ReportingJsApi::ReportingJsApi;

public slots:
    // The page is done: a little later by the test's clock, the consumer shows it.
    void pageReady(KxWebViewJSContext&)
    {
        // The clock moves before the signal, because showWebWidget runs inside the emit and has to
        // see the later time.
        g_now += 700;
        emit pageScriptReady();
    }

signals:
    void pageScriptReady();
};

// A store window that shows its page when the page says it is ready, and leaves the script step
// of its profiler to the library's own wiring.
class EngineWidget : public KPivraWebWidgetLite {
    Q_OBJECT
public:
    EngineWidget()
        : KPivraWebWidgetLite(nullptr, QStringLiteral("envshop"), pivra::base::KPivraWidgetTypeNone)
    {
    }
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        auto* api = new ReportingApi(view, this);
        connect(api, &ReportingApi::pageScriptReady, this, &KPivraCommonWebWidget::showWebWidget);
        return api;
    }
};

// A dialog that connects nothing to its API object, so when its page appears, the library's own
// wiring has done it.
class EngineDialog : public KPivraCommonWebDiaglog {
    Q_OBJECT
public:
    EngineDialog()
        : KPivraCommonWebDiaglog(nullptr, QStringLiteral("envdialog"), false)
    {
    }
    qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* view, KxWebViewCefJsApiFlag) override
    {
        return new pivratest::StubJsApi(view, this);
    }
};

class JsApiEnvEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(pivratest::installStoreModules());
        KxWebEngineBackend::install();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.mount(QStringLiteral("/store"), folder.path()));
        ASSERT_TRUE(server.start());
        // The timing test expects exactly one matching event, so events left by an earlier test
        // must go.
        control::clearRecords();
    }
    void TearDown() override
    {
        // Without this, later tests in the same process would still read the frozen g_now.
        pivra::testhooks::setNow(nullptr);
        KxWebViewContainer::setBackendFactory(nullptr);
    }

    // Writes a page around the script and returns its address. The script goes in unescaped, so it
    // must not contain a closing script tag. The file is closed when the function returns, so its
    // content is on disk before the caller loads the address.
    QString page(const QString& name, const QString& script)
    {
        QFile file(QDir(folder.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>env</title></head><body><script>\n");
        file.write(script.toUtf8());
        file.write("\n</script></body></html>\n");
        return server.url(QStringLiteral("/store/") + name);
    }

    // Declared before the server, so it is destroyed after it and the mounted folder outlives its
    // user.
    QTemporaryDir folder;
    storestub::StoreStubServer server;
};

TEST_F(JsApiEnvEngineTest, PageKeepsSettingsAndReadsItsLocalStorage)
{
    KxWebViewContainer container;
    container.resize(320, 200);
    auto* api = new ReportingApi(&container, nullptr);
    {
        // The inner scope ends this storage object before the page is loaded. The rows go in as b
        // before a, and "pagex" lacks the dot of the prefix "page.", so the expected array checks
        // both the order and the prefix match.
        qlolite::KxLocalStorage seed;
        ASSERT_TRUE(seed.init(api->getLocalStoragePath()));
        seed.webStorageAdd(QStringLiteral("page.b"), QStringLiteral("two"), QStringLiteral("2"));
        seed.webStorageAdd(QStringLiteral("page.a"), QStringLiteral("one"), QStringLiteral("1"));
        seed.webStorageAdd(QStringLiteral("pagex"), QStringLiteral("not in the batch"), QStringLiteral("3"));
    }
    container.show();
    // Each call waits for the answer to the one before, so the value is stored before it is read.
    // The batch arrives as JSON text in "result", hence the parse.
    container.loadURL(QUrl(page(QStringLiteral("storage.html"), QStringLiteral(R"(
pivra.call('setPluginRegeditValue', { plugin: 'MyPlugin', key: 'Mode', value: 'On' }).then(function (set) {
    return pivra.call('getPluginRegeditValue', { plugin: 'myplugin', key: 'Mode' }).then(function (get) {
        return pivra.call('localStorageBatchGet', { key: 'page.' }).then(function (batch) {
            pivra.call('report', { set: set, get: get, batch: JSON.parse(batch.result) });
        });
    });
});)"))));
    ASSERT_TRUE(pivratest::waitFor([&] { return !api->reports.isEmpty(); }, kTimeoutMs));
    const QJsonObject report = api->reports.first();

    EXPECT_EQ(report.value("set").toObject(), (QJsonObject { { "callstatus", "ok" } }));
    // "On" was written for "MyPlugin" and is read for "myplugin" as "on": the case of the plug-in
    // name does not matter, and the value comes back in lower case.
    EXPECT_EQ(report.value("get").toObject(), (QJsonObject { { "callstatus", "ok" }, { "value", "on" } }));
    const QJsonArray expected {
        QJsonObject { { "key", "page.a" }, { "value", "one" }, { "stamp", "1" } },
        QJsonObject { { "key", "page.b" }, { "value", "two" }, { "stamp", "2" } },
    };
    EXPECT_EQ(report.value("batch").toArray(), expected) << QJsonDocument(report).toJson().toStdString();

    // Reading the settings directly shows that the value was already stored in lower case, not
    // just changed when the page read it.
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("myplugin"));
    EXPECT_EQ(settings.value(QStringLiteral("Mode")).toString(), QStringLiteral("on"));
}

TEST_F(JsApiEnvEngineTest, PerfCollectFromThePageTimesTheWidgetsScriptStep)
{
    g_now = 1800000000000LL;
    // Set before the widget exists, so that no time it takes comes from the real clock.
    pivra::testhooks::setNow([] { return g_now; });
    EngineWidget widget;
    widget.resize(320, 200);
    widget.show();
    // The page sends pageReady only after its first call is answered, so the script step is taken
    // before the clock moves.
    widget.init(page(QStringLiteral("perf.html"),
                    QStringLiteral("pivra.call('notifyWebPerfCollect', {}).then(function () {"
                                   " pivra.call('pageReady', {}); });")),
        QStringLiteral("engineapp"), false, KxWebViewCefJsApiDefault);

    QList<control::TelemetryEvent> reports;
    ASSERT_TRUE(pivratest::waitFor(
        [&] {
            // The condition runs many times; without the clear, one event would be counted again
            // at every pass.
            reports.clear();
            for (const auto& event : control::eventsNamed(QStringLiteral("pivra_common_webpage_perf"))) {
                if (event.params.value("load_type") == QLatin1String("webloadsuc"))
                    reports << event;
            }
            return !reports.isEmpty();
        },
        kTimeoutMs));
    ASSERT_EQ(reports.size(), 1);
    // The script step was taken when the page said so, before the page was shown 700 ms later.
    EXPECT_EQ(reports[0].params.value("jsinit_time").toStdString(), "0");
    // Only pageReady moves the clock, so the exact text can be compared: 1800000000700 less
    // 1800000000000 is 700.
    EXPECT_EQ(reports[0].params.value("total_time").toStdString(), "700");
}

TEST_F(JsApiEnvEngineTest, PageReadinessCallsShowTheWebDialogsPage)
{
    for (const char* method : { "notifyWebPageInitialed", "onScriptReady" }) {
        SCOPED_TRACE(method);
        QPointer<EngineDialog> dialog = new EngineDialog;
        dialog->resize(320, 200);
        dialog->show();
        dialog->init(page(QStringLiteral("%1.html").arg(QString::fromLatin1(method)),
                         QStringLiteral("pivra.call('%1', {});").arg(QString::fromLatin1(method))),
            QStringLiteral("engineapp"), false, KxWebViewCefJsApiDefault);
        // EXPECT, not ASSERT: after a time-out the dialog is still deleted and the other method
        // still gets its turn.
        EXPECT_TRUE(pivratest::waitFor(
            [&] {
                QWidget* view = dialog->container()->browserWidget();
                // The null check keeps a missing view from matching a layout that has no current
                // widget.
                return view && dialog->stackedLayout()->currentWidget() == view;
            },
            kTimeoutMs));
        delete dialog.data();
    }
}

} // namespace

#include "kpivracommonjsapienvenginetest.moc"
