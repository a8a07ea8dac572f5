#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"

#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"

#include <QJsonValue>

KUgcPivraRemoveRecordAction::KUgcPivraRemoveRecordAction() = default;

KUgcPivraRemoveRecordAction::~KUgcPivraRemoveRecordAction() = default;

void KUgcPivraRemoveRecordAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    // The page's id: one that names no record could only be answered "not found", and the delete
    // would go on to a cloud file some real record still names.
    const QString id = UGCResourceLib::usableRecordId(QJsonValue(resInfo->id));
    if (id.isEmpty()) {
        reportFailure(KUgcEnum::PIVRA_DELETE_RECORD_ERROR);
        return;
    }
    // Gone already (an earlier delete stopped after it) counts as removed: the delete goes on to the
    // cloud file, so that a retry can finish it.
    const bool sent = UGCResourceLib::removeRecord(id, guarded([this](bool removed, const QString&) {
        if (!resInfo)
            return;
        if (removed)
            reportSuccess();
        else
            reportFailure(KUgcEnum::PIVRA_DELETE_RECORD_ERROR);
    }));
    if (!sent)
        reportFailure();
}
