#include "handlers/ugcresource/ugcservice/kugccloudresourceuploadaction.h"

#include "base/klogtags.h"
#include "base/kmoduleutils.h"
#include "base/kpromise.h"
#include "base/ktesthooks.h"
#include "coreapp/kcoreapplication.h"
#include "coreapp/kdomainmgr.h"
#include "handlers/ugcresource/ugcservice/kugccloudfileclaims.h"
#include "handlers/ugcresource/ugcservice/kxcloudfileproxyexlib.h"
#include "handlers/ugcresource/ugcservice/ugcpath.h"
#include "handlers/ugcresource/ugcservice/ugcutil.h"
#include "plax/plaxdirs.h"
#include "qlolite/kpivraresnetworksdk.h"
#include "qlolite/kxloggerlite.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>

#include <utility>

namespace {

using pivra::base::KPromise;

const QString kRollbackDeletePath = QStringLiteral("/proxy/tools/api/cloud/v1/delete_file");

std::function<std::optional<qint64>(const QString&)>& freeBytesHook()
{
    static std::function<std::optional<qint64>(const QString&)> hook;
    return hook;
}

// Free bytes for the current user on the disk that holds folder (the system root's disk when folder
// names no mounted storage); negative when unknown.
qint64 bytesAvailable(const QString& folder)
{
    if (const auto& hook = freeBytesHook()) {
        if (const std::optional<qint64> answer = hook(folder))
            return *answer;
    }
    QStorageInfo storage(folder);
    if (folder.isEmpty() || !storage.isValid())
        storage = QStorageInfo::root();
    return storage.bytesAvailable();
}

QString rollbackDeleteUrl()
{
    const KCoreApplication* app = KCoreApplication::instance();
    const KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    const QString base = domains ? domains->getDomainUrl(QStringLiteral("pivraapivym")) : QString();
    return base + kRollbackDeletePath;
}

// The reply entry named by the second '.'-separated part of a text such as "headers.etag", as text;
// empty when there is none. Header names ("headers." texts) are matched without regard to case.
QString replyEntry(const QVariantMap& reply, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QString name = parts.value(1);
    if (name.isEmpty())
        return QString();
    const auto exact = reply.constFind(name);
    if (exact != reply.constEnd())
        return exact.value().toString();
    if (parts.first().compare(QLatin1String("headers"), Qt::CaseInsensitive) != 0)
        return QString();
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QString();
}

// Deletes a cloud file this step uploaded; done runs once the request answered (or at once when
// nothing can be sent). The outcome reaches nobody but the log.
void rollbackDelete(const QString& groupId, const QString& fileId, std::function<void()> done)
{
    const QVariantMap body { { QStringLiteral("group_id"), groupId.toLongLong(nullptr, 10) },
        { QStringLiteral("file_id"), fileId.toLongLong(nullptr, 10) } };

    kpivraresnetwork::UploadArgs args;
    args.urls = QStringList { rollbackDeleteUrl() };
    args.requestKind = kpivraresnetwork::PostRequestKind;
    args.headers = QVariantMap { { QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf8") } };
    args.moduleName = plax::dirs::getModuleName(reinterpret_cast<const void*>(&rollbackDeleteUrl));
    args.moduleVersion = pivraModuleVersion();
    KPivraResNetworkSDK::getInstance()->upload(
        args, UGCUtil::jsonBodyBytes(body),
        [fileId, done](const QString&, const kpivraresupload::UploadSuccessInfo& info) {
            const QJsonObject answer = QJsonDocument::fromJson(info.response.toUtf8()).object();
            if (answer.value(QStringLiteral("result")).toString() != QLatin1String("ok"))
                KxLoggerLite::writeWarning(pivra::logtag::ugcCloudUpload,
                    QStringLiteral("rollback delete of cloud file %1 failed: %2").arg(fileId, info.response.left(200)));
            if (done)
                done();
        },
        [](const QString&, int) {},
        [fileId, done](const QString&, const kpivraresnetwork::DownloadFailInfo& info) {
            KxLoggerLite::writeWarning(pivra::logtag::ugcCloudUpload,
                QStringLiteral("rollback delete of cloud file %1 failed: HTTP %2, error %3, %4")
                    .arg(fileId)
                    .arg(info.httpStatusCode)
                    .arg(info.errorCode)
                    .arg(info.description));
            if (done)
                done();
        });
}

} // namespace

KUgcCloudResourceUploadAction::KUgcCloudResourceUploadAction(QPointer<KxCloudFileProxyExLib> proxy)
    : cloudFileProxy(std::move(proxy))
{
}

KUgcCloudResourceUploadAction::~KUgcCloudResourceUploadAction() = default;

bool KUgcCloudResourceUploadAction::live(const QPointer<KUgcCloudResourceUploadAction>& step)
{
    return step && step->uploading;
}

void KUgcCloudResourceUploadAction::setCloudFileClaims(std::shared_ptr<KUgcCloudFileClaims> claims)
{
    m_claims = std::move(claims);
}

void KUgcCloudResourceUploadAction::exec()
{
    const KUgcResourceInfo record = resInfo ? *resInfo : KUgcResourceInfo();
    if (!cloudFileProxy || !QFileInfo(record.localFilePath).isFile()) {
        reportFailure();
        return;
    }
    m_groupId = cloudFileProxy->corpSpecialGroupId();
    // An unknown amount (negative) reads as plenty, as in an unsigned comparison.
    if (static_cast<quint64>(bytesAvailable(readCloudSyncFileRoot())) < record.size) {
        reportFailure(KUgcEnum::CLOUD_CACHE_IS_FULL_ERROR);
        return;
    }

    uploading = true;
    const Args args = std::make_shared<QVariantMap>(QVariantMap {
        { QStringLiteral("folder"),
            UGCPath::getCloudDirPath(KUgcEnum::KUgcResourceType(record.resType))
                .replace(QLatin1Char('|'), QLatin1Char('/')) },
        { QStringLiteral("name"), UGCUtil::calcFileNameOnCloud(record) },
        { QStringLiteral("size"), QVariant::fromValue<quint64>(record.size) },
        { QStringLiteral("sha256"), record.sha256 },
    });

    // A stage that finds the upload gone or undone ends the chain at once.
    const QPointer<KUgcCloudResourceUploadAction> self(this);
    using Stage = void (KUgcCloudResourceUploadAction::*)(const Args&, Continuation, Continuation);
    const auto stage = [self, args](Stage step) {
        return [self, args, step](Continuation resolve, Continuation reject) {
            if (live(self))
                (self.data()->*step)(args, resolve, reject);
            else
                reject();
        };
    };
    KPromise::create(stage(&KUgcCloudResourceUploadAction::requestUploadInfoStep))
        ->then(stage(&KUgcCloudResourceUploadAction::uploadFileStep))
        ->then(stage(&KUgcCloudResourceUploadAction::commitUploadStep))
        ->run();
}

void KUgcCloudResourceUploadAction::requestUploadInfoStep(const Args& args, Continuation resolve, Continuation reject)
{
    const QPointer<KUgcCloudResourceUploadAction> self(this);
    UGCUtil::requestUgcUploadInfo(*args,
        std::function<void(const QVariantMap&)>([self, args, resolve, reject](const QVariantMap& data) {
            if (!live(self)) {
                reject();
                return;
            }
            if (!data.contains(QStringLiteral("request")) || !data.contains(QStringLiteral("url"))
                || !data.contains(QStringLiteral("parent_id"))) {
                reject();
                self->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
                return;
            }
            args->insert(QStringLiteral("data"), data);
            resolve();
        }),
        [self, reject](const kpivraresnetwork::DownloadFailInfo&) {
            reject();
            if (live(self))
                self->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
        });
}

void KUgcCloudResourceUploadAction::uploadFileStep(const Args& args, Continuation resolve, Continuation reject)
{
    const QPointer<KUgcCloudResourceUploadAction> self(this);
    const QVariantMap data = args->value(QStringLiteral("data")).toMap();
    // The URL is held to the store's transfer hosts by the request utility, which refuses others at once.
    UGCUtil::requestUgcUploadAction(
        data.value(QStringLiteral("request")).toMap().value(QStringLiteral("headers")).toMap(),
        data.value(QStringLiteral("url")).toString(), resInfo->localFilePath,
        [self, args, resolve, reject](const QString&, const QVariantMap& reply) {
            if (!live(self)) {
                reject();
                return;
            }
            const QVariantMap response
                = args->value(QStringLiteral("data")).toMap().value(QStringLiteral("response")).toMap();
            const QString key = replyEntry(reply, response.value(QStringLiteral("args_key")).toString());
            const QString etag = replyEntry(reply, response.value(QStringLiteral("args_etag")).toString());
            // Without the object key and its entity tag there is nothing to commit.
            if (key.isEmpty() || etag.isEmpty()) {
                reject();
                self->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
                return;
            }
            args->insert(QStringLiteral("key"), key);
            args->insert(QStringLiteral("etag"), etag);
            resolve();
        },
        [self, reject](const kpivraresnetwork::DownloadFailInfo&) {
            reject();
            if (live(self))
                self->reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
        },
        [self](int percent) {
            // 100 only once the commit named the file.
            if (live(self))
                self->reportProgress(qMin(percent, 99));
        });
}

void KUgcCloudResourceUploadAction::commitUploadStep(const Args& args, Continuation resolve, Continuation reject)
{
    const QVariantMap data = args->value(QStringLiteral("data")).toMap();
    const QVariantMap body {
        { QStringLiteral("name"), args->value(QStringLiteral("name")).toString() },
        { QStringLiteral("size"), QVariant::fromValue<quint64>(resInfo->size) },
        { QStringLiteral("etag"), args->value(QStringLiteral("etag")).toString() },
        { QStringLiteral("key"), args->value(QStringLiteral("key")).toString() },
        { QStringLiteral("sha1"), resInfo->sha1 },
        { QStringLiteral("parentid"), data.value(QStringLiteral("parent_id")).toLongLong() },
        { QStringLiteral("store"), data.value(QStringLiteral("store")) },
    };
    m_commitPending = true;
    const QPointer<KUgcCloudResourceUploadAction> self(this);
    const QString groupId = m_groupId;
    UGCUtil::requestUgcUploadInfo(body,
        std::function<void(const QString&)>([self, groupId, resolve](const QString& id) {
            resolve();
            if (self)
                self->onCommitReply(id);
            else if (!id.isEmpty())
                rollbackDelete(groupId, id, nullptr); // the step died without an undo: the file is nobody's
        }),
        [self, reject](const kpivraresnetwork::DownloadFailInfo&) {
            reject();
            if (self)
                self->onCommitFailed();
        });
}

void KUgcCloudResourceUploadAction::onCommitReply(const QString& id)
{
    m_commitPending = false;
    if (!uploading) {
        // Undone while the commit was on its way: the new file must not stay behind.
        if (id.isEmpty())
            deleteLater();
        else
            deleteUploadedFile(id);
        return;
    }
    if (id.isEmpty()) {
        reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
        return;
    }
    m_uploadedFileId = id;
    resInfo->cloudFileId = id;
    reportSuccess();
}

void KUgcCloudResourceUploadAction::onCommitFailed()
{
    m_commitPending = false;
    if (!uploading)
        deleteLater();
    else
        reportFailure(KUgcEnum::CLOUD_NETWORK_ERROR);
}

void KUgcCloudResourceUploadAction::unExec()
{
    if (m_undone)
        return;
    m_undone = true;
    // The group may read empty by now (the user signed out): the one read at exec still names it.
    if (cloudFileProxy) {
        const QString groupId = cloudFileProxy->corpSpecialGroupId();
        if (!groupId.isEmpty())
            m_groupId = groupId;
    }
    // The rollback outlives the task that undoes the step.
    setParent(nullptr);
    uploading = false;
    if (!m_uploadedFileId.isEmpty())
        deleteUploadedFile(m_uploadedFileId);
    else if (!m_commitPending)
        deleteLater();
}

void KUgcCloudResourceUploadAction::deleteUploadedFile(const QString& fileId)
{
    const QPointer<KUgcCloudResourceUploadAction> self(this);
    const auto finished = [self]() {
        if (self)
            self->deleteLater();
    };
    const auto removeIfFree = [fileId, groupId = m_groupId, finished](bool free) {
        if (free) {
            rollbackDelete(groupId, fileId, finished);
            return;
        }
        KxLoggerLite::writeWarning(pivra::logtag::ugcCloudUpload,
            QStringLiteral("cloud file %1 stays in the cloud: a store record may still name it").arg(fileId));
        finished();
    };
    if (m_claims)
        m_claims->whenSettled(removeIfFree);
    else
        removeIfFree(true);
}

void pivra::testhooks::setFreeBytes(std::function<std::optional<qint64>(const QString& folder)> freeBytes)
{
    freeBytesHook() = std::move(freeBytes);
}
