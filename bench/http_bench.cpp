#include "control/webviewcontrol.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxwebviewcontainer.h"
#include "services/khttpaccesssseventsaccess.h"
#include "services/kpivracommonhttpaccess.h"
#include "storestub/storestubserver.h"
#include "support/fedreply.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"

#include "benchratioreporter.h"
#include "benchwait.h"

#include <benchmark/benchmark.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

QByteArray jsonLikeText(int size)
{
    QByteArray text;
    for (int n = 0; text.size() < size; ++n)
        text
            += "{\"id\":" + QByteArray::number(n) + ",\"name\":\"item-" + QByteArray::number(n * 7919 % 10007) + "\"},";
    text.resize(size);
    return text;
}

QByteArray zlibCompressed(const QByteArray& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<int>(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
        static_cast<uLong>(plain.size()), Z_BEST_SPEED);
    out.resize(static_cast<int>(size));
    return out;
}

const int kInflatedSize = 8 * 1024 * 1024;

void BM_ExchangeInflate(benchmark::State& state)
{
    const QByteArray body = zlibCompressed(jsonLikeText(kInflatedSize));
    for (auto _ : state) {
        QByteArray out;
        benchmark::DoNotOptimize(KPivraCommonHttpAccess::inflateBody(body, out, 1LL << 30));
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * kInflatedSize);
}
BENCHMARK(BM_ExchangeInflate)->Unit(benchmark::kMillisecond);

// Anchor: zlib's one-call inflation into a buffer of the known size.
void BM_ZlibUncompress(benchmark::State& state)
{
    const QByteArray body = zlibCompressed(jsonLikeText(kInflatedSize));
    for (auto _ : state) {
        QByteArray out(kInflatedSize, Qt::Uninitialized);
        uLongf size = kInflatedSize;
        benchmark::DoNotOptimize(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size())));
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * kInflatedSize);
}
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

QByteArray eventStream(int events)
{
    QByteArray text;
    for (int i = 0; i < events; ++i)
        text += "event: message\nid: " + QByteArray::number(i) + "\ndata: {\"n\":" + QByteArray::number(i)
            + ",\"text\":\"some event text of the stream\"}\n\n";
    return text;
}

const int kEvents = 20000;

void BM_EventLineCollection(benchmark::State& state)
{
    const QByteArray text = eventStream(kEvents);
    for (auto _ : state) {
        QStringList events;
        // A reply that hands out the prepared bytes, so only the line collection is measured.
        auto* reply = new pivratest::FedReply;
        KHttpAccessSSEventsAccess access(events, reply, QString(), QString(), 0);
        reply->feed(text);
        benchmark::DoNotOptimize(events.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_EventLineCollection)->Unit(benchmark::kMillisecond);

// Anchor: splitting the same bytes at line ends and decoding the data lines, without a device.
void BM_PlainLineSplit(benchmark::State& state)
{
    const QByteArray text = eventStream(kEvents);
    for (auto _ : state) {
        QStringList events;
        const char* p = text.constData();
        const char* end = p + text.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!nl)
                break;
            if (nl - p >= 5 && std::memcmp(p, "data:", 5) == 0)
                events.append(QString::fromUtf8(p + 5, static_cast<int>(nl + 1 - p - 5)));
            p = nl + 1;
        }
        benchmark::DoNotOptimize(events.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMillisecond);

using BenchApi = pivratest::StubJsApi;

storestub::StoreStubServer* g_server = nullptr;

// A page's GET through the library, answered to the page. The call text comes ready, as from the
// page, and the answer is heard as it goes out: neither the test helpers that build calls nor those
// that keep messages are part of it.
class PageGet {
public:
    PageGet()
        : m_api(&m_container, nullptr)
    {
        Json::Value call(Json::objectValue);
        call["method"] = "httpGet";
        call["params"]["url"] = g_server->url(QStringLiteral("/http/echo")).toStdString();
        call["params"]["callback"] = "onAnswer";
        call["id"] = 1;
        m_callText = JsonHelper::jsonValueToString(call);
        QObject::connect(&m_container, &KxWebViewContainer::pageMessageSent, [this](const KxPageMessage& message) {
            if (message.kind == KxPageMessage::Callback || message.kind == KxPageMessage::RawCallback)
                m_answered = true;
        });
    }

    bool run()
    {
        m_answered = false;
        m_container.postFromPage(m_callText, 1);
        return pivrabench::waitFor([this] { return m_answered; }, 10000);
    }

private:
    KxWebViewContainer m_container;
    BenchApi m_api;
    QString m_callText;
    bool m_answered = false;
};

// Anchor: the same GET through a bare access manager. It carries the two header lines the page's
// request gets (the library's and the account's), so that the server echoes the same answer to both
// and its work and the answer's size are no part of the ratio.
class RawGet {
public:
    bool run()
    {
        QNetworkRequest request(m_url);
        request.setRawHeader("X-Requested-With", "XMLHttpRequest");
        request.setRawHeader("X-Pivra-Decorated", "GET");
        std::unique_ptr<QNetworkReply> reply(m_manager.get(request));
        if (!pivrabench::waitFor([&] { return reply->isFinished(); }, 10000))
            return false;
        benchmark::DoNotOptimize(reply->readAll());
        return true;
    }

private:
    QNetworkAccessManager m_manager;
    const QUrl m_url { g_server->url(QStringLiteral("/http/echo")) };
};

void BM_PageHttpGet(benchmark::State& state)
{
    PageGet get;
    for (auto _ : state) {
        if (!get.run())
            state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_PageHttpGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawManagerGet(benchmark::State& state)
{
    RawGet get;
    for (auto _ : state) {
        if (!get.run())
            state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_RawManagerGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The two GETs in turn, each timed on its own, so that both meet the same state of the machine; each
// repetition keeps the ratio of its two sums.
std::vector<double> g_pairedRatios;

void BM_PageAndRawGetInTurn(benchmark::State& state)
{
    PageGet page;
    RawGet raw;
    std::chrono::steady_clock::duration pageTime {};
    std::chrono::steady_clock::duration rawTime {};
    bool pageFirst = true;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const bool isPage = (i == 0) == pageFirst;
            if (!(isPage ? page.run() : raw.run()))
                state.SkipWithError("no answer");
            (isPage ? pageTime : rawTime) += std::chrono::steady_clock::now() - start;
        }
        pageFirst = !pageFirst;
    }
    if (rawTime.count() > 0)
        g_pairedRatios.push_back(static_cast<double>(pageTime.count()) / static_cast<double>(rawTime.count()));
}
BENCHMARK(BM_PageAndRawGetInTurn)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
    // Nothing is kept of what is sent to the page, as in the product.
    control::setPageMessageHistoryLimit(0);
    KVeskApplication app(argc, argv);
    pivratest::TestRoot root;
    pivratest::installStoreModules();
    storestub::StoreStubServer server;
    if (!server.start())
        return 1;
    g_server = &server;

    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_ExchangeInflate", "BM_ZlibUncompress");
    reporter.printRatio("BM_EventLineCollection", "BM_PlainLineSplit");
    reporter.printRatio("BM_PageHttpGet", "BM_RawManagerGet");
    if (!g_pairedRatios.empty())
        std::printf("ratio page httpGet / raw manager GET, in turn (median of %zu runs): %.2f\n", g_pairedRatios.size(),
            pivrabench::median(g_pairedRatios));
    benchmark::Shutdown();
    return 0;
}
