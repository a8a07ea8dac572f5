#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "control/threadcontrol.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourcedeleteaction.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourcedownloadaction.h"
#include "handlers/ugcresource/ugcservice/kugccloudresourceuploadaction.h"
#include "handlers/ugcresource/ugcservice/kugciconprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugcpivraaddrecordaction.h"
#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourcefilecheckaction.h"
#include "handlers/ugcresource/ugcservice/kugcthumbuploadobxaction.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <ostream>
#include <utility>

namespace {

// Records the callbacks of a step as "progress:<p>:<code>", "success:<code>", "failure:<code>".
struct CallLog {
    QStringList calls;

    void attach(KUgcAsyncAction& step)
    {
        step.progressCallback
            = [this](KUgcResourceInfo r, int p) { calls << QStringLiteral("progress:%1:%2").arg(p).arg(r.errorCode); };
        step.successCallback = [this](KUgcResourceInfo r) { calls << QStringLiteral("success:%1").arg(r.errorCode); };
        step.failureCallback = [this](KUgcResourceInfo r) { calls << QStringLiteral("failure:%1").arg(r.errorCode); };
    }
};

// Exposes the reporting helpers to the tests.
class ProbeStep : public KUgcAsyncAction {
public:
    std::function<void(ProbeStep&)> onExec;
    void exec() override { onExec(*this); }

