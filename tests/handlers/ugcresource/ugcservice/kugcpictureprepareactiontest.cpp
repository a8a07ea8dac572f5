/*
 * Runs the picture and icon preparation steps on real files and checks the answer, the record's
 * thumbnail list and what is left on disk. The fixture points TMPDIR at a folder of its own, so a
 * test can list the thumbnail folders a step made and see them go. A test writes a source file,
 * calls makeStep for a fresh record and log, adjusts the record, then runs exec and reads the
 * logged calls. Where scaling goes through the default worker the test waits for the answer first;
 * where the answer must come inside exec it reads the log at once. Blocking and draining that
 * worker makes the order of events repeatable.
 */
#include "handlers/ugcresource/ugcservice/kugcpictureprepareaction.h"
#include "handlers/ugcresource/ugcservice/kugciconprepareaction.h"

#include "base/legacy/thread/kthreadrunnerregistry.h"
#include "control/recorder.h"
#include "support/testenvironment.h"
#include "support/ugcsteplog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>

#include <memory>

#include <sys/resource.h>

using pivra::base::KThreadRunnerRegistry;
using pivratest::failureCall;
using pivratest::UgcStepLog;

namespace {

// The full call list of a step that worked: one progress report, then success. Comparing whole
// lists also catches an answer given twice.
const QStringList kSucceeded = { "progress:100", "success" };
const QString kThumbFailure = failureCall(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);

// Qt reads GIF but does not write it: a 1x1 picture.
const QByteArray kGif
    = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

const QByteArray kSvg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                        "height=\"20\"><rect width=\"40\" height=\"20\" fill=\"red\"/></svg>\n";

// A run-length 8-bit BMP of side x side pixels, every row a few runs: about 2 MB on disk for a side
// of 16000, a gigabyte and more once decoded in full.
QByteArray runLengthBmp(int side)
{
    // A run is a count byte and a colour index, so it covers at most 255 pixels. A row of 16000
    // takes 62 full runs and one of 190, which is 126 bytes plus 2 for the end of line; 16000 such
    // rows come to 2,048,000 bytes.
    QByteArray data;
    for (int row = 0; row < side; ++row) {
        for (int left = side; left > 0; left -= 255)
            data.append(char(qMin(left, 255))).append(char(row % 256));
        data.append('\0').append('\0'); // end of line
    }
    data.append('\0').append('\x01'); // end of bitmap
    // The BMP headers hold little-endian numbers; writing them byte by byte keeps the result
    // independent of the host's byte order and of struct padding.
    const auto le32 = [](QByteArray& out, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    const auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    // The pixel data starts after the file header (14), the info header (40) and 256 palette
    // entries of 4 bytes, at 1078. The headers below must add up to exactly this, or the decoder
    // reads runs from the wrong place.
    const quint32 offset = 14 + 40 + 256 * 4;
    QByteArray bmp("BM");
    le32(bmp, offset + quint32(data.size()));
    le32(bmp, 0);
    le32(bmp, offset);
    le32(bmp, 40);
    le32(bmp, quint32(side));
    le32(bmp, quint32(side));
    le16(bmp, 1);
    le16(bmp, 8);
    le32(bmp, 1); // run-length, 8 bits
    le32(bmp, quint32(data.size()));
    le32(bmp, 2835);
    le32(bmp, 2835);
    le32(bmp, 256);
    le32(bmp, 0);
    // The palette is a grey ramp: entry 128 is 0x808080, stored as 80 80 80 00. Every row index
    // from row % 256 therefore has a colour.
    for (int i = 0; i < 256; ++i)
        le32(bmp, quint32(i * 0x010101));
    return bmp + data;
}

// The process's peak resident memory so far, in bytes.
qint64 peakMemory()
{
    // Linux gives ru_maxrss in kilobytes, hence the factor 1024. The value is a high-water mark
    // that does not fall when memory is freed, so the difference of two readings shows only growth
    // beyond the earlier peak.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Holds the folders, record and log that the tests share. The two temporary folders are members,
// so they exist before SetUp changes TMPDIR and are removed after TearDown has put it back.
class UgcPicturePrepareActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Thumbnail folders are made under the system temporary folder: give the test its own.
        m_previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempRoot.path().toLocal8Bit());
        control::clearLog();
    }
    void TearDown() override
    {
        // Work still queued on the default worker has to finish while TMPDIR points at the test's
        // folder and before the runners are released.
        pivratest::drainDefaultWorker();
        qputenv("TMPDIR", m_previousTmp);
        KThreadRunnerRegistry::releaseAll();
    }

