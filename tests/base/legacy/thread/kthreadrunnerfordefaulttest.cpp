/*
 * Posts immediate and delayed tasks to a KThreadRunnerForDefault and checks on which thread, how
 * often and in what order they run, above all when the runner is destroyed. Destruction is timed,
 * since the destructor flushes pending delayed tasks on the worker but waits for it only a limited
 * time. Switches in the control namespace make the creation of posters or events fail, and its
 * count of living posters shows when a worker has ended. Results cross threads through atomics, a
 * mutex or semaphores.
 */
#include "base/legacy/thread/kthreadrunnerfordefault.h"
#include "control/threadcontrol.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

using pivra::base::KThreadRunnerForDefault;

namespace {

const KThreadTaskLocation kHere("kthreadrunnerfordefaulttest", __FILE__, __LINE__);
// A delay in milliseconds far beyond the waits in these tests, so a task posted with it can run
// only through the flush.
constexpr int kNever = 60000;

class DefaultRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The switch is shared by the whole process, so it is reset before and after each test;
        // left on, it would make posts in later tests fail.
        control::setThreadPosterCreationFails(false);
        runner = std::make_unique<KThreadRunnerForDefault>();
        ASSERT_TRUE(runner->init());
    }
    void TearDown() override { control::setThreadPosterCreationFails(false); }

    // Keeps the worker busy until the returned semaphore is released.
    std::shared_ptr<QSemaphore> blockWorker()
    {
        // Both semaphores are shared with the task, which may still hold them after the caller has
        // dropped its own reference. The wait on the second one makes sure the worker is inside
        // the task, not just about to start it, before the helper returns.
        auto release = std::make_shared<QSemaphore>();
        auto started = std::make_shared<QSemaphore>();
        runner->postTask(
            [release, started](const volatile bool&) {
                started->release();
                release->acquire();
            },
            kHere);
        EXPECT_TRUE(started->tryAcquire(1, 5000));
        return release;
    }

    qint64 destroyTimed()
    {
        QElapsedTimer clock;
        clock.start();
        runner.reset();
        return clock.elapsed();
    }

    std::unique_ptr<KThreadRunnerForDefault> runner;
};

TEST_F(DefaultRunnerTest, TasksRunOnOneWorkerThread)
{
    std::atomic<QThread*> first { nullptr };
    std::atomic<QThread*> second { nullptr };
    ASSERT_NE(runner->postTask([&first](const volatile bool&) { first = QThread::currentThread(); }, kHere), nullptr);
    ASSERT_NE(runner->postDelayTask([&second](const volatile bool&) { second = QThread::currentThread(); }, 10, kHere),
        nullptr);
    ASSERT_TRUE(pivratest::waitFor([&]() { return first && second; }));
    EXPECT_EQ(first.load(), second.load());
    EXPECT_NE(first.load(), QThread::currentThread());
    EXPECT_TRUE(runner->pendingTaskIds().isEmpty());
    EXPECT_LT(destroyTimed(), 1000) << "nothing was pending, there is nothing to wait for";
}

TEST_F(DefaultRunnerTest, DestructionFlushesPendingDelayedTasksOnceInIdOrder)
{
    QMutex mutex;
    QStringList order;
    QList<QThread*> threads;
    QStringList ids;
    for (int i = 0; i < 4; ++i) {
        // The id of the new task is found by comparing the pending ids before and after the post;
        // exactly one must have been added.
        const QStringList before = runner->pendingTaskIds();
        runner->postDelayTask(
            [&, i](const volatile bool& cancelled) {
                EXPECT_FALSE(cancelled);
                QMutexLocker lock(&mutex);
                order << QString::number(i);
                threads << QThread::currentThread();
            },
            kNever, kHere);
        QStringList after = runner->pendingTaskIds();
        for (const QString& id : before)
            after.removeOne(id);
        ASSERT_EQ(after.size(), 1);
        ids << after.front();
    }
    QStringList expected;
    QStringList sortedIds = ids;
    // The flush order is expected to follow the ids compared as strings, not the order of posting.
    // Were the ids b, a, d, c for tasks 0 to 3, sorting gives a, b, c, d and the expected order 1,
    // 0, 3, 2.
    sortedIds.sort();
    for (const QString& id : sortedIds)
        expected << QString::number(ids.indexOf(id));
    QThread* main = QThread::currentThread();

    EXPECT_LT(destroyTimed(), 1500);
    EXPECT_EQ(order, expected);
    for (QThread* thread : threads)
        EXPECT_NE(thread, main);
}

