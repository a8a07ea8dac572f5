#pragma once

#include "base/legacy/thread/kthreadrunner.h"
#include "base/legacy/thread/kthreadrunnerworker.h"

#include <QStringList>

#include <memory>

namespace pivra {
namespace base {

// The "default" runner: one shared worker thread for short background jobs. Delayed tasks that
// have not run when the runner is destroyed run at once on the worker (ordered by id). The
// destructor waits at most 1500 ms in all: a task still running then finishes on its own, and
// what is still queued never runs. Immediate tasks are not waited for.
class KThreadRunnerForDefault : public KThreadRunner {
public:
    KThreadRunnerForDefault();
    ~KThreadRunnerForDefault() override;

    bool init() override;
    KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location) override;
    KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location) override;

    // Ids of the delayed tasks not yet run, in the order a flush would run them.
    QStringList pendingTaskIds() const;

private:
    struct Pending;

    void waitForQuit();

    KThreadRunnerWorker m_worker;
    // Shared with the tasks on the worker, which may outlive the runner.
    std::shared_ptr<Pending> m_pending;
};

} // namespace base
} // namespace pivra
