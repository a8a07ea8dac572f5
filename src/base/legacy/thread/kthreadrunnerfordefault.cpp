#include "base/legacy/thread/kthreadrunnerfordefault.h"

#include <QThread>

namespace pivra {
namespace base {

namespace {
constexpr DWORD kFlushWaitMs = 1500;
} // namespace

KThreadRunnerForDefault::KThreadRunnerForDefault()
    : KThreadRunner(Default)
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
        m_event = event;
    return true;
}

KThreadTaskPoster* KThreadRunnerForDefault::ensurePoster()
{
    // Posts come from any thread: only one poster may be made.
    QMutexLocker lock(&m_mutex);
    if (!m_poster)
        m_poster = KThreadTaskPoster::create();
    return m_poster;
}

KThreadTaskCancellerPtr KThreadRunnerForDefault::postTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = ensurePoster();
    return poster ? poster->postTask(task, location) : nullptr;
}

KThreadTaskCancellerPtr KThreadRunnerForDefault::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation& location)
{
    KThreadTaskPoster* poster = ensurePoster();
    if (!poster)
        return nullptr;
    const KThreadTask record(task);
    {
        QMutexLocker lock(&m_mutex);
        m_pending.insert(record.id, record);
    }
    const QPointer<KThreadRunnerForDefault> self(this);
    const QString id = record.id;
    return poster->postDelayTask(
        [self, id, task](const volatile bool& cancelled) {
            if (!self)
                return;
            bool stillPending = false;
            {
                QMutexLocker lock(&self->m_mutex);
                stillPending = self->m_pending.remove(id) > 0;
            }
            // A task the flush already ran does not run again.
            if (stillPending && task)
                task(cancelled);
        },
        delayMs, location);
}

QStringList KThreadRunnerForDefault::pendingTaskIds() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending.keys();
}

void KThreadRunnerForDefault::flushPending()
{
    QMap<QString, KThreadTask> pending;
    {
        QMutexLocker lock(&m_mutex);
        pending.swap(m_pending);
    }
    const volatile bool notCancelled = false;
    for (const KThreadTask& record : qAsConst(pending)) {
        if (record.task)
            record.task(notCancelled);
    }
    SetEvent(m_event);
}

void KThreadRunnerForDefault::waitForQuit()
{
    bool hasPending = false;
    {
        QMutexLocker lock(&m_mutex);
        hasPending = !m_pending.isEmpty();
    }
    if (hasPending && QThread::currentThread() == m_poster->workerThread()) {
        // Released by one of its own tasks: waiting for the worker would wait for ourselves.
        flushPending();
    } else if (hasPending) {
        const QPointer<KThreadRunnerForDefault> self(this);
        const KThreadTaskCancellerPtr posted = postTask(
            [self](const volatile bool& cancelled) {
                if (!cancelled && self)
                    self->flushPending();
            },
            KThreadTaskLocation(__func__, __FILE__, __LINE__));
        if (posted)
            WaitForSingleObject(m_event, kFlushWaitMs);
    }
    delete m_poster;
    m_poster = nullptr;
    if (m_event != INVALID_HANDLE_VALUE)
        CloseHandle(m_event);
    m_event = INVALID_HANDLE_VALUE;
    m_pending.clear();
}

} // namespace base
} // namespace pivra
