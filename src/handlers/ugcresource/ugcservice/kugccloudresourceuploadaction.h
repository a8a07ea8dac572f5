#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class KUgcCloudFileClaims;
class KxCloudFileProxyExLib;

// Puts the record's local file into the user's cloud and stores the new file's id in cloudFileId.
// Checks the free space of the disk that holds the cloud's local folder first (CLOUD_CACHE_IS_FULL_ERROR),
// then runs three requests as one promise chain: the upload information (where and how to send the
// bytes), the transfer (progress up to 99) and the commit (the id; progress 100 and success). Any
// failed request reports CLOUD_NETWORK_ERROR. Every stage ends its chain, also once the step is gone
// or undone, so no promise outlives the upload.
//
// unExec() detaches the step from its task and deletes the cloud file this step uploaded (also one
// whose commit answers after the undo), then deletes the step once the delete request answered. The
// file goes only once every claim on it (setCloudFileClaims) was cleared; a kept claim keeps it.
class KUgcCloudResourceUploadAction : public KUgcAsyncAction {
    Q_OBJECT

public:
    explicit KUgcCloudResourceUploadAction(QPointer<KxCloudFileProxyExLib> proxy);
    ~KUgcCloudResourceUploadAction() override;

    void exec() override;
    void unExec() override;

    // The claims later steps of the same upload hold on the cloud file.
    void setCloudFileClaims(std::shared_ptr<KUgcCloudFileClaims> claims);

protected:
    // Free bytes for the current user on the disk that holds folder (the system root's disk when
    // folder names no mounted storage); negative when unknown.
    virtual qint64 bytesAvailable(const QString& folder) const;

private:
    using Args = std::shared_ptr<QVariantMap>;
    using Continuation = std::function<void()>;

    // Whether replies of the upload still count.
    static bool live(const QPointer<KUgcCloudResourceUploadAction>& step);

    void requestUploadInfoStep(const Args& args, Continuation resolve, Continuation reject);
    void uploadFileStep(const Args& args, Continuation resolve, Continuation reject);
    void commitUploadStep(const Args& args, Continuation resolve, Continuation reject);
    void onCommitReply(const QString& id);
    void onCommitFailed();
    void deleteUploadedFile(const QString& fileId);

    bool uploading = false;
    QPointer<KxCloudFileProxyExLib> cloudFileProxy;
    // The commit is on its way: an undo waits for its answer, which may name a file to delete.
    bool m_commitPending = false;
    bool m_undone = false;
    // The cloud file this step created; the only one an undo deletes.
    QString m_uploadedFileId;
    // The proxy's group id, read while the proxy lives: an undo may run after the service is gone.
    QString m_groupId;
    std::shared_ptr<KUgcCloudFileClaims> m_claims;
};
