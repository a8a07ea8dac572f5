#include "qlolite/webengine/kxwebenginebackend.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

constexpr int kTimeoutMs = 30000;
const char* const kMarkup = "</script><b>x";

bool hasDarkPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (qGray(image.pixel(x, y)) < 64)
                return true;
        }
    }
    return false;
}

// Answers echo with its arguments and pushes callbacks to the page functions the call names;
// keeps every report the page sends.
class EchoApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }

    QList<QJsonObject> reports;
    QList<int> arrived;
    bool refusedNameAccepted = true;

public slots:
    void echo(KxWebViewJSContext& ctx)
    {
        const QString data = QString::fromStdString(ctx.params()["data"].asString());
        const QString raw = QString::fromStdString(ctx.params()["raw"].asString());
        callbackToJS(data, QStringLiteral(R"({"pushed":[1,"two"]})"));
        callbackToJS(data, QString::fromLatin1(kMarkup));
        callbackToJSRaw(raw, QString::fromLatin1(kMarkup));
        callbackToJSRaw(raw, QStringLiteral(R"({"a":1})"));
        refusedNameAccepted = callbackToJS(QStringLiteral("app.onData(1);evaluated.push"), QStringLiteral("1"));
        ctx.result()["callstatus"] = "ok";
        ctx.result()["echo"] = ctx.params();
    }

    // Keeps the order in which calls arrive and answers each with its own number.
    void order(KxWebViewJSContext& ctx)
    {
        arrived.append(ctx.params()["n"].asInt());
        ctx.result()["n"] = ctx.params()["n"];
    }

    void mirror(KxWebViewJSContext& ctx) { ctx.result() = ctx.params(); }

    void report(KxWebViewJSContext& ctx)
    {
        reports.append(QJsonDocument::fromJson(JsonHelper::jsonValueToString(ctx.params()).toUtf8()).object());
    }
};

