#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QPointer>
#include <QString>

#include <initializer_list>

class KxCloudFileProxyExLib;

// The three refusals of a local file before its upload, written once for the JavaScript handler and
// the file check, which apply them in orders of their own. A file is refused when the personal
// workspace is forbidden (CLOUD_PERSONAL_WORKSPACE_FORBID), when its size is not below the free cloud
// space, total - used (CLOUD_SPACE_NOT_ENOUGH), or when it is not below the size limit
// (FILE_SIZE_OVER_LIMIT). A rule reads only its own facts.
struct KUgcUploadPreCheck {
    enum Rule { WorkspaceRule, FreeSpaceRule, SizeLimitRule };

    qint64 size = 0;
    bool workspaceForbidden = false;
    qint64 used = 0;
    qint64 total = 0;
    qint64 sizeLimit = 0;

    // The code of the first rule in order that refuses the file; SUCCESS when none does.
    int firstRefusal(std::initializer_list<Rule> order) const;
};

// Refuses a local file before its upload, checking in this order: the file exists, its size is below
// the account's upload limit (10 MiB without an account; FILE_SIZE_OVER_LIMIT with
// "cloudFileSizeLimit" in internExtraInfo), no thumbnail the record names (none for a template) is over
// UGCUtil::getThumbnailMaxSize() (GENERATE_THUMB_IMAGE_ERROR), the personal workspace is not forbidden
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
