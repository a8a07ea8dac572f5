#include "base/legacy/thread/kthreadrunnerfordefault.h"

#include "base/legacy/thread/kthreadtask.h"
#include "win/winevent.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>

namespace pivra {
namespace base {

namespace {
constexpr int kQuitWaitMs = 1500;
} // namespace

// The delayed tasks not yet started, and the event the flush signals.
struct KThreadRunnerForDefault::Pending {
    ~Pending()
    {
        if (event != INVALID_HANDLE_VALUE)
            CloseHandle(event);
    }

    // Runs every pending task, in ascending order of id, with a flag of false.
    void flush()
    {
        QMap<QString, KThreadTask> tasks;
        {
            QMutexLocker lock(&mutex);
            tasks.swap(this->tasks);
        }
        const volatile bool notCancelled = false;
        for (const KThreadTask& record : qAsConst(tasks)) {
            if (record.task)
                record.task(notCancelled);
        }
        SetEvent(event);
    }

    mutable QMutex mutex;
    QMap<QString, KThreadTask> tasks;
    HANDLE event = INVALID_HANDLE_VALUE;
};

KThreadRunnerForDefault::KThreadRunnerForDefault()
    : KThreadRunner(Default)
    , m_pending(std::make_shared<Pending>())
{
}

KThreadRunnerForDefault::~KThreadRunnerForDefault()
{
    waitForQuit();
}

bool KThreadRunnerForDefault::init()
{
    // On failure the handle stays invalid and the wait at destruction returns at once.
    if (HANDLE event = CreateEventA(nullptr, 0, 0, nullptr))
        m_pending->event = event;
    return true;
}

KThreadTaskCancellerPtr KThreadRunnerForDefault::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    return m_worker.postTask(task, location);
}

KThreadTaskCancellerPtr KThreadRunnerForDefault::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    const KThreadTask record(task);
    const std::shared_ptr<Pending> pending = m_pending;
    {
        QMutexLocker lock(&pending->mutex);
        pending->tasks.insert(record.id, record);
    }
    const QString id = record.id;
    const KThreadTaskCancellerPtr canceller = m_worker.postDelayTask(
        [pending, id, task](const volatile bool& cancelled) {
            bool stillPending = false;
            {
                QMutexLocker lock(&pending->mutex);
                stillPending = pending->tasks.remove(id) > 0;
            }
            // A task the flush already ran does not run again.
            if (stillPending && task)
                task(cancelled);
        },
        delayMs, location);
    if (!canceller) {
        // Dropped with the post: nothing to flush later.
        QMutexLocker lock(&pending->mutex);
        pending->tasks.remove(id);
    }
    return canceller;
}

QStringList KThreadRunnerForDefault::pendingTaskIds() const
{
    QMutexLocker lock(&m_pending->mutex);
    return m_pending->tasks.keys();
}

void KThreadRunnerForDefault::waitForQuit()
{
    QElapsedTimer clock;
    clock.start();
    bool hasPending = false;
    {
        QMutexLocker lock(&m_pending->mutex);
        hasPending = !m_pending->tasks.isEmpty();
    }
    const KThreadTaskLocation here(__func__, __FILE__, __LINE__);
    if (hasPending && m_worker.isWorkerThread()) {
        // Released by one of its own tasks: waiting for the worker would wait for ourselves.
        m_pending->flush();
    } else if (hasPending) {
        const std::shared_ptr<Pending> pending = m_pending;
        if (m_worker.postTask(
                [pending](const volatile bool& cancelled) {
                    if (!cancelled)
                        pending->flush();
                },
                here))
            WaitForSingleObject(m_pending->event, kQuitWaitMs);
    }
    // What is left of the wait goes to the task in progress; the queue is dropped.
    m_worker.finish({}, kQuitWaitMs - static_cast<int>(clock.elapsed()), here);
}

} // namespace base
} // namespace pivra
