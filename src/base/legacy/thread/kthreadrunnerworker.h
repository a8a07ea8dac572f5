#pragma once

#include "qlolite/kthreadtaskposter.h"

#include <QMutex>

#include <atomic>
#include <memory>

namespace pivra {
namespace base {

// The worker thread of a runner: a task poster made on first use, and an end that waits a bounded
// time. Once the end has begun, tasks posted here that have not started never run. When the worker
// is still busy after the wait, it ends by itself after its current task, which must then not need
// the runner. Posting is thread-safe.
class KThreadRunnerWorker {
public:
    KThreadRunnerWorker();
    // Ends the worker if finish() was not called, waiting for it as long as it takes.
    ~KThreadRunnerWorker();

    KThreadRunnerWorker(const KThreadRunnerWorker&) = delete;
    KThreadRunnerWorker& operator=(const KThreadRunnerWorker&) = delete;

    // Null canceller when no poster can be made: the task is dropped.
    KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location);
    KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location);
    bool isWorkerThread() const;

    // Runs last (may be empty) on the worker after its current task, then ends the worker. Waits at
    // most waitMs for that; true when the worker had ended in time (or there was none).
    bool finish(const KThreadTaskFunction& last, int waitMs, const KThreadTaskLocation& location);

private:
    KThreadTaskPoster* ensurePoster();
    KThreadTaskFunction unlessStopped(const KThreadTaskFunction& task) const;

    mutable QMutex m_mutex;
    KThreadTaskPoster* m_poster = nullptr;
    std::shared_ptr<std::atomic<bool>> m_stopped;
};

} // namespace base
} // namespace pivra
