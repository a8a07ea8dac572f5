/*
 * Runs a file check step from exec() to its answer and pins which check refuses a resource first,
 * which code is reported and whether cloud storage had been queried by then. A test sets the
 * simulated account, storage and workspace through the control functions, builds a step over a
 * shared record with makeStep, calls exec() and, where the answer comes later, runs the event
 * loop. The callbacks append to one string list, so comparing the whole list also catches a second
 * or unexpected answer. The simulated cloud state lives outside the fixture and is therefore reset
 * both before and after a test.
 */
#include "handlers/ugcresource/ugcservice/kugcresourcefilecheckaction.h"
#include "control/cloudfilecontrol.h"
#include "control/kpivracorelitecontrol.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "plax/plaxdirs.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace {

// 10 * 1024 * 1024 bytes. The cases without an account expect this limit for the resource, and a
// thumbnail may be exactly this large.
constexpr qint64 kTenMiB = 10485760;
const QString kCoreLite = QStringLiteral("kpivracorelite");

class UgcFileCheckActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        control::clearCloudFiles();
        control::setAccountState(control::AccountState());
        // The addon directory has to exist before the module is installed, and the proxy is made
        // last so that it finds the module in place.
        QDir().mkpath(plax::dirs::frameworks(QString()) + "/addons/" + kCoreLite);
        ASSERT_TRUE(pivratest::installModule(kCoreLite));
        proxy = std::make_unique<KxCloudFileProxyExLib>(nullptr);
    }
    void TearDown() override
    {
        control::clearCloudFiles();
        control::setAccountState(control::AccountState());
    }

    // A step over a record of the file, its answers logged as "progress:<p>", "success" and
    // "failure:<code>".
    std::unique_ptr<KUgcResourceFileCheckAction> makeStep(const QString& path)
    {
        // The step receives a raw pointer while the fixture keeps ownership, so resetting proxy
        // takes the object away from steps that were already built.
        auto step = std::make_unique<KUgcResourceFileCheckAction>(proxy.get());
        // A new record replaces the member on each call, so record refers to the newest step's
        // data; check it before calling makeStep again.
        record = std::make_shared<KUgcResourceInfo>();
        record->localFilePath = path;
        // A marker entry: a size limit failure must replace the whole map, and the other outcomes
        // must leave this entry alone.
        record->internExtraInfo.insert("kept", "no");
        step->setResInfo(record);
        step->progressCallback = [this](KUgcResourceInfo, int p) { calls << QStringLiteral("progress:%1").arg(p); };
        step->successCallback = [this](KUgcResourceInfo) { calls << "success"; };
        step->failureCallback = [this](KUgcResourceInfo r) { calls << QStringLiteral("failure:%1").arg(r.errorCode); };
        return step;
    }

    QString fileOfSize(qint64 size)
    {
        // The size is part of the name, so two calls with one size use the same file. resize()
        // sets the length without the test having to write megabytes of data.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("f%1.bin").arg(size));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }

    // Looks through the recorded cloud calls. Loops reset the cloud state before each case, as a
    // query left from an earlier case would otherwise count here.
    bool storageQueried() const { return control::cloudEntryCalls().contains("GetCloudStorageInfo"); }

    QTemporaryDir dir;
    std::unique_ptr<KxCloudFileProxyExLib> proxy;
    std::shared_ptr<KUgcResourceInfo> record;
    QStringList calls;
};

