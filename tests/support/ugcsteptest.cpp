#include "support/ugcsteptest.h"

#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "control/cloudfilecontrol.h"
#include "control/kpivrabasecontrol.h"
#include "control/recorder.h"
#include "control/resnetworkcontrol.h"
#include "coreapp/kdomainmgr.h"
#include "plax/kpluginssettings.h"
#include "plax/plaxdirs.h"
#include "support/testenvironment.h"

#include <QDir>

namespace pivratest {

void UgcStepTest::SetUp()
{
    ASSERT_TRUE(installModule(QStringLiteral("kpivrabase")));
    QDir().mkpath(plax::dirs::frameworks(QString()) + QStringLiteral("/addons/kpivracorelite"));
    ASSERT_TRUE(installModule(QStringLiteral("kpivracorelite")));
    ASSERT_TRUE(server.start());
    KDomainMgr::setDomainUrl(QStringLiteral("pivraapivym"), server.baseUrl());
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    settings.setValue(QStringLiteral("ugcTransferHosts"), QStringList { QStringLiteral("127.0.0.1") });
    settings.setValue(QStringLiteral("ugcCloudDeleteUrl"), server.url(QStringLiteral("/cloud/api/v1/files/delete")));
    settings.remove(QStringLiteral("ugcUploadRoots"));
    settings.endGroup();
    settings.sync();
    control::clearKpivrabase();
    control::clearSdkUploads();
    control::clearSdkDownloads();
    control::clearCloudFiles();
    control::clearRecords();
}

void UgcStepTest::TearDown()
{
    pivra::base::KThreadRunnerRegistry::releaseAll();
}

void UgcStepTest::attach(KUgcAsyncAction& step, std::shared_ptr<KUgcResourceInfo> info)
{
    record = std::move(info);
    step.setResInfo(record);
    step.progressCallback = [this](KUgcResourceInfo, int p) { calls << QStringLiteral("progress:%1").arg(p); };
    step.successCallback = [this](KUgcResourceInfo r) {
        calls << QStringLiteral("success");
        reported = r;
    };
    step.failureCallback = [this](KUgcResourceInfo r) {
        calls << QStringLiteral("failure:%1").arg(r.errorCode);
        reported = r;
    };
}

int UgcStepTest::answers() const
{
    int count = 0;
    for (const QString& call : calls) {
        if (!call.startsWith(QLatin1String("progress:")))
            ++count;
    }
    return count;
}

bool UgcStepTest::waitForAnswer(int timeoutMs)
{
    return waitFor([this]() { return answers() > 0; }, timeoutMs);
}

QString UgcStepTest::runStep(KUgcAsyncAction& step, std::shared_ptr<KUgcResourceInfo> info)
{
    calls.clear();
    attach(step, std::move(info));
    step.exec();
    EXPECT_TRUE(waitForAnswer());
    // Nothing more may arrive later.
    waitFor([]() { return false; }, 50);
    EXPECT_EQ(answers(), 1) << testing::PrintToString(calls);
    return answers() > 0 ? calls.last() : QString();
}

} // namespace pivratest
