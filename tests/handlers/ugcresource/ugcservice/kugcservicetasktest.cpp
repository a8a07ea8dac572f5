/*
 * Exercises the task that runs a list of asynchronous steps one after another over one shared
 * record. A successful step leads to the next one, a failure or time-out undoes the started steps
 * and is reported once, and a cancel undoes them silently and lets the task delete itself. Tasks
 * can be chained, and the destruction of one starts or discards the next. Scripted steps write
 * their calls into a string list and TaskLog does the same for the task's callbacks, so tests
 * compare complete sequences. Much of this happens through posted events, which spin() has to
 * deliver.
 */
#include "handlers/ugcresource/ugcservice/kugcservicetask.h"
#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "handlers/ugcresource/ugcservice/kugcresourcefileinfoaction.h"
#include "support/testenvironment.h"
#include "support/ugcsteplog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace {

// How a step answers its exec().
enum class Answer { Succeed, Hold, Fail };

// A step that logs "exec<n>" and "unexec<n>" and answers as told; held steps are driven by the test.
class ScriptedStep : public KUgcAsyncAction {
public:
    // The log is borrowed and must outlive the step, because deleting a running task still makes
    // its steps write an unexec entry. failCode matters only for Answer::Fail.
    ScriptedStep(int number, QStringList* log, Answer answer = Answer::Succeed, int failCode = 0)
        : m_number(number)
        , m_log(log)
        , m_answer(answer)
        , m_failCode(failCode)
    {
    }
    // Succeed and Fail answer before exec() returns, so the task has to cope with an answer that
    // arrives inside its own call. Hold returns silently and leaves the answer to the test or to
    // the time-out.
    void exec() override
    {
        *m_log << QStringLiteral("exec%1").arg(m_number);
        if (m_answer == Answer::Succeed)
            reportSuccess();
        else if (m_answer == Answer::Fail)
            reportFailure(m_failCode);
    }
    void unExec() override { *m_log << QStringLiteral("unexec%1").arg(m_number); }

    using KUgcAsyncAction::reportFailure;
    using KUgcAsyncAction::reportProgress;
    using KUgcAsyncAction::reportSuccess;

private:
    int m_number;
    QStringList* m_log;
    Answer m_answer;
    int m_failCode;
};

// Steps numbered from 1; answers[i] is the answer of step i + 1.
QList<QPointer<KUgcAsyncAction>> makeSteps(QStringList* log, const QList<Answer>& answers, int failCode = 0)
{
    // The steps start without a parent and belong to nobody until a task adopts them. The QPointer
    // entries turn null when a step is deleted, which tests use to observe or cause that.
    QList<QPointer<KUgcAsyncAction>> steps;
    for (int i = 0; i < answers.size(); ++i)
        steps << new ScriptedStep(i + 1, log, answers.at(i), failCode);
    return steps;
}

std::shared_ptr<KUgcResourceInfo> namedRecord(const QString& name)
{
    auto record = std::make_shared<KUgcResourceInfo>();
    record->name = name;
    return record;
}

