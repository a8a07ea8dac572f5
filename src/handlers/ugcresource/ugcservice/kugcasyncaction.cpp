#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "qlolite/kthreadtaskposter.h"

#include <QThread>
#include <QtGlobal>

#include <atomic>

KUgcAsyncAction::KUgcAsyncAction()
    : successCallback([](KUgcResourceInfo) {})
    , failureCallback([](KUgcResourceInfo) {})
    , progressCallback([](KUgcResourceInfo, int) {})
{
}

KUgcAsyncAction::~KUgcAsyncAction() = default;

std::shared_ptr<KUgcResourceInfo> KUgcAsyncAction::getResInfo() const
{
    return resInfo;
}

void KUgcAsyncAction::setResInfo(std::shared_ptr<KUgcResourceInfo> info)
{
    resInfo = std::move(info);
}

void KUgcAsyncAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    reportSuccess();
}

void KUgcAsyncAction::unExec() { }

void KUgcAsyncAction::reportProgress(int percent)
{
    // Local copies: the callback may delete this step.
    const ProgressCallback callback = progressCallback;
    if (callback)
        callback(recordCopy(), qBound(0, percent, 100));
}

void KUgcAsyncAction::reportSuccess()
{
    const QPointer<KUgcAsyncAction> self(this);
    reportProgress(100);
    if (self)
        reportSuccessWithoutProgress();
}

void KUgcAsyncAction::reportSuccessWithoutProgress()
{
    const ResultCallback callback = successCallback;
    if (callback)
        callback(recordCopy());
}

void KUgcAsyncAction::reportFailure(int errorCode)
{
    const int code = errorCode == KUgcEnum::SUCCESS ? GeneralErrorCode : errorCode;
    KUgcResourceInfo record = recordCopy();
    record.errorCode = code;
    if (resInfo)
        resInfo->errorCode = code;
    const ResultCallback callback = failureCallback;
    if (callback)
        callback(record);
}

bool KUgcAsyncAction::postWork(const char* location, std::function<void()> work, std::function<void()> reply)
{
    return postWork(
        location,
        [work](const WorkProgress&) {
            if (work)
                work();
        },
        std::move(reply));
}

bool KUgcAsyncAction::postWork(
    const char* location, std::function<void(const WorkProgress&)> work, std::function<void()> reply)
{
    const QPointer<KUgcAsyncAction> step(this);
    const QPointer<QThread> home(QThread::currentThread());
    // From the worker to this step, on this thread only.
    const auto toStep = [step, home, location](std::function<void(KUgcAsyncAction&)> call) {
        KThreadTaskPoster::postThreadTask(
            [step, call](const volatile bool&) {
                if (step)
                    call(*step);
            },
            home.data(), KThreadTaskLocation(location, __FILE__, __LINE__));
    };
    auto lastPercent = std::make_shared<std::atomic<int>>(-1);
    const WorkProgress progress = [toStep, lastPercent](int percent) {
        percent = qBound(0, percent, 99);
        if (lastPercent->exchange(percent) == percent)
            return;
        toStep([percent](KUgcAsyncAction& s) { s.reportProgress(percent); });
    };
    const KThreadTaskFunction task = [work, toStep, progress](const volatile bool&) {
        toStep([](KUgcAsyncAction& s) { s.reportActivity(true); });
        if (work)
            work(progress);
    };
    const KThreadTaskFunction answer = [step, reply](const volatile bool&) {
        if (step && reply)
            reply();
    };
    // Waiting for the worker (busy with other work) is no silence of this step.
    reportActivity(false);
    const KThreadTaskCancellerPtr canceller = pivra::base::KThreadRunnerRegistry::post(
        pivra::base::KThreadRunner::Default, task, KThreadTaskLocation(location, __FILE__, __LINE__), answer);
    if (canceller)
        return true;
    reportFailure();
    return false;
}

void KUgcAsyncAction::reportActivity(bool working)
{
    const std::function<void(bool)> callback = m_activityCallback;
    if (callback)
        callback(working);
}

KUgcResourceInfo KUgcAsyncAction::recordCopy() const
{
    return resInfo ? *resInfo : KUgcResourceInfo();
}
