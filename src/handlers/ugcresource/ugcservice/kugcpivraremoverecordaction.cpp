#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"

#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"

#include <QByteArray>
#include <QVariantMap>

namespace {

const QString kRemovePath = QStringLiteral("/user_collect/v1/del?rmsp=%1&collect_ids=%2");
constexpr int kRemoveMethod = 4;

} // namespace

KUgcPivraRemoveRecordAction::KUgcPivraRemoveRecordAction() = default;

KUgcPivraRemoveRecordAction::~KUgcPivraRemoveRecordAction() = default;

void KUgcPivraRemoveRecordAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    const bool sent = UGCResourceLib::request(UGCResourceLib::url(kRemovePath, resInfo->id), QVariantMap(),
        kRemoveMethod, guarded([this](const QByteArray& body) {
            if (!resInfo)
                return;
            if (UGCResourceLib::isOkReply(body))
                reportSuccess();
            else
                reportFailure(KUgcEnum::PIVRA_DELETE_RECORD_ERROR);
        }),
        guarded([this](const kpivraresnetwork::DownloadFailInfo& info) {
            if (!resInfo)
                return;
            // Gone already (an earlier delete stopped after it): the delete goes on to the cloud file,
            // so that a retry can finish it.
            if (UGCResourceLib::isNotFoundAnswer(info))
                reportSuccess();
            else
                reportFailure(KUgcEnum::PIVRA_DELETE_RECORD_ERROR);
        }));
    if (!sent)
        reportFailure();
}
