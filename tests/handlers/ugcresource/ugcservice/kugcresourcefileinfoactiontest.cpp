/*
 * Checks the step that reads a local file and fills the shared record with its size, name, suffix
 * and digests. exec() queues the reading on the default worker, and the results and callbacks come
 * back on the thread that posted the work, so tests must run the event loop before they look at
 * the record. Blocking the worker with a semaphore makes the time in between observable: nothing
 * may be written or reported until it is released. The fixture reuses one step and one record, and
 * tests change the record in place.
 */
#include "handlers/ugcresource/ugcservice/kugcresourcefileinfoaction.h"
#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "control/threadcontrol.h"
#include "support/testenvironment.h"
#include "support/ugcsteplog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/evp.h>

#include <memory>
#include <ostream>

using pivra::base::KThreadRunnerRegistry;

namespace {

// Computes the expected digest with OpenSSL directly, independently of the code under test.
// toHex() yields lower-case digits, which fixes the letter case expected of the record.
QString opensslHex(const QByteArray& data, const EVP_MD* type)
{
    // EVP_MAX_MD_SIZE has room for the longest digest; length then tells how many bytes were
    // really written, for example 16 for MD5.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, type, nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

class UgcFileInfoActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The step is given the record once. Tests assign to *record rather than replacing the
        // pointer, so that the step keeps working on the same object.
        step.setResInfo(record);
        step.progressCallback = [this](KUgcResourceInfo, int p) { calls << QStringLiteral("progress:%1").arg(p); };
        step.successCallback = [this](KUgcResourceInfo r) {
            calls << "success";
            answerThread = QThread::currentThread();
            reported = r;
        };
        step.failureCallback = [this](KUgcResourceInfo r) {
            calls << QStringLiteral("failure:%1").arg(r.errorCode);
            answerThread = QThread::currentThread();
            reported = r;
        };
    }
    // Runner creation is allowed again and the runners are released, so neither a forced failure
    // nor an old worker carries over into the next test.
    void TearDown() override
    {
        control::setThreadPosterCreationFails(false);
        KThreadRunnerRegistry::releaseAll();
    }

    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(data), data.size());
        return path;
    }

    // Takes the first entry other than a final 100 as the answer. This suits small files; an
    // intermediate percentage such as progress:33 would end the wait too early, so the large file
    // test waits for success itself.
    bool waitForAnswer()
    {
        return pivratest::waitFor([this]() { return !calls.isEmpty() && calls.last() != "progress:100"; });
    }

    QTemporaryDir dir;
    std::shared_ptr<KUgcResourceInfo> record = std::make_shared<KUgcResourceInfo>();
    KUgcResourceFileInfoAction step;
    QStringList calls;
    // A copy of what the callback was handed, kept apart from the shared record so that the two
    // can be compared.
    KUgcResourceInfo reported;
    QThread* answerThread = nullptr;
};

TEST_F(UgcFileInfoActionTest, FillsSizeNameSuffixAndLowerCaseDigests)
{
    const QByteArray data = QByteArray("user resource bytes ").repeated(1000);
    const struct {
        const char* file;
        const char* suffix;
    } cases[] = {
        { "Photo.JPG", "jpg" },
        { "archive.tar.gz", "gz" },
        { "README", "" },
    };
    for (const auto& c : cases) {
        calls.clear();
        *record = KUgcResourceInfo();
        record->localFilePath = writeFile(c.file, data);
        step.exec();
        ASSERT_TRUE(waitForAnswer()) << c.file;
        EXPECT_EQ(calls, QStringList({ "progress:100", "success" })) << c.file;
        // The name keeps its letter case, while the suffix is lower-cased and is just the part
        // after the last dot: archive.tar.gz gives gz, and README gives an empty suffix.
        EXPECT_EQ(record->name, c.file);
        EXPECT_EQ(record->suffix, c.suffix);
        EXPECT_EQ(record->size, quint64(data.size()));
        EXPECT_EQ(record->md5, opensslHex(data, EVP_md5()));
        EXPECT_EQ(record->sha1, opensslHex(data, EVP_sha1()));
        EXPECT_EQ(record->sha256, opensslHex(data, EVP_sha256()));
        EXPECT_EQ(reported.md5, record->md5);
    }
}

TEST_F(UgcFileInfoActionTest, HashingALargeFileReportsProgressBeforeItsHundred)
{
    // Three chunks of the digest reader and a little more.
    const QByteArray data(3 * 5242880 + 10, 'x');
    record->localFilePath = writeFile("large.bin", data);
    step.exec();
    ASSERT_TRUE(pivratest::waitFor([this]() { return calls.contains("success"); }));
    // Progress is bytes read over total, rounded down. After three chunks 15728640 of 15728650
    // bytes are read, which is 99.99 percent and shows as 99; the last 10 bytes bring the 100.
    EXPECT_EQ(calls, QStringList({ "progress:33", "progress:66", "progress:99", "progress:100", "success" }));
}