// A test page served by the stand-in server, shown in the engine with EchoApi bound.
class WebEngineBackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        KxWebEngineBackend::install();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_server.mount(QStringLiteral("/page"), m_folder.path()));
        ASSERT_TRUE(m_server.start());
        m_container.reset(new KxWebViewContainer);
        m_container->resize(640, 400);
        m_api = new EchoApi(m_container.get());
    }

    void TearDown() override
    {
        m_container.reset();
        KxWebViewContainer::setBackendFactory(nullptr);
    }

    KxWebEngineBackend* backend() const { return dynamic_cast<KxWebEngineBackend*>(m_container->backend()); }

    void loadPage(const QString& body)
    {
        QFile file(QDir(m_folder.path()).filePath(QStringLiteral("index.html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>bridge</title><script>\n");
        file.write(R"(var got = { data: [], raw: [] };
window.evaluated = [];
window.app = {
    onData: function (v) { got.data.push(v); },
    onRaw: function (v) { got.raw.push(v); },
    done: function () { setTimeout(function () { pivra.call('report', { data: got.data, raw: got.raw, evaluated: window.evaluated }); }, 20); }
};
)");
        file.write(body.toUtf8());
        file.write("\n</script></head><body><h1>bridge test page</h1></body></html>\n");
        file.close();
        m_container->show();
        m_container->loadURL(QUrl(m_server.url(QStringLiteral("/page/index.html"))));
    }

    bool waitForReport()
    {
        return pivratest::waitFor([this] { return !m_api->reports.isEmpty(); }, kTimeoutMs);
    }

    QTemporaryDir m_folder;
    storestub::StoreStubServer m_server;
    std::unique_ptr<KxWebViewContainer> m_container;
    EchoApi* m_api = nullptr;
};

TEST_F(WebEngineBackendTest, PageCallIsAnsweredAndPushedCallbacksArriveAsData)
{
    ASSERT_NE(backend(), nullptr);
    EXPECT_TRUE(m_container->isAncestorOf(m_container->browserWidget()));
    // Called while the document is being created, before the channel connects: it must wait, not vanish.
    loadPage(QStringLiteral(R"(
pivra.call('echo', { text: 'hello', n: 3, data: 'app.onData', raw: 'app.onRaw' }).then(function (answer) {
    pivra.call('report', { answer: answer, data: got.data, raw: got.raw,
                           rawTypes: got.raw.map(function (x) { return typeof x; }),
                           evaluated: window.evaluated });
});)"));
    ASSERT_TRUE(waitForReport());
    const QJsonObject report = m_api->reports.first();

    const QJsonObject answer = report.value(QStringLiteral("answer")).toObject();
    EXPECT_EQ(answer.value(QStringLiteral("callstatus")).toString(), QStringLiteral("ok"));
    const QJsonObject echo = answer.value(QStringLiteral("echo")).toObject();
    EXPECT_EQ(echo.value(QStringLiteral("text")).toString(), QStringLiteral("hello"));
    EXPECT_EQ(echo.value(QStringLiteral("n")).toInt(), 3);

    const QJsonArray data = report.value(QStringLiteral("data")).toArray();
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[0].toObject().value(QStringLiteral("pushed")).toArray(), (QJsonArray { 1, QStringLiteral("two") }));
    EXPECT_EQ(data[1].toString(), QString::fromLatin1(kMarkup));
    EXPECT_EQ(report.value(QStringLiteral("raw")).toArray(),
        (QJsonArray { QString::fromLatin1(kMarkup), QStringLiteral(R"({"a":1})") }));
    EXPECT_EQ(report.value(QStringLiteral("rawTypes")).toArray(),
        (QJsonArray { QStringLiteral("string"), QStringLiteral("string") }));
    EXPECT_TRUE(report.value(QStringLiteral("evaluated")).toArray().isEmpty());

    EXPECT_FALSE(m_api->refusedNameAccepted);
    for (const KxPageMessage& message : m_container->pageMessages())
        EXPECT_FALSE(message.function.contains(QLatin1Char('('))) << qPrintable(message.function);

    // The container shows the page: the heading's dark text appears in a grab of it.
    QImage shot;
    EXPECT_TRUE(pivratest::waitFor(
        [&] {
            shot = m_container->grab().toImage();
            return hasDarkPixel(shot);
        },
        kTimeoutMs));
    shot.save(pivratest::artifactDir() + QStringLiteral("/webenginebackend.png"));
}

TEST_F(WebEngineBackendTest, CallsArriveInTheOrderMadeWhetherTheyGoAtOnceOrWaitForTheirTurn)
{
    // The first call of a turn goes at once; those made while it is on its way travel together
    // later; a call made after every answer came goes at once again; calls too many for one post
    // go in several, some before the turn ends.
    loadPage(QStringLiteral(R"(
function numbered(from, count, pad) {
    var calls = [];
    for (var n = from; n < from + count; ++n)
        calls.push(pivra.call('order', { n: n, pad: pad || '' }));
    return Promise.all(calls);
}
pivra.call('echo', {}).then(function () {
    return numbered(0, 5);
}).then(function (first) {
    return numbered(5, 1).then(function (second) {
        return numbered(6, 300).then(function (third) {
            return numbered(306, 200, 'x'.repeat(3000)).then(function (fourth) {
                var answers = first.concat(second, third, fourth).map(function (a) { return a.n; });
                pivra.call('report', { answers: answers });
            });
        });
    });
});)"));
    ASSERT_TRUE(waitForReport());
    QJsonArray expected;
    QList<int> expectedOrder;
    for (int n = 0; n < 506; ++n) {
        expected.append(n);
        expectedOrder.append(n);
    }
    EXPECT_EQ(m_api->reports.first().value(QStringLiteral("answers")).toArray(), expected);
    EXPECT_EQ(m_api->arrived, expectedOrder);
}

TEST_F(WebEngineBackendTest, PageFunctionsGetDataAndNamesThatAreNoPlainPathAreRefused)
{
    loadPage(QString());
    ASSERT_TRUE(pivratest::waitFor([this] { return backend()->isPageReady(); }, kTimeoutMs));

    // Sent to the page as they stand, so that the page's own checks are what is tested.
    const QList<KxPageMessage> messages = {
        { KxPageMessage::Callback, -1, QStringLiteral("app.onData"), QStringLiteral(R"({"a":[1,2]})") },
        { KxPageMessage::Callback, -1, QStringLiteral("app.onData"), QStringLiteral("evaluated.push('callback')") },
        { KxPageMessage::RawCallback, -1, QStringLiteral("app.onRaw"), QString::fromLatin1(kMarkup) },
        { KxPageMessage::Published, 77, QStringLiteral("app.onData"), QStringLiteral(R"({"later":true})") },
        { KxPageMessage::Published, 78, QString(), QStringLiteral(R"({"nobody":true})") },
        { KxPageMessage::Callback, -1, QStringLiteral("eval"), QStringLiteral("evaluated.push('eval')") },
        { KxPageMessage::RawCallback, -1, QStringLiteral("eval"), QStringLiteral("evaluated.push('raw eval')") },
        { KxPageMessage::RawCallback, -1, QStringLiteral("setTimeout"), QStringLiteral("evaluated.push('timer')") },
        { KxPageMessage::RawCallback, -1, QStringLiteral("app.onRaw.constructor"),
            QStringLiteral("evaluated.push('c')") },
        { KxPageMessage::RawCallback, -1, QStringLiteral("app.onRaw;evaluated.push"), QStringLiteral("name") },
        { KxPageMessage::RawCallback, -1, QStringLiteral("app['onRaw']"), QStringLiteral("brackets") },
        { KxPageMessage::Callback, -1, QStringLiteral("app.done"), QStringLiteral("null") },
    };
    for (const KxPageMessage& message : messages)
        m_container->sendToPage(message);
    ASSERT_TRUE(waitForReport());
    const QJsonObject report = m_api->reports.first();

    const QJsonArray data = report.value(QStringLiteral("data")).toArray();
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0].toObject().value(QStringLiteral("a")).toArray(), (QJsonArray { 1, 2 }));
    EXPECT_EQ(data[1].toString(), QStringLiteral("evaluated.push('callback')"));
    EXPECT_TRUE(data[2].toObject().value(QStringLiteral("later")).toBool());
    EXPECT_EQ(report.value(QStringLiteral("raw")).toArray(), (QJsonArray { QString::fromLatin1(kMarkup) }));
    EXPECT_TRUE(report.value(QStringLiteral("evaluated")).toArray().isEmpty());
}

