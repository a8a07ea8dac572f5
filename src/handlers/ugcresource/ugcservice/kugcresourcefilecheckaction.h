#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QPointer>
#include <QString>

class KxCloudFileProxyExLib;

// Refuses a local file before its upload, checking in this order: the file exists, its size is below
// the account's upload limit (10 MiB without an account; FILE_SIZE_OVER_LIMIT with
// "cloudFileSizeLimit" in internExtraInfo), the personal workspace is not forbidden
// (CLOUD_PERSONAL_WORKSPACE_FORBID) and the size is below the free cloud space
// (CLOUD_SPACE_NOT_ENOUGH). The cloud space comes from the proxy's storage query; success is
// reported without progress.
class PIVRA_EXPORT KUgcResourceFileCheckAction : public KUgcAsyncAction {
public:
    explicit KUgcResourceFileCheckAction(QPointer<KxCloudFileProxyExLib> proxy);
    ~KUgcResourceFileCheckAction() override;

    void exec() override;

    // The account's upload size limit in bytes; 10 MiB without the core-lite library or an account.
    static qint64 uploadSizeLimit();

private:
    void onCloudStorageInfo(const QString& text, qint64 used, qint64 total);

    QPointer<KxCloudFileProxyExLib> cloudFileProxy;
};
