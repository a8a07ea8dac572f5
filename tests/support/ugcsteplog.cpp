#include "support/ugcsteplog.h"

#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "plax/kpluginssettings.h"
#include "support/testenvironment.h"

#include <atomic>

using pivra::base::KThreadRunner;
using pivra::base::KThreadRunnerRegistry;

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

void setUgcStepTimeout(const QVariant& ms)
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    if (ms.isValid())
        settings.setValue(QStringLiteral("ugcStepTimeout"), ms);
    else
        settings.remove(QStringLiteral("ugcStepTimeout"));
    settings.sync();
}

std::shared_ptr<QSemaphore> blockDefaultWorker()
{
    auto release = std::make_shared<QSemaphore>();
    auto started = std::make_shared<QSemaphore>();
    KThreadRunnerRegistry::postTo(
        KThreadRunner::Default,
        [release, started](const volatile bool&) {
            started->release();
            release->acquire();
        },
        KThreadTaskLocation("test"));
    started->acquire();
    return release;
}

void drainDefaultWorker()
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    KThreadRunnerRegistry::postTo(
        KThreadRunner::Default, [done](const volatile bool&) { *done = true; }, KThreadTaskLocation("test"));
    waitFor([done]() { return done->load(); });
    waitFor([]() { return false; }, 50);
}

} // namespace pivratest
