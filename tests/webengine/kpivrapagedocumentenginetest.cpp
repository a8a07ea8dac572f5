#include "control/eventstreamcontrol.h"
#include "control/kpivrabasecontrol.h"
#include "control/recorder.h"
#include "control/resourcehandlercontrol.h"
#include "control/userinfocontrol.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/httpexchangeendpoints.h"
#include "storestub/storestubserver.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>

namespace {

constexpr int kTimeoutMs = 30000;

using ReportingApi = pivratest::ReportingJsApi;

// One page for both origins. It records every error and everything its page functions receive,
// and hops to the other origin with calls in flight until no hops are left. The first page starts
// a slow request, an account query and a download and registers a push function; the last one
// waits for "app.finish" and then reports.
const char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
var errors = [];
window.addEventListener('error', function (e) { errors.push(String(e.message)); });
window.addEventListener('unhandledrejection', function (e) { errors.push('rejected: ' + e.reason); });
var got = [];
function keep(name) {
    return function (value) {
        got.push({ name: name, value: value });
        pivra.call('report', { stage: 'got', got: got });
    };
}
window.app = { onHttp: keep('onHttp'), onAccount: keep('onAccount'), onPush: keep('onPush') };
window.onDownloadProgress = keep('onDownloadProgress');
window.onDownloadSuccess = keep('onDownloadSuccess');
window.onDownloadError = keep('onDownloadError');
var query = new URLSearchParams(location.search);
var hops = Number(query.get('hops'));
function burst() {
    for (var i = 0; i < 40; ++i)
        pivra.call('getMatchParams', { i: i });
}
function hop() {
    var next = query.get('other') + '?hops=' + (hops - 1) + '&other='
        + encodeURIComponent(location.origin + location.pathname);
    pivra.call('report', { stage: 'hop', errors: errors, got: got });
    burst();
    location.href = next;
    burst();
}
window.app.finish = function () {
    pivra.call('report', { stage: 'done', errors: errors, got: got });
};
pivra.call('getMatchParams', {}).then(function () {
    if (query.get('first') === '1') {
        return Promise.all([
            pivra.call('registPushUIEventHandler', { handler: 'app.onPush' }),
            pivra.call('httpGet', { url: query.get('slow'), callback: 'app.onHttp', type: 'json' }),
            pivra.call('getUserAccountInfoState', {}, 'app.onAccount'),
            pivra.call('insertOnlineResource', { resType: 'icon', id: 'i1', resInfo: { name: 'n' } })
        ]);
    }
}).then(function () {
    if (hops > 0)
        hop();
    else
        pivra.call('report', { stage: 'last', errors: errors, got: got });
});
</script></head><body>page</body></html>
)";

// A page that, for every post it sends, first hands its own end of the channel a reply to that id
// under another document's token, and a reply to an id it never used, as the host's end does with
// the replies to the calls of the page shown before. Its own calls must still be answered, once.
const char kRepliesPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
var errors = [];
window.addEventListener('error', function (e) { errors.push(String(e.message)); });
var faked = 0;
var transport = window.qt && window.qt.webChannelTransport;
var send = transport.send.bind(transport);
transport.send = function (text) {
    send(text);
    var message = JSON.parse(text);
    if (message.method !== 'post' || typeof message.id !== 'number')
        return;
    faked += 2;
    var answers = ['some-other-document', 1, '{"callstatus":"ok"}'];
    transport.onmessage({ data: JSON.stringify({ type: 10, id: message.id, data: answers }) });
    transport.onmessage({ data: JSON.stringify({ type: 10, id: message.id + 7777777, data: answers }) });
};
var calls = [];
for (var i = 0; i < 30; ++i)
    calls.push(pivra.call('getMatchParams', { i: i }));
Promise.all(calls).then(function (answers) {
    pivra.call('report', { stage: 'replies', errors: errors, faked: faked, answers: answers.length,
                           first: answers[0] });
});
</script></head><body>page</body></html>
)";

