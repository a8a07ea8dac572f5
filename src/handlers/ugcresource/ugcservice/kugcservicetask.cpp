#include "handlers/ugcresource/ugcservice/kugcservicetask.h"

#include "plax/kpluginssettings.h"

#include <QMetaObject>
#include <QTimer>
#include <QtGlobal>

#include <climits>

namespace {

constexpr qint64 kDefaultStepTimeoutMs = 600000;

} // namespace

KUgcServiceTask::KUgcServiceTask(
    QObject* parent, std::shared_ptr<KUgcResourceInfo> info, QList<QPointer<KUgcAsyncAction>> steps)
    : QObject(parent)
    , successCallback([](KUgcResourceInfo) {})
    , failureCallback([](KUgcResourceInfo) {})
    , progressCallback([](KUgcResourceInfo, int) {})
    , finishedCallback([](KUgcServiceTask*) {})
    , resInfo(info ? std::move(info) : std::make_shared<KUgcResourceInfo>())
    , pendingActions(std::move(steps))
    , m_stepTimer(new QTimer(this))
{
    // A code the page put into the record is no outcome of this task.
    resInfo->errorCode = KUgcEnum::SUCCESS;
    for (const QPointer<KUgcAsyncAction>& step : qAsConst(pendingActions)) {
        if (!step)
            continue;
        step->setResInfo(resInfo);
        step->setParent(this);
    }
    m_stepTimer->setSingleShot(true);
    connect(m_stepTimer, &QTimer::timeout, this, &KUgcServiceTask::onStepTimeout);
}

KUgcServiceTask::~KUgcServiceTask()
{
    // Destroyed while it runs (its page or service went): ended as a cancel would, so that nothing it
    // made stays behind; the steps' undo requests finish on their own.
    if (started && !m_done)
        abandon();
    const std::function<void(KUgcServiceTask*)> finished = finishedCallback;
    if (finished)
        finished(next.data());
    KUgcServiceTask* following = next.data();
    if (following && following != this) {
        following->setCancelLeft(cancelLeft);
        following->run();
    }
}

void KUgcServiceTask::run()
{
    if (started)
        return;
    started = true;
    if (cancelLeft) {
        m_done = true;
        deleteLater();
        return;
    }
    QMetaObject::invokeMethod(this, &KUgcServiceTask::execNext, Qt::QueuedConnection);
}

void KUgcServiceTask::cancel()
{
    if (m_reported)
        return;
    const QPointer<KUgcServiceTask> self(this);
    abandon();
    if (self)
        deleteLater();
}

void KUgcServiceTask::abandon()
{
    successCallback = [](KUgcResourceInfo) {};
    failureCallback = [](KUgcResourceInfo) {};
    progressCallback = [](KUgcResourceInfo, int) {};
    m_done = true;
    m_stepTimer->stop();
    pendingActions.clear();
    rollBack();
}

QPointer<KUgcServiceTask> KUgcServiceTask::nextTask() const
{
    return next;
}

void KUgcServiceTask::setLastTask(KUgcServiceTask* task)
{
    KUgcServiceTask* last = this;
    // A chain that loops back would never end; stop at the first task seen twice.
    QList<KUgcServiceTask*> seen { last };
    while (KUgcServiceTask* following = last->next.data()) {
        if (seen.contains(following))
            break;
        seen.append(following);
        last = following;
    }
    last->next = task;
}

void KUgcServiceTask::setCancelLeft(bool value)
{
    cancelLeft = value;
}

int KUgcServiceTask::stepTimeoutMs()
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    bool ok = false;
    const qint64 value = settings.value(QStringLiteral("ugcStepTimeout")).toLongLong(&ok);
    return int(qMin<qint64>(ok && value > 0 ? value : kDefaultStepTimeoutMs, INT_MAX));
}

void KUgcServiceTask::execNext()
{
    if (m_done)
        return;
    m_stepTimer->stop();
    while (!pendingActions.isEmpty()) {
        const QPointer<KUgcAsyncAction> step = pendingActions.takeFirst();
        if (!step)
            continue;
        const QPointer<KUgcServiceTask> task(this);
        // Answers of a step that is no longer the running one (it timed out, or answered twice) are
        // ignored.
        const quint64 serial = ++m_serial;
        // The step's own callbacks run first, also when the task is gone.
        const KUgcAsyncAction::ResultCallback ownSuccess = step->successCallback;
        const KUgcAsyncAction::ResultCallback ownFailure = step->failureCallback;
        const KUgcAsyncAction::ProgressCallback ownProgress = step->progressCallback;
        step->successCallback = [task, serial, ownSuccess](KUgcResourceInfo r) {
            if (ownSuccess)
                ownSuccess(r);
            if (task && task->isCurrent(serial))
                task->execNext();
        };
        step->failureCallback = [task, serial, ownFailure](KUgcResourceInfo r) {
            if (ownFailure)
                ownFailure(r);
            if (task && task->isCurrent(serial))
                task->fail();
        };
        step->progressCallback = [task, serial, ownProgress](KUgcResourceInfo r, int percent) {
            if (ownProgress)
                ownProgress(r, percent);
            if (task && task->isCurrent(serial))
                task->onStepProgress(percent);
        };
        // A step waiting for a worker stops the wait; its work starting restarts it.
        step->m_activityCallback = [task, serial](bool working) {
            if (!task || !task->isCurrent(serial))
                return;
            if (working)
                task->m_stepTimer->start();
            else
                task->m_stepTimer->stop();
        };
        executedActions.append(step);
        m_stepTimer->start(stepTimeoutMs());
        step->exec();
        return;
    }
    m_done = true;
    m_reported = true;
    const std::function<void(KUgcResourceInfo)> success = successCallback;
    if (success)
        success(*resInfo);
}

void KUgcServiceTask::onStepProgress(int percent)
{
    // Restarts the wait with the limit read when the step started; progress may come often.
    m_stepTimer->start();
    const int total = qMax(executedActions.size() + pendingActions.size(), 1);
    const int done = qMax(executedActions.size() - 1, 0);
    const int overall = (done * 100 + qBound(0, percent, 100)) / total;
    const std::function<void(KUgcResourceInfo, int)> progress = progressCallback;
    if (progress)
        progress(*resInfo, overall);
}

void KUgcServiceTask::onStepTimeout()
{
    if (m_done)
        return;
    resInfo->errorCode = KUgcAsyncAction::GeneralErrorCode;
    fail();
}

void KUgcServiceTask::fail()
{
    m_done = true;
    m_reported = true;
    m_stepTimer->stop();
    if (resInfo->errorCode == KUgcEnum::SUCCESS)
        resInfo->errorCode = KUgcAsyncAction::GeneralErrorCode;
    const QPointer<KUgcServiceTask> self(this);
    rollBack();
    if (!self)
        return;
    const std::function<void(KUgcResourceInfo)> failure = failureCallback;
    if (failure)
        failure(*resInfo);
}

void KUgcServiceTask::rollBack()
{
    const QPointer<KUgcServiceTask> self(this);
    const QList<QPointer<KUgcAsyncAction>> steps = executedActions;
    executedActions.clear();
    for (const QPointer<KUgcAsyncAction>& step : steps) {
        if (step)
            step->unExec();
        if (!self)
            return;
    }
}

bool KUgcServiceTask::isCurrent(quint64 serial) const
{
    return !m_done && serial == m_serial;
}
