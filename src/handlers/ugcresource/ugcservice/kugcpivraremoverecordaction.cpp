#include "handlers/ugcresource/ugcservice/kugcpivraremoverecordaction.h"

#include "handlers/ugcresource/ugcservice/ugcresourcelib.h"

KUgcPivraRemoveRecordAction::KUgcPivraRemoveRecordAction() = default;

KUgcPivraRemoveRecordAction::~KUgcPivraRemoveRecordAction() = default;

void KUgcPivraRemoveRecordAction::exec()
{
    if (!resInfo) {
        reportFailure();
        return;
    }
    // Gone already (an earlier delete stopped after it) counts as removed: the delete goes on to the
    // cloud file, so that a retry can finish it.
    const bool sent = UGCResourceLib::removeRecord(resInfo->id, guarded([this](bool removed, const QString&) {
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
