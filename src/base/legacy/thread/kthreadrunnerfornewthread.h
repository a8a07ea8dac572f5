#pragma once

#include "base/legacy/thread/kthreadrunner.h"

namespace pivra {
namespace base {

// The "new_thread" runner: every post gets a worker thread of its own, joined and released by the
// runner's own reaper thread once the task has ended; no event loop needs to run for that.
class KThreadRunnerForNewThread : public KThreadRunner {
public:
    KThreadRunnerForNewThread();

    KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location) override;
    KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location) override;

private:
    static KThreadTaskCancellerPtr createThreadPosterTask(
        const KThreadTaskFunction& task, int delayMs, bool delayed, const KThreadTaskLocation& location);
};

} // namespace base
} // namespace pivra