// A page that opens an event stream and leaves or reads it when the test says so.
const char kStreamPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
window.app = { onEvents: function (events) { pivra.call('report', { stage: 'events', events: events }); } };
window.leave = function (url) { location.href = url; };
window.readStream = function (id) { pivra.call('sseRead', { session_id: id }, 'app.onEvents'); };
pivra.call('ssePost', { url: new URLSearchParams(location.search).get('stream') });
</script></head><body>stream</body></html>
)";

class PageDocumentEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pivratest::installStoreModules());
        KxWebEngineBackend::install();
        control::clearRecords();
        control::clearKpivrabase();
        control::clearResourceHandlers();
        // Not on disk yet, and never ready: the download's end is an event of its own.
        control::ResourceHandlerScript icon;
        icon.downloadParam.items.append(kpivraresnetwork::DownloadItem());
        control::setResourceHandlerScript(QStringLiteral("icon"), icon);
        ASSERT_TRUE(folder.isValid());
        QFile file(QDir(folder.path()).filePath(QStringLiteral("page.html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
        file.close();
        QFile replies(QDir(folder.path()).filePath(QStringLiteral("replies.html")));
        ASSERT_TRUE(replies.open(QIODevice::WriteOnly));
        replies.write(kRepliesPage);
        replies.close();
        QFile stream(QDir(folder.path()).filePath(QStringLiteral("stream.html")));
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
        stream.write(kStreamPage);
        stream.close();
        for (storestub::StoreStubServer* server : { &first, &second }) {
            ASSERT_TRUE(server->mount(QStringLiteral("/pages"), folder.path()));
            ASSERT_TRUE(server->start());
        }
        container = std::make_unique<KxWebViewContainer>();
        api = new ReportingApi(container.get(), nullptr);
    }
    void TearDown() override
    {
        container.reset();
        KxWebViewContainer::setBackendFactory(nullptr);
    }

    QList<QJsonObject> reportsAt(const char* stage) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& r : api->reports) {
            if (r.value("stage") == stage)
                found << r;
        }
        return found;
    }

    int droppedMessages() const
    {
        return control::findLogLines(QStringLiteral("KxWebViewContainer"), QStringLiteral("gone dropped")).size();
    }

    void runScript(const QString& script) const
    {
        static_cast<KxWebEngineBackend*>(container->backend())->page()->runJavaScript(script);
    }

    QTemporaryDir folder;
    storestub::StoreStubServer first;
    storestub::StoreStubServer second;
    std::unique_ptr<KxWebViewContainer> container;
    ReportingApi* api = nullptr;
};

TEST_F(PageDocumentEngineTest, LateAnswersOfAPageThatIsGoneReachNoOtherPage)
{
    const int hops = 6; // an even number: the last page is on the first origin again
    const QString slow = first.url(QStringLiteral("/http/delay?ms=1500&body=%7B%22late%22%3Atrue%7D"));
    QUrl start(first.url(QStringLiteral("/pages/page.html")));
    start.setQuery(
        QStringLiteral("first=1&hops=%1&slow=%2&other=%3")
            .arg(hops)
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(slow)),
                QString::fromLatin1(QUrl::toPercentEncoding(second.url(QStringLiteral("/pages/page.html"))))));
    container->resize(320, 200);
    container->show();
    container->loadURL(start);

    ASSERT_TRUE(pivratest::waitFor([&] { return !reportsAt("last").isEmpty(); }, kTimeoutMs));
    ASSERT_EQ(control::batchDownloadStarts().size(), 1);
    ASSERT_EQ(control::pendingUserInfoQueries().size(), 1);

    // What the first page started ends now that another page is shown: none of it may reach it.
    const QString task = control::batchDownloadStarts().last().taskId;
    control::emitBatchDownloadProgress(task, 50);
    control::emitBatchDownloadSuccess(task);
    ASSERT_TRUE(control::answerUserInfoQuery(0, QStringLiteral("logged_in")));
    // The push waits for a page that registers a function of its own; this one registers none.
    api->ensureNotifyJsActionAndData(QStringLiteral("notice"), QStringLiteral("{}"));
    // The slow answer is the last of the four.
    ASSERT_TRUE(pivratest::waitFor([&] { return droppedMessages() >= 4 || !reportsAt("got").isEmpty(); }, kTimeoutMs));
    EXPECT_EQ(reportsAt("got"), QList<QJsonObject>());
    api->callbackToJS(QStringLiteral("app.finish"), QStringLiteral("null"));
    ASSERT_TRUE(pivratest::waitFor([&] { return !reportsAt("done").isEmpty(); }, kTimeoutMs));

    QList<QJsonObject> seen = reportsAt("hop");
    EXPECT_EQ(seen.size(), hops);
    seen << reportsAt("done");
    for (const QJsonObject& r : qAsConst(seen)) {
        EXPECT_EQ(r.value("errors").toArray(), QJsonArray()) << QJsonDocument(r).toJson().toStdString();
        EXPECT_EQ(r.value("got").toArray(), QJsonArray()) << QJsonDocument(r).toJson().toStdString();
    }
    EXPECT_EQ(droppedMessages(), 4);
}

