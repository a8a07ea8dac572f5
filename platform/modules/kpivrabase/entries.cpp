#include "stubbase.h"
#include "stubbatchdownload.h"
#include "stubnetwork.h"
#include "stubuserinfo.h"

#include <QtGlobal>

// The module's entries; each returns a service object the module owns.
extern "C" {

Q_DECL_EXPORT IKPivraBatchDownload* GetPivraBatchDownload()
{
    static StubBatchDownload* service = new StubBatchDownload;
    return service;
}

#ifndef PIVRA_STUB_OMIT_NETWORK_ENTRY
Q_DECL_EXPORT IKPivraNetWork* GetPivraNetWork()
{
    static StubNetWork* service = new StubNetWork;
    return service;
}
#endif

Q_DECL_EXPORT IKPivraUserInfo* GetPivraUserInfo()
{
    static StubUserInfo service;
    return &service;
}

Q_DECL_EXPORT IKPivraBase* GetPivraBase()
{
    static StubBase service;
    return &service;
}

} // extern "C"
