#pragma once

#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

// One step of a UGC operation, working on the record that every step of its task shares. Steps live
// on the GUI thread and are created without a parent; a task adopts them and installs the callbacks.
//
// What every step does (the protected helpers below do the reporting part):
// 1. exec() is called once and ends in exactly one call of successCallback or failureCallback, at
//    once or later; progressCallback (0..100) may come before it. A step without a shared record
//    fails at once.
// 2. A failure's reason is the shared record's errorCode, written before failureCallback; it is
//    never SUCCESS (a condition without a code of its own reports GeneralErrorCode).
// 3. Success reports progress 100 first, unless a step says otherwise.
// 4. Every reply that arrives after exec() returned is guarded (guarded()): it does nothing once
//    the step is gone.
// 5. Work done on a worker thread (postWork()) writes into the shared record only on the thread
//    that called exec(). While such work waits for the worker, the step's silence does not count
//    against its task's step time-out; once it runs, its progress does.
// unExec() undoes a started step; a task calls it on every step it started when one fails, times
// out or is cancelled, the failing step included, possibly from inside that step's own callback.
// Callbacks get a copy of the record taken at the call; they may delete the step, so a step touches
// nothing of its own after it reported success or failure.
class KUgcAsyncAction : public QObject {
    Q_OBJECT
public:
    using ResultCallback = std::function<void(KUgcResourceInfo)>;
    using ProgressCallback = std::function<void(KUgcResourceInfo, int)>;
    // Progress of work on a worker thread, 0..99; callable from that thread.
    using WorkProgress = std::function<void(int percent)>;

    // What a failure reports when it has no code of its own.
    static constexpr int GeneralErrorCode = KUgcEnum::INTERNAL_ERROR_CODE_BASE;

    KUgcAsyncAction();
    ~KUgcAsyncAction() override;

    // Each does nothing until assigned; an empty function is never called.
    ResultCallback successCallback;
    ResultCallback failureCallback;
    ProgressCallback progressCallback;

    // The shared record; empty until the task sets it.
    std::shared_ptr<KUgcResourceInfo> getResInfo() const;
    void setResInfo(std::shared_ptr<KUgcResourceInfo> info);

    // The base reports progress 100 and success (the step of resource types with nothing to
    // prepare); without a shared record it fails.
    virtual void exec();
    // Does nothing in the base.
    virtual void unExec();

protected:
    // progressCallback with percent clamped to 0..100.
    void reportProgress(int percent);
    // Progress 100, then successCallback.
    void reportSuccess();
    void reportSuccessWithoutProgress();
    // Writes errorCode (GeneralErrorCode for SUCCESS) into the shared record, then failureCallback;
    // without a shared record a default record carrying the code is reported.
    void reportFailure(int errorCode = GeneralErrorCode);

    // function wrapped so that it runs only while this step exists; for replies that come later.
    template <typename Function> auto guarded(Function function)
    {
        return [step = QPointer<KUgcAsyncAction>(this), function](auto&&... args) {
            if (step)
                function(std::forward<decltype(args)>(args)...);
        };
    }

    // Runs work on the "default" runner's worker, then reply on this thread while the step exists.
    // work must touch nothing the step owns (give it its own copies). When the runner is missing
    // nothing runs and the step fails with GeneralErrorCode at once; the answer is then false.
    bool postWork(const char* location, std::function<void()> work, std::function<void()> reply);
    // The same for long work, which reports its progress (each new percentage reaches
    // progressCallback on this thread).
    bool postWork(const char* location, std::function<void(const WorkProgress&)> work, std::function<void()> reply);

    std::shared_ptr<KUgcResourceInfo> resInfo;

private:
    friend class KUgcServiceTask;

    KUgcResourceInfo recordCopy() const;
    void reportActivity(bool working);

    // Set by the task: false while the step waits for a worker, true when its work starts.
    std::function<void(bool working)> m_activityCallback;
};
