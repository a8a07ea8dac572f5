/*
 * Runs tasks on one worker thread through a poster made on the first post, and ends that thread
 * with a bounded wait. Every posted task is wrapped with a shared stop flag, so once the end has
 * begun whatever is still queued turns into a no-op. The mutex guards the poster pointer; finish()
 * detaches the pointer under it, and a later post then gets a null canceller.
 */
#include "base/legacy/thread/kthreadrunnerworker.h"

#include <QSemaphore>
#include <QThread>

namespace pivra {
namespace base {

KThreadRunnerWorker::KThreadRunnerWorker()
    : m_stopped(std::make_shared<std::atomic<bool>>(false))
{
}

KThreadRunnerWorker::~KThreadRunnerWorker()
{
    *m_stopped = true;
    delete m_poster;
}

KThreadTaskPoster* KThreadRunnerWorker::ensurePoster()
{
    // Posts come from any thread: only one poster may be made.
    QMutexLocker lock(&m_mutex);
    if (!m_poster && !*m_stopped)
        m_poster = KThreadTaskPoster::create();
    return m_poster;
}

KThreadTaskFunction KThreadRunnerWorker::unlessStopped(const KThreadTaskFunction& task) const
{
    // The closure owns a share of the flag, so a task that comes up after this object is gone can
    // still read it.
    const std::shared_ptr<std::atomic<bool>> stopped = m_stopped;
    return [stopped, task](const volatile bool& cancelled) {
        if (!*stopped && task)
            task(cancelled);
    };
}

KThreadTaskCancellerPtr KThreadRunnerWorker::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = ensurePoster();
    return poster ? poster->postTask(unlessStopped(task), location) : nullptr;
}

KThreadTaskCancellerPtr KThreadRunnerWorker::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = ensurePoster();
    return poster ? poster->postDelayTask(unlessStopped(task), delayMs, location) : nullptr;
}

bool KThreadRunnerWorker::isWorkerThread() const
{
    QMutexLocker lock(&m_mutex);
    return m_poster && QThread::currentThread() == m_poster->workerThread();
}

bool KThreadRunnerWorker::finish(const KThreadTaskFunction& last, int waitMs, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = nullptr;
    {
        // The flag and the pointer change under one lock; otherwise ensurePoster() could make a
        // second poster that nobody ends.
        QMutexLocker lock(&m_mutex);
        *m_stopped = true;
        poster = m_poster;
        m_poster = nullptr;
    }
    if (!poster)
        return true;
    if (QThread::currentThread() == poster->workerThread()) {
        // Ended from one of its own tasks: the worker stops after that task.
        const volatile bool notCancelled = false;
        if (last)
            last(notCancelled);
        delete poster;
        return true;
    }

    // Shared, because after a timeout the task releases it when this call has already returned.
    const auto ran = std::make_shared<QSemaphore>();
    // Posted without unlessStopped(): the flag is already set and would suppress last.
    const KThreadTaskCancellerPtr posted = poster->postTask(
        [last, ran](const volatile bool& cancelled) {
            if (last)
                last(cancelled);
            ran->release();
        },
        location);
    // A negative wait is raised to 0, since tryAcquire() takes a negative timeout as "wait
    // forever".
    if (!posted || ran->tryAcquire(1, qMax(0, waitMs))) {
        // Idle now: the poster ends at once.
        delete poster;
        return true;
    }
    // Still busy: the poster deletes itself on its worker once the current task is over.
    poster->postTask([poster](const volatile bool&) { delete poster; }, location);
    return false;
}

} // namespace base
} // namespace pivra