    // A picture or icon step on a fresh record for the file; its answers go to log.
    std::unique_ptr<KUgcPicturePrepareAction> makeStep(bool icon, const QString& path, const QString& suffix)
    {
        // The step and the fixture share this record, so a test can still fill in thumbnails or an
        // error code between makeStep and exec, and can read the results from it afterwards.
        // Anything set on the record before makeStep is lost.
        record = std::make_shared<KUgcResourceInfo>();
        record->localFilePath = path;
        record->suffix = suffix;
        std::unique_ptr<KUgcPicturePrepareAction> step;
        if (icon)
            step = std::make_unique<KUgcIconPrepareAction>();
        else
            step = std::make_unique<KUgcPicturePrepareAction>();
        step->setResInfo(record);
        // The log is emptied before it is attached, so that calls from the previous pass of a loop
        // do not count towards this step.
        log = UgcStepLog();
        log.attach(*step);
        return step;
    }

    // Writes the bytes as they are under the given name; name and content need not agree, which
    // the mismatch cases rely on. The file is closed on return, so a step sees all of it.
    QString writeBytes(const QString& name, const QByteArray& data)
    {
        const QString path = QDir(sources.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(data), data.size());
        return path;
    }

    // The format argument decides the encoding, not the suffix in the name: "a.gif" saved as "PNG"
    // holds PNG data.
    QString writeImage(const QString& name, QSize size, const char* format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = QDir(sources.path()).filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }

    // The folders made under the test's temporary folder.
    QStringList thumbFolders() const { return QDir(tempRoot.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir sources;
    QTemporaryDir tempRoot;
    std::shared_ptr<KUgcResourceInfo> record;
    UgcStepLog log;

private:
    QByteArray m_previousTmp;
};

// The longer side is brought down to 800 for a picture and 256 for an icon, keeping the
// proportions: 1600x400 becomes 800x200, 300x2400 becomes 100x800, and 1000x500 as an icon becomes
// 256x128. A smaller image keeps its size, as 300x500 and 100x100 do. The thumbnail is named after
// the part before the first dot, so "my.photo.jpeg" gives "my_1.png".
TEST_F(UgcPicturePrepareActionTest, ScalesIntoANewFolderBehindTheThumbnailsTheRecordHolds)
{
    const struct {
        const char* file;
        const char* suffix;
        const char* format;
        QSize size;
        bool icon;
        QSize expected;
        const char* thumb;
    } cases[] = {
        { "my.photo.jpeg", "jpeg", "JPEG", { 1600, 400 }, false, { 800, 200 }, "my_1.png" },
        { "tall.png", "png", "PNG", { 300, 2400 }, false, { 100, 800 }, "tall_1.png" },
        { "small.bmp", "bmp", "BMP", { 300, 500 }, false, { 300, 500 }, "small_1.png" },
        { "wide.png", "png", "PNG", { 1000, 500 }, true, { 256, 128 }, "wide_1.png" },
        { "icon.jpg", "jpg", "JPEG", { 100, 100 }, true, { 100, 100 }, "icon_1.png" },
    };
    QStringList folders;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = writeImage(c.file, c.size, c.format);
        std::unique_ptr<KUgcPicturePrepareAction> step = makeStep(c.icon, source, c.suffix);
        // Stands for a thumbnail that came with the record. The path need not exist for the step
        // to succeed, and it has to stay first with the new one behind it.
        record->localThumbFilePaths = QStringList { "/kept/first.png" };
        step->exec();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, kSucceeded);
        ASSERT_EQ(record->localThumbFilePaths.size(), 2);
        EXPECT_EQ(record->localThumbFilePaths.first(), "/kept/first.png");
        EXPECT_EQ(log.record.localThumbFilePaths, record->localThumbFilePaths);

        const QFileInfo thumb(record->localThumbFilePaths.last());
        EXPECT_EQ(thumb.fileName(), c.thumb);
        // The thumbnail's folder has to lie directly under the test's temporary root; both paths
        // are cleaned so that ".." and doubled slashes do not make equal folders differ.
        EXPECT_EQ(QDir::cleanPath(thumb.dir().absolutePath() + "/.."), QDir::cleanPath(tempRoot.path()));
        EXPECT_FALSE(folders.contains(thumb.dir().dirName()));
        folders << thumb.dir().dirName();
        QImageReader reader(thumb.filePath());
        // Without this the reader would start from the .png suffix, and the format check would say
        // less about what was really written.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.read().size(), c.expected);
        EXPECT_EQ(record->errorCode, 0);
        // Private in the shared temporary folder: the folder 0700, the file 0600.
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // Permissions also carry bits for the current user, so the checks mask out the groups they
        // mean instead of comparing the whole value.
        EXPECT_EQ(QFileInfo(thumb.dir().absolutePath()).permissions() & others, 0);
        EXPECT_EQ(thumb.permissions() & others, 0);
        EXPECT_EQ(thumb.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
            QFile::ReadOwner | QFile::WriteOwner);

        // The folder goes with the step.
        step.reset();
        // The static exists asks the file system again, whereas the thumb object may still hold
        // cached facts from before the step was destroyed.
        EXPECT_FALSE(QFileInfo::exists(thumb.dir().absolutePath()));
    }
    EXPECT_TRUE(thumbFolders().isEmpty()) << thumbFolders().join(", ").toStdString();
}

