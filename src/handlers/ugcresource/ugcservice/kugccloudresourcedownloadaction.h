#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QPointer>
#include <QString>

class KxCloudFileProxyExLib;

// Brings the record's cloud file (cloudFileId) into its UGC download folder and sets localFilePath,
// or finds it there from an earlier download. A file is used only when its MD5 is the record's md5
// (any file with the record's suffix when the record has none); files that do not match are left
// alone. The transfer goes to a temporary name that no lookup matches and is renamed, once checked,
// to the record's name or, when that is taken, to a free name beside it; a download that does not
// match is removed, and only that file. A failed address request or transfer, and a download that
// does not match, fail with CLOUD_NETWORK_ERROR. No undo: a downloaded file stays for later.
class KUgcCloudResourceDownloadAction : public KUgcAsyncAction {
public:
    explicit KUgcCloudResourceDownloadAction(QPointer<KxCloudFileProxyExLib> proxy);
    ~KUgcCloudResourceDownloadAction() override;

    void exec() override;

private:
    void downloadInto(const QString& folder, const QString& fileName);
    void startTransfer(const QString& url, const QString& folder, const QString& fileName);
    void onFileDownloaded(const QString& partialPath, const QString& savedPath);

    QPointer<KxCloudFileProxyExLib> cloudFileProxy;
};
