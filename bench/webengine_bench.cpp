// window.pivra.call against a plain QWebChannel object in one page of the real engine: sequential
// round trips and pipelined calls (1,000 in flight), both answered with the same 1 KB object. The
// page times each round itself; the benchmarks report those times.
#include "benchratioreporter.h"
#include "benchwait.h"

#include "control/webviewcontrol.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxcommonjsapi.h"
#include "qlolite/kxwebviewcontainer.h"
#include "qlolite/kxwebviewjscontext.h"
#include "qlolite/webengine/kxwebenginebackend.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QWebEnginePage>

#include <memory>
#include <vector>

namespace {

const int kSequentialCalls = 200;
const int kPipelinedCalls = 1000;

class BenchApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }
    double elapsedMs = -1;
    double plainMs = 0;

public slots:
    void echo(KxWebViewJSContext& ctx)
    {
        ctx.result()["callstatus"] = "ok";
        ctx.result()["data"] = m_data;
    }
    void report(KxWebViewJSContext& ctx)
    {
        elapsedMs = ctx.params()["ms"].asDouble();
        plainMs = ctx.params()["plainMs"].asDouble();
    }

private:
    std::string m_data = std::string(1000, 'a');
};

// The plain tool: a channel object whose slot answers the same object, so that both pages get the
// answer as an object.
class PlainEcho : public QObject {
    Q_OBJECT
public:
    QJsonObject answer { { "callstatus", "ok" }, { "data", QString(1000, QLatin1Char('a')) } };

public slots:
    QJsonObject echo(const QJsonObject& params)
    {
        Q_UNUSED(params)
        return answer;
    }
};

const char* const kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="qwebchannel.js"></script><script>
var params = { text: 'p'.repeat(1000) };
var plain = null;
// Both take the same argument object with every call.
function plainCall() { return new Promise(function (resolve) { plain.echo(params, resolve); }); }
function pivraCall() { return pivra.call('echo', params); }
function sequential(call, n) {
    var start = performance.now();
    function next(i) { return i < n ? call().then(function () { return next(i + 1); }) : Promise.resolve(); }
    return next(0).then(function () { return performance.now() - start; });
}
function pipelined(call, n) {
    var start = performance.now();
    var calls = [];
    for (var i = 0; i < n; ++i)
        calls.push(call());
    return Promise.all(calls).then(function () { return performance.now() - start; });
}
// A page client of its own beside the bridge's, on the same transport. Each message is read once
// and handed to the client it is for: answers to the client that waits for them, signals to the
// client of the object that sent them.
function startPlain() {
    var transport = qt.webChannelTransport;
    var bridgeHandler = transport.onmessage;
    var plainChannel = new QWebChannel(transport, function (channel) {
        plain = channel.objects.plainEcho;
        pivra.call('report', { ms: 0 });
    });
    var plainHandler = transport.onmessage;
    transport.onmessage = function (m) {
        var data = JSON.parse(m.data);
        var forPlain = data.type === 10 ? plainChannel.execCallbacks[data.id] !== undefined
                                        : data.object === 'plainEcho';
        (forPlain ? plainHandler : bridgeHandler)({ data: data });
    };
}
// Blocks of calls of the two in turn, so that both meet the same state of the machine.
function inTurn(block, blocks) {
    var times = { pivra: 0, plain: 0 };
    var calls = { pivra: pivraCall, plain: plainCall };
    function next(k) {
        if (k >= blocks)
            return Promise.resolve();
        var order = k % 2 ? ['plain', 'pivra'] : ['pivra', 'plain'];
        return block(calls[order[0]]).then(function (ms) {
            times[order[0]] += ms;
            return block(calls[order[1]]);
        }).then(function (ms) {
            times[order[1]] += ms;
            return next(k + 1);
        });
    }
    return next(0).then(function () { return times; });
}
window.run = function (what) {
    if (what.indexOf('InTurn') > 0) {
        var turns = what === 'sequentialInTurn'
            ? inTurn(function (call) { return sequential(call, 10); }, %1 / 10)
            : inTurn(function (call) { return pipelined(call, %2); }, 4);
        turns.then(function (times) { pivra.call('report', { ms: times.pivra, plainMs: times.plain }); });
        return;
    }
    var call = what.indexOf('pivra') === 0 ? pivraCall : plainCall;
    var round = what.indexOf('Sequential') > 0 ? sequential(call, %1) : pipelined(call, %2);
    round.then(function (ms) { pivra.call('report', { ms: ms }); });
};
pivra.call('echo', {}).then(startPlain);
</script></head><body>bench</body></html>
)";

