#include "qlolite/kxwebviewcontainer.h"
#include "services/khttpaccesssseventsaccess.h"
#include "services/kpivracommonhttpaccess.h"
#include "storestub/storestubserver.h"
#include "support/fedreply.h"
#include "support/stubjsapi.h"
#include "support/testenvironment.h"
#include "veskara/kveskapplication.h"

#include "benchratioreporter.h"

#include <benchmark/benchmark.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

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

// Runs the event loop until done() holds, woken by each event rather than polling in sleeps, so
// both GETs below wait alike and the wait adds no fixed step to either. Gives up after timeoutMs.
bool waitOnEvents(const std::function<bool()>& done, int timeoutMs)
{
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(timeoutMs);
    while (!done()) {
        if (expired)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_PageHttpGet(benchmark::State& state)
{
    KxWebViewContainer container;
    BenchApi api(&container, nullptr);
    const QString params
        = QStringLiteral("{\"url\":\"%1\",\"callback\":\"onAnswer\"}").arg(g_server->url(QStringLiteral("/http/echo")));
    for (auto _ : state) {
        container.takePageMessages();
        container.callFromPage(QStringLiteral("httpGet"), params);
        if (!waitOnEvents([&] { return !container.pageCallbacks().isEmpty(); }, 10000))
            state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_PageHttpGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Anchor: the same GET through a bare access manager. It carries the two header lines the page's
// request gets (the library's and the account's), so that the server echoes the same answer to both
// and its work and the answer's size are no part of the ratio.
void BM_RawManagerGet(benchmark::State& state)
{
    QNetworkAccessManager manager;
    const QUrl url(g_server->url(QStringLiteral("/http/echo")));
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setRawHeader("X-Requested-With", "XMLHttpRequest");
        request.setRawHeader("X-Pivra-Decorated", "GET");
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        if (!waitOnEvents([&] { return reply->isFinished(); }, 10000))
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(reply->readAll());
    }
}
BENCHMARK(BM_RawManagerGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    pivratest::prepareProcessEnvironment();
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
    benchmark::Shutdown();
    return 0;
}
