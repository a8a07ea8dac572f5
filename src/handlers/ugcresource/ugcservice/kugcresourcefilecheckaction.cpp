#include "handlers/ugcresource/ugcservice/kugcresourcefilecheckaction.h"

#include "base/ikpivraaccount.h"
#include "base/ikpivracorelite.h"
#include "base/kpivracorelitelib.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"

#include <QFileInfo>
#include <QVariantMap>

namespace {

constexpr qint64 kDefaultSizeLimit = 10485760;

} // namespace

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
    const qint64 limit = uploadSizeLimit();
    if (file.size() >= limit) {
        resInfo->internExtraInfo = QVariantMap { { QStringLiteral("cloudFileSizeLimit"), limit } };
        reportFailure(KUgcEnum::FILE_SIZE_OVER_LIMIT);
        return;
    }
    cloudFileProxy->getCloudStorageInfo(
        guarded([this](const QString& text, qint64 used, qint64 total) { onCloudStorageInfo(text, used, total); }),
        guarded([this](int errorCode) { reportFailure(errorCode); }));
}

void KUgcResourceFileCheckAction::onCloudStorageInfo(const QString&, qint64 used, qint64 total)
{
    if (cloudFileProxy && cloudFileProxy->isPersonalWorkspaceForbid()) {
        reportFailure(KUgcEnum::CLOUD_PERSONAL_WORKSPACE_FORBID);
        return;
    }
    // The file may have changed or gone while the query ran.
    const QFileInfo file(resInfo ? resInfo->localFilePath : QString());
    if (!file.isFile()) {
        reportFailure();
        return;
    }
    if (file.size() < total - used)
        reportSuccessWithoutProgress();
    else
        reportFailure(KUgcEnum::CLOUD_SPACE_NOT_ENOUGH);
}
