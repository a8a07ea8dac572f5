#include "handlers/ugcresource/ugcservice/kugccloudresourcedownloadaction.h"

#include "base/kpromise.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QVariantMap>

#include <memory>

using pivra::base::KPromise;

namespace {

// The record's name as one file-name level: no separators, no characters a file name may not hold,
// nothing that names the current or the parent folder. Empty when nothing is left.
QString savedFileName(QString name)
{
    name.remove(QRegularExpression(QStringLiteral("[*?:/\\\\<>|\"\\x00-\\x1f]")));
    if (name.count(QLatin1Char('.')) == name.size())
        return QString();
    return name;
}

QString joined(const QString& folder, const QString& fileName)
{
    return folder + QDir::separator() + fileName;
}

// A name without any dot, so that no lookup by suffix takes an unfinished download for a saved file.
QString partialFileName()
{
    return QStringLiteral("partial-") + QUuid::createUuid().toString(QUuid::Id128);
}

bool hasMd5(const QString& path, const QString& md5)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return false;
    return QString::fromLatin1(hash.result().toHex()).compare(md5, Qt::CaseInsensitive) == 0;
}

// The first file in folder with the record's suffix and md5 (with the suffix alone when the record has
// no md5). Other files are the user's (an edited copy, a file kept beside it): they are never
// touched. Blocks on the files: worker thread.
QString findSavedFile(const QString& folder, const KUgcResourceInfo& info)
{
    if (folder.isEmpty())
        return QString();
    const QString ending = QLatin1Char('.') + info.suffix;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(ending, Qt::CaseInsensitive)
            && (info.md5.isEmpty() || hasMd5(file.absoluteFilePath(), info.md5)))
            return file.absoluteFilePath();
    }
    return QString();
}

// savedPath, or "<base> (n).<suffix>" when a file of that name is there already.
QString freeNameFor(const QString& savedPath, int n)
{
    if (n == 0)
        return savedPath;
    const int dot = savedPath.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("%1 (%2)%3").arg(savedPath.left(dot)).arg(n).arg(savedPath.mid(dot));
}

// Moves a finished download to a name of its own that ends in the record's suffix when it has the
// record's md5, and answers that name; otherwise, or when no name is free, removes the download
// and answers an empty text. Never replaces a file. Worker thread.
QString placeDownloadedFile(const QString& partialPath, const QString& savedPath, const KUgcResourceInfo& info)
{
    const bool usable = QFileInfo(partialPath).isFile()
        && savedPath.endsWith(QLatin1Char('.') + info.suffix, Qt::CaseInsensitive)
        && (info.md5.isEmpty() || hasMd5(partialPath, info.md5));
    if (usable) {
        // QFile::rename never replaces an existing file.
        for (int n = 0; n < 100; ++n) {
            const QString target = freeNameFor(savedPath, n);
            if (QFile::rename(partialPath, target))
                return target;
        }
    }
    QFile::remove(partialPath);
    return QString();
}

} // namespace

KUgcCloudResourceDownloadAction::KUgcCloudResourceDownloadAction(QPointer<KxCloudFileProxyExLib> proxy)
    : cloudFileProxy(std::move(proxy))
{
}

KUgcCloudResourceDownloadAction::~KUgcCloudResourceDownloadAction() = default;

void KUgcCloudResourceDownloadAction::exec()
{
    if (!cloudFileProxy || !resInfo) {
        reportFailure();
        return;
    }
    const QString fileName = savedFileName(resInfo->name);
    if (resInfo->cloudFileId.isEmpty() || fileName.isEmpty()) {
        reportFailure(resInfo->errorCode);
        return;
    }
    const QString folder = UGCPath::getDownloadSavedDirPath(*resInfo);
    const KUgcResourceInfo record = *resInfo;
    auto found = std::make_shared<QString>();
    postWork(
        "KUgcCloudResourceDownloadAction::exec", [folder, record, found]() { *found = findSavedFile(folder, record); },
        [this, folder, fileName, found]() {
            if (!resInfo)
                return;
            if (found->isEmpty()) {
                downloadInto(folder, fileName);
                return;
            }
            resInfo->localFilePath = *found;
            reportSuccess();
        });
}

void KUgcCloudResourceDownloadAction::downloadInto(const QString& folder, const QString& fileName)
{
    const QPointer<KUgcCloudResourceDownloadAction> step(this);
    auto args = std::make_shared<QVariantMap>();
    args->insert(QStringLiteral("savePath"), folder);
    const QString fileId = resInfo->cloudFileId;
    // Every stage settles, also once the step is gone, so the chain always ends and frees itself.
    const KPromise::StepHandler requestUrlStep
        = [step, args, fileId](KPromise::Continuation resolve, KPromise::Continuation reject) {
              UGCUtil::requestUgcDownloadInfo(
                  fileId,
                  [step, args, resolve, reject](const QString& url) {
                      if (!step) {
                          reject();
                          return;
                      }
                      args->insert(QStringLiteral("url"), url);
                      resolve();
                  },
                  [step, reject](const kpivraresnetwork::DownloadFailInfo&) {
                      if (step)
                          step->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
                      reject();
                  });
          };
    const KPromise::StepHandler downloadFileStep
        = [step, args, fileName](KPromise::Continuation resolve, KPromise::Continuation) {
              if (step) {
                  step->startTransfer(args->value(QStringLiteral("url")).toString(),
                      args->value(QStringLiteral("savePath")).toString(), fileName);
              }
              resolve();
          };
    KPromise::create(requestUrlStep)->then(downloadFileStep)->run();
}

void KUgcCloudResourceDownloadAction::startTransfer(const QString& url, const QString& folder, const QString& fileName)
{
    const QPointer<KUgcCloudResourceDownloadAction> step(this);
    const QString partialPath = joined(folder, partialFileName());
    const QString savedPath = joined(folder, fileName);
    UGCUtil::requestUgcDownloadAction(
        url, partialPath,
        [step, partialPath, savedPath](const QByteArray&) {
            if (step)
                step->onFileDownloaded(partialPath, savedPath);
            else
                QFile::remove(partialPath);
        },
        [step, partialPath](const kpivraresnetwork::DownloadFailInfo&) {
            QFile::remove(partialPath);
            if (step)
                step->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
        },
        guarded([this](int percent) { reportProgress(percent); }));
}

void KUgcCloudResourceDownloadAction::onFileDownloaded(const QString& partialPath, const QString& savedPath)
{
    if (!resInfo) {
        QFile::remove(partialPath);
        return;
    }
    // Own copy: a failure report of postWork may delete the step.
    const QString partial = partialPath;
    const KUgcResourceInfo record = *resInfo;
    auto placed = std::make_shared<QString>();
    const bool posted = postWork(
        "KUgcCloudResourceDownloadAction::onFileDownloaded",
        [partial, savedPath, record, placed]() { *placed = placeDownloadedFile(partial, savedPath, record); },
        [this, placed]() {
            if (!resInfo)
                return;
            if (placed->isEmpty()) {
                reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
                return;
            }
            resInfo->localFilePath = *placed;
            reportSuccess();
        });
    if (!posted)
        QFile::remove(partial);
}
