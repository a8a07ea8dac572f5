#include "control/webviewcontrol.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kTimeoutMs = 20000;

// Compact JSON of any value, so that failed comparisons read as JSON.
std::string json(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2).toStdString();
}

QString text(const QJsonValue& value)
{
    return QString::fromStdString(json(value));
}

// The resident set of this process in bytes.
qint64 residentBytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// The common API object with what the pages below need besides it: "echo" answers ok, "report"
// keeps the page's findings.
class HostileApi : public pivratest::StubJsApi {
    Q_OBJECT
public:
    using pivratest::StubJsApi::StubJsApi;
    QList<QJsonObject> reports;

public slots:
    void echo(KxWebViewJSContext& ctx) { ctx.result()["callstatus"] = "ok"; }
    void report(KxWebViewJSContext& ctx)
    {
        reports.append(QJsonDocument::fromJson(JsonHelper::jsonValueToString(ctx.params()).toUtf8()).object());
        ctx.result()["callstatus"] = "ok";
    }
};

// Pages served by the stand-in server, shown in the engine with HostileApi bound. Every page gets
// helpers: settle(promise) gives {ok, answer} or {ok: false, error}; nest(n) an n-deep array.
class WebEngineHostileTest : public testing::Test {
protected:
    void SetUp() override
    {
        KxWebEngineBackend::install();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(m_server.mount(QStringLiteral("/page"), m_folder.path()));
        ASSERT_TRUE(m_server.start());
        // With the store's modules the page methods reach the services behind them.
        ASSERT_TRUE(pivratest::installStoreModules());
        m_container.reset(new KxWebViewContainer);
        m_container->resize(320, 200);
        m_api = new HostileApi(m_container.get(), nullptr);
        m_api->init();
    }

    void TearDown() override
    {
        m_container.reset();
        KxWebViewContainer::setBackendFactory(nullptr);
        control::setPageMessageHistoryLimit(20000);
    }

    KxWebEngineBackend* backend() const { return dynamic_cast<KxWebEngineBackend*>(m_container->backend()); }

