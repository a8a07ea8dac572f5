/*
 * Checks that runners requested before QCoreApplication exists are still let go at aboutToQuit: a
 * namespace-scope initializer makes the first registry request, then the test raises the signal by
 * hand and watches weak pointers and a delayed task.
 */
#include "base/legacy/thread/kthreadrunnerregistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWeakPointer>

#include <atomic>

using pivra::base::KThreadRunner;
using pivra::base::KThreadRunnerRegistry;

namespace {

const KThreadTaskLocation kHere("kthreadrunnerregistryearlytest", __FILE__, __LINE__);

// The registry is first used before the application object exists, as a static of another module
// may do.
const bool kAskedBeforeTheApplication = !KThreadRunnerRegistry::runner(QStringLiteral("ui")).isNull();

TEST(EarlyRegistryTest, QuitStillReleasesTheRunnersAndFlushesDelayedTasks)
{
    ASSERT_TRUE(kAskedBeforeTheApplication);
    QWeakPointer<KThreadRunner> ui = KThreadRunnerRegistry::runner(QStringLiteral("ui"));
    QWeakPointer<KThreadRunner> worker = KThreadRunnerRegistry::runner(QStringLiteral("default"));
    std::atomic<bool> flushed { false };
    // The delay of 60 seconds cannot pass within the test, so flushed turns true only if the
    // release itself runs the pending task.
    worker.toStrongRef()->postDelayTask([&flushed](const volatile bool&) { flushed = true; }, 60000, kHere);

    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(ui) << "the registry still holds the runner";
    EXPECT_FALSE(worker) << "the registry still holds the runner";
    EXPECT_TRUE(flushed);
}

} // namespace
