#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"

#include <QPointer>
#include <QString>

class KxCloudFileProxyExLib;

// Deletes the record's cloud file (cloudFileId, in the proxy's special group) through the cloud
// service's delete endpoint: the plug-in setting "ugcCloudDeleteUrl" (group "kpivracommon"). Needs
// the record's id too, as it follows the removal of the store record; a failure after that removal
// is logged with both ids, since the store record cannot be restored. Fails with CLOUD_NETWORK_ERROR
// when the request fails or the service does not answer "ok".
class PIVRA_EXPORT KUgcCloudResourceDeleteAction : public KUgcAsyncAction {
public:
    explicit KUgcCloudResourceDeleteAction(QPointer<KxCloudFileProxyExLib> proxy);
    ~KUgcCloudResourceDeleteAction() override;

    void exec() override;

    // The delete endpoint: the setting's value when set, else a default of the cloud service.
    static QString deleteUrl();

private:
    QPointer<KxCloudFileProxyExLib> cloudFileProxy;
};
