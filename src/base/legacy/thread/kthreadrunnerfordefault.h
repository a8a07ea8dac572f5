#pragma once

#include "base/legacy/thread/kthreadrunner.h"
#include "base/legacy/thread/kthreadtask.h"

#include "win/winevent.h"

#include <QMap>
#include <QStringList>

namespace pivra {
namespace base {

// The "default" runner: one shared worker thread for short background jobs. Delayed tasks that
// have not run when the runner is destroyed run at once on the worker (ordered by id), and the
// destructor waits up to 1500 ms for them. Immediate tasks are not waited for.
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
    KThreadTaskPoster* ensurePoster();
    void waitForQuit();
    void flushPending();

    KThreadTaskPoster* m_poster = nullptr;
    QMap<QString, KThreadTask> m_pending;
    HANDLE m_event = INVALID_HANDLE_VALUE;
};

} // namespace base
} // namespace pivra
