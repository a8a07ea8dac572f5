#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

// Removes the record's store entry (the record's id) from the user's collection. An entry the store
// answers not found for (UGCResourceLib::isNotFoundAnswer) is gone already, which counts as removed.
// Fails with PIVRA_DELETE_RECORD_ERROR, with nothing sent, when the id is no store record id
// (UGCResourceLib::usableRecordId), and when the request fails otherwise or the store does not
// answer "ok".
class PIVRA_EXPORT KUgcPivraRemoveRecordAction : public KUgcAsyncAction {
public:
    KUgcPivraRemoveRecordAction();
    ~KUgcPivraRemoveRecordAction() override;

    void exec() override;
};
