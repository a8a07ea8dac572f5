/*
 * Times one empty task with its reply, posted through KThreadRunnerRegistry and, as the anchor,
 * through QThreadPool with a queued call back. Both benchmarks keep one task in flight and run the
 * main thread's event loop until a flag is set, so they measure latency, not throughput. After the
 * ratio is printed, main calls releaseAll() while the application object still exists.
 */
#include "base/legacy/thread/kthreadrunnerregistry.h"

#include "benchratioreporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdio>
#include <map>
#include <string>

using pivra::base::KThreadRunner;
using pivra::base::KThreadRunnerRegistry;

namespace {

const KThreadTaskLocation kHere("threadrunner_bench", __FILE__, __LINE__);

// Runs the event loop until the reply came back.
void waitForReply(const bool& replied)
{
    // A plain bool is enough because the replies set it on this thread, from inside processEvents.
    while (!replied)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// post() to the "default" runner with a reply on this thread.
void BM_PostWithReply(benchmark::State& state)
{
    // Fetched before the loop, so a first-use cost stays out of the timed rounds.
    KThreadRunnerRegistry::runner(QStringLiteral("default"));
    for (auto _ : state) {
        bool replied = false;
        KThreadRunnerRegistry::post(
            KThreadRunner::Default, [](const volatile bool&) {}, kHere,
            [&replied](const volatile bool&) { replied = true; });
        waitForReply(replied);
    }
}
BENCHMARK(BM_PostWithReply)->UseRealTime();

// The anchor: QThreadPool runs the task, a queued invokeMethod brings the reply back.
void BM_ThreadPoolWithQueuedReply(benchmark::State& state)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    QObject* app = QCoreApplication::instance();
    for (auto _ : state) {
        bool replied = false;
        pool->start([app, &replied]() {
            // With app as context the inner lambda runs on the main thread.
            QMetaObject::invokeMethod(
                app, [&replied]() { replied = true; }, Qt::QueuedConnection);
        });
        waitForReply(replied);
    }
}
BENCHMARK(BM_ThreadPoolWithQueuedReply)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pivrabench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_PostWithReply", "BM_ThreadPoolWithQueuedReply");
    KThreadRunnerRegistry::releaseAll();
    return 0;
}