TEST_F(UgcPicturePrepareActionTest, OwnFormatWithMatchingContentIsItsOwnThumbnailWithoutTheWorker)
{
    const QString gif = writeBytes("anim.GIF", kGif);
    const QString svg = writeBytes("logo.Svg", kSvg);
    // Nothing is posted: a busy worker does not delay the answer.
    const std::shared_ptr<QSemaphore> release = pivratest::blockDefaultWorker();
    // The suffix is matched without regard to case, and the two formats are tried with the step
    // kind that takes them here: GIF as a picture, SVG as an icon.
    const struct {
        QString path;
        const char* suffix;
        bool icon;
    } cases[] = { { gif, "GIF", false }, { gif, "gif", false }, { svg, "SVG", true }, { svg, "svg", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        std::unique_ptr<KUgcPicturePrepareAction> step = makeStep(c.icon, c.path, c.suffix);
        record->localThumbFilePaths = QStringList { "/kept/first.png" };
        step->exec();
        // There is no wait before this check on purpose: the worker is blocked, so an answer that
        // needed it would leave the list empty here.
        EXPECT_EQ(log.calls, kSucceeded);
        // The source path itself is added behind the kept entry; no copy is made, which the empty
        // folder list at the end confirms.
        EXPECT_EQ(record->localThumbFilePaths, QStringList({ "/kept/first.png", c.path }));
    }
    // The worker has to be let go before TearDown drains it.
    release->release();
    EXPECT_TRUE(thumbFolders().isEmpty());
}

TEST_F(UgcPicturePrepareActionTest, FailsWithTheThumbnailCodeWhenTheContentDoesNotServe)
{
    const QString png = writeImage("shot.png", { 40, 40 }, "PNG");
    // The suffix alone does not decide: a GIF or SVG name with other content fails instead of
    // becoming its own thumbnail. "broken.png" starts with a genuine PNG signature, so it looks
    // like a PNG and fails only when its data is read.
    const struct {
        const char* name;
        QString path;
        const char* suffix;
        bool icon;
    } cases[] = {
        { "gif name, png content", writeImage("a.gif", { 40, 40 }, "PNG"), "gif", false },
        { "svg name, png content", png, "svg", true },
        { "svg name, text content", writeBytes("t.svg", "just some text, no picture"), "svg", true },
        { "picture that does not decode", writeBytes("broken.png", "\x89PNG\r\n\x1a\n garbage"), "png", false },
        { "empty picture", writeBytes("empty.jpg", QByteArray()), "jpg", false },
        { "icon that does not decode", writeBytes("broken.ico", "not an icon"), "ico", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KUgcPicturePrepareAction> step = makeStep(c.icon, c.path, c.suffix);
        record->localThumbFilePaths = QStringList { "/kept/first.png" };
        step->exec();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, QStringList({ kThumbFailure }));
        // The code has to be on the shared record as well as in the failure call, and the
        // thumbnail list must be exactly as it was before the step.
        EXPECT_EQ(record->errorCode, KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
        EXPECT_EQ(record->localThumbFilePaths, QStringList({ "/kept/first.png" }));
    }
    EXPECT_TRUE(thumbFolders().isEmpty());
}

TEST_F(UgcPicturePrepareActionTest, APictureDeclaringTooManyPixelsIsRefusedBeforeItIsDecoded)
{
    // The name says PNG and the content is a BMP of 16000x16000, so 256,000,000 pixels. At 4 bytes
    // a pixel a full decode would take 1,024,000,000 bytes.
    const QString bomb = writeBytes("bomb.png", runLengthBmp(16000));
    // Keeps the file far below the 104857600-byte limit for scaling, so the refusal can only stem
    // from the dimensions and not from the size on disk.
    ASSERT_LT(QFileInfo(bomb).size(), 4 * 1024 * 1024);
    // Read after the file has been built, so the memory used for building it belongs to the
    // baseline.
    const qint64 before = peakMemory();
    for (bool icon : { false, true }) {
        SCOPED_TRACE(icon ? "icon" : "picture");
        std::unique_ptr<KUgcPicturePrepareAction> step = makeStep(icon, bomb, "png");
        step->exec();
        // The long wait gives even a full decode time to end, so that it shows up in the memory
        // check below.
        ASSERT_TRUE(log.waitForAnswer(60000));
        EXPECT_EQ(log.calls, QStringList({ kThumbFailure }));
    }
    EXPECT_LT(peakMemory() - before, 256LL * 1024 * 1024) << "preparing stays below 256 MiB above where it began";
    EXPECT_TRUE(thumbFolders().isEmpty());
}

TEST_F(UgcPicturePrepareActionTest, ABroughtThumbnailOverTheSizeLimitFailsBeforeAnythingIsMade)
{
    const QString source = writeImage("photo.png", { 100, 100 }, "PNG");
    const QString large = writeImage("large.png", { 10, 10 }, "PNG");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // One byte over 10 MiB. The file is opened for reading and writing so that its PNG data stays
    // and only the tail grows; the source picture itself is fine, which leaves the brought
    // thumbnail as the cause of the failure.
    ASSERT_TRUE(file.resize(10485760 + 1));
    file.close();
    auto step = makeStep(false, source, "png");
    record->localThumbFilePaths = QStringList { large };
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, QStringList({ kThumbFailure }));
    EXPECT_TRUE(thumbFolders().isEmpty());
}

TEST_F(UgcPicturePrepareActionTest, AMissingFileOrRecordFailsWithoutAThumbnailCode)
{
    // A path that does not exist, a folder and an empty path are treated alike. The log is read
    // without waiting, so the failure has to come from within exec.
    for (const QString& path : { sources.filePath("missing.png"), sources.path(), QString() }) {
        SCOPED_TRACE(path.toStdString());
        auto step = makeStep(false, path, "png");
        step->exec();
        EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcAsyncAction::GeneralErrorCode) }));
    }
    // A code the record already carries is kept.
    auto step = makeStep(true, sources.filePath("missing.png"), "png");
    // Set after makeStep, which made a fresh record; the step must report this code instead of the
    // general one.
    record->errorCode = KUgcEnum::FILE_SIZE_OVER_LIMIT;
    step->exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcEnum::FILE_SIZE_OVER_LIMIT) }));

    // This step gets no record at all, and still has to answer with the general failure.
    KUgcPicturePrepareAction bare;
    log = UgcStepLog();
    log.attach(bare);
    bare.exec();
    EXPECT_EQ(log.calls, QStringList({ failureCall(KUgcAsyncAction::GeneralErrorCode) }));
}