// Runs the event loop, deferred deletions included, until done() or timeoutMs pass.
bool spin(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Once time is up, done() is asked a last time, so a condition met by the latest events
        // still counts.
        if (timer.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() does not carry out deleteLater() requests by itself, so they are sent
        // explicitly; without this a task that deletes itself would never go away in these tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The predicate is never true, so the loop runs for the full time. Used to give unwanted late
// calls a chance to appear.
void spinFor(int ms)
{
    spin([]() { return false; }, ms);
}

// What a task reported: "success:<name>", "failure:<name>:<code>", "progress:<p>", "finished:<next>".
struct TaskLog {
    QStringList calls;

    // The callbacks hold a pointer to this log, so it must outlive the task, whose finished
    // callback runs during destruction. Several tasks may share one log, in which case their
    // entries appear in the order of the calls.
    void attach(KUgcServiceTask* task)
    {
        task->successCallback = [this](KUgcResourceInfo r) { calls << "success:" + r.name; };
        task->failureCallback
            = [this](KUgcResourceInfo r) { calls << QStringLiteral("failure:%1:%2").arg(r.name).arg(r.errorCode); };
        task->progressCallback = [this](KUgcResourceInfo, int p) { calls << QStringLiteral("progress:%1").arg(p); };
        task->finishedCallback = [this](KUgcServiceTask* next) { calls << (next ? "finished:next" : "finished:null"); };
    }
};

} // namespace

// Builds tasks the way the service does (the constructor is private).
class UgcServiceTaskTest : public testing::Test {
protected:
    // An invalid QVariant removes the setting, which brings back the default time-out.
    void SetUp() override { setStepTimeout(QVariant()); }
    void TearDown() override
    {
        setStepTimeout(QVariant());
        pivra::base::KThreadRunnerRegistry::releaseAll();
    }

    // Test bodies are classes derived from this fixture, and access to a private constructor is
    // not inherited, so they have to create tasks through this function. The caller owns the
    // result unless it passes a parent or the task deletes itself after a cancel.
    static KUgcServiceTask* makeTask(
        QList<QPointer<KUgcAsyncAction>> steps, std::shared_ptr<KUgcResourceInfo> info, QObject* parent = nullptr)
    {
        return new KUgcServiceTask(parent, std::move(info), std::move(steps));
    }

    static void setStepTimeout(const QVariant& ms) { pivratest::setUgcStepTimeout(ms); }

    // Three steps whose second one holds; the task once that step has started.
    static QPointer<KUgcServiceTask> startWithSecondStepHeld(
        QStringList* steps, TaskLog* log, QList<QPointer<KUgcAsyncAction>>* list)
    {
        *list = makeSteps(steps, { Answer::Succeed, Answer::Hold, Answer::Succeed });
        // A QPointer, so that a test can tell whether the task has deleted itself.
        QPointer<KUgcServiceTask> task = makeTask(*list, namedRecord("r"));
        log->attach(task);
        task->run();
        // A function returning a value cannot use ASSERT, so callers check for "exec2" again
        // before they touch the held step.
        EXPECT_TRUE(spin([steps]() { return steps->contains("exec2"); }));
        return task;
    }
};

TEST_F(UgcServiceTaskTest, WithoutStepsSuccessComesAfterRunReturns)
{
    TaskLog log;
    QPointer<KUgcServiceTask> task = makeTask({}, namedRecord("r"));
    log.attach(task);
    task->run();
    // Even with nothing to do, success must not be reported from inside run(); a caller can rely
    // on run() returning first.
    EXPECT_TRUE(log.calls.isEmpty());
    ASSERT_TRUE(spin([&]() { return !log.calls.isEmpty(); }));
    EXPECT_EQ(log.calls, QStringList({ "success:r" }));
    delete task;
}

TEST_F(UgcServiceTaskTest, RunsEachStepOnceInOrderAndSharesTheRecord)
{
    QStringList steps;
    TaskLog log;
    auto record = namedRecord("r");
    record->errorCode = KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR;
    const QList<QPointer<KUgcAsyncAction>> list = makeSteps(&steps, { Answer::Succeed, Answer::Succeed });
    KUgcServiceTask* task = makeTask(list, record);
    log.attach(task);
    // A page-given code is no failure: the task starts from success.
    EXPECT_EQ(record->errorCode, int(KUgcEnum::SUCCESS));
    for (const QPointer<KUgcAsyncAction>& step : list) {
        // The steps work on the very same record object, not on copies, so what one step writes
        // the next one sees.
        EXPECT_EQ(step->getResInfo(), record);
        EXPECT_EQ(step->parent(), task);
    }
    task->run();
    // A second run() must have no effect, otherwise the steps would be logged twice.
    task->run();
    ASSERT_TRUE(spin([&]() { return log.calls.contains("success:r"); }));
    spinFor(20);
    EXPECT_EQ(steps, QStringList({ "exec1", "exec2" }));
    // The steps report no progress themselves. The task counts each finished one as a full share:
    // one of two gives 50, both give 100.
    EXPECT_EQ(log.calls, QStringList({ "progress:50", "progress:100", "success:r" }));
    delete task;
    // The steps are children of the task, so deleting it deletes them as well.
    EXPECT_TRUE(list.at(0).isNull());
}

TEST_F(UgcServiceTaskTest, StepsThatDiedBeforeTheirTurnAreSkipped)
{
    QStringList steps;
    TaskLog log;
    QList<QPointer<KUgcAsyncAction>> list = makeSteps(&steps, { Answer::Succeed, Answer::Succeed, Answer::Fail });
    // Leaves a null entry in the middle of the list before the task receives it.
    delete list.at(1).data();
    KUgcServiceTask* task = makeTask(list, namedRecord("r"));
    log.attach(task);
    task->run();
    ASSERT_TRUE(spin(
        [&]() { return log.calls.contains(QStringLiteral("failure:r:%1").arg(KUgcAsyncAction::GeneralErrorCode)); }));
    // Step 3 follows step 1 directly, and the rollback passes over the dead entry too. The failing
    // step gave the code 0, which is reported as the general code.
    EXPECT_EQ(steps, QStringList({ "exec1", "exec3", "unexec1", "unexec3" }));
    delete task;
}

// The expected values follow (100 * finished steps + own percentage) / steps, rounded down. For 6
// steps with the fourth at 50 that is (300 + 50) / 6 = 58.33, so 58. The own percentage is first
// limited to 0 to 100, so -10 in step 2 of 3 gives 100 / 3 = 33.
TEST_F(UgcServiceTaskTest, OverallPercentageGivesEachStepAnEqualShare)
{
    const struct {
        int steps;
        int running;
        int percent;
        int overall;
    } cases[] = {
        { 6, 4, 50, 58 },
        { 3, 3, 100, 100 },
        { 4, 1, 50, 12 },
        { 7, 7, 99, 99 },
        { 20, 20, 0, 95 },
        { 3, 2, 250, 66 }, // a step's percentage beyond 100 counts as 100
        { 3, 2, -10, 33 },
    };
    for (const auto& c : cases) {
        QStringList steps;
        QList<Answer> answers;
        // Steps before the running one succeed at once, and the running one holds, so the task
        // stops exactly where the row wants it.
        for (int i = 1; i <= c.steps; ++i)
            answers << (i < c.running ? Answer::Succeed : Answer::Hold);
        const QList<QPointer<KUgcAsyncAction>> list = makeSteps(&steps, answers);
        KUgcServiceTask* task = makeTask(list, namedRecord("r"));
        int last = -1;
        task->progressCallback = [&last](KUgcResourceInfo, int p) { last = p; };
        task->run();
        ASSERT_TRUE(spin([&]() { return steps.size() == c.running; }));
        // The cast is valid because makeSteps creates nothing but ScriptedStep objects; it is
        // needed to reach reportProgress, which that class makes public.
        static_cast<ScriptedStep*>(list.at(c.running - 1).data())->reportProgress(c.percent);
        EXPECT_EQ(last, c.overall) << c.steps << " steps, step " << c.running << " at " << c.percent;
        delete task;
    }
}

TEST_F(UgcServiceTaskTest, AFailingStepUndoesEveryStartedStepThenReportsTheSharedRecordOnce)
{
    QStringList steps;
    const QList<QPointer<KUgcAsyncAction>> list = makeSteps(
        &steps, { Answer::Succeed, Answer::Succeed, Answer::Hold, Answer::Succeed, Answer::Succeed, Answer::Succeed });
    // The step's own callback, set before the task took it, runs before the task's rollback.
    list.at(2)->failureCallback = [&steps](KUgcResourceInfo) { steps << "own-failure"; };
    auto record = namedRecord("shared");
    KUgcServiceTask* task = makeTask(list, record);
    task->failureCallback
        = [&steps](KUgcResourceInfo r) { steps << QStringLiteral("failure:%1:%2").arg(r.name).arg(r.errorCode); };
    task->run();
    ASSERT_TRUE(spin([&]() { return steps.contains("exec3"); }));

    // The code goes into the shared record while the step passes a different one named "other", so
    // the final report shows which of the two the task hands on.
    record->errorCode = KUgcEnum::PIVRA_ADD_RECORD_ERROR;
    KUgcResourceInfo other;
    other.name = "other";
    list.at(2)->failureCallback(other);
    // Answers after the failure change nothing.
    list.at(2)->failureCallback(other);
    list.at(2)->successCallback(other);
    spinFor(20);

    // The undo runs in starting order, 1 to 3, and leaves out steps 4 to 6, which never started.
    // The closing own-failure comes from the repeated call: the step's own callback still runs,
    // but the task neither undoes nor reports again.
    EXPECT_EQ(steps,
        QStringList({ "exec1", "exec2", "exec3", "own-failure", "unexec1", "unexec2", "unexec3",
            QStringLiteral("failure:shared:%1").arg(KUgcEnum::PIVRA_ADD_RECORD_ERROR), "own-failure" }));
    delete task;
}

TEST_F(UgcServiceTaskTest, AFailureWithoutACodeIsNeverReportedAsSuccess)
{
    QStringList steps;
    TaskLog log;
    // The step fails with the code for success. Passed on unchanged, it would look like a good
    // result to anyone reading the code alone.
    KUgcServiceTask* task = makeTask(makeSteps(&steps, { Answer::Fail }, KUgcEnum::SUCCESS), namedRecord("r"));
    log.attach(task);
    task->run();
    ASSERT_TRUE(spin([&]() { return !log.calls.isEmpty(); }));
    EXPECT_EQ(log.calls, QStringList({ QStringLiteral("failure:r:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));
    delete task;
}

TEST_F(UgcServiceTaskTest, WithoutAFailureCallbackAFailureStillRollsBackAndLeavesTheTaskToItsUser)
{
    QStringList steps;
    QPointer<KUgcServiceTask> task = makeTask(
        makeSteps(&steps, { Answer::Succeed, Answer::Fail }, KUgcEnum::CLOUD_NETWORK_ERROR), namedRecord("r"));
    // Clears the callback explicitly: the task must test it before calling, since calling an empty
    // std::function throws.
    task->failureCallback = nullptr;
    task->run();
    ASSERT_TRUE(spin([&]() { return steps.contains("unexec2"); }));
    spinFor(20);
    EXPECT_EQ(steps, QStringList({ "exec1", "exec2", "unexec1", "unexec2" }));
    ASSERT_FALSE(task.isNull());
    delete task;
}

// The user deletes a task once it reported; a task that deleted itself as well would be freed twice
// (caught by the sanitizer build).
TEST_F(UgcServiceTaskTest, ACallerMayDeleteTheTaskAfterAnyFailure)
{
    setStepTimeout(50);
    const struct {
        const char* what;
        Answer answer;
        bool withCallback;
        int code;
    } cases[] = {
        { "step failure", Answer::Fail, true, KUgcEnum::CLOUD_NETWORK_ERROR },
        { "step failure without a failure callback", Answer::Fail, false, KUgcEnum::CLOUD_NETWORK_ERROR },
        { "step time-out", Answer::Hold, true, KUgcAsyncAction::GeneralErrorCode },
        { "step time-out without a failure callback", Answer::Hold, false, KUgcAsyncAction::GeneralErrorCode },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList steps;
        auto record = namedRecord("r");
        // The code is used by the failing steps; a held step never passes it on, and its time-out
        // must produce the general code instead.
        KUgcServiceTask* task = makeTask(makeSteps(&steps, { Answer::Succeed, c.answer }, c.code), record);
        const QPointer<KUgcServiceTask> guard(task);
        int failures = 0;
        if (c.withCallback)
            task->failureCallback = [&failures](KUgcResourceInfo) { ++failures; };
        else
            task->failureCallback = nullptr;
        task->run();
        // Waits for the rollback rather than for a report, because two of the cases have no
        // callback that could tell.
        ASSERT_TRUE(spin([&]() { return steps.contains("unexec2"); }));
        // Deferred deletions get their chance before the caller deletes.
        spinFor(20);
        EXPECT_EQ(failures, c.withCallback ? 1 : 0);
        // The record carries the code even without a callback, so a caller that kept the record
        // can still learn the outcome.
        EXPECT_EQ(record->errorCode, c.code);
        ASSERT_FALSE(guard.isNull());
        delete task;
    }
}

TEST_F(UgcServiceTaskTest, CancelOfAFinishedOrNotYetRunTask)
{
    // After success: nothing is undone and the task stays its user's.
    {
        QStringList steps;
        TaskLog log;
        QPointer<KUgcServiceTask> task
            = makeTask(makeSteps(&steps, { Answer::Succeed, Answer::Succeed }), namedRecord("r"));
        log.attach(task);
        task->run();
        ASSERT_TRUE(spin([&]() { return log.calls.contains("success:r"); }));
        // The task has already succeeded, so this must neither undo the steps nor delete the task,
        // which the caller still owns.
        task->cancel();
        spinFor(20);
        EXPECT_EQ(steps, QStringList({ "exec1", "exec2" }));
        ASSERT_FALSE(task.isNull());
        delete task;
    }
    // Before run(), and run() after it: no step starts, nothing is reported, the task goes.
    for (const bool runAfterCancel : { false, true }) {
        SCOPED_TRACE(runAfterCancel ? "run after cancel" : "cancel only");
        QStringList steps;
        TaskLog log;
        QPointer<KUgcServiceTask> task = makeTask(makeSteps(&steps, { Answer::Succeed }), namedRecord("r"));
        log.attach(task);
        task->cancel();
        if (runAfterCancel)
            task->run();
        // After a cancel the task deletes itself, so the test must not delete it; the finished
        // callback is then the one call that arrives.
        ASSERT_TRUE(spin([&]() { return task.isNull(); }));
        EXPECT_TRUE(steps.isEmpty());
        EXPECT_EQ(log.calls, QStringList({ "finished:null" }));
    }
}

TEST_F(UgcServiceTaskTest, CancelUndoesTheStartedStepsReportsNothingAndDeletesTheTask)
{
    QStringList steps;
    TaskLog log;
    QList<QPointer<KUgcAsyncAction>> list;
    QPointer<KUgcServiceTask> task = startWithSecondStepHeld(&steps, &log, &list);
    ASSERT_TRUE(steps.contains("exec2"));
    // Drops the progress of the first step, so the later comparison covers what happens from the
    // cancel on.
    log.calls.clear();

    task->cancel();
    // The held step answers late; it must not reach the task's user or start step 3.
    auto* held = static_cast<ScriptedStep*>(list.at(1).data());
    // The event loop has not run since cancel(), and the task's deletion is deferred to it, so the
    // step still exists here.
    held->reportProgress(50);
    held->reportSuccess();
    ASSERT_TRUE(spin([&]() { return task.isNull(); }));

    EXPECT_EQ(steps, QStringList({ "exec1", "exec2", "unexec1", "unexec2" }));
    EXPECT_EQ(log.calls, QStringList({ "finished:null" }));
}

TEST_F(UgcServiceTaskTest, DeletingATaskRunsTheOneChainedBehindIt)
{
    TaskLog logA;
    TaskLog logB;
    TaskLog logC;
    QPointer<KUgcServiceTask> a = makeTask({}, namedRecord("a"));
    QPointer<KUgcServiceTask> b = makeTask({}, namedRecord("b"));
    QPointer<KUgcServiceTask> c = makeTask({}, namedRecord("c"));
    logA.attach(a);
    logB.attach(b);
    logC.attach(c);
    a->setLastTask(b);
    // Adds c at the end of the chain, behind b, instead of replacing b as the successor of a.
    a->setLastTask(c);
    EXPECT_EQ(a->nextTask(), b);
    EXPECT_EQ(b->nextTask(), c);
    EXPECT_TRUE(c->nextTask().isNull());

    a->run();
    ASSERT_TRUE(spin([&]() { return logA.calls.contains("success:a"); }));
    EXPECT_TRUE(logB.calls.isEmpty());
    // Success alone does not start the next task; the deletion of the finished one does. A caller
    // that keeps a finished task therefore holds up the whole chain.
    delete a;
    ASSERT_TRUE(spin([&]() { return logB.calls.contains("success:b"); }));
    EXPECT_TRUE(logC.calls.isEmpty());
    delete b;
    ASSERT_TRUE(spin([&]() { return logC.calls.contains("success:c"); }));
    delete c;

    // The finished callback is told whether a successor exists, so only the last task of the chain
    // reports null.
    EXPECT_EQ(logA.calls, QStringList({ "success:a", "finished:next" }));
    EXPECT_EQ(logB.calls, QStringList({ "success:b", "finished:next" }));
    EXPECT_EQ(logC.calls, QStringList({ "success:c", "finished:null" }));
}

TEST_F(UgcServiceTaskTest, CancelLeftDeletesEveryTaskOfTheChainWithoutRunningIt)
{
    QStringList steps;
    TaskLog log;
    QPointer<KUgcServiceTask> a = makeTask(makeSteps(&steps, { Answer::Succeed }), namedRecord("a"));
    QPointer<KUgcServiceTask> b = makeTask(makeSteps(&steps, { Answer::Succeed }), namedRecord("b"));
    QPointer<KUgcServiceTask> c = makeTask(makeSteps(&steps, { Answer::Succeed }), namedRecord("c"));
    for (KUgcServiceTask* task : { a.data(), b.data(), c.data() })
        log.attach(task);
    a->setLastTask(b);
    b->setLastTask(c);
    // Set on the first task alone, yet it must spread: each task goes without running its steps
    // and passes the wish on to the next. No successes or failures are reported, just the finished
    // calls in chain order.
    a->setCancelLeft(true);
    a->run();
    ASSERT_TRUE(spin([&]() { return a.isNull() && b.isNull() && c.isNull(); }));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(log.calls, QStringList({ "finished:next", "finished:next", "finished:null" }));
}

TEST_F(UgcServiceTaskTest, FinishedGetsNullWhenTheNextTaskDiedFirst)
{
    TaskLog log;
    KUgcServiceTask* a = makeTask({}, namedRecord("a"));
    KUgcServiceTask* b = makeTask({}, namedRecord("b"));
    log.attach(a);
    a->setLastTask(b);
    // The link from a to b must not own b or keep a dangling pointer, because a looks at it when
    // it is deleted next.
    delete b;
    delete a;
    EXPECT_EQ(log.calls, QStringList({ "finished:null" }));
}

TEST_F(UgcServiceTaskTest, AStepAnsweringAfterItsTaskIsGoneRunsOnlyItsOwnCallback)
{
    QStringList steps;
    TaskLog log;
    const QList<QPointer<KUgcAsyncAction>> list = makeSteps(&steps, { Answer::Hold, Answer::Succeed });
    int own = 0;
    // Set before the task takes the step over, so the task has to keep this callback and call it
    // along with its own handling.
    list.at(0)->successCallback = [&own](KUgcResourceInfo) { ++own; };
    KUgcServiceTask* task = makeTask(list, namedRecord("r"));
    log.attach(task);
    task->run();
    ASSERT_TRUE(spin([&]() { return steps.contains("exec1"); }));
    // The step outlives its task, as a step that detaches itself does.
    std::unique_ptr<ScriptedStep> held(static_cast<ScriptedStep*>(list.at(0).data()));
    // Without this the step would be deleted as a child of the task and then a second time by the
    // unique_ptr.
    held->setParent(nullptr);
    delete task;
    log.calls.clear();

    // Deleting the running task undid its started step, as a cancel does, and reported nothing.
    EXPECT_EQ(steps, QStringList({ "exec1", "unexec1" }));
    EXPECT_TRUE(log.calls.isEmpty());
    // The callback the task installed is still in the step, so it must detect that the task is
    // gone and run just the earlier one.
    held->reportSuccess();
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(steps, QStringList({ "exec1", "unexec1" }));
}

TEST_F(UgcServiceTaskTest, AStepThatNeverAnswersFailsTheTaskAfterTheTimeout)
{
    setStepTimeout(400);
    QStringList steps;
    TaskLog log;
    QList<QPointer<KUgcAsyncAction>> list;
    QPointer<KUgcServiceTask> task = startWithSecondStepHeld(&steps, &log, &list);
    ASSERT_TRUE(steps.contains("exec2"));
    // Progress restarts the wait.
    auto* held = static_cast<ScriptedStep*>(list.at(1).data());
    spinFor(250);
    held->reportProgress(10);
    spinFor(250);
    // 500 ms have passed in total, more than the 400 ms allowed, but the progress at 250 ms
    // restarted the wait, so the time-out is not due before about 650 ms.
    EXPECT_FALSE(log.calls.contains(QStringLiteral("failure:r:%1").arg(KUgcAsyncAction::GeneralErrorCode)));
    ASSERT_TRUE(spin([&]() { return steps.contains("unexec2"); }));

    EXPECT_EQ(steps, QStringList({ "exec1", "exec2", "unexec1", "unexec2" }));
    // The first step of three gives 33, and 10 percent of the second gives (100 + 10) / 3 = 36.
    // The time-out is reported like a failure with the general code, and the task remains for its
    // owner to delete.
    EXPECT_EQ(log.calls,
        QStringList(
            { "progress:33", "progress:36", QStringLiteral("failure:r:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));
    ASSERT_FALSE(task.isNull());
    delete task;
}

TEST_F(UgcServiceTaskTest, WaitingForTheBusyWorkerIsNoSilenceOfTheStep)
{
    setStepTimeout(100);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png bytes");
    // Closing writes out the buffered bytes, so the step reads the complete file.
    file.close();
    auto record = namedRecord("r");
    record->localFilePath = path;
    TaskLog log;
    QPointer<KUgcServiceTask> task = makeTask({ new KUgcResourceFileInfoAction() }, record);
    log.attach(task);

    // The worker hashes another file meanwhile, far longer than the step's time-out.
    const std::shared_ptr<QSemaphore> release = pivratest::blockDefaultWorker();
    task->run();
    // Four times the step's time-out passes while its job waits in the queue; that waiting must
    // not count as the step being silent.
    spinFor(400);
    EXPECT_TRUE(log.calls.isEmpty());
    release->release();
    // The record began with the name "r"; the success entry shows a.png because the step replaced
    // it with the file's name.
    ASSERT_TRUE(spin([&]() { return log.calls.contains("success:a.png"); }));
    // The step reports 100 itself and then succeeds, yet the task passes on a single 100.
    EXPECT_EQ(log.calls, QStringList({ "progress:100", "success:a.png" }));
    delete task;
}

TEST_F(UgcServiceTaskTest, StepTimeoutIsASettingWithAGenerousDefault)
{
    EXPECT_EQ(KUgcServiceTask::stepTimeoutMs(), 600000);
    setStepTimeout(1500);
    EXPECT_EQ(KUgcServiceTask::stepTimeoutMs(), 1500);
    // Zero, a negative number and a text that is no number cannot serve as a time-out, so the
    // default of 600000 ms, ten minutes, applies again.
    for (const QVariant& unusable : { QVariant(0), QVariant(-5), QVariant("soon") }) {
        setStepTimeout(unusable);
        EXPECT_EQ(KUgcServiceTask::stepTimeoutMs(), 600000) << unusable.toString().toStdString();
    }
}
