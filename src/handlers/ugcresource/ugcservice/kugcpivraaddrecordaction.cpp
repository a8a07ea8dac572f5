#include "handlers/ugcresource/ugcservice/kugcpivraaddrecordaction.h"

#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"
#include "qlolite/jsonhelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <limits>

namespace {

const QString kAddPath = QStringLiteral("/user_collect/v2/add?rmsp=%1");
constexpr int kAddMethod = 2;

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

} // namespace

KUgcPivraAddRecordAction::KUgcPivraAddRecordAction() = default;

KUgcPivraAddRecordAction::~KUgcPivraAddRecordAction() = default;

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
    const bool sent = UGCResourceLib::request(UGCResourceLib::url(kAddPath), args, kAddMethod,
        guarded([this](const QByteArray& body) { onAddReply(body); }),
        guarded(
            [this](const kpivraresnetwork::DownloadFailInfo&) { reportFailure(KUgcEnum::PIVRA_ADD_RECORD_ERROR); }));
    if (!sent)
        reportFailure();
}

void KUgcPivraAddRecordAction::onAddReply(const QByteArray& body)
{
    if (!resInfo)
        return;
    const QJsonObject reply = JsonHelper::convertStringToQJson(QString::fromUtf8(body));
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("ok")) {
        reportFailure(KUgcEnum::PIVRA_ADD_RECORD_ERROR);
        return;
    }
    const QJsonObject first
        = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("list")).toArray().at(0).toObject();
    if (!first.isEmpty()) {
        resInfo->id = first.value(QStringLiteral("id")).toVariant().toString();
        resInfo->internExtraInfo.insert(
            QStringLiteral("collect_id"), first.value(QStringLiteral("collect_id")).toVariant().toString());
    }
    reportSuccess();
}
