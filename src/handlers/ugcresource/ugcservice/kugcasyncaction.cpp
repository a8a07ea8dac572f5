#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include "base/legacy/thread/kthreadrunnerregistry.h"

#include <QtGlobal>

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
    const KThreadTaskFunction task = [work](const volatile bool&) {
        if (work)
            work();
    };
    const KThreadTaskFunction answer = [step = QPointer<KUgcAsyncAction>(this), reply](const volatile bool&) {
        if (step && reply)
            reply();
    };
    const KThreadTaskCancellerPtr canceller = pivra::base::KThreadRunnerRegistry::post(
        pivra::base::KThreadRunner::Default, task, KThreadTaskLocation(location, __FILE__, __LINE__), answer);
    if (canceller)
        return true;
    reportFailure();
    return false;
}

KUgcResourceInfo KUgcAsyncAction::recordCopy() const
{
    return resInfo ? *resInfo : KUgcResourceInfo();
}
