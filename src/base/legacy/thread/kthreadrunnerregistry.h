#pragma once

#include "base/legacy/thread/kthreadrunner.h"

#include <QSharedPointer>

namespace pivra {
namespace base {

// The process-wide runners by type name, made on first request and released when the application
// is about to quit (a later request makes a fresh one). Every function is thread-safe.
class KThreadRunnerRegistry {
public:
    // The runner named "default", "ui", "message" or "new_thread"; null for any other name or when
    // the runner cannot start.
    static QSharedPointer<KThreadRunner> runner(const QString& typeName);

    // Posts task to the runner of type; a null canceller means nothing was posted and the task
    // never runs.
    static KThreadTaskCancellerPtr postTo(
        int type, const KThreadTaskFunction& task, const KThreadTaskLocation& location);

    // Runs task on the runner of type, then reply on the calling thread through its event loop
    // (the calling thread must run one). Neither runs when the post is cancelled before the task
    // starts; the reply is dropped when the calling thread has ended.
    static KThreadTaskCancellerPtr post(int type, const KThreadTaskFunction& task, const KThreadTaskLocation& location,
        const KThreadTaskFunction& reply);

    // The task post() hands to the runner; the reply goes back to the thread calling this.
    static KThreadTaskFunction buildSyncReplyTask(const KThreadTaskFunction& task, const KThreadTaskFunction& reply,
        const KThreadTaskLocation& location = KThreadTaskLocation());

    // Empties the registry; each runner is destroyed on this thread unless someone still holds it.
    // Called when the application is about to quit.
    static void releaseAll();
};

} // namespace base
} // namespace pivra