    using KUgcAsyncAction::guarded;
    using KUgcAsyncAction::postWork;
    using KUgcAsyncAction::reportFailure;
    using KUgcAsyncAction::reportProgress;
    using KUgcAsyncAction::reportSuccess;
};

class UgcAsyncActionTest : public testing::Test {
protected:
    void TearDown() override
    {
        control::setThreadPosterCreationFails(false);
        pivra::base::KThreadRunnerRegistry::releaseAll();
    }
    CallLog log;
};

TEST_F(UgcAsyncActionTest, BaseStepReportsFullProgressThenSuccessWithTheRecord)
{
    KUgcAsyncAction step;
    log.attach(step);
    auto record = std::make_shared<KUgcResourceInfo>();
    record->name = "a.png";
    step.setResInfo(record);
    EXPECT_EQ(step.getResInfo(), record);
    KUgcResourceInfo received;
    const auto success = step.successCallback;
    step.successCallback = [&](KUgcResourceInfo r) {
        received = r;
        success(r);
    };

    step.exec();

    EXPECT_EQ(log.calls, QStringList({ "progress:100:0", "success:0" }));
    EXPECT_EQ(received.name, "a.png");
}

TEST_F(UgcAsyncActionTest, WithoutARecordAStepFailsOnceWithAGeneralCode)
{
    KUgcAsyncAction step;
    log.attach(step);
    step.exec();
    EXPECT_EQ(log.calls, QStringList({ QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));
    EXPECT_NE(KUgcAsyncAction::GeneralErrorCode, int(KUgcEnum::SUCCESS));
}

TEST_F(UgcAsyncActionTest, EmptyCallbacksAreNotCalled)
{
    KUgcAsyncAction step;
    step.successCallback = nullptr;
    step.failureCallback = nullptr;
    step.progressCallback = nullptr;
    step.exec();
    step.setResInfo(std::make_shared<KUgcResourceInfo>());
    step.exec();
    SUCCEED();
}

TEST_F(UgcAsyncActionTest, FailureWritesItsCodeIntoTheSharedRecordAndNeverSuccess)
{
    const struct {
        int given;
        int reported;
    } cases[] = {
        { KUgcEnum::FILE_SIZE_OVER_LIMIT, KUgcEnum::FILE_SIZE_OVER_LIMIT },
        { KUgcEnum::SUCCESS, KUgcAsyncAction::GeneralErrorCode },
        { KUgcEnum::NO_SUPPORT, KUgcEnum::NO_SUPPORT },
    };
    for (const auto& c : cases) {
        ProbeStep step;
        CallLog calls;
        calls.attach(step);
        auto record = std::make_shared<KUgcResourceInfo>();
        step.setResInfo(record);
        step.onExec = [&c](ProbeStep& s) { s.reportFailure(c.given); };
        step.exec();
        EXPECT_EQ(calls.calls, QStringList({ QStringLiteral("failure:%1").arg(c.reported) })) << c.given;
        EXPECT_EQ(record->errorCode, c.reported) << c.given;
    }
}

TEST_F(UgcAsyncActionTest, ProgressIsClampedToAPercentage)
{
    ProbeStep step;
    log.attach(step);
    step.setResInfo(std::make_shared<KUgcResourceInfo>());
    step.onExec = [](ProbeStep& s) {
        s.reportProgress(-5);
        s.reportProgress(42);
        s.reportProgress(250);
    };
    step.exec();
    EXPECT_EQ(log.calls, QStringList({ "progress:0:0", "progress:42:0", "progress:100:0" }));
}

TEST_F(UgcAsyncActionTest, AStepDeletedByItsProgressCallbackReportsNothingMore)
{
    auto* step = new ProbeStep;
    step->setResInfo(std::make_shared<KUgcResourceInfo>());
    int successes = 0;
    step->progressCallback = [step](KUgcResourceInfo, int) { delete step; };
    step->successCallback = [&successes](KUgcResourceInfo) { ++successes; };
    step->onExec = [](ProbeStep& s) { s.reportSuccess(); };
    step->exec();
    EXPECT_EQ(successes, 0);
}

TEST_F(UgcAsyncActionTest, GuardedRepliesDoNothingOnceTheStepIsGone)
{
    auto* step = new ProbeStep;
    int calls = 0;
    const std::function<void(int)> reply = step->guarded([&calls](int n) { calls += n; });
    reply(2);
    delete step;
    reply(5);
    EXPECT_EQ(calls, 2);
}

TEST_F(UgcAsyncActionTest, WorkRunsOnTheWorkerAndItsReplyOnThePostingThread)
{
    ProbeStep step;
    std::atomic<QThread*> workThread { nullptr };
    QThread* replyThread = nullptr;
    ASSERT_TRUE(step.postWork(
        "test", [&workThread]() { workThread = QThread::currentThread(); },
        [&replyThread]() { replyThread = QThread::currentThread(); }));
    ASSERT_TRUE(pivratest::waitFor([&]() { return replyThread != nullptr; }));
    EXPECT_NE(workThread.load(), nullptr);
    EXPECT_NE(workThread.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(replyThread, QThread::currentThread());
}

TEST_F(UgcAsyncActionTest, AReplyFindingTheStepGoneIsDropped)
{
    auto* step = new ProbeStep;
    auto release = std::make_shared<QSemaphore>();
    std::atomic<bool> workDone { false };
    bool replied = false;
    ASSERT_TRUE(step->postWork(
        "test",
        [release, &workDone]() {
            release->acquire();
            workDone = true;
        },
        [&replied]() { replied = true; }));
    delete step;
    release->release();
    ASSERT_TRUE(pivratest::waitFor([&]() { return workDone.load(); }));
    // One more turn of the loop delivers the reply, if any was posted.
    pivratest::waitFor([]() { return false; }, 100);
    EXPECT_FALSE(replied);
}

TEST_F(UgcAsyncActionTest, WithoutTheDefaultRunnerWorkFailsTheStepAtOnce)
{
    pivra::base::KThreadRunnerRegistry::releaseAll();
    control::setThreadPosterCreationFails(true);
    ProbeStep step;
    log.attach(step);
    auto record = std::make_shared<KUgcResourceInfo>();
    step.setResInfo(record);
    bool ran = false;
    EXPECT_FALSE(step.postWork(
        "test", [&ran]() { ran = true; }, [&ran]() { ran = true; }));
    EXPECT_EQ(log.calls, QStringList({ QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));
    EXPECT_EQ(record->errorCode, KUgcAsyncAction::GeneralErrorCode);
    pivratest::waitFor([]() { return false; }, 50);
    EXPECT_FALSE(ran);
}

TEST(UgcStepMetaObjectTest, OnlyTheUploadThumbnailAndAddRecordStepsHaveAMetaObjectOfTheirOwn)
{
    const QPointer<KxCloudFileProxyExLib> noProxy;
    const std::pair<std::shared_ptr<KUgcAsyncAction>, const char*> cases[] = {
        { std::make_shared<KUgcCloudResourceUploadAction>(noProxy), "KUgcCloudResourceUploadAction" },
        { std::make_shared<KUgcThumbUploadOBXAction>(), "KUgcThumbUploadOBXAction" },
        { std::make_shared<KUgcPivraAddRecordAction>(), "KUgcPivraAddRecordAction" },
        { std::make_shared<KUgcResourceFileCheckAction>(noProxy), "KUgcAsyncAction" },
        { std::make_shared<KUgcIconPrepareAction>(), "KUgcAsyncAction" },
        { std::make_shared<KUgcPivraRemoveRecordAction>(), "KUgcAsyncAction" },
        { std::make_shared<KUgcCloudResourceDownloadAction>(noProxy), "KUgcAsyncAction" },
        { std::make_shared<KUgcCloudResourceDeleteAction>(noProxy), "KUgcAsyncAction" },
    };
    for (const auto& entry : cases)
        EXPECT_STREQ(entry.first->metaObject()->className(), entry.second);
}

} // namespace