TEST_F(WebEngineBackendTest, CallTextsArriveIntactWhateverTheirValuesHold)
{
    // Each value goes alone and among others, and comes back as the host read it.
    loadPage(QStringLiteral(R"(
var values = [
    'plain', "it's", 'say "hi"', "both ' and \"", 'back\\slash', 'line\nbreak\ttab\u0001\u001f\u007f',
    "{'method':'x'}", '{"method":"x"}', "'", '"', '\\', '', 'caf\u00e9 \u4e2d \ud83d\ude00', '\u2028\u2029',
    'a'.repeat(70000), "'".repeat(300),
    0, -0, 1.5, -1e-7, 1e21, 9007199254740993, true, false, null,
    [], {}, [1, 'two', [3, ["four's"]], { five: 5 }], { nested: { deeper: { deepest: "it's \"quoted\"" } } },
    { 'key with \'': 1, 'key "quoted"': 2, '': 3, '10': 4, '2': 5 }, [undefined, function () {}, NaN, Infinity]
];
// Key order aside (the host keeps members sorted), the value JSON gives the host.
function canonical(v) {
    if (Array.isArray(v))
        return '[' + v.map(canonical).join(',') + ']';
    if (v && typeof v === 'object')
        return '{' + Object.keys(v).sort().map(function (k) { return JSON.stringify(k) + ':' + canonical(v[k]); }).join(',') + '}';
    return JSON.stringify(v);
}
function check(answers) {
    return answers.map(function (answer, i) {
        return canonical(answer.v) === canonical(JSON.parse(JSON.stringify(values[i]))) ? 'ok' : 'differs: ' + i;
    });
}
var alone = [];
var chain = pivra.call('echo', {});
values.forEach(function (v) {
    chain = chain.then(function () { return pivra.call('mirror', { v: v }); }).then(function (a) { alone.push(a); });
});
chain.then(function () {
    return Promise.all(values.map(function (v) { return pivra.call('mirror', { v: v }); }));
}).then(function (together) {
    pivra.call('report', { alone: check(alone), together: check(together), count: values.length });
});)"));
    ASSERT_TRUE(waitForReport());
    const QJsonObject report = m_api->reports.first();
    const int count = report.value(QStringLiteral("count")).toInt();
    ASSERT_GT(count, 30);
    QJsonArray expected;
    for (int i = 0; i < count; ++i)
        expected.append(QStringLiteral("ok"));
    EXPECT_EQ(report.value(QStringLiteral("alone")).toArray(), expected);
    EXPECT_EQ(report.value(QStringLiteral("together")).toArray(), expected);
}

} // namespace

#include "kxwebenginebackendtest.moc"
