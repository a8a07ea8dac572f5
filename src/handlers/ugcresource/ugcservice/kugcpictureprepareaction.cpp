#include "handlers/ugcresource/ugcservice/kugcpictureprepareaction.h"

#include "base/klogtags.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "qlolite/kxloggerlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>

// What the worker makes for one exec(). The worker owns everything but folder and abandoned until it
// returns; those two are shared with the step's destructor under the mutex.
struct KUgcPicturePrepareAction::CompressJob {
    QString sourcePath;
    int side = 0;

    qint64 sourceSize = 0;
    bool overLimit = false;
    QString thumbPath;
    int errorCode = KUgcEnum::SUCCESS;

    QMutex mutex;
    bool abandoned = false;
    QString folder;
};

namespace {

constexpr int kThumbQuality = 75;

void removeFolder(const QString& folder)
{
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

// Saves image as PNG into a file made readable by its owner only (0600) before anything is written.
bool saveOwnerOnly(const QImage& image, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    return image.save(&file, "png", kThumbQuality) && file.flush();
}

} // namespace

KUgcPicturePrepareAction::KUgcPicturePrepareAction() = default;

void KUgcPicturePrepareAction::compressTask(CompressJob& job)
{
    const QFileInfo source(job.sourcePath);
    job.sourceSize = source.size();
    if (job.sourceSize > UGCUtil::getFilePrepareMaxSize()) {
        job.overLimit = true;
        return;
    }
    const QImage image = UGCUtil::getScaledImageFromFile(source.absoluteFilePath(), job.side);
    if (image.isNull()) {
        job.errorCode = KUgcEnum::GENERATE_THUMB_IMAGE_ERROR;
        return;
    }
    // Held while the folder is made and filled, so that the destructor never misses a folder.
    QMutexLocker lock(&job.mutex);
    if (job.abandoned)
        return;
    job.folder = UGCPath::createNewTempDirPath();
    const QString path = job.folder + QDir::separator() + source.baseName() + QStringLiteral("_1.png");
    if (!saveOwnerOnly(image, path)) {
        removeFolder(job.folder);
        job.folder.clear();
        job.errorCode = KUgcEnum::GENERATE_THUMB_IMAGE_ERROR;
        return;
    }
    job.thumbPath = path;
}

KUgcPicturePrepareAction::~KUgcPicturePrepareAction()
{
    for (const std::shared_ptr<CompressJob>& job : qAsConst(m_jobs)) {
        QMutexLocker lock(&job->mutex);
        job->abandoned = true;
        removeFolder(job->folder);
        job->folder.clear();
    }
}

void KUgcPicturePrepareAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    if (!QFileInfo(resInfo->localFilePath).isFile()) {
        reportFailure(resInfo->errorCode);
        return;
    }
    // Thumbnails the record brought are sent later: one too large fails here, before anything is sent.
    if (UGCUtil::anyThumbnailTooLarge(resInfo->localThumbFilePaths)) {
        reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
        return;
    }
    const QString format = ownThumbFormat();
    if (resInfo->suffix.toLower() != format) {
        processImageCompress(thumbSide());
        return;
    }
    if (!isImageRealFormatEuqal(format, resInfo->localFilePath)) {
        reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
        return;
    }
    resInfo->localThumbFilePaths.append(resInfo->localFilePath);
    reportSuccess();
}

bool KUgcPicturePrepareAction::isImageRealFormatEuqal(const QString& format, const QString& filePath)
{
    return !format.isEmpty() && QString::fromLatin1(UGCUtil::imageFormatFromContent(filePath)) == format;
}

void KUgcPicturePrepareAction::processImageCompress(int side)
{
    auto job = std::make_shared<CompressJob>();
    job->sourcePath = resInfo ? resInfo->localFilePath : QString();
    job->side = side;
    m_jobs.append(job);
    postWork(
        "KUgcPicturePrepareAction::processImageCompress", [job]() { compressTask(*job); },
        [this, job]() { onCompressDone(job); });
}

QString KUgcPicturePrepareAction::ownThumbFormat() const
{
    return QStringLiteral("gif");
}

int KUgcPicturePrepareAction::thumbSide() const
{
    return 800;
}

void KUgcPicturePrepareAction::onCompressDone(const std::shared_ptr<CompressJob>& job)
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    if (job->overLimit) {
        KxLoggerLite::writeInfo(pivra::logtag::ugcPicturePrepare,
            QStringLiteral("no thumbnail made: the picture has %1 bytes, over the limit of %2")
                .arg(job->sourceSize)
                .arg(UGCUtil::getFilePrepareMaxSize()));
    }
    if (job->errorCode != KUgcEnum::SUCCESS) {
        reportFailure(job->errorCode);
        return;
    }
    if (!job->thumbPath.isEmpty())
        resInfo->localThumbFilePaths.append(job->thumbPath);
    reportSuccess();
}
