#include "base/legacy/thread/kthreadrunnerforui.h"

namespace pivra {
namespace base {

KThreadRunnerForUI::KThreadRunnerForUI()
    : KThreadRunner(UI)
{
}

KThreadTaskCancellerPtr KThreadRunnerForUI::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    return KThreadTaskPoster::postMainThreadTask(task, location);
}

KThreadTaskCancellerPtr KThreadRunnerForUI::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    return KThreadTaskPoster::postMainThreadDelayTask(task, delayMs, location);
}

} // namespace base
} // namespace pivra
