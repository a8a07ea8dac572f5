#pragma once

#include "base/kpivraexport.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QPointer>

class KPivraResourceUgcService;
class KxCloudFileProxyExLib;

// What the UGC handler's argument check hands to each of its methods; a plain value. The guarded
// pointers turn null when the service or the proxy goes away.
struct PIVRA_EXPORT UgcParam {
    QPointer<KPivraResourceUgcService> ugcService;
    QPointer<KxCloudFileProxyExLib> cloudFileProxy;
    KUgcResourceInfo resInfo;
    // True only when the service and the proxy exist and the record has a resource and an app type.
    bool valid = false;
};
