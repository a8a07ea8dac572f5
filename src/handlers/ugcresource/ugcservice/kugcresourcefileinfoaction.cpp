#include "handlers/ugcresource/ugcservice/kugcresourcefileinfoaction.h"

#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

// Worker thread: touches only its own record. Hashing a large file reports its progress.
void fileInfoTask(KUgcResourceInfo& info, const KUgcAsyncAction::WorkProgress& progress)
{
    const QFileInfo file(info.localFilePath);
    info.suffix = file.suffix().toLower();
    info.size = quint64(file.size());
    info.name = file.fileName();
    const QVariantMap digests
        = UGCUtil::getFileMd5AndSha1(file.absoluteFilePath(), [&progress](qint64 done, qint64 total) {
              // Up to the last chunk: the step's own 100 follows.
              if (done < total)
                  progress(int(done * 100 / total));
          });
    info.md5 = digests.value(QStringLiteral("md5")).toString();
    info.sha1 = digests.value(QStringLiteral("sha1")).toString();
    info.sha256 = digests.value(QStringLiteral("sha256")).toString();
}

} // namespace

KUgcResourceFileInfoAction::KUgcResourceFileInfoAction() = default;

KUgcResourceFileInfoAction::~KUgcResourceFileInfoAction() = default;

void KUgcResourceFileInfoAction::exec()
{
    auto copy = std::make_shared<KUgcResourceInfo>();
    if (resInfo)
        *copy = *resInfo;
    // A code the record carries (a chosen file of another format) is the reason it reports.
    if (!QFileInfo(copy->localFilePath).isFile()) {
        reportFailure(copy->errorCode);
        return;
    }
    postWork(
        "KUgcResourceFileInfoAction::exec", [copy](const WorkProgress& progress) { fileInfoTask(*copy, progress); },
        [this, copy]() { onFileInfoDone(*copy); });
}

void KUgcResourceFileInfoAction::onFileInfoDone(const KUgcResourceInfo& info)
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    resInfo->size = info.size;
    resInfo->suffix = info.suffix;
    resInfo->name = info.name;
    resInfo->md5 = info.md5;
    resInfo->sha1 = info.sha1;
    resInfo->sha256 = info.sha256;
    // No digests: the file went away or could not be read to its end.
    if (info.md5.isEmpty()) {
        reportFailure(info.errorCode);
        return;
    }
    if (info.errorCode == KUgcEnum::SUCCESS)
        reportSuccess();
    else
        reportFailure(info.errorCode);
}