TEST_F(DefaultRunnerTest, ADelayedTaskTheFlushRanDoesNotRunAgain)
{
    std::atomic<int> runs { 0 };
    runner->postDelayTask(
        [&runs](const volatile bool&) {
            // A second run is counted and then returns, so a repeated task fails the check below
            // without sleeping and processing events again.
            if (++runs > 1)
                return;
            // Run by the flush: its own timer comes due meanwhile and fires right here on the worker,
            // while the runner still exists.
            QThread::msleep(150);
            QCoreApplication::processEvents();
        },
        30, kHere);
    // Destroyed right after the post, so the flush gets to the task before its 30 ms are up. The
    // task then sleeps 150 ms, which makes the timer overdue by the time it processes events.
    runner.reset();
    EXPECT_EQ(runs, 1);
}

// A task longer than the limit (a file hash, say) keeps running after the destructor returned,
// and ends without touching the runner; the flush queued behind it never runs.
TEST_F(DefaultRunnerTest, TheWaitEndsAfter1500MsWhateverRunsAndTheRemainingTasksAreLost)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> taskEnded { false };
    // The worker has to be blocked before the other two tasks are posted, otherwise they could run
    // before the destructor starts.
    auto release = blockWorker();
    runner->postTask([&taskEnded](const volatile bool&) { taskEnded = true; }, kHere);
    runner->postDelayTask([&runs](const volatile bool&) { ++runs; }, kNever, kHere);
    // Frees the worker in any case, so that a destructor waiting for it cannot hang the test.
    QSemaphore stopReleaser;
    std::unique_ptr<QThread> releaser(QThread::create([&stopReleaser, release]() {
        stopReleaser.tryAcquire(1, 6000);
        release->release();
    }));
    releaser->start();

    const qint64 elapsed = destroyTimed();
    // Sent only after the time was taken, so the worker stays blocked during the whole destructor.
    // A destructor that waited for the task would take about 6 seconds, well above the upper bound
    // of 2500 ms.
    stopReleaser.release();
    releaser->wait();

    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 2500) << "the destructor waited for the running task";
    // The worker must have ended before the two flags are read, or a late task could still change
    // them, and before the locals it refers to go away.
    EXPECT_TRUE(pivratest::waitFor([]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return control::livingThreadPosters() == 0;
    })) << "the worker did not end after its task";
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(taskEnded) << "a task queued behind the busy one ran after the runner was gone";
}

TEST_F(DefaultRunnerTest, WithoutAPosterTasksAreDroppedAndNothingIsKept)
{
    // Turned on after init() has succeeded, yet both posts must return null and leave no id
    // behind.
    control::setThreadPosterCreationFails(true);
    std::atomic<int> runs { 0 };
    EXPECT_EQ(runner->postTask([&runs](const volatile bool&) { ++runs; }, kHere), nullptr);
    EXPECT_EQ(runner->postDelayTask([&runs](const volatile bool&) { ++runs; }, 1, kHere), nullptr);
    EXPECT_TRUE(runner->pendingTaskIds().isEmpty());
    EXPECT_LT(destroyTimed(), 1000);
    EXPECT_EQ(runs, 0);
}

TEST_F(DefaultRunnerTest, WithoutAnEventTheDestructorDoesNotBlockOnIt)
{
    control::setEventCreationFails(true);
    // A second runner is made while event creation fails and replaces the one from SetUp(). The
    // switch is off again before the post and the timed destruction.
    runner = std::make_unique<KThreadRunnerForDefault>();
    EXPECT_TRUE(runner->init());
    control::setEventCreationFails(false);
    runner->postDelayTask([](const volatile bool&) {}, kNever, kHere);
    EXPECT_LT(destroyTimed(), 1000);
}

TEST_F(DefaultRunnerTest, ReleasedByItsOwnTaskItFlushesWithoutWaitingForItself)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> released { false };
    // The fixture gives up ownership here because the task deletes the runner; TearDown() or the
    // fixture would otherwise delete it a second time.
    KThreadRunnerForDefault* raw = runner.release();
    raw->postDelayTask([&runs](const volatile bool&) { ++runs; }, kNever, kHere);
    QElapsedTimer clock;
    clock.start();
    raw->postTask(
        [raw, &released](const volatile bool&) {
            // The destructor runs on the worker itself, where waiting for the worker would block
            // for good or until the limit. The flag is set after the delete, so the test goes on
            // only once the flush is done, and it does not touch the runner.
            delete raw;
            released = true;
        },
        kHere);
    ASSERT_TRUE(pivratest::waitFor([&released]() { return released.load(); }));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(control::livingThreadPosters(), 0);
    // The worker's QThread object is deleted through this thread's event loop.
    pivratest::waitFor(
        []() {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The condition is never met, so the loop keeps turning for the full 300 ms; the
            // result is ignored.
            return false;
        },
        300);
}

} // namespace
