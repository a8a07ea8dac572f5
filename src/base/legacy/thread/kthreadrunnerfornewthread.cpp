#include "base/legacy/thread/kthreadrunnerfornewthread.h"

#include <QPointer>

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
    // The main thread releases the poster: the posting thread need not run its event loop again,
    // nor live. Without an application object the poster ends from its own task.
    const QPointer<KThreadTaskPoster> guarded(poster);
    const KThreadTaskFunction wrapped = [task, guarded, location](const volatile bool& cancelled) {
        if (!cancelled && task)
            task(cancelled);
        const KThreadTaskFunction release = [guarded](const volatile bool&) { delete guarded.data(); };
        if (!KThreadTaskPoster::postMainThreadTask(release, location))
            delete guarded.data();
    };
    return delayed ? poster->postDelayTask(wrapped, delayMs, location) : poster->postTask(wrapped, location);
}

} // namespace base
} // namespace pivra
