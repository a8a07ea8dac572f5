#include "base/legacy/thread/kthreadrunnerfornewthread.h"

namespace pivra {
namespace base {

KThreadRunnerForNewThread::KThreadRunnerForNewThread()
    : KThreadRunner(NewThread)
{
}

KThreadTaskCancellerPtr KThreadRunnerForNewThread::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    return createThreadPosterTask(task, 0, false, location);
}

KThreadTaskCancellerPtr KThreadRunnerForNewThread::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    return createThreadPosterTask(task, delayMs, true, location);
}

KThreadTaskCancellerPtr KThreadRunnerForNewThread::createThreadPosterTask(
    const KThreadTaskFunction& task, int delayMs, bool delayed, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = KThreadTaskPoster::create();
    if (!poster)
        return nullptr;
    // The poster ends from its own task: the posting thread need not run its event loop again,
    // nor live.
    const KThreadTaskFunction wrapped = [task, poster](const volatile bool& cancelled) {
        if (!cancelled && task)
            task(cancelled);
        delete poster;
    };
    return delayed ? poster->postDelayTask(wrapped, delayMs, location) : poster->postTask(wrapped, location);
}

} // namespace base
} // namespace pivra
