#include "qlolite/kthreadtaskposter.h"

#include "control/threadcontrol.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace {

std::function<void()> withFlag(const KThreadTaskFunction& task, const KThreadTaskCancellerPtr& canceller)
{
    return [task, canceller]() {
        if (task)
            task(canceller->flag());
    };
}

// Queues f to context's thread; with a delay, the timer is started on that thread.
void enqueue(QObject* context, int delayMs, const std::function<void()>& f)
{
    if (delayMs <= 0) {
        QMetaObject::invokeMethod(context, f, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        context, [context, delayMs, f]() { QTimer::singleShot(delayMs, context, f); }, Qt::QueuedConnection);
}

// Carries one task into another thread; deletes itself after running, or when the thread ends.
class ThreadRelay : public QObject {
public:
    explicit ThreadRelay(QThread* thread)
    {
        moveToThread(thread);
        connect(thread, &QThread::finished, this, &QObject::deleteLater, Qt::DirectConnection);
    }
};

} // namespace

KThreadTaskPoster::KThreadTaskPoster(QObject* parent)
    : QObject(parent)
    , m_thread(new QThread())
    , m_worker(new QObject())
{
    m_thread->setObjectName(QStringLiteral("KThreadTaskPoster"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

KThreadTaskPoster::~KThreadTaskPoster()
{
    if (m_counted)
        control::threadPosterDestroyed();
    if (QThread::currentThread() == m_thread) {
        // Deleted by one of its own tasks: the worker ends after that task and cleans up after
        // itself (deferred deletes run when a thread finishes; the QThread goes on its own thread).
        m_worker->deleteLater();
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread->quit();
        return;
    }
    m_thread->quit();
    m_thread->wait();
    // Posted events and timers of the worker go with it: queued tasks never run.
    delete m_worker;
    delete m_thread;
}

KThreadTaskPoster* KThreadTaskPoster::create(QObject* parent)
{
    if (control::threadPosterCreationFails())
        return nullptr;
    auto* poster = new KThreadTaskPoster(parent);
    poster->m_counted = true;
    control::threadPosterCreated();
    return poster;
}

KThreadTaskCancellerPtr KThreadTaskPoster::postTask(const KThreadTaskFunction& task, const KThreadTaskLocation&)
{
    auto canceller = std::make_shared<KThreadTaskCanceller>();
    enqueue(m_worker, 0, withFlag(task, canceller));
    return canceller;
}

KThreadTaskCancellerPtr KThreadTaskPoster::postDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation&)
{
    auto canceller = std::make_shared<KThreadTaskCanceller>();
    enqueue(m_worker, delayMs, withFlag(task, canceller));
    return canceller;
}

QThread* KThreadTaskPoster::workerThread() const
{
    return m_thread;
}

KThreadTaskCancellerPtr KThreadTaskPoster::postMainThreadTask(
    const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    return postMainThreadDelayTask(task, 0, location);
}

KThreadTaskCancellerPtr KThreadTaskPoster::postMainThreadDelayTask(
    const KThreadTaskFunction& task, int delayMs, const KThreadTaskLocation&)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto canceller = std::make_shared<KThreadTaskCanceller>();
    enqueue(app, delayMs, withFlag(task, canceller));
    return canceller;
}

KThreadTaskCancellerPtr KThreadTaskPoster::postThreadTask(
    const KThreadTaskFunction& task, QThread* thread, const KThreadTaskLocation& location)
{
    if (!thread || thread->isFinished())
        return nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && thread == app->thread())
        return postMainThreadTask(task, location);
    auto canceller = std::make_shared<KThreadTaskCanceller>();
    auto* relay = new ThreadRelay(thread);
    const std::function<void()> run = withFlag(task, canceller);
    QMetaObject::invokeMethod(
        relay,
        [relay, run]() {
            run();
            relay->deleteLater();
        },
        Qt::QueuedConnection);
    return canceller;
}