    QString writePage(const QString& name, const QString& script)
    {
        QFile file(QDir(m_folder.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>\n");
        file.write(R"(function settle(p) {
    return p.then(function (a) { return { ok: true, answer: a }; },
                  function (e) { return { ok: false, error: String(e && e.message || e) }; });
}
function nest(n) { var v = 0; for (var i = 0; i < n; ++i) v = [v]; return v; }
function report(x) { return pivra.call('report', x); }
)");
        file.write(script.toUtf8());
        file.write("\n</script></head><body>hostile</body></html>\n");
        return m_server.url(QStringLiteral("/page/") + name);
    }

    void load(const QString& script)
    {
        m_container->show();
        m_container->loadURL(QUrl(writePage(QStringLiteral("index.html"), script)));
    }

    bool waitForReports(int count)
    {
        return pivratest::waitFor([&] { return m_api->reports.size() >= count; }, kTimeoutMs);
    }

    // The host still answers the page after a case.
    void expectHostAnswers()
    {
        const int before = m_api->reports.size();
        m_container->sendToPage({ KxPageMessage::Callback, -1, QStringLiteral("pingBack"), QStringLiteral("1") });
        EXPECT_TRUE(waitForReports(before + 1));
    }

    QTemporaryDir m_folder;
    storestub::StoreStubServer m_server;
    std::unique_ptr<KxWebViewContainer> m_container;
    HostileApi* m_api = nullptr;
};

const char* const kPingBack = "window.pingBack = function () { report({ ping: true }); };\n";

TEST_F(WebEngineHostileTest, NestingBrokenTextsAndOversizedCallsGetExactAnswers)
{
    load(QString::fromLatin1(kPingBack) + QStringLiteral(R"(
Promise.all([
    settle(pivra.call('echo', { v: nest(250) })),
    settle(pivra.call('echo', { v: nest(300) })),
    settle(pivra.call('echo', { v: nest(5000) })),
    settle(pivra.call('echo', { s: '\ud800' })),
    settle(pivra.call('echo', { s: 'pair \ud83d\ude00' })),
    settle(pivra.call('echo', { s: 'x'.repeat(9 * 1024 * 1024) })),
    settle(pivra.call('echo', { s: 'x'.repeat(100 * 1024 * 1024) })),
    settle(pivra.call('echo', { cyclic: (function () { var o = {}; o.o = o; return o; })() })),
    settle(pivra.call('echo', { v: nest(250) })),
]).then(function (results) { report({ results: results }); });
)"));
    ASSERT_TRUE(waitForReports(1));
    const QJsonArray results = m_api->reports[0].value(QStringLiteral("results")).toArray();
    ASSERT_EQ(results.size(), 9);
    const QJsonObject ok { { "ok", true }, { "answer", QJsonObject { { "callstatus", "ok" } } } };
    const QJsonObject notJson { { "ok", true },
        { "answer", QJsonObject { { "callstatus", "error" }, { "errormsg", "invalid call: call is not JSON" } } } };
    EXPECT_EQ(json(results[0]), json(ok));
    EXPECT_EQ(json(results[1]), json(notJson));
    EXPECT_EQ(json(results[2]), json(notJson));
    EXPECT_EQ(json(results[3]), json(notJson));
    EXPECT_EQ(json(results[4]), json(ok));
    for (int i : { 5, 6 }) {
        const QJsonObject refused = results[i].toObject();
        EXPECT_FALSE(refused.value("ok").toBool()) << json(refused);
        EXPECT_TRUE(refused.value("error").toString().startsWith("pivra: call too large: ")) << json(refused);
        EXPECT_TRUE(refused.value("error").toString().endsWith(" characters, at most 8388608"));
    }
    EXPECT_FALSE(results[7].toObject().value("ok").toBool());
    EXPECT_EQ(json(results[8]), json(ok));
    expectHostAnswers();
}

// Every page method of the common API object, called with arguments of every wrong type.
TEST_F(WebEngineHostileTest, WrongTypesForEveryPageMethodAreAnsweredOnce)
{
    QJsonArray methods;
    const QMetaObject* meta = m_api->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray signature = method.methodSignature();
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public
            && signature.endsWith("(KxWebViewJSContext&)") && method.name() != "report")
            methods.append(QString::fromLatin1(method.name()));
    }
    ASSERT_GT(methods.size(), 50);
    load(QString::fromLatin1(kPingBack) + QStringLiteral("var methods = %1;\n").arg(text(methods)) + QStringLiteral(R"(
var wrong = [ 'text', 5, [1, 2], null, true, {},
    { url: [1], callback: { a: 1 }, handler: 7, data: 'x', key: {}, keys: 'k', value: [], session_id: 5,
      header: 'h', cookie: 1, path: {}, name: [], timeout: 'x', resType: 3, id: {}, args: 'a', params: 1,
      type: [], list: {}, bRawData: 'yes', bEncode: {}, urlEncode: [], md5: 1, height: 'tall' },
    { url: 'file:///etc/passwd', callback: 'alert(1)', handler: 'a b', data: nest(200), key: '\ud800',
      header: { 'X\r\nA': 'b' }, cookie: { c: 'd\ne' }, timeout: -1, height: 1e308 } ];
var calls = [];
methods.forEach(function (m) {
    wrong.forEach(function (params) { calls.push(settle(pivra.call(m, params, 'cb\u2028'))); });
});
Promise.all(calls).then(function (results) {
    var answered = results.filter(function (r) { return r.ok && r.answer !== null && typeof r.answer === 'object'; });
    report({ expected: calls.length, answered: answered.length });
});
)"));
    ASSERT_TRUE(waitForReports(1));
    const QJsonObject report = m_api->reports[0];
    EXPECT_EQ(report.value("expected").toInt(), methods.size() * 8);
    EXPECT_EQ(report.value("answered").toInt(), report.value("expected").toInt());
    expectHostAnswers();
}

// The first document navigates by itself; what the host sends meanwhile is for the first document
// and must not reach a function of the same name in the next one.
TEST_F(WebEngineHostileTest, MessagesForADocumentThatNavigatedAwayNeverReachTheNextOne)
{
    const QString next = writePage(QStringLiteral("next.html"), QStringLiteral(R"(
var got = [];
window.app = { onData: function (v) { got.push(v); if (v === 'for next') report({ stage: 'next', got: got }); } };
settle(pivra.call('echo', {})).then(function (r) { report({ stage: 'connected', answer: r }); });
)"));
    load(QStringLiteral(R"(
window.app = { onData: function () {}, go: function (url) { location.href = url; } };
report({ stage: 'first' });
)"));
    ASSERT_TRUE(waitForReports(1));
    ASSERT_TRUE(backend()->isPageReady());

    QTimer forFirst;
    int sent = 0;
    QObject::connect(&forFirst, &QTimer::timeout, [&] {
        m_api->callbackToJS(QStringLiteral("app.onData"), QStringLiteral("\"for first\""));
        ++sent;
    });
    bool notReadyMeanwhile = false;
    // From here on what is sent is for the next document.
    QMetaObject::Connection connected
        = QObject::connect(backend(), &KxWebEngineBackend::pageConnected, [&] { forFirst.stop(); });
    QObject::connect(backend(), &KxWebEngineBackend::pageDisconnected, [&] { notReadyMeanwhile = true; });
    m_api->callbackToJS(QStringLiteral("app.go"), text(next));
    forFirst.start(2);

    const auto reported = [&](const char* stage) {
        return pivratest::waitFor(
            [&] {
                for (const QJsonObject& r : m_api->reports)
                    if (r.value("stage") == stage)
                        return true;
                return false;
            },
            kTimeoutMs);
    };
    // Once the next document's own script has run, a message for it arrives.
    ASSERT_TRUE(reported("connected"));
    m_api->callbackToJS(QStringLiteral("app.onData"), QStringLiteral("\"for next\""));
    ASSERT_TRUE(reported("next"));
    QObject::disconnect(connected);
    EXPECT_GT(sent, 0);
    EXPECT_TRUE(notReadyMeanwhile);
    for (const QJsonObject& r : m_api->reports) {
        if (r.value("stage") == "connected") {
            EXPECT_EQ(json(r.value("answer")), R"({"answer":{"callstatus":"ok"},"ok":true})");
        }
        if (r.value("stage") == "next") {
            EXPECT_EQ(json(r.value("got")), R"(["for next"])");
        }
    }
    EXPECT_EQ(m_container->currentUrl().toString(), next);
}

// A page may skip the script and speak the channel's protocol itself: it learns the bridge's
// methods, then posts bad calls, bad arguments and bad messages.
TEST_F(WebEngineHostileTest, PageSpeakingTheChannelProtocolDirectlyGetsAnswersOrNothing)
{
    load(QString::fromLatin1(kPingBack) + QStringLiteral(R"(
var transport = null, replies = {}, nextId = 1000;
// The transport itself refuses some texts by throwing.
function send(message) {
    try { transport.send(typeof message === 'string' ? message : JSON.stringify(message)); } catch (e) {}
}
function request(message) {
    message.id = nextId++;
    return new Promise(function (resolve) { replies[message.id] = resolve; send(message); });
}
function start() {
    if (!(window.qt && qt.webChannelTransport)) { setTimeout(start, 10); return; }
    transport = qt.webChannelTransport;
    var previous = transport.onmessage;
    transport.onmessage = function (m) {
        var d = JSON.parse(m.data);
        if (replies[d.id]) { replies[d.id](d.data); delete replies[d.id]; return; }
        if (previous) previous(m);
    };
    request({ type: 3 }).then(function (objects) {
        var methods = {};
        objects.pivraBridge.methods.forEach(function (m) { methods[m[0]] = m[1]; });
        function invoke(name, args) {
            return request({ type: 6, object: 'pivraBridge', method: methods[name], args: args });
        }
        send('not json');
        send('[' .repeat(100000));
        send('['.repeat(100000) + ']'.repeat(100000));
        send({ type: 6, object: 'pivraBridge', method: methods.post, args: [nest(100000)] });
        send({ type: 6, object: 'pivraBridge', method: 99999, args: [] });
        send({ type: 6, object: 'nothing', method: 0, args: [] });
        var deep = JSON.stringify({ method: 'echo', id: 5, params: { v: nest(300) } });
        // Arguments the channel cannot convert get no reply at all.
        send({ type: 6, object: 'pivraBridge', method: methods.post, args: ['mine', 'not an array'], id: 1 });
        send({ type: 6, object: 'pivraBridge', method: methods.post, args: [], id: 2 });
        Promise.all([
            invoke('post', ['no such document', [1, '{"method":"echo","id":1}']]),
            invoke('ready', ['mine']),
            invoke('post', ['mine', [5, deep, 6, { not: 'a text' }, 'seven', '{"method":"echo"}',
                                     10, '{\x27method\x27:\x27echo\x27}', 11, '{\x27method', 8]]),
            invoke('post', ['mine', [-1]])
        ]).then(function (answers) {
            // The script's own calls now go under a token that is no more: report under the page's.
            var call = JSON.stringify({ method: 'report', id: 9, params: { answers: answers } });
            invoke('post', ['mine', [9, call]]);
        });
    });
}
start();
)"));
    ASSERT_TRUE(waitForReports(1));
    const QJsonArray answers = m_api->reports[0].value(QStringLiteral("answers")).toArray();
    ASSERT_EQ(answers.size(), 4);
    const auto error = [](const char* message) {
        return text(QJsonObject { { "callstatus", "error" }, { "errormsg", message } });
    };
    const QString ok = QStringLiteral(R"({"callstatus":"ok"})");
    EXPECT_EQ(json(answers[0]), json(QJsonArray { "no such document", 1, error("invalid call: unknown document") }));
    EXPECT_EQ(json(answers[2]),
        json(QJsonArray { "mine", 5, error("invalid call: call is not JSON"), 6,
            error("invalid call: call is not a text"), -1, ok, 10, ok, 11, error("invalid call: call is not JSON"), 8,
            error("invalid call: call is not a text") }));
    EXPECT_EQ(json(answers[3]), json(QJsonArray { "mine", -1, error("invalid call: call is not a text") }));
    // The page took the channel over under its own token: the host answers it, the script no more.
    EXPECT_TRUE(backend()->isPageReady());
}

// Many calls of 1 KB: the host keeps nothing of them.
TEST_F(WebEngineHostileTest, ManyCallsLeaveNothingBehind)
{
    control::setPageMessageHistoryLimit(0);
    load(QString::fromLatin1(kPingBack) + QStringLiteral(R"(
var payload = { s: 'x'.repeat(1024) };
function round(n) {
    var calls = [];
    for (var i = 0; i < 1000; ++i)
        calls.push(pivra.call('echo', payload));
    return Promise.all(calls).then(function () { return n > 1 ? round(n - 1) : null; });
}
round(5).then(function () { report({ stage: 'warm' }); });
window.run = function () { round(40).then(function () { report({ stage: 'done' }); }); };
)"));
    ASSERT_TRUE(waitForReports(1));
    const qint64 before = residentBytes();
    m_container->sendToPage({ KxPageMessage::Callback, -1, QStringLiteral("run"), QStringLiteral("null") });
    ASSERT_TRUE(waitForReports(2));
    const qint64 grown = residentBytes() - before;
    EXPECT_LT(grown, 40LL * 1024 * 1024) << grown / 1024 << " KiB more after 40,000 calls";
    EXPECT_TRUE(m_container->pageMessages().isEmpty());
    expectHostAnswers();
}

} // namespace

#include "kxwebenginehostiletest.moc"
