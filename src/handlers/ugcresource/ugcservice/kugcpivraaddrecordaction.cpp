#include "handlers/ugcresource/ugcservice/kugcpivraaddrecordaction.h"

#include "base/ikpivranetwork.h"
#include "base/klogtags.h"
#include "handlers/ugcresource/ugcservice/kugccloudfileclaims.h"
#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"
#include "qlolite/jsonhelper.h"
#include "qlolite/kxloggerlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QVariant>
#include <QVariantMap>

#include <limits>

namespace {

const QString kAddPath = QStringLiteral("/user_collect/v2/add?rmsp=%1");

QJsonArray previews(const KUgcResourceInfo& info)
{
    QJsonArray list;
    if (info.resType != KUgcEnum::TEMPLATE)
        return list;
    for (const QString& link : info.previewCdnLinks)
        list.append(QJsonObject { { QStringLiteral("image_url"), link }, { QStringLiteral("type"), 1 } });
    return list;
}

QString addBody(const KUgcResourceInfo& info)
{
    const QString thumb = info.previewCdnLinks.value(0);
    // The full size: a 32-bit field would turn files of 2 GiB and more into negative sizes.
    const qint64 size = qint64(qMin<quint64>(info.size, quint64(std::numeric_limits<qint64>::max())));
    const QJsonObject meta { { QStringLiteral("file_id"), info.cloudFileId }, { QStringLiteral("moban_type"), 1 },
        { QStringLiteral("filesize"), size }, { QStringLiteral("md5"), info.md5 },
        { QStringLiteral("storage_url"), QString() }, { QStringLiteral("thumb_big_url"), thumb },
        { QStringLiteral("thumb_small_url"), thumb }, { QStringLiteral("author"), QString() },
        { QStringLiteral("author_url"), QString() }, { QStringLiteral("state"), 1 },
        { QStringLiteral("ext"), QString() } };
    const QJsonObject item { { QStringLiteral("meta"), meta }, { QStringLiteral("previews"), previews(info) },
        { QStringLiteral("mb_name"), info.name }, { QStringLiteral("resource_type"), info.resType },
        { QStringLiteral("file_format"), info.suffix }, { QStringLiteral("mb_app"), info.appType },
        { QStringLiteral("platform"), 8 }, { QStringLiteral("resource_from"), QStringLiteral("user") },
        { QStringLiteral("position"), 1 } };
    return QString::fromUtf8(QJsonDocument(QJsonArray { item }).toJson(QJsonDocument::Compact));
}

// A definite refusal by the store: its own answer, a JSON object whose "result" is not "ok". Anything
// else (a gateway's page, a cut-off body) may have come after the store made the record.
bool isStoreRefusal(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() && doc.object().contains(QStringLiteral("result"))
        && doc.object().value(QStringLiteral("result")).toString() != QLatin1String("ok");
}

// Whether a request that got no answer never reached anyone: no record can have been made.
bool neverLeft(const kpivraresnetwork::DownloadFailInfo& info)
{
    return info.httpStatusCode == 0
        && (info.errorCode == QNetworkReply::ConnectionRefusedError
            || info.errorCode == QNetworkReply::HostNotFoundError);
}

void logKeptFile(const QString& recordId, const QString& fileId, const QString& reason)
{
    KxLoggerLite::writeError(pivra::logtag::ugcAddRecord,
        QStringLiteral("cloud file %1 stays with store record %2: %3").arg(fileId, recordId, reason));
}

} // namespace

// One add request and what it made; its answer may come after the step was undone or destroyed.
struct KUgcPivraAddRecordAction::Pending {
    QString cloudFileId;
    std::shared_ptr<KUgcCloudFileClaims::Claim> claim;
    bool undone = false;
    // The store's id of the record the add made, once its answer named one.
    QString recordId;
    bool removing = false;

    void clearClaim() const
    {
        if (claim)
            claim->clear();
    }
    void keepClaim() const
    {
        if (claim)
            claim->keep();
    }
    // Whether the step still waits for this answer.
    bool reportsTo(const QPointer<KUgcPivraAddRecordAction>& step) const { return step && !undone; }
};

KUgcPivraAddRecordAction::KUgcPivraAddRecordAction() = default;

KUgcPivraAddRecordAction::~KUgcPivraAddRecordAction() = default;

void KUgcPivraAddRecordAction::setCloudFileClaims(std::shared_ptr<KUgcCloudFileClaims> claims)
{
    m_claims = std::move(claims);
}

void KUgcPivraAddRecordAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    const QVariantMap args { { QStringLiteral("header"),
                                 QVariantMap {
                                     { QStringLiteral("Content-Type"), QStringLiteral("application/json") } } },
        { QStringLiteral("data"), addBody(*resInfo) } };
    auto pending = std::make_shared<Pending>();
    pending->cloudFileId = resInfo->cloudFileId;
    if (m_claims)
        pending->claim = m_claims->claim();
    m_pending = pending;
    const QPointer<KUgcPivraAddRecordAction> step(this);
    const bool sent = UGCResourceLib::request(
        UGCResourceLib::url(kAddPath), args, IKPivraNetWork::AddRecordMethod,
        [step, pending](const QByteArray& body) { onAddReply(step, pending, body); },
        [step, pending](const kpivraresnetwork::DownloadFailInfo& info) { onAddFailed(step, pending, info); });
    if (!sent) {
        m_pending.reset();
        pending->clearClaim();
        reportFailure();
    }
}

void KUgcPivraAddRecordAction::unExec()
{
    if (!m_pending)
        return;
    m_pending->undone = true;
    // Without a record id yet, the answer still to come removes what it made.
    if (!m_pending->recordId.isEmpty())
        removeMadeRecord(m_pending);
}

void KUgcPivraAddRecordAction::onAddReply(
    const QPointer<KUgcPivraAddRecordAction>& step, const std::shared_ptr<Pending>& pending, const QByteArray& body)
{
    const QJsonObject reply = JsonHelper::convertStringToQJson(QString::fromUtf8(body));
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("ok")) {
        if (isStoreRefusal(body)) {
            // Refused: no record names the file.
            pending->clearClaim();
        } else {
            logKeptFile(QStringLiteral("(unknown: the add's answer could not be read)"), pending->cloudFileId,
                QStringLiteral("answered %1").arg(QString::fromUtf8(body.left(200))));
            pending->keepClaim();
        }
        if (pending->reportsTo(step))
            step->reportFailure(KUgcEnum::PIVRA_ADD_RECORD_ERROR);
        return;
    }
    const QJsonObject first
        = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray().at(0).toObject();
    const QJsonValue answeredId = first.value(QStringLiteral("id"));
    const QString recordId = UGCResourceLib::usableRecordId(answeredId);
    if (recordId.isEmpty()) {
        // A record the store made may name the file, but nothing could ever remove it by this id.
        const QString answered
            = QString::fromUtf8(QJsonDocument(QJsonArray { answeredId }).toJson(QJsonDocument::Compact));
        logKeptFile(answered, pending->cloudFileId, QStringLiteral("the store's answer gave no usable record id"));
        pending->keepClaim();
        if (pending->reportsTo(step))
            step->reportFailure(KUgcEnum::PIVRA_ADD_RECORD_ERROR);
        return;
    }
    if (pending->undone) {
        pending->recordId = recordId;
        removeMadeRecord(pending);
        return;
    }
    if (!step || !step->resInfo) {
        // Nobody undoes this upload: record and file stay together.
        pending->keepClaim();
        return;
    }
    pending->recordId = recordId;
    step->resInfo->id = recordId;
    step->resInfo->internExtraInfo.insert(
        QStringLiteral("collect_id"), first.value(QStringLiteral("collect_id")).toVariant().toString());
    step->reportSuccess();
}

void KUgcPivraAddRecordAction::onAddFailed(const QPointer<KUgcPivraAddRecordAction>& step,
    const std::shared_ptr<Pending>& pending, const kpivraresnetwork::DownloadFailInfo& info)
{
    constexpr int kFirstClientError = 400;
    constexpr int kFirstServerError = 500;
    const bool refused = info.httpStatusCode >= kFirstClientError && info.httpStatusCode < kFirstServerError
        && isStoreRefusal(info.content.toUtf8());
    if (refused || neverLeft(info)) {
        pending->clearClaim();
    } else {
        // No answer, or one from something in between (a gateway's 5xx may come after the store made
        // the record): the outcome is unknown.
        logKeptFile(QStringLiteral("(unknown: the add got no answer from the store)"), pending->cloudFileId,
            QStringLiteral("HTTP status %1, error %2, %3")
                .arg(info.httpStatusCode)
                .arg(info.errorCode)
                .arg(info.description));
        pending->keepClaim();
    }
    if (pending->reportsTo(step))
        step->reportFailure(KUgcEnum::PIVRA_ADD_RECORD_ERROR);
}

void KUgcPivraAddRecordAction::removeMadeRecord(const std::shared_ptr<Pending>& pending)
{
    if (pending->removing)
        return;
    pending->removing = true;
    const bool sent = UGCResourceLib::removeRecord(pending->recordId, [pending](bool removed, const QString& reason) {
        if (removed) {
            pending->clearClaim();
            return;
        }
        logKeptFile(pending->recordId, pending->cloudFileId, QStringLiteral("its removal failed: ") + reason);
        pending->keepClaim();
    });
    if (!sent) {
        logKeptFile(pending->recordId, pending->cloudFileId, QStringLiteral("no network service to remove it"));
        pending->keepClaim();
    }
}
