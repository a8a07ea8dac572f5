#pragma once

#include "base/legacy/thread/kthreadrunner.h"

namespace pivra {
namespace base {

// The "new_thread" runner: every post gets a worker thread of its own, released after the task
// (on the posting thread, or on the main thread when the posting thread has ended).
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