// Each row breaks one rule at its boundary or two rules at once, and the reported code then shows
// which check came first. Rows that are not about space use a total of 1LL << 40, so free space
// cannot decide them.
TEST_F(UgcFileCheckActionTest, ChecksExistenceSizeLimitWorkspaceAndFreeSpaceInThatOrder)
{
    const qint64 none = -1;
    const struct {
        const char* name;
        qint64 size; // none: no file
        bool account;
        // Counts only when account is true: the first two rows carry 0 here and are still measured
        // against 10 MiB. With an account, 0 is a real limit, and since a size equal to the limit
        // is refused, even an empty file fails.
        qint64 limit;
        bool forbidden;
        qint64 used;
        // Free space is total minus used and must exceed the file size. With 800 and 300 it is
        // 500, so 500 bytes fail and 499 pass; with 900 used it is -100, which must not wrap to a
        // huge unsigned number.
        qint64 total;
        int failure; // 0: success
        // The workspace refusal expects a query as well, while the size and existence refusals
        // come before anything is asked of the cloud.
        bool queried;
    } cases[] = {
        { "exactly the default limit", kTenMiB, false, 0, false, 0, 1LL << 40, KUgcEnum::FILE_SIZE_OVER_LIMIT, false },
        { "one byte below the default limit", kTenMiB - 1, false, 0, false, 0, 1LL << 40, 0, true },
        { "a limit of 0 refuses the empty file", 0, true, 0, false, 0, 1LL << 40, KUgcEnum::FILE_SIZE_OVER_LIMIT,
            false },
        { "the account's limit", 100, true, 100, false, 0, 1LL << 40, KUgcEnum::FILE_SIZE_OVER_LIMIT, false },
        { "below the account's limit", 99, true, 100, false, 0, 1LL << 40, 0, true },
        { "size equal to the free space", 500, true, kTenMiB, false, 300, 800, KUgcEnum::CLOUD_SPACE_NOT_ENOUGH, true },
        { "one byte below the free space", 499, true, kTenMiB, false, 300, 800, 0, true },
        { "more used than there is", 1, true, kTenMiB, false, 900, 800, KUgcEnum::CLOUD_SPACE_NOT_ENOUGH, true },
        { "forbidden workspace before short space", 500, true, kTenMiB, true, 800, 800,
            KUgcEnum::CLOUD_PERSONAL_WORKSPACE_FORBID, true },
        { "size limit before the workspace", kTenMiB, true, kTenMiB, true, 0, 1LL << 40, KUgcEnum::FILE_SIZE_OVER_LIMIT,
            false },
        { "existence before the size limit", none, true, 0, true, 0, 0, KUgcAsyncAction::GeneralErrorCode, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control::clearCloudFiles();
        control::AccountState account;
        account.available = c.account;
        account.uploadSizeLimit = c.limit;
        control::setAccountState(account);
        control::CloudStorageState storage;
        storage.used = c.used;
        storage.total = c.total;
        control::setCloudStorage(storage);
        control::setWorkspaceForbid({ c.forbidden, true });
        calls.clear();

        const QString path = c.size == none ? QDir(dir.path()).filePath("missing.bin") : fileOfSize(c.size);
        const std::unique_ptr<KUgcResourceFileCheckAction> step = makeStep(path);
        step->exec();
        ASSERT_TRUE(pivratest::waitFor([this]() { return !calls.isEmpty(); }));
        // The predicate never holds, so this just runs the event loop for 20 ms and lets a wrong
        // second answer reach the list.
        pivratest::waitFor([]() { return false; }, 20);

        // Success comes without a progress report.
        const QString expected = c.failure ? QStringLiteral("failure:%1").arg(c.failure) : QStringLiteral("success");
        EXPECT_EQ(calls, QStringList({ expected }));
        EXPECT_EQ(record->errorCode, c.failure);
        EXPECT_EQ(storageQueried(), c.queried);
        if (c.failure == KUgcEnum::FILE_SIZE_OVER_LIMIT) {
            const qint64 limit = c.account ? c.limit : kTenMiB;
            EXPECT_EQ(record->internExtraInfo, (QVariantMap { { "cloudFileSizeLimit", limit } }));
            // QVariant compares numbers across types, so the map comparison above would accept an
            // int too; the 64-bit type needs its own check.
            EXPECT_EQ(record->internExtraInfo.value("cloudFileSizeLimit").userType(), int(QMetaType::LongLong));
        } else {
            EXPECT_EQ(record->internExtraInfo.value("kept"), "no");
        }
    }
}

TEST_F(UgcFileCheckActionTest, AThumbnailOverTheLimitFailsEveryTypeBeforeTheStorageQuery)
{
    // Thumbnails go out after the resource, so the limit must hold before anything is sent.
    const QString big = fileOfSize(kTenMiB + 1);
    const QString fits = fileOfSize(kTenMiB);
    const struct {
        KUgcEnum::KUgcResourceType type;
        // The first row puts the large file second, so a check that stops at the first thumbnail
        // would miss it.
        QStringList thumbs;
        int failure; // 0: success
    } cases[] = {
        { KUgcEnum::VIDEO, { fits, big }, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { KUgcEnum::AUDIO, { big }, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { KUgcEnum::FONT, { big }, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { KUgcEnum::SLIDE, { big }, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { KUgcEnum::PICTURE, { big }, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { KUgcEnum::TABLE, { big }, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR },
        { KUgcEnum::VIDEO, { fits }, 0 },
        // A template sends no thumbnails.
        { KUgcEnum::TEMPLATE, { big }, 0 },
    };
    const QString resource = fileOfSize(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.thumbs.size());
        control::clearCloudFiles();
        calls.clear();
        const std::unique_ptr<KUgcResourceFileCheckAction> step = makeStep(resource);
        // The step shares this record, so fields set between makeStep and exec() are seen by the
        // check.
        record->resType = c.type;
        record->localThumbFilePaths = c.thumbs;
        step->exec();
        ASSERT_TRUE(pivratest::waitFor([this]() { return !calls.isEmpty(); }));
        const QString expected = c.failure ? QStringLiteral("failure:%1").arg(c.failure) : QStringLiteral("success");
        EXPECT_EQ(calls, QStringList({ expected }));
        EXPECT_EQ(storageQueried(), c.failure == 0);
    }
}

// Both answers are compared without running the event loop, so exec() has to report these failures
// before it returns.
TEST_F(UgcFileCheckActionTest, WithoutAProxyOrARecordItFailsAtOnceWithAGeneralCode)
{
    const QString path = fileOfSize(10);
    const std::unique_ptr<KUgcResourceFileCheckAction> noRecord = makeStep(path);
    noRecord->setResInfo(nullptr);
    noRecord->exec();
    const std::unique_ptr<KUgcResourceFileCheckAction> noProxy = makeStep(path);
    // The proxy goes after the step was built with it, so the step has to notice the loss instead
    // of using a dangling pointer.
    proxy.reset();
    noProxy->exec();
    EXPECT_EQ(calls,
        QStringList({ QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode),
            QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));
    EXPECT_FALSE(storageQueried());
}

TEST_F(UgcFileCheckActionTest, AProxyWithoutItsLibraryFailsTheCheckWithNoSupport)
{
    pivratest::removeModule(kCoreLite);
    // A fresh proxy is needed because the one from SetUp was created while the module was still
    // installed.
    proxy = std::make_unique<KxCloudFileProxyExLib>(nullptr);
    const std::unique_ptr<KUgcResourceFileCheckAction> step = makeStep(fileOfSize(10));
    step->exec();
    ASSERT_TRUE(pivratest::waitFor([this]() { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList({ QStringLiteral("failure:%1").arg(KUgcEnum::NO_SUPPORT) }));
}

TEST_F(UgcFileCheckActionTest, AStorageAnswerAfterTheStepIsGoneDoesNothing)
{
    control::CloudStorageState held;
    // Holds the storage reply back, which leaves the query pending until the test answers it by
    // hand.
    held.autoAnswer = false;
    control::setCloudStorage(held);
    std::unique_ptr<KUgcResourceFileCheckAction> step = makeStep(fileOfSize(10));
    step->exec();
    ASSERT_EQ(control::pendingCloudStorageQueries(), 1);
    step.reset();
    // The pending query still takes its answer although the step is destroyed; the reply must
    // neither touch the step nor reach its callbacks.
    EXPECT_TRUE(control::answerCloudStorageQuery(QString(), 0, 1000));
    pivratest::waitFor([]() { return false; }, 20);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
