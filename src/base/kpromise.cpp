#include "base/kpromise.h"

#include "base/ktesthooks.h"

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>

namespace pivra {
namespace base {

namespace {

using Continuation = KPromise::Continuation;

std::atomic<int> g_livePromises { 0 };

// A continuation that runs f on the next turn of the calling thread's event loop.
Continuation defer(const Continuation& f)
{
    return [f]() { QTimer::singleShot(0, f); };
}

} // namespace

KPromise::KPromise()
{
    ++g_livePromises;
}

KPromise::~KPromise()
{
    --g_livePromises;
}

KPromise* KPromise::create(const StepHandler& executor)
{
    auto* promise = new KPromise();
    promise->m_stages.append({ executor, [](Continuation, Continuation) {} });
    return promise;
}

KPromise* KPromise::all(const QList<StepHandler>& tasks)
{
    auto* promise = new KPromise();
    promise->m_tasks = tasks;
    return promise;
}

KPromise* KPromise::then(const StepHandler& onResolve, const StepHandler& onReject)
{
    StepHandler reject = onReject;
    if (!reject) {
        const QPointer<KPromise> self(this);
        reject = [self](Continuation, Continuation) {
            if (self)
                self->runFinally();
        };
    }
    m_stages.append({ onResolve, reject });
    return this;
}

KPromise* KPromise::finally(const Continuation& continuation)
{
    m_finally.append(continuation);
    return this;
}

void KPromise::run()
{
    // Guarded: a step that breaks the call-once rule must not reach a promise already deleted.
    const QPointer<KPromise> self(this);
    const Continuation end = defer([self]() {
        if (self)
            self->runFinally();
    });
    Continuation resolve = end;
    Continuation reject = end;
    for (int i = m_stages.size() - 1; i >= 0; --i) {
        const StepHandler onResolve = m_stages.at(i).first;
        const StepHandler onReject = m_stages.at(i).second;
        const Continuation nextResolve = resolve;
        const Continuation nextReject = reject;
        resolve = defer([onResolve, nextResolve, nextReject]() {
            if (onResolve)
                onResolve(nextResolve, nextReject);
        });
        reject = defer([onReject, nextResolve, nextReject]() {
            if (onReject)
                onReject(nextResolve, nextReject);
        });
    }

    if (m_tasks.isEmpty()) {
        resolve();
        return;
    }

    // Shared by the continuations of this promise only, all on one thread: no lock.
    auto remaining = std::make_shared<int>(m_tasks.size());
    auto rejected = std::make_shared<bool>(false);
    const Continuation taskResolve = defer([remaining, resolve]() {
        if (*remaining > 0 && --*remaining == 0)
            resolve();
    });
    const Continuation taskReject = defer([rejected, reject]() {
        if (*rejected)
            return;
        *rejected = true;
        reject();
    });
    const QList<StepHandler> tasks = m_tasks;
    defer([tasks, taskResolve, taskReject]() {
        for (const StepHandler& task : tasks) {
            if (task)
                task(taskResolve, taskReject);
        }
    })();
}

void KPromise::runFinally()
{
    const QList<Continuation> list = std::move(m_finally);
    m_finally.clear();
    for (const Continuation& c : list) {
        if (c)
            c();
    }
    deleteLater();
}

} // namespace base
} // namespace pivra

int pivra::testhooks::livePromiseCount()
{
    return pivra::base::g_livePromises.load();
}
