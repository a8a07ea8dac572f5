/*
 * Exercises the process-wide runner registry and its runners from several threads: which thread
 * runs a task and its reply, what a cancelled, refused or delayed post leaves behind, and how
 * receivers are notified. Tests post tasks that set atomics or release semaphores, then wait on
 * the main thread with pivratest::waitFor, during which queued replies can arrive. Since the
 * registry and the switches in control outlive one test, the RegistryTest fixture releases the
 * runners and waits for the count of living posters to fall to zero before the next test starts.
 */
#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "control/threadcontrol.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QWeakPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using pivra::base::KThreadRunner;
using pivra::base::KThreadRunnerRegistry;

namespace {

const KThreadTaskLocation kHere("kthreadrunnerregistrytest", __FILE__, __LINE__);

// Lets no late event of a test reach the next one.
void settle(int ms = 100)
{
    pivratest::waitFor([]() { return false; }, ms);
}

void fireAboutToQuit()
{
    // Raises the signal by name, without ending the application; slots connected directly have run
    // when this returns. Objects handed to deleteLater() would still wait for an event loop, so
    // their deletes are sent right after.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int entriesOf(const char* folder)
{
    // QDir::System is needed because the links in /proc/self/fd can point to pipes and sockets,
    // which a plain listing leaves out. Reading that folder opens a descriptor of its own, but
    // each count includes it, so differences between two counts stay right.
    return int(
        QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Polls without running the calling thread's event loop.
bool waitWithoutEvents(const std::function<bool()>& predicate)
{
    QDeadlineTimer deadline(10000);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QThread::msleep(1);
    }
    return true;
}

// Keeps what a runner delivers. The runner is handed a plain QObject, so it has to find
// threadRunnerNotify by name through the meta-object and read the threadrunner_sync property to
// choose a direct or a queued call; renaming either would cut the deliveries.
class RecordingReceiver : public QObject {
    Q_OBJECT
public:
    explicit RecordingReceiver(bool sync) { setProperty("threadrunner_sync", sync); }

    Q_INVOKABLE void threadRunnerNotify(const QVariantMap& message)
    {
        messages.append(message);
        if (onNotify)
            onNotify();
    }

    QList<QVariantMap> messages;
    std::function<void()> onNotify;
};

// What a slow receiver did, in order.
struct DeliveryLog {
    void add(const QString& step)
    {
        QMutexLocker lock(&mutex);
        steps << step;
    }
    QStringList all()
    {
        QMutexLocker lock(&mutex);
        return steps;
    }

    QMutex mutex;
    QStringList steps;
    QSemaphore entered;
};

// Called directly on the notifying thread; unregisters itself when destroyed.
class SlowReceiver : public QObject {
    Q_OBJECT
public:
    SlowReceiver(const QSharedPointer<KThreadRunner>& runner, const std::shared_ptr<DeliveryLog>& log)
        : m_runner(runner)
        , m_log(log)
    {
        setProperty("threadrunner_sync", true);
        runner->addReceiver(this);
    }
    ~SlowReceiver() override
    {
        // Must come first in the destructor: it has to block until a delivery running on another
        // thread has returned. The step is logged only afterwards, so "removed" ahead of "left"
        // would show that it did not wait.
        m_runner->removeReceiver(this);
        m_log->add(QStringLiteral("removed"));
    }

    Q_INVOKABLE void threadRunnerNotify(const QVariantMap&)
    {
        // A local reference keeps the log usable for the last step even if the object were
        // destroyed during the sleep, so a failing run reports the wrong order instead of touching
        // a dead member.
        const std::shared_ptr<DeliveryLog> log = m_log;
        log->add(QStringLiteral("entered"));
        log->entered.release();
        QThread::msleep(300);
        log->add(QStringLiteral("left"));
    }

private:
    QSharedPointer<KThreadRunner> m_runner;
    std::shared_ptr<DeliveryLog> m_log;
};

// Puts back what a test may have left in shared state. A failed ASSERT returns early and can leave
// poster creation switched off, so the switch is reset on both sides of a test.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { control::setThreadPosterCreationFails(false); }
    void TearDown() override
    {
        control::setThreadPosterCreationFails(false);
        KThreadRunnerRegistry::releaseAll();
        // Pending deletes of other runners' posters go through the event loop.
        EXPECT_TRUE(pivratest::waitFor([]() {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return control::livingThreadPosters() == 0;
        })) << "a poster was never released";
    }
};

struct NamedType {
    const char* name;
    int type;
};

class RegistryByNameTest : public RegistryTest, public testing::WithParamInterface<NamedType> { };

TEST_P(RegistryByNameTest, KnownNamesGiveOneRunnerOfTheirType)
{
    const NamedType param = GetParam();
    const QSharedPointer<KThreadRunner> first = KThreadRunnerRegistry::runner(QString::fromLatin1(param.name));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type(), param.type);
    EXPECT_EQ(first->typeName(), QString::fromLatin1(param.name));
    EXPECT_EQ(KThreadRunnerRegistry::runner(QString::fromLatin1(param.name)), first);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, RegistryByNameTest,
    testing::Values(
        NamedType { "default", 0 }, NamedType { "ui", 1 }, NamedType { "message", 2 }, NamedType { "new_thread", 3 }));

TEST_F(RegistryTest, UnknownTypesGiveNoRunnerAndDropTheTask)
{
    EXPECT_FALSE(KThreadRunnerRegistry::runner(QStringLiteral("worker")));
    EXPECT_FALSE(KThreadRunnerRegistry::runner(QString()));
    EXPECT_EQ(KThreadRunner::typeNameOf(7), QString());

    std::atomic<int> runs { 0 };
    const KThreadTaskFunction task = [&runs](const volatile bool&) { ++runs; };
    // A null canceller is how a refused post shows. The same function is passed to post() as task
    // and as reply, so the single counter would catch either of them running.
    EXPECT_EQ(KThreadRunnerRegistry::postTo(7, task, kHere), nullptr);
    EXPECT_EQ(KThreadRunnerRegistry::post(-1, task, kHere, task), nullptr);
    settle();
    EXPECT_EQ(runs, 0);
}

TEST_F(RegistryTest, ConcurrentRequestsForDefaultMakeOneRunner)
{
    constexpr int kThreads = 8;
    QSemaphore start;
    std::vector<QSharedPointer<KThreadRunner>> seen(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
        // All eight threads block on the semaphore until it is released eight times at once, which
        // makes their first requests overlap. Each writes its own element of a vector sized
        // beforehand, so no lock is needed, and thread->wait() returns before the elements are
        // read. The posted task makes the runner create its poster, so a second runner would also
        // show in the poster count.
        threads.emplace_back(QThread::create([&start, &seen, i]() {
            start.acquire();
            seen[size_t(i)] = KThreadRunnerRegistry::runner(QStringLiteral("default"));
            seen[size_t(i)]->postTask([](const volatile bool&) {}, kHere);
        }));
        threads.back()->start();
    }
    start.release(kThreads);
    for (auto& thread : threads)
        ASSERT_TRUE(thread->wait(5000));
    for (const auto& runner : seen) {
        ASSERT_TRUE(runner);
        EXPECT_EQ(runner, seen.front());
    }
    EXPECT_EQ(control::livingThreadPosters(), 1);
}

// Where the task and the reply of post() run, by runner type.
class PostReplyTest : public RegistryTest, public testing::WithParamInterface<int> { };

TEST_P(PostReplyTest, TaskRunsOnTheRunnerAndReplyOnThePostingThread)
{
    const int type = GetParam();
    QThread* main = QThread::currentThread();
    // Atomic because a worker may write it; replyThread and replied are plain since the reply is
    // expected on the main thread, which also reads them. For the UI type the task runs there too.
    std::atomic<QThread*> taskThread { nullptr };
    QThread* replyThread = nullptr;
    bool replied = false;
    const KThreadTaskCancellerPtr canceller = KThreadRunnerRegistry::post(
        type, [&taskThread](const volatile bool&) { taskThread = QThread::currentThread(); }, kHere,
        [&replyThread, &replied, &taskThread](const volatile bool& cancelled) {
            EXPECT_TRUE(taskThread.load()) << "the reply came before the task";
            EXPECT_FALSE(cancelled);
            replyThread = QThread::currentThread();
            replied = true;
        });
    ASSERT_NE(canceller, nullptr);
    ASSERT_TRUE(pivratest::waitFor([&replied]() { return replied; }));
    EXPECT_EQ(replyThread, main);
    if (type == KThreadRunner::UI)
        EXPECT_EQ(taskThread.load(), main);
    else
        EXPECT_NE(taskThread.load(), main);
}

INSTANTIATE_TEST_SUITE_P(Types, PostReplyTest,
    testing::Values(int(KThreadRunner::Default), int(KThreadRunner::UI), int(KThreadRunner::Message),
        int(KThreadRunner::NewThread)));

TEST_F(RegistryTest, ReplyComesBackToAWorkerThreadThatPosted)
{
    QThread poster;
    poster.start();
    QObject context;
    context.moveToThread(&poster);
    std::atomic<QThread*> replyThread { nullptr };
    // The functor runs in the thread that context lives in, so post() is called from the poster
    // thread and the reply needs that thread's event loop, which the default run() provides.
    QMetaObject::invokeMethod(&context, [&replyThread]() {
        KThreadRunnerRegistry::post(
            KThreadRunner::Default, [](const volatile bool&) {}, kHere,
            [&replyThread](const volatile bool&) { replyThread = QThread::currentThread(); });
    });
    ASSERT_TRUE(pivratest::waitFor([&replyThread]() { return replyThread.load() != nullptr; }));
    EXPECT_EQ(replyThread.load(), &poster);
    poster.quit();
    poster.wait();
}

TEST_F(RegistryTest, CancelledBeforeItRunsNeitherTaskNorReplyRuns)
{
    QSemaphore release;
    std::atomic<bool> blockerRunning { false };
    // The blocker occupies the default runner until release is raised, so the next post is still
    // queued when it is cancelled. The drained task is posted last: once it has run, the cancelled
    // one has had its turn, and settle() leaves time for a stray reply.
    KThreadRunnerRegistry::postTo(
        KThreadRunner::Default,
        [&release, &blockerRunning](const volatile bool&) {
            blockerRunning = true;
            release.acquire();
        },
        kHere);
    ASSERT_TRUE(pivratest::waitFor([&blockerRunning]() { return blockerRunning.load(); }));

    std::atomic<int> runs { 0 };
    const KThreadTaskCancellerPtr canceller = KThreadRunnerRegistry::post(
        KThreadRunner::Default, [&runs](const volatile bool&) { ++runs; }, kHere,
        [&runs](const volatile bool&) { ++runs; });
    ASSERT_NE(canceller, nullptr);
    canceller->cancel();
    release.release();

    std::atomic<bool> drained { false };
    KThreadRunnerRegistry::postTo(
        KThreadRunner::Default, [&drained](const volatile bool&) { drained = true; }, kHere);
    ASSERT_TRUE(pivratest::waitFor([&drained]() { return drained.load(); }));
    settle();
    EXPECT_EQ(runs, 0);
}

// The posting thread ends before the task finishes: its QThread either is deleted or has finished.
class EndedPosterTest : public RegistryTest, public testing::WithParamInterface<bool> { };

TEST_P(EndedPosterTest, ReplyIsDroppedWhenThePostingThreadEnded)
{
    const bool deleteThread = GetParam();
    QSemaphore finishTask;
    std::atomic<bool> taskDone { false };
    std::atomic<int> replies { 0 };
    // The created thread only posts and returns; it runs no event loop. The task waits on
    // finishTask until that thread has ended and, with parameter true, its QThread is deleted, so
    // the reply has nowhere to go by the time it is due.
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        KThreadRunnerRegistry::post(
            KThreadRunner::Default,
            [&finishTask, &taskDone](const volatile bool&) {
                finishTask.acquire();
                taskDone = true;
            },
            kHere, [&replies](const volatile bool&) { ++replies; });
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    if (deleteThread)
        thread.reset();
    finishTask.release();
    ASSERT_TRUE(pivratest::waitFor([&taskDone]() { return taskDone.load(); }));
    settle(200);
    EXPECT_EQ(replies, 0);
}

INSTANTIATE_TEST_SUITE_P(DeletedOrFinished, EndedPosterTest, testing::Bool());

TEST_F(RegistryTest, NewThreadPostersAreReleasedAfterTheirTask)
{
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(QStringLiteral("new_thread"));
    ASSERT_TRUE(runner);
    std::atomic<int> runs { 0 };
    std::atomic<QThread*> first { nullptr };
    std::atomic<QThread*> second { nullptr };
    runner->postTask(
        [&runs, &first](const volatile bool&) {
            first = QThread::currentThread();
            ++runs;
        },
        kHere);
    runner->postDelayTask(
        [&runs, &second](const volatile bool&) {
            second = QThread::currentThread();
            ++runs;
        },
        20, kHere);
    // Adding 100 makes a run of the cancelled task stand out: the two live tasks give 2, while a
    // cancelled one that ran anyway would give 102.
    const KThreadTaskCancellerPtr cancelled
        = runner->postDelayTask([&runs](const volatile bool&) { runs += 100; }, 20, kHere);
    ASSERT_NE(cancelled, nullptr);
    cancelled->cancel();
    EXPECT_EQ(control::livingThreadPosters(), 3);

    ASSERT_TRUE(pivratest::waitFor([]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return control::livingThreadPosters() == 0;
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_NE(first.load(), second.load());
}

TEST_F(RegistryTest, NewThreadPosterOfAnEndedPostingThreadIsStillReleased)
{
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(QStringLiteral("new_thread"));
    QSemaphore finishTask;
    std::unique_ptr<QThread> thread(QThread::create(
        [&]() { runner->postTask([&finishTask](const volatile bool&) { finishTask.acquire(); }, kHere); }));
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    // The QThread is deleted while its task still waits, so releasing the poster cannot depend on
    // the thread that posted.
    thread.reset();
    finishTask.release();
    EXPECT_TRUE(pivratest::waitFor([]() { return control::livingThreadPosters() == 0; }));
}

class PosterFailureTest : public RegistryTest, public testing::WithParamInterface<int> { };

TEST_P(PosterFailureTest, WithoutAPosterNothingIsPostedAndTheRunnerStillExists)
{
    // With creation failing, the registry still returns a runner, but post() and postDelayTask()
    // give null and drop the task. The same runner object must accept a post once the switch is
    // off, so one failure does not disable it.
    control::setThreadPosterCreationFails(true);
    const int type = GetParam();
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(KThreadRunner::typeNameOf(type));
    ASSERT_TRUE(runner);
    std::atomic<int> runs { 0 };
    const KThreadTaskFunction task = [&runs](const volatile bool&) { ++runs; };
    EXPECT_EQ(KThreadRunnerRegistry::post(type, task, kHere, task), nullptr);
    EXPECT_EQ(runner->postDelayTask(task, 1, kHere), nullptr);
    settle();
    EXPECT_EQ(runs, 0);

    // Creation is tried again on the next post.
    control::setThreadPosterCreationFails(false);
    EXPECT_NE(runner->postTask(task, kHere), nullptr);
    EXPECT_TRUE(pivratest::waitFor([&runs]() { return runs == 1; }));
}

INSTANTIATE_TEST_SUITE_P(PosterTypes, PosterFailureTest,
    testing::Values(int(KThreadRunner::Default), int(KThreadRunner::Message), int(KThreadRunner::NewThread)));

TEST_F(RegistryTest, ReceiversAreKeptOnceAndCalledDirectlyOrQueuedByTheirProperty)
{
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(QStringLiteral("ui"));
    RecordingReceiver direct(true);
    RecordingReceiver queued(false);
    auto gone = std::make_unique<RecordingReceiver>(true);
    // Registering direct twice must still give one delivery, and gone is destroyed without
    // removeReceiver() first, so notify() has to pass over it.
    runner->addReceiver(&direct);
    runner->addReceiver(&direct);
    runner->addReceiver(gone.get());
    runner->addReceiver(&queued);
    gone.reset();

    const QVariantMap message { { "runner", "ui" }, { "n", 1 } };
    runner->notify(message);
    ASSERT_EQ(direct.messages.size(), 1);
    EXPECT_EQ(direct.messages.front(), message);
    EXPECT_TRUE(queued.messages.isEmpty()) << "a queued receiver must wait for its event loop";
    ASSERT_TRUE(pivratest::waitFor([&queued]() { return !queued.messages.isEmpty(); }));
    EXPECT_EQ(queued.messages.front(), message);

    runner->removeReceiver(&direct);
    runner->notify(message);
    settle(50);
    EXPECT_EQ(direct.messages.size(), 1);
    EXPECT_EQ(queued.messages.size(), 2);
}

TEST_F(RegistryTest, ADirectReceiverMayChangeTheListWhileNotified)
{
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(QStringLiteral("default"));
    RecordingReceiver receiver(true);
    RecordingReceiver added(true);
    // The hook changes the receiver list from inside notify(), so a list lock held across the call
    // would block here until the 3 second limit. The receiver added during the first round gets
    // only the second message, which shows that a round uses the list as it was when it started.
    receiver.onNotify = [&]() {
        runner->removeReceiver(&receiver);
        runner->addReceiver(&added);
    };
    runner->addReceiver(&receiver);
    std::atomic<bool> notified { false };
    runner->postTask(
        [&runner, &notified](const volatile bool&) {
            runner->notify({ { "n", 1 } });
            notified = true;
        },
        kHere);
    ASSERT_TRUE(pivratest::waitFor([&notified]() { return notified.load(); }, 3000)) << "notify deadlocked";
    EXPECT_EQ(receiver.messages.size(), 1);
    runner->notify({ { "n", 2 } });
    EXPECT_EQ(receiver.messages.size(), 1);
    EXPECT_EQ(added.messages.size(), 1);
}

TEST_F(RegistryTest, RemovingAReceiverWaitsForItsDeliveryOnAnotherThread)
{
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(QStringLiteral("default"));
    auto log = std::make_shared<DeliveryLog>();
    auto* receiver = new SlowReceiver(runner, log);
    runner->postTask([runner](const volatile bool&) { runner->notify({ { "n", 1 } }); }, kHere);
    ASSERT_TRUE(log->entered.tryAcquire(1, 5000));

    // Delivery has started and sleeps for 300 ms on the runner's thread, so the delete has to wait
    // out the rest of it; the log then reads entered, left, removed.
    delete receiver;

    EXPECT_EQ(log->all(), QStringList({ "entered", "left", "removed" }))
        << "the receiver was destroyed while it was being notified: " << log->all().join(' ').toStdString();
}

TEST_F(RegistryTest, NewThreadPosterIsReleasedWhileThePostingThreadRunsNoEventLoop)
{
    const QSharedPointer<KThreadRunner> runner = KThreadRunnerRegistry::runner(QStringLiteral("new_thread"));
    std::atomic<bool> ran { false };
    QSemaphore posted;
    QSemaphore finish;
    // The posting thread stays blocked in finish.acquire() after its post, so clean-up queued to
    // its event loop would not run before the check.
    std::unique_ptr<QThread> thread(QThread::create([&]() {
        runner->postTask([&ran](const volatile bool&) { ran = true; }, kHere);
        posted.release();
        finish.acquire();
    }));
    thread->start();
    ASSERT_TRUE(posted.tryAcquire(1, 5000));

    EXPECT_TRUE(pivratest::waitFor([]() { return control::livingThreadPosters() == 0; }))
        << "the poster waits for the posting thread's event loop";
    EXPECT_TRUE(ran);
    finish.release();
    ASSERT_TRUE(thread->wait(5000));
}

TEST_F(RegistryTest, NewThreadPostsReleaseThreadsAndDescriptorsWhileTheMainThreadIsBusy)
{
    const int threads = entriesOf("/proc/self/task");
    const int descriptors = entriesOf("/proc/self/fd");
    QThread* const mainThread = QThread::currentThread();
    std::atomic<int> ran { 0 };
    int replies = 0;
    int repliesElsewhere = 0;
    const KThreadTaskFunction task = [&ran](const volatile bool&) { ++ran; };
    const KThreadTaskFunction reply = [&](const volatile bool&) {
        ++replies;
        repliesElsewhere += QThread::currentThread() != mainThread;
    };
    const int rounds = 20;
    const int postsPerRound = 100;
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 0; i < postsPerRound; ++i)
            ASSERT_NE(KThreadRunnerRegistry::post(KThreadRunner::NewThread, task, kHere, reply), nullptr);
        // Waiting without events means nothing posted to the main thread is handled, so clean-up
        // must happen elsewhere. Round 3, for example, waits for 300 runs, no living poster and
        // counts back at the baseline. All 2000 replies pile up meanwhile and are delivered by the
        // waitFor() after the loop.
        ASSERT_TRUE(waitWithoutEvents([&]() {
            return ran == round * postsPerRound && control::livingThreadPosters() == 0
                && entriesOf("/proc/self/task") <= threads && entriesOf("/proc/self/fd") <= descriptors;
        })) << "round "
            << round << ": " << control::livingThreadPosters() << " posters, " << entriesOf("/proc/self/task") - threads
            << " threads and " << entriesOf("/proc/self/fd") - descriptors << " descriptors more than at the start";
    }
    EXPECT_EQ(replies, 0) << "replies run on the posting thread's event loop";
    EXPECT_TRUE(pivratest::waitFor([&replies]() { return replies == rounds * postsPerRound; }));
    EXPECT_EQ(repliesElsewhere, 0);
}

TEST_F(RegistryTest, AboutToQuitReleasesTheRunnersOnce)
{
    // The registry holds the only strong reference, so weak turns null once it lets go. The second
    // signal must leave fresh registered: the release is bound to the first one.
    QWeakPointer<KThreadRunner> weak = KThreadRunnerRegistry::runner(QStringLiteral("default"));
    ASSERT_TRUE(weak);
    fireAboutToQuit();
    EXPECT_FALSE(weak) << "the registry still holds the runner";

    const QSharedPointer<KThreadRunner> fresh = KThreadRunnerRegistry::runner(QStringLiteral("default"));
    ASSERT_TRUE(fresh);
    fireAboutToQuit();
    EXPECT_EQ(KThreadRunnerRegistry::runner(QStringLiteral("default")), fresh) << "the quit hook fired twice";
}

TEST_F(RegistryTest, AFlushedTaskMayAskTheRegistryWhileRunnersAreReleased)
{
    std::atomic<bool> gotRunner { false };
    std::atomic<bool> flushed { false };
    // The temporary pointer ends with the statement, so the registry alone keeps the runner. Its
    // task is due in 60 seconds and releaseAll() runs it early with cancelled false. The task then
    // asks for another runner, which would stall if the registry kept its lock while flushing; the
    // elapsed-time limit catches that.
    KThreadRunnerRegistry::runner(QStringLiteral("default"))
        ->postDelayTask(
            [&](const volatile bool& cancelled) {
                EXPECT_FALSE(cancelled);
                gotRunner = !KThreadRunnerRegistry::runner(QStringLiteral("ui")).isNull();
                flushed = true;
            },
            60000, kHere);

    QElapsedTimer clock;
    clock.start();
    KThreadRunnerRegistry::releaseAll();
    EXPECT_TRUE(flushed);
    EXPECT_TRUE(gotRunner);
    EXPECT_LT(clock.elapsed(), 1500) << "the flush waited for the registry lock";
}

} // namespace

#include "kthreadrunnerregistrytest.moc"