TEST_F(PageDocumentEngineTest, RepliesToAnotherDocumentsCallsAreLeftAlone)
{
    container->resize(320, 200);
    container->show();
    container->loadURL(QUrl(first.url(QStringLiteral("/pages/replies.html"))));
    ASSERT_TRUE(pivratest::waitFor([&] { return !reportsAt("replies").isEmpty(); }, kTimeoutMs));
    const QJsonObject report = reportsAt("replies").first();
    EXPECT_GT(report.value("faked").toInt(), 0);
    EXPECT_EQ(report.value("answers").toInt(), 30);
    EXPECT_EQ(report.value("first").toObject().value("errormsg"), "not support.") << "the page's own answer";
    EXPECT_EQ(report.value("errors").toArray(), QJsonArray()) << QJsonDocument(report).toJson().toStdString();
}

TEST_F(PageDocumentEngineTest, StreamsStayOpenWhileTheirDocumentStays)
{
    control::clearEventStreams();
    int loads = 0;
    QObject::connect(container.get(), &KxWebViewContainer::loadFinished, container.get(), [&loads] { ++loads; });
    QUrl page(first.url(QStringLiteral("/pages/stream.html")));
    page.setQuery(QStringLiteral("stream=")
        + QString::fromLatin1(QUrl::toPercentEncoding(first.url(QStringLiteral("/sse/stream?endless=1")))));
    container->resize(320, 200);
    container->show();

    // Following these links leaves the page where it is.
    const char* const stays[] = { "/http/nocontent", "/http/attachment" };
    QStringList opened;
    for (const char* path : stays) {
        container->loadURL(page);
        ASSERT_TRUE(
            pivratest::waitFor([&] { return control::eventStreamOpens().size() == opened.size() + 1; }, kTimeoutMs));
        // The stream of the page shown before went with it.
        EXPECT_EQ(control::eventStreamCloses(), opened) << path;
        opened << control::eventStreamOpens().last().sessionId;
        ASSERT_TRUE(pivratest::waitFor([] { return storestub::servedEventStreams() == 1; }, kTimeoutMs)) << path;

        const int loadsBefore = loads;
        runScript(QStringLiteral("leave('%1')").arg(first.url(QString::fromLatin1(path))));
        ASSERT_TRUE(pivratest::waitFor([&] { return loads > loadsBefore; }, kTimeoutMs)) << path;
        const int events = reportsAt("events").size();
        runScript(QStringLiteral("readStream('%1')").arg(opened.last()));
        ASSERT_TRUE(pivratest::waitFor([&] { return reportsAt("events").size() > events; }, kTimeoutMs)) << path;
        EXPECT_FALSE(reportsAt("events").last().value("events").toObject().value("data").toArray().isEmpty()) << path;
        EXPECT_EQ(control::eventStreamCloses().size(), opened.size() - 1) << path;
        EXPECT_EQ(storestub::servedEventStreams(), 1) << path;
    }

    // A link to another page ends the stream.
    runScript(QStringLiteral("leave('%1')").arg(second.url(QStringLiteral("/pages/page.html?hops=0"))));
    ASSERT_TRUE(pivratest::waitFor([] { return storestub::servedEventStreams() == 0; }, kTimeoutMs));
    EXPECT_EQ(control::eventStreamCloses(), opened);
}

} // namespace
