#pragma once

#include "base/legacy/thread/kthreadrunner.h"

namespace pivra {
namespace base {

// The "ui" runner: tasks run on the application's main thread.
class KThreadRunnerForUI : public KThreadRunner {
public:
    KThreadRunnerForUI();

    KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location) override;
    KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location) override;
};

} // namespace base
} // namespace pivra
