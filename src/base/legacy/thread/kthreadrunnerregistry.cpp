#include "base/legacy/thread/kthreadrunnerregistry.h"

#include "base/kfunctionsingleslot.h"
#include "base/legacy/thread/kthreadrunnerfordefault.h"
#include "base/legacy/thread/kthreadrunnerformessage.h"
#include "base/legacy/thread/kthreadrunnerfornewthread.h"
#include "base/legacy/thread/kthreadrunnerforui.h"

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace pivra {
namespace base {

namespace {

using RunnerMap = QMap<QString, QSharedPointer<KThreadRunner>>;

struct Registry {
    QMutex mutex;
    RunnerMap runners;
    bool quitHookInstalled = false;
    // Until it fires; kept so that the hook stays reachable at exit.
    QPointer<KFunctionSingleSlot> quitHook;
};

Registry& registry()
{
    // Never destroyed: runners left at exit stay reachable, and no runner dies after Qt is gone.
    static Registry* const instance = new Registry;
    return *instance;
}

// Under the registry lock. The registry may be used before the application object exists: the
// hook then comes with the first request after it does.
void installQuitHook(Registry& reg)
{
    if (reg.quitHookInstalled)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    KFunctionSingleSlot* hook = KFunctionSingleSlot::create([]() { KThreadRunnerRegistry::releaseAll(); });
    hook->moveToThread(app->thread());
    QObject::connect(app, &QCoreApplication::aboutToQuit, hook, &KFunctionSingleSlot::onTrigger);
    reg.quitHook = hook;
    reg.quitHookInstalled = true;
}

KThreadRunner* createRunner(const QString& typeName)
{
    if (typeName == KThreadRunner::typeNameOf(KThreadRunner::Default))
        return new KThreadRunnerForDefault();
    if (typeName == KThreadRunner::typeNameOf(KThreadRunner::UI))
        return new KThreadRunnerForUI();
    if (typeName == KThreadRunner::typeNameOf(KThreadRunner::Message))
        return new KThreadRunnerForMessage();
    if (typeName == KThreadRunner::typeNameOf(KThreadRunner::NewThread))
        return new KThreadRunnerForNewThread();
    return nullptr;
}

} // namespace

QSharedPointer<KThreadRunner> KThreadRunnerRegistry::runner(const QString& typeName)
{
    Registry& reg = registry();
    QMutexLocker lock(&reg.mutex);
    installQuitHook(reg);
    const auto it = reg.runners.constFind(typeName);
    if (it != reg.runners.constEnd())
        return it.value();
    KThreadRunner* created = typeName.isEmpty() ? nullptr : createRunner(typeName);
    if (!created)
        return {};
    QSharedPointer<KThreadRunner> result(created);
    if (!result->init())
        return {};
    reg.runners.insert(typeName, result);
    return result;
}

KThreadTaskCancellerPtr KThreadRunnerRegistry::postTo(
    int type, const KThreadTaskFunction& task, const KThreadTaskLocation& location)
{
    const QSharedPointer<KThreadRunner> target = runner(KThreadRunner::typeNameOf(type));
    return target ? target->postTask(task, location) : nullptr;
}

KThreadTaskCancellerPtr KThreadRunnerRegistry::post(
    int type, const KThreadTaskFunction& task, const KThreadTaskLocation& location, const KThreadTaskFunction& reply)
{
    return postTo(type, buildSyncReplyTask(task, reply, location), location);
}

KThreadTaskFunction KThreadRunnerRegistry::buildSyncReplyTask(
    const KThreadTaskFunction& task, const KThreadTaskFunction& reply, const KThreadTaskLocation& location)
{
    const QPointer<QThread> postingThread(QThread::currentThread());
    return [task, reply, postingThread, location](const volatile bool& cancelled) {
        if (cancelled)
            return;
        if (task)
            task(cancelled);
        QThread* thread = postingThread.data();
        if (thread && reply)
            KThreadTaskPoster::postThreadTask(reply, thread, location);
    };
}

void KThreadRunnerRegistry::releaseAll()
{
    Registry& reg = registry();
    RunnerMap released;
    {
        QMutexLocker lock(&reg.mutex);
        released.swap(reg.runners);
    }
    // Runners are destroyed after the lock is left: the "default" runner waits for its flush, and a
    // flushed task that asks the registry for a runner must not block on the lock meanwhile.
    released.clear();
}

} // namespace base
} // namespace pivra
