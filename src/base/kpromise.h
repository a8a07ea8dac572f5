#pragma once

#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

namespace pivra {
namespace base {

// A chain of asynchronous steps on the calling thread's event loop. Each step gets (resolve, reject)
// and calls exactly one of them, once; the chain moves on through zero-delay timers, so nothing runs
// inside run() or inside a continuation call. The promise deletes itself (deleteLater) when the
// chain ends: never delete it and do not touch the pointer after run(). A step that calls neither
// continuation stops the chain for good and the promise is never released.
// Single thread: continuations must be called on the thread whose event loop runs the chain.
class KPromise : public QObject {
public:
    using Continuation = std::function<void()>;
    using StepHandler = std::function<void(Continuation resolve, Continuation reject)>;

    // First stage: (executor, a handler that does nothing).
    static KPromise* create(const StepHandler& executor);
    // No stage; every task runs at start. The first then() stage's on-resolve runs once all tasks
    // resolved, its on-reject after the first reject (later rejects do nothing).
    static KPromise* all(const QList<StepHandler>& tasks);

    // Appends a stage; an empty onReject ends the chain when the previous step rejects.
    KPromise* then(const StepHandler& onResolve, const StepHandler& onReject = StepHandler());
    // Starts the chain. Call once, after the last then().
    void run();
    // Runs the finally list (emptied first), then deleteLater().
    void runFinally();
    // Adds a continuation run when the chain ends.
    KPromise* finally(const Continuation& continuation);

    ~KPromise() override;

private:
    KPromise();

    QList<StepHandler> m_tasks;
    QList<QPair<StepHandler, StepHandler>> m_stages;
    QList<Continuation> m_finally;
};

} // namespace base
} // namespace pivra
