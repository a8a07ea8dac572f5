#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class KPivraResourceUgcService;
class QTimer;

// One UGC operation: its steps run one after another over one shared record. GUI thread only.
//
// Use: assign the callbacks, optionally chain, run(); then exactly one of successCallback or
// failureCallback arrives (neither after cancel()), and the user deletes the task (deleteLater).
// On a failure every started step is undone (unExec, in start order, the failing one included)
// before failureCallback gets the shared record, whose errorCode is never SUCCESS. A step that
// answers nothing for stepTimeoutMs() (progress restarts the wait, which stops while the step waits
// for a worker and starts again when its work does) fails the task the same way
// with KUgcAsyncAction::GeneralErrorCode. The task never deletes itself after it reported, so a
// user holding it may always delete it. Destroying a task that runs undoes its started steps as
// cancel() does, without reporting; destroying any task runs the task chained behind it.
class KUgcServiceTask : public QObject {
    Q_OBJECT
public:
    ~KUgcServiceTask() override;

    // Each does nothing until assigned; an empty function is never called.
    std::function<void(KUgcResourceInfo)> successCallback;
    std::function<void(KUgcResourceInfo)> failureCallback;
    // The overall percentage: (finished steps x 100 + the running step's percentage) / steps.
    std::function<void(KUgcResourceInfo, int)> progressCallback;
    // From the destructor, with the chained next task (null when there is none left).
    std::function<void(KUgcServiceTask*)> finishedCallback;

    // Starts the first step from the event loop, so the caller can answer first. Once only; with
    // cancelLeft set the task runs nothing and deletes itself.
    void run();
    // Undoes the started steps, reports nothing and deletes the task later. Does nothing once the
    // task reported success or failure: the outcome is final.
    void cancel();
    QPointer<KUgcServiceTask> nextTask() const;
    // Appends task at the end of the chain that starts here (null clears the last link).
    void setLastTask(KUgcServiceTask* task);
    // Cancel instead of running; handed on along the chain as each task is destroyed.
    void setCancelLeft(bool cancelLeft);

    // Plug-in setting "ugcStepTimeout" (group "kpivracommon") in ms; default 600000.
    static int stepTimeoutMs();

private:
    friend class KPivraResourceUgcService;
    friend class UgcServiceTaskTest;

    // Gives every step the record (a fresh one when info is null, its errorCode reset to SUCCESS) and
    // adopts it.
    KUgcServiceTask(QObject* parent, std::shared_ptr<KUgcResourceInfo> info, QList<QPointer<KUgcAsyncAction>> steps);

    void execNext();
    void onStepProgress(int percent);
    void onStepTimeout();
    // Undoes the started steps and reports the shared record.
    void fail();
    // Undoes the started steps without reporting anything, now or later.
    void abandon();
    void rollBack();
    // Whether an answer of the step started as serial still counts.
    bool isCurrent(quint64 serial) const;

    std::shared_ptr<KUgcResourceInfo> resInfo;
    QList<QPointer<KUgcAsyncAction>> executedActions;
    QList<QPointer<KUgcAsyncAction>> pendingActions;
    bool started = false;
    bool cancelLeft = false;
    QPointer<KUgcServiceTask> next;

    // Set once the task succeeded, failed or was cancelled: later step answers are ignored.
    bool m_done = false;
    // Set once success or failure was reported.
    bool m_reported = false;
    quint64 m_serial = 0;
    QTimer* m_stepTimer = nullptr;
};