struct Page {
    QTemporaryDir folder;
    storestub::StoreStubServer server;
    std::unique_ptr<KxWebViewContainer> container;
    BenchApi* api = nullptr;
    PlainEcho plain;
};

Page* g_page = nullptr;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool openPage(Page& page)
{
    KxWebEngineBackend::install();
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!page.folder.isValid() || !channelScript.open(QIODevice::ReadOnly)
        || !writeFile(QDir(page.folder.path()).filePath(QStringLiteral("qwebchannel.js")), channelScript.readAll())
        || !writeFile(QDir(page.folder.path()).filePath(QStringLiteral("index.html")),
            QString::fromLatin1(kPage).arg(kSequentialCalls).arg(kPipelinedCalls).toUtf8())
        || !page.server.mount(QStringLiteral("/page"), page.folder.path()) || !page.server.start())
        return false;
    page.container.reset(new KxWebViewContainer);
    page.api = new BenchApi(page.container.get());
    auto* backend = dynamic_cast<KxWebEngineBackend*>(page.container->backend());
    if (!backend)
        return false;
    backend->page()->webChannel()->registerObject(QStringLiteral("plainEcho"), &page.plain);
    page.container->resize(320, 200);
    page.container->show();
    page.container->loadURL(QUrl(page.server.url(QStringLiteral("/page/index.html"))));
    return pivrabench::waitFor([&] { return page.api->elapsedMs >= 0; }, 30000);
}

// Asks the page to run a round and waits for its report.
bool runOnPage(const char* what)
{
    g_page->api->elapsedMs = -1;
    g_page->container->sendToPage(
        { KxPageMessage::Callback, -1, QStringLiteral("run"), QStringLiteral("\"%1\"").arg(QLatin1String(what)) });
    return pivrabench::waitFor([] { return g_page->api->elapsedMs >= 0; }, 60000);
}

void pageRound(benchmark::State& state, const char* what, int calls)
{
    for (auto _ : state) {
        if (!runOnPage(what)) {
            state.SkipWithError("the page did not report");
            return;
        }
        state.SetIterationTime(g_page->api->elapsedMs / 1000.0);
    }
    state.SetItemsProcessed(state.iterations() * calls);
}

// Rounds of the two in turn; each repetition keeps the ratio of its two sums.
std::vector<double> g_inTurnRatios[2];

void roundsInTurn(benchmark::State& state, const char* what, std::vector<double>* ratios)
{
    double pivraMs = 0;
    double plainMs = 0;
    for (auto _ : state) {
        if (!runOnPage(what)) {
            state.SkipWithError("the page did not report");
            return;
        }
        pivraMs += g_page->api->elapsedMs;
        plainMs += g_page->api->plainMs;
        state.SetIterationTime((g_page->api->elapsedMs + g_page->api->plainMs) / 1000.0);
    }
    if (plainMs > 0)
        ratios->push_back(pivraMs / plainMs);
}

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
    control::setPageMessageHistoryLimit(0);
    QApplication app(argc, argv);
    Page page;
    if (!openPage(page)) {
        std::fprintf(stderr, "the bench page did not open\n");
        return 1;
    }
    g_page = &page;
    const struct {
        const char* name;
        int calls;
    } rounds[] = { { "pivraSequential", kSequentialCalls }, { "plainSequential", kSequentialCalls },
        { "pivraPipelined", kPipelinedCalls }, { "plainPipelined", kPipelinedCalls } };
    benchmark::RegisterBenchmark("BM_SequentialInTurn", roundsInTurn, "sequentialInTurn", &g_inTurnRatios[0])
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_PipelinedInTurn", roundsInTurn, "pipelinedInTurn", &g_inTurnRatios[1])
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    for (const auto& round : rounds) {
        const std::string name = std::string("BM_") + round.name;
        benchmark::RegisterBenchmark(name.c_str(), pageRound, round.name, round.calls)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per round: below 1 the bridge is the faster.
    reporter.printRatio("BM_pivraSequential", "BM_plainSequential");
    reporter.printRatio("BM_pivraPipelined", "BM_plainPipelined");
    const char* const inTurnNames[] = { "sequential", "pipelined" };
    for (int i = 0; i < 2; ++i) {
        if (!g_inTurnRatios[i].empty())
            std::printf("ratio pivra / plain %s, in turn (median of %zu runs): %.2f\n", inTurnNames[i],
                g_inTurnRatios[i].size(), pivrabench::median(g_inTurnRatios[i]));
    }
    return 0;
}

#include "webengine_bench.moc"