TEST_F(UgcFileInfoActionTest, HashesOnTheDefaultWorkerAndWritesBackOnThePostingThread)
{
    record->localFilePath = writeFile("a.png", "png bytes");
    // Occupies the worker first, so the step's job has to wait in the queue behind it.
    const std::shared_ptr<QSemaphore> release = pivratest::blockDefaultWorker();
    step.exec();
    // Nothing is computed in exec(), and nothing is written while the worker is busy.
    pivratest::waitFor([]() { return false; }, 50);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(record->md5.isEmpty());
    EXPECT_EQ(record->size, 0u);

    release->release();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(calls, QStringList({ "progress:100", "success" }));
    // The answer must arrive on the application's thread although the hashing ran on the worker,
    // since users of the callbacks are not prepared for another thread.
    EXPECT_EQ(answerThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(record->size, 9u);
}

TEST_F(UgcFileInfoActionTest, ARecordArrivingWithACodeIsFilledThenFailsWithIt)
{
    record->localFilePath = writeFile("pic.bmp", "bitmap");
    // A code set earlier does not stop the reading: the record is filled as usual, but the answer
    // is a failure with that code and no progress is reported.
    record->errorCode = KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR;
    step.exec();
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(calls, QStringList({ QStringLiteral("failure:%1").arg(KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR) }));
    EXPECT_EQ(record->suffix, "bmp");
    EXPECT_EQ(record->size, 6u);
    EXPECT_FALSE(record->md5.isEmpty());
}

TEST_F(UgcFileInfoActionTest, NothingToReadFailsWithTheCarriedCodeOrAGeneralOne)
{
    // An empty path, a missing file and a directory: none of them can be read as a file.
    QStringList paths = { QString(), QDir(dir.path()).filePath("missing.png"), dir.path() };
    // A regular file whose reads fail.
    if (QFileInfo("/proc/self/mem").isFile())
        paths << "/proc/self/mem";
    const struct {
        int carried;
        int reported;
    } codes[] = {
        { KUgcEnum::SUCCESS, KUgcAsyncAction::GeneralErrorCode },
        { KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR, KUgcEnum::NOT_SUPPORT_FORMAT_SELECTED_ERROR },
    };
    for (const auto& code : codes) {
        for (const QString& path : paths) {
            calls.clear();
            *record = KUgcResourceInfo();
            record->localFilePath = path;
            record->errorCode = code.carried;
            step.exec();
            ASSERT_TRUE(waitForAnswer()) << path.toStdString();
            EXPECT_EQ(calls, QStringList({ QStringLiteral("failure:%1").arg(code.reported) })) << path.toStdString();
            EXPECT_EQ(record->errorCode, code.reported) << path.toStdString();
        }
    }
}

TEST_F(UgcFileInfoActionTest, WithoutARecordOrARunnerItFailsAtOnce)
{
    // Has no record, so there is nothing to fill; the failure is expected before exec() returns.
    KUgcResourceFileInfoAction bare;
    bare.failureCallback = [this](KUgcResourceInfo r) { calls << QStringLiteral("failure:%1").arg(r.errorCode); };
    bare.exec();
    EXPECT_EQ(calls, QStringList({ QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));

    calls.clear();
    // Existing runners must go first, or the step could reuse one and the forced creation failure
    // would never show.
    KThreadRunnerRegistry::releaseAll();
    control::setThreadPosterCreationFails(true);
    record->localFilePath = writeFile("a.png", "png");
    step.exec();
    EXPECT_EQ(calls, QStringList({ QStringLiteral("failure:%1").arg(KUgcAsyncAction::GeneralErrorCode) }));
}

TEST_F(UgcFileInfoActionTest, AStepDestroyedWhileTheWorkerRunsGetsNoAnswer)
{
    auto* doomed = new KUgcResourceFileInfoAction;
    doomed->setResInfo(record);
    int answers = 0;
    doomed->successCallback = [&answers](KUgcResourceInfo) { ++answers; };
    doomed->failureCallback = [&answers](KUgcResourceInfo) { ++answers; };
    doomed->progressCallback = [&answers](KUgcResourceInfo, int) { ++answers; };
    record->localFilePath = writeFile("a.png", QByteArray(1 << 20, 'x'));
    const std::shared_ptr<QSemaphore> release = pivratest::blockDefaultWorker();
    doomed->exec();
    // The job is still queued behind the blocked worker here, so it runs after its step is gone.
    delete doomed;
    release->release();
    // Waits for the worker to get past the job; without this the checks could pass merely because
    // nothing had run yet.
    pivratest::drainDefaultWorker();
    EXPECT_EQ(answers, 0);
    // The record outlives the step through the fixture, yet a result without its step must not be
    // written into it.
    EXPECT_TRUE(record->md5.isEmpty());
}

} // namespace
