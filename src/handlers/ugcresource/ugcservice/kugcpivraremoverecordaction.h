#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

// Removes the record's store entry (the record's id) from the user's collection. An entry the store
// answers not found for (UGCResourceLib::isNotFoundAnswer) is gone already, which counts as removed.
// Fails with PIVRA_DELETE_RECORD_ERROR when the request fails otherwise or the store does not
// answer "ok".
class KUgcPivraRemoveRecordAction : public KUgcAsyncAction {
public:
    KUgcPivraRemoveRecordAction();
    ~KUgcPivraRemoveRecordAction() override;

    void exec() override;
};
