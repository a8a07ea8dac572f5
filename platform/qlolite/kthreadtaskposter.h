#pragma once

#include "qlolite/kthreadtaskcanceller.h"
#include "qlolite/kthreadtasklocation.h"

#include <QObject>

#include <functional>
#include <memory>

class QThread;

// A task: gets the cancellation flag of its post.
using KThreadTaskFunction = std::function<void(const volatile bool& cancelled)>;
using KThreadTaskCancellerPtr = std::shared_ptr<KThreadTaskCanceller>;

// Runs tasks on a worker thread of its own, on the main thread or on a given QThread. Every task is
// called with its flag, also after cancel() (the task decides what to skip). Deleting the poster
// stops its worker: the running task is waited for, tasks still queued there never run.
// Posting is thread-safe. Deleted from one of its own tasks, it does not wait: the worker ends
// after that task.
class KThreadTaskPoster : public QObject {
    Q_OBJECT
public:
    explicit KThreadTaskPoster(QObject* parent = nullptr);
    ~KThreadTaskPoster() override;

    // A new poster, or null when none can be made.
    static KThreadTaskPoster* create(QObject* parent = nullptr);

    KThreadTaskCancellerPtr postTask(const KThreadTaskFunction& task, const KThreadTaskLocation& location);
    KThreadTaskCancellerPtr postDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location);
    // The worker thread.
    QThread* workerThread() const;

    static KThreadTaskCancellerPtr postMainThreadTask(
        const KThreadTaskFunction& task, const KThreadTaskLocation& location);
    static KThreadTaskCancellerPtr postMainThreadDelayTask(
        const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location);
    // Runs the task through thread's event loop; null when the thread is null or has ended.
    static KThreadTaskCancellerPtr postThreadTask(
        const KThreadTaskFunction& task, QThread* thread, const KThreadTaskLocation& location);

private:
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
    bool m_counted = false;
};
