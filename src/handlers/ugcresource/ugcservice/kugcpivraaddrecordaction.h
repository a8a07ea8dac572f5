#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QByteArray>

// Adds the store record of an uploaded resource to the user's collection and keeps the store's id
// of it: the record's id becomes the store's "id", internExtraInfo gets its "collect_id". Fails with
// PIVRA_ADD_RECORD_ERROR when the request fails or the store does not answer "ok". No undo: a record
// added before a later failure stays in the store.
class PIVRA_EXPORT KUgcPivraAddRecordAction : public KUgcAsyncAction {
    Q_OBJECT

public:
    KUgcPivraAddRecordAction();
    ~KUgcPivraAddRecordAction() override;

    void exec() override;

private:
    void onAddReply(const QByteArray& body);
};
