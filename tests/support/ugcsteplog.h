#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QSemaphore>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace pivratest {

// What one UGC step reported, in order: "progress:<p>", "success", "failure:<code>"; record is the
// last record it reported.
struct UgcStepLog {
    QStringList calls;
    KUgcResourceInfo record;

    void attach(KUgcAsyncAction& step);
    // Whether success or failure came.
    bool answered() const;
    // Runs the event loop until the step answered; false after timeoutMs.
    bool waitForAnswer(int timeoutMs = 5000) const;
};

// Sets the plug-in setting "ugcStepTimeout" (group "kpivracommon") in ms; an invalid value removes it.
void setUgcStepTimeout(const QVariant& ms);

// "failure:<code>".
QString failureCall(int code);

// Keeps the "default" runner's worker busy until the returned semaphore is released.
std::shared_ptr<QSemaphore> blockDefaultWorker();
// Waits until every task posted to the "default" runner's worker so far has run, then lets their
// replies arrive.
void drainDefaultWorker();

} // namespace pivratest
