#include "handlers/ugcresource/ugcservice/kugccloudresourcedeleteaction.h"

#include "base/klogtags.h"
#include "base/kmoduleutils.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "plax/kpluginssettings.h"
#include "qlolite/kpivraresnetworksdk.h"
#include "qlolite/kxloggerlite.h"

#include <QVariantMap>

namespace {

const QString kDefaultDeleteUrl = QStringLiteral("https://disk.pivrastore.example/api/v1/files/delete");

// A decimal id as a 64-bit number; 0 for a text that is none.
qint64 idNumber(const QString& text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

void logUndeletedFile(const QString& recordId, const QString& fileId, const QString& reason)
{
    KxLoggerLite::writeError(pivra::logtag::ugcCloudDelete,
        QStringLiteral("cloud file %1 of removed store record %2 was not deleted: %3").arg(fileId, recordId, reason));
}

} // namespace

KUgcCloudResourceDeleteAction::KUgcCloudResourceDeleteAction(QPointer<KxCloudFileProxyExLib> proxy)
    : cloudFileProxy(std::move(proxy))
{
}

KUgcCloudResourceDeleteAction::~KUgcCloudResourceDeleteAction() = default;

QString KUgcCloudResourceDeleteAction::deleteUrl()
{
    plax::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("kpivracommon"));
    const QString url = settings.value(QStringLiteral("ugcCloudDeleteUrl")).toString().trimmed();
    settings.endGroup();
    return url.isEmpty() ? kDefaultDeleteUrl : url;
}

void KUgcCloudResourceDeleteAction::exec()
{
    if (!cloudFileProxy || !resInfo) {
        reportFailure();
        return;
    }
    if (resInfo->cloudFileId.isEmpty() || resInfo->id.isEmpty()) {
        reportFailure(resInfo->errorCode);
        return;
    }
    const QString recordId = resInfo->id;
    const QString fileId = resInfo->cloudFileId;
    const QVariantMap body { { QStringLiteral("group_id"),
                                 QVariant::fromValue(idNumber(cloudFileProxy->corpSpecialGroupId())) },
        { QStringLiteral("file_id"), QVariant::fromValue(idNumber(fileId)) } };
    kpivraresnetwork::UploadArgs args;
    args.urls = QStringList { deleteUrl() };
    args.requestKind = kpivraresnetwork::PostRequestKind;
    args.headers = QVariantMap { { QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf8") } };
    args.moduleName = UGCResourceLib::moduleName();
    args.moduleVersion = pivraModuleVersion();

    const QPointer<KUgcCloudResourceDeleteAction> step(this);
    KPivraResNetworkSDK::getInstance()->upload(
        args, UGCUtil::jsonBodyBytes(body),
        [step, recordId, fileId](const QString&, const kpivraresupload::UploadSuccessInfo& info) {
            const bool deleted = UGCResourceLib::isOkReply(info.response.toUtf8());
            if (!deleted)
                logUndeletedFile(recordId, fileId, QStringLiteral("the service did not answer ok"));
            if (!step)
                return;
            if (deleted)
                step->reportSuccess();
            else
                step->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
        },
        [](const QString&, int) {},
        [step, recordId, fileId](const QString&, const kpivraresnetwork::DownloadFailInfo& info) {
            logUndeletedFile(recordId, fileId,
                QStringLiteral("HTTP status %1, error %2").arg(info.httpStatusCode).arg(info.errorCode));
            if (step)
                step->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
        });
}
