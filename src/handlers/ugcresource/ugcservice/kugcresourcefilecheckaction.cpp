#include "handlers/ugcresource/ugcservice/kugcresourcefilecheckaction.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/kpivracorelitelib.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

constexpr qint64 kDefaultSizeLimit = 10485760;

// The thumbnail upload sends the page-named thumbnails after the resource: for every type, one over
// the limit must fail the upload before anything is sent. Templates send none.
bool hasThumbnailOverLimit(const KUgcResourceInfo& info)
{
    return info.resType != KUgcEnum::TEMPLATE && UGCUtil::anyThumbnailTooLarge(info.localThumbFilePaths);
}

} // namespace

int KUgcUploadPreCheck::firstRefusal(std::initializer_list<Rule> order) const
{
    for (const Rule rule : order) {
        switch (rule) {
        case WorkspaceRule:
            if (workspaceForbidden)
                return KUgcEnum::CLOUD_PERSONAL_WORKSPACE_FORBID;
            break;
        case FreeSpaceRule:
            if (size >= total - used)
                return KUgcEnum::CLOUD_SPACE_NOT_ENOUGH;
            break;
        case SizeLimitRule:
            if (size >= sizeLimit)
                return KUgcEnum::FILE_SIZE_OVER_LIMIT;
            break;
        }
    }
    return KUgcEnum::SUCCESS;
}

qint64 KUgcResourceFileCheckAction::uploadSizeLimit()
{
    if (IKPivraCoreLite* coreLite = getPivraCoreLite()) {
        if (IKPivraAccount* account = coreLite->account())
            return account->uploadSizeLimit();
    }
    return kDefaultSizeLimit;
}

KUgcResourceFileCheckAction::KUgcResourceFileCheckAction(QPointer<KxCloudFileProxyExLib> proxy)
    : cloudFileProxy(std::move(proxy))
{
}

KUgcResourceFileCheckAction::~KUgcResourceFileCheckAction() = default;

void KUgcResourceFileCheckAction::exec()
{
    if (!cloudFileProxy || !resInfo) {
        reportFailure();
        return;
    }
    const QFileInfo file(resInfo->localFilePath);
    if (!file.isFile()) {
        reportFailure();
        return;
    }
    KUgcUploadPreCheck check;
    check.size = file.size();
    check.sizeLimit = uploadSizeLimit();
    if (check.firstRefusal({ KUgcUploadPreCheck::SizeLimitRule }) != KUgcEnum::SUCCESS) {
        resInfo->internExtraInfo = QVariantMap { { QStringLiteral("cloudFileSizeLimit"), check.sizeLimit } };
        reportFailure(KUgcEnum::FILE_SIZE_OVER_LIMIT);
        return;
    }
    if (hasThumbnailOverLimit(*resInfo)) {
        reportFailure(KUgcEnum::GENERATE_THUMB_IMAGE_ERROR);
        return;
    }
    cloudFileProxy->getCloudStorageInfo(
        guarded([this](const QString& text, qint64 used, qint64 total) { onCloudStorageInfo(text, used, total); }),
        guarded([this](int errorCode) { reportFailure(errorCode); }));
}

void KUgcResourceFileCheckAction::onCloudStorageInfo(const QString&, qint64 used, qint64 total)
{
    // The file may have changed or gone while the query ran.
    const QFileInfo file(resInfo ? resInfo->localFilePath : QString());
    if (!file.isFile()) {
        reportFailure();
        return;
    }
    KUgcUploadPreCheck check;
    check.workspaceForbidden = cloudFileProxy && cloudFileProxy->isPersonalWorkspaceForbid();
    check.size = file.size();
    check.used = used;
    check.total = total;
    const int refusal = check.firstRefusal({ KUgcUploadPreCheck::WorkspaceRule, KUgcUploadPreCheck::FreeSpaceRule });
    if (refusal == KUgcEnum::SUCCESS)
        reportSuccessWithoutProgress();
    else
        reportFailure(refusal);
}
