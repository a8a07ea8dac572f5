#include "base/legacy/thread/kthreadrunnerfornewthread.h"

#include <QThread>

namespace pivra {
namespace base {

namespace {

void releasePoster(const QPointer<KThreadTaskPoster>& poster, const QPointer<QThread>& postingThread,
    const KThreadTaskLocation& location)
{
    const KThreadTaskFunction release = [poster](const volatile bool&) {
        if (poster)
            poster->deleteLater();
    };
    QThread* thread = postingThread.data();
    if (thread && KThreadTaskPoster::postThreadTask(release, thread, location))
        return;
    // The posting thread is gone, and with it the poster's own thread: the main thread deletes it.
    KThreadTaskPoster::postMainThreadTask(
        [poster](const volatile bool&) {
            if (poster)
                delete poster.data();
        },
        location);
}

} // namespace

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
    const QPointer<KThreadTaskPoster> guarded(poster);
    const QPointer<QThread> postingThread(QThread::currentThread());
    const KThreadTaskFunction wrapped = [task, guarded, postingThread, location](const volatile bool& cancelled) {
        if (!cancelled && task)
            task(cancelled);
        releasePoster(guarded, postingThread, location);
    };
    return delayed ? poster->postDelayTask(wrapped, delayMs, location) : poster->postTask(wrapped, location);
}

} // namespace base
} // namespace pivra
