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

using pivra::base::KPromise;

namespace {

const QString kBucket = QStringLiteral("vym-cdn-pivra/vym_cdn_pivra");
constexpr int kUploadTimeoutMs = 60000;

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
    // Every file is read and checked before the first upload: nothing leaves the machine unless all
    // thumbnails are pictures.
    QList<QByteArray> contents;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reportFailure(KUgcEnum::OBX_UPLOAD_ERROR);
            return;
        }
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            reportFailure(KUgcEnum::OBX_UPLOAD_ERROR);
            return;
        }
        if (UGCUtil::imageFormatFromContent(data).isEmpty()) {
            reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
            return;
        }
        contents.append(data);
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
