#include "handlers/ugcresource/ugcservice/kugcthumbuploadobxaction.h"

#include "base/ikpivranetwork.h"
#include "base/kpivrabaselib.h"
#include "base/kpromise.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <memory>

using pivra::base::KPromise;

namespace {

const QString kBucket = QStringLiteral("vym-cdn-pivra/vym_cdn_pivra");
constexpr int kUploadTimeoutMs = 60000;

// Reads every thumbnail; all of them are read and checked before the first upload, so nothing leaves
// the machine unless every one is a picture within the limit (the resource itself aside). Worker
// thread: touches only its arguments. SUCCESS, or the code to fail with.
int readThumbnails(const QStringList& paths, const QString& resource, qint64 limit, QList<QByteArray>& contents)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return KUgcEnum::OBX_UPLOAD_ERROR;
        // At most one byte over the limit, which shows a file over it, and no more than the file holds.
        const QByteArray data = path == resource ? file.readAll() : file.read(qMin(limit, file.size()) + 1);
        if (file.error() != QFileDevice::NoError)
            return KUgcEnum::OBX_UPLOAD_ERROR;
        if (path != resource && data.size() > limit)
            return KUgcEnum::GENERATE_THUMB_IMAGE_ERROR;
        if (UGCUtil::imageFormatFromContent(data).isEmpty())
            return KUgcEnum::GENERATE_THUMB_IMAGE_ERROR;
        contents.append(data);
    }
    return KUgcEnum::SUCCESS;
}

} // namespace

KUgcThumbUploadOBXAction::KUgcThumbUploadOBXAction() = default;

KUgcThumbUploadOBXAction::~KUgcThumbUploadOBXAction() = default;

void KUgcThumbUploadOBXAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    const QStringList paths = resInfo->localThumbFilePaths;
    // The resource itself (a picture that is its own thumbnail) went to the cloud already; every other
    // thumbnail is held to the size limit, by its size first and again while it is read.
    const QString resource = resInfo->localFilePath;
    const qint64 limit = UGCUtil::getThumbnailMaxSize();
    for (const QString& path : paths) {
        if (path != resource && QFileInfo(path).size() > limit) {
            reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
            return;
        }
    }
    auto contents = std::make_shared<QList<QByteArray>>();
    auto code = std::make_shared<int>(KUgcEnum::SUCCESS);
    postWork(
        "KUgcThumbUploadOBXAction::exec",
        [paths, resource, limit, contents, code]() { *code = readThumbnails(paths, resource, limit, *contents); },
        [this, paths, contents, code]() {
            if (*code != KUgcEnum::SUCCESS)
                reportFailure(*code);
            else
                uploadThumbs(paths, *contents);
        });
}

void KUgcThumbUploadOBXAction::uploadThumbs(const QStringList& paths, const QList<QByteArray>& contents)
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    const QPointer<KUgcThumbUploadOBXAction> self(this);
    const auto type = KUgcEnum::KUgcResourceType(resInfo->resType);
    const int count = paths.size();
    QList<KPromise::StepHandler> tasks;
    for (int i = 0; i < count; ++i) {
        const QByteArray data = contents.at(i);
        const QString suffix = QFileInfo(paths.at(i)).completeSuffix();
        tasks.append([self, type, i, count, data, suffix](
                         KPromise::Continuation resolve, KPromise::Continuation reject) {
            // Computed per thumbnail: the folder holds the current time.
            const QString folder = UGCPath::getObxDirPath(type);
            IKPivraNetWork* network = getPivraNetWork();
            if (!network) {
                reject();
                return;
            }
            network->uploadObject(
                data, kBucket, folder,
                [self, i, count, folder, resolve](const QString& name) {
                    if (self)
                        self->onThumbUploaded(i, count, folder, name);
                    resolve();
                },
                [reject](const kpivraresnetwork::DownloadFailInfo&) { reject(); }, kUploadTimeoutMs, suffix, QString());
        });
    }
    KPromise::all(tasks)
        ->then(
            [self](KPromise::Continuation resolve, KPromise::Continuation) {
                resolve();
                if (self)
                    self->onThumbsDone();
            },
            [self](KPromise::Continuation resolve, KPromise::Continuation) {
                resolve();
                if (self)
                    self->onThumbsFailed();
            })
        ->run();
}

void KUgcThumbUploadOBXAction::onThumbUploaded(int index, int count, const QString& folder, const QString& name)
{
    const QString path = QUrl(QStringLiteral("/%1/%2").arg(folder, name), QUrl::TolerantMode).toString();
    thumbUrlList.append(qMakePair(index, path));
    if (m_failed)
        return;
    const float percent = float(thumbUrlList.size()) * 100.0f / float(count);
    reportProgress(int(qMin(percent, 99.0f)));
}

void KUgcThumbUploadOBXAction::onThumbsDone()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    QList<QPair<int, QString>> sorted = thumbUrlList;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const QPair<int, QString>& a, const QPair<int, QString>& b) { return a.first < b.first; });
    for (const QPair<int, QString>& entry : qAsConst(sorted))
        resInfo->previewCdnLinks.append(entry.second);
    reportSuccess();
}

void KUgcThumbUploadOBXAction::onThumbsFailed()
{
    m_failed = true;
    reportFailure(KUgcEnum::OBX_UPLOAD_ERROR);
}
