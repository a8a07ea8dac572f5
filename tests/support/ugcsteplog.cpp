#include "support/ugcsteplog.h"

#include "support/testenvironment.h"

namespace pivratest {

void UgcStepLog::attach(KUgcAsyncAction& step)
{
    step.progressCallback = [this](KUgcResourceInfo r, int percent) {
        calls << QStringLiteral("progress:%1").arg(percent);
        record = r;
    };
    step.successCallback = [this](KUgcResourceInfo r) {
        calls << QStringLiteral("success");
        record = r;
    };
    step.failureCallback = [this](KUgcResourceInfo r) {
        calls << failureCall(r.errorCode);
        record = r;
    };
}

bool UgcStepLog::answered() const
{
    for (const QString& call : calls) {
        if (call == QLatin1String("success") || call.startsWith(QLatin1String("failure:")))
            return true;
    }
    return false;
}

bool UgcStepLog::waitForAnswer(int timeoutMs) const
{
    return waitFor([this]() { return answered(); }, timeoutMs);
}

QString failureCall(int code)
{
    return QStringLiteral("failure:%1").arg(code);
}

} // namespace pivratest