TEST_F(UgcPicturePrepareActionTest, ScalesUpToTheSizeLimitAndLogsWhyALargerPictureHasNoThumbnail)
{
    // A real picture padded to the size: the reader stops at the end of the image data.
    const QString source = writeImage("big.png", { 1200, 600 }, "PNG");
    // The limit is 100 MiB and counts as allowed: 104857600 bytes are scaled, 104857601 are not.
    // Being over it is no failure, since the step then succeeds without a thumbnail and leaves one
    // log line that names the size.
    for (const qint64 size : { qint64(104857600), qint64(104857601) }) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(QFile::resize(source, size));
        auto step = makeStep(false, source, "png");
        record->localThumbFilePaths = QStringList { "/kept/first.png" };
        // Cleared in each pass so that the lines counted below belong to this step alone.
        control::clearLog();
        step->exec();
        ASSERT_TRUE(log.waitForAnswer());
        EXPECT_EQ(log.calls, kSucceeded);
        const QList<control::LogLine> lines = control::findLogLines("KUgcPicturePrepareAction");
        if (size == 104857600) {
            ASSERT_EQ(record->localThumbFilePaths.size(), 2);
            EXPECT_EQ(QImage(record->localThumbFilePaths.last()).size(), QSize(800, 400));
            EXPECT_TRUE(lines.isEmpty());
        } else {
            EXPECT_EQ(record->localThumbFilePaths, QStringList({ "/kept/first.png" }));
            // The folder of the first pass is gone by now, because its step was destroyed at the
            // end of that pass.
            EXPECT_TRUE(thumbFolders().isEmpty());
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines.first().text.contains("104857601")) << lines.first().text.toStdString();
        }
    }
}

TEST_F(UgcPicturePrepareActionTest, AThumbnailThatCannotBeSavedFailsTheStep)
{
    const QString source = writeImage("photo.png", { 1000, 1000 }, "PNG");
    // No folder can be made under a temporary "folder" that is a file.
    const QString notAFolder = tempRoot.filePath("plain-file");
    // Opening creates the file and the temporary object closes it straight away; only its
    // existence matters. TearDown puts the earlier TMPDIR back whatever is set here.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    auto step = makeStep(false, source, "png");
    step->exec();
    ASSERT_TRUE(log.waitForAnswer());
    EXPECT_EQ(log.calls, QStringList({ kThumbFailure }));
    EXPECT_TRUE(record->localThumbFilePaths.isEmpty());
}

TEST_F(UgcPicturePrepareActionTest, AStepDestroyedWhileItScalesAnswersNothingAndLeavesNoFolder)
{
    const QString source = writeImage("photo.png", { 1600, 1600 }, "PNG");
    auto step = makeStep(false, source, "png");
    // With the worker blocked before exec, the scaling work cannot have run when the step is
    // destroyed. Without the block the worker might finish first and the test would check
    // something else.
    const std::shared_ptr<QSemaphore> release = pivratest::blockDefaultWorker();
    step->exec();
    step.reset();
    release->release();
    // Waits for the work left behind by the step; checking earlier would pass simply because
    // nothing had run yet.
    pivratest::drainDefaultWorker();
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_TRUE(record->localThumbFilePaths.isEmpty());
    EXPECT_TRUE(thumbFolders().isEmpty());
}

} // namespace
