#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "qlolite/kpivraresnetworktypes.h"

#include <QByteArray>
#include <QPointer>

#include <memory>

class KUgcCloudFileClaims;

// Adds the store record of an uploaded resource to the user's collection and keeps the store's id
// of it: the record's id becomes the store's "id", internExtraInfo gets its "collect_id". Fails with
// PIVRA_ADD_RECORD_ERROR when the request fails, the store does not answer "ok", or its answer gives
// no usable record id (a positive integer) for the first entry of "data"."list"; the cloud file then
// stays, as a record the store made may name it, and both ids are logged.
//
// The record names the cloud file, so the step claims the file (setCloudFileClaims) from the moment
// the add is sent. unExec() removes the record the add made, also one whose answer comes after the
// undo or after the step is gone, and gives the claim up once the record is gone; when the add's
// answer never comes (its outcome is unknown) or the removal fails, the claim is kept, so the file
// stays with the record, and both ids are logged.
class KUgcPivraAddRecordAction : public KUgcAsyncAction {
    Q_OBJECT

public:
    KUgcPivraAddRecordAction();
    ~KUgcPivraAddRecordAction() override;

    void exec() override;
    void unExec() override;

    // The claims on the cloud file of the upload this step belongs to.
    void setCloudFileClaims(std::shared_ptr<KUgcCloudFileClaims> claims);

private:
    struct Pending;

    static void onAddReply(const QPointer<KUgcPivraAddRecordAction>& step, const std::shared_ptr<Pending>& pending,
        const QByteArray& body);
    static void onAddFailed(const QPointer<KUgcPivraAddRecordAction>& step, const std::shared_ptr<Pending>& pending,
        const kpivraresnetwork::DownloadFailInfo& info);
    static void removeMadeRecord(const std::shared_ptr<Pending>& pending);

    std::shared_ptr<KUgcCloudFileClaims> m_claims;
    std::shared_ptr<Pending> m_pending;
};
