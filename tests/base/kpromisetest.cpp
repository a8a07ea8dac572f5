/*
 * Builds KPromise chains, starts them with run() and turns the Qt event loop by hand until the
 * promise object has deleted itself. A QPointer taken before run() shows the end of a chain,
 * because the raw pointer must not be used once the promise is gone. Stages write to locals or
 * fixture members captured by reference, so a chain has to be over before those go out of scope.
 * The fixture for all() stores the continuations it is handed, which lets a test answer the tasks
 * in any order it likes.
 */
#include "base/kpromise.h"
#include "base/ktesthooks.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

using pivra::base::KPromise;
using Continuation = KPromise::Continuation;

namespace {

// Runs the event loop, deferred deletes included, until the promise is gone.
bool waitUntilDeleted(const QPointer<QObject>& promise)
{
    // deleteLater() merely posts a DeferredDelete event, which a plain processEvents() can leave
    // queued. The predicate therefore sends these events itself; the null receiver means all
    // objects of the current thread.
    return pivratest::waitFor([&promise]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return promise.isNull();
    });
}

void settle(int turns = 20)
{
    // A fixed number of turns serves checks that nothing more happens, where there is no condition
    // to wait for.
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class KPromiseOutcomeTest : public testing::TestWithParam<bool> { };

TEST_P(KPromiseOutcomeTest, ExecutorRunsOnALaterTurnAndThePromiseEndsItself)
{
    const bool resolves = GetParam();
    int executorRuns = 0;
    KPromise* promise = KPromise::create([&executorRuns, resolves](Continuation resolve, Continuation reject) {
        ++executorRuns;
        // The parameter true resolves and false rejects. No further stage is attached, so in both
        // cases the promise has to end and delete itself without a handler.
        resolves ? resolve() : reject();
    });
    const QPointer<QObject> guard(promise);
    promise->run();
    EXPECT_EQ(executorRuns, 0) << "the executor must not run inside run()";

    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_EQ(executorRuns, 1);
}

INSTANTIATE_TEST_SUITE_P(ResolveOrReject, KPromiseOutcomeTest, testing::Bool());

TEST(KPromiseTest, StagesRunInOrderEachOnALaterTurn)
{
    QStringList trace;
    bool insideStep = false;
    // Makes a stage handler. The name is captured by value because the handler outlives this call,
    // while the trace and the flag are shared by reference. The flag is true only while resolve()
    // is on the stack, so a next stage called straight from resolve() would find it set and fail
    // the expectation.
    auto step = [&](const QString& name) {
        return [&trace, &insideStep, name](Continuation resolve, Continuation) {
            EXPECT_FALSE(insideStep) << qPrintable(name) << " ran inside the previous continuation call";
            trace << name;
            insideStep = true;
            resolve();
            insideStep = false;
        };
    };
    // The pointer that the last then() returns is the one run and guarded, and running it must
    // start with the first stage.
    KPromise* promise = KPromise::create(step("first"))->then(step("second"))->then(step("third"));
    const QPointer<QObject> guard(promise);
    promise->run();
    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_EQ(trace, QStringList({ "first", "second", "third" }));
}

TEST(KPromiseTest, RejectWithoutOnRejectEndsTheChain)
{
    QStringList trace;
    // The rejection meets a second stage that has no reject handler. The chain ends there, so the
    // reject handler of the third stage is not reached either and the trace stays empty.
    KPromise* promise = KPromise::create([](Continuation, Continuation reject) { reject(); })
                            ->then([&trace](Continuation resolve, Continuation) {
                                trace << "resolved";
                                resolve();
                            })
                            ->then(
                                [&trace](Continuation resolve, Continuation) {
                                    trace << "later resolve";
                                    resolve();
                                },
                                [&trace](Continuation, Continuation reject) {
                                    trace << "later reject";
                                    reject();
                                });
    const QPointer<QObject> guard(promise);
    promise->run();
    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_TRUE(trace.isEmpty()) << qPrintable(trace.join(','));
}

TEST(KPromiseTest, OnRejectGetsTheNextStagesContinuationsAndMayRecover)
{
    QStringList trace;
    // The rejection skips "first resolve" and calls the second handler of the same then(). That
    // handler calls resolve(), which puts the chain back on the normal path, so the last stage
    // runs as after any success.
    KPromise* promise = KPromise::create([](Continuation, Continuation reject) { reject(); })
                            ->then(
                                [&trace](Continuation resolve, Continuation) {
                                    trace << "first resolve";
                                    resolve();
                                },
                                [&trace](Continuation resolve, Continuation) {
                                    trace << "recovered";
                                    resolve();
                                })
                            ->then([&trace](Continuation resolve, Continuation) {
                                trace << "after recovery";
                                resolve();
                            });
    const QPointer<QObject> guard(promise);
    promise->run();
    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_EQ(trace, QStringList({ "recovered", "after recovery" }));
}

TEST(KPromiseTest, FinallyEntriesRunOnceAtTheEnd)
{
    int ends = 0;
    KPromise* promise = KPromise::create([](Continuation resolve, Continuation) { resolve(); });
    // An empty Continuation is added beside the counting one. It must neither stop the chain from
    // ending nor change the count of 1.
    promise->finally([&ends]() { ++ends; })->finally(Continuation());
    const QPointer<QObject> guard(promise);
    promise->run();
    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_EQ(ends, 1);
}

TEST(KPromiseTest, LiveCountFollowsPromisesUntilTheirChainEnds)
{
    // Counts are compared with this starting value, so promises alive before the test do not
    // matter. The expected path is before + 2 after creation, before + 1 once one chain has ended,
    // and before again at the end.
    const int before = pivra::testhooks::livePromiseCount();
    Continuation held;
    KPromise* ending = KPromise::create([](Continuation resolve, Continuation) { resolve(); });
    // Storing resolve without calling it leaves this chain open for as long as the test wants.
    KPromise* stalled = KPromise::create([&held](Continuation resolve, Continuation) { held = resolve; });
    const QPointer<QObject> endingGuard(ending);
    const QPointer<QObject> stalledGuard(stalled);
    EXPECT_EQ(pivra::testhooks::livePromiseCount(), before + 2);
    ending->run();
    stalled->run();
    ASSERT_TRUE(waitUntilDeleted(endingGuard));
    // The end of the other chain says nothing about this one. The extra turns let the stalled
    // executor run and fill the held continuation, and would also expose a promise deleted too
    // early.
    settle();
    EXPECT_EQ(pivra::testhooks::livePromiseCount(), before + 1) << "a chain that never ends keeps its promise";
    ASSERT_TRUE(held);
    held();
    ASSERT_TRUE(waitUntilDeleted(stalledGuard));
    EXPECT_EQ(pivra::testhooks::livePromiseCount(), before);
}

// all(): the tasks' continuations are kept so the test decides when each one answers.
class KPromiseAllTest : public testing::Test {
protected:
    // Starts an all() chain whose tasks do nothing but store their two continuations, so index i
    // in both lists belongs to the same task. On return the tasks have started and none has
    // answered; with a count of 0 the chain may already be over.
    void start(int taskCount)
    {
        QList<KPromise::StepHandler> tasks;
        for (int i = 0; i < taskCount; ++i) {
            tasks << [this](Continuation resolve, Continuation reject) {
                resolves << resolve;
                rejects << reject;
            };
        }
        KPromise* promise = KPromise::all(tasks)->then(
            [this](Continuation resolve, Continuation) {
                ++allResolved;
                resolve();
            },
            [this](Continuation, Continuation reject) {
                ++firstRejected;
                reject();
            });
        guard = promise;
        promise->run();
        EXPECT_TRUE(resolves.isEmpty()) << "tasks must not start inside run()";
        settle();
    }

    QList<Continuation> resolves;
    QList<Continuation> rejects;
    int allResolved = 0;
    int firstRejected = 0;
    QPointer<QObject> guard;
};

TEST_F(KPromiseAllTest, OnResolveRunsOnceAfterTheLastTaskResolved)
{
    start(3);
    ASSERT_EQ(resolves.size(), 3);
    // Two of three answers, given out of order, leave task 1 open, so the handler must still be at
    // 0 after the loop has turned. The third answer brings it to 1.
    resolves[0]();
    resolves[2]();
    settle();
    EXPECT_EQ(allResolved, 0);
    resolves[1]();
    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_EQ(allResolved, 1);
    EXPECT_EQ(firstRejected, 0);
}

TEST_F(KPromiseAllTest, OnlyTheFirstRejectCountsAndLaterResolvesStillCountDown)
{
    start(3);
    ASSERT_EQ(rejects.size(), 3);
    // Task 1 rejects and is counted; the rejection of task 0 changes nothing. The resolve of task
    // 2 is the third and last answer, after which the promise must go away without the resolve
    // handler having run.
    rejects[1]();
    rejects[0]();
    resolves[2]();
    ASSERT_TRUE(waitUntilDeleted(guard));
    settle();
    EXPECT_EQ(firstRejected, 1);
    EXPECT_EQ(allResolved, 0);
}

TEST_F(KPromiseAllTest, AnEmptyListResolvesAtOnce)
{
    start(0);
    ASSERT_TRUE(waitUntilDeleted(guard));
    EXPECT_EQ(allResolved, 1);
    EXPECT_EQ(firstRejected, 0);
}

} // namespace
