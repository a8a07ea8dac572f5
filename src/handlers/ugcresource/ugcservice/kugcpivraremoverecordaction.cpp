#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"

#include "base/ikpivranetwork.h"
#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"

#include <QByteArray>
#include <QVariantMap>

namespace {

const QString kRemovePath = QStringLiteral("/user_collect/v1/del?rmsp=%1&collect_ids=%2");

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
        IKPivraNetWork::RemoveRecordMethod, guarded([this](const QByteArray& body) {
            if (!resInfo)
                return;
            if (UGCResourceLib::isOkReply(body))
                reportSuccess();
            else
                reportFailure(KUgcEnum::PIVRA_DELETE_RECORD_ERROR);
        }),
        guarded([this]() { reportFailure(KUgcEnum::PIVRA_DELETE_RECORD_ERROR); }));
    if (!sent)
        reportFailure();
}
