/*
 * Gives access to the services of kpivrabase. Each getter has its own process-wide slot, which is
 * filled on the first successful resolve; later calls go straight to the stored entry function.
 */
#include "base/kpivrabaselib.h"

#include "base/ikpivrabase.h"
#include "base/ikpivrabatchdownload.h"
#include "base/ikpivranetwork.h"
#include "base/ikpivrauserinfo.h"
#include "base/klogtags.h"
#include "base/kpivralibraryload.h"
#include "base/kprocessstate.h"

namespace {

const QString kLibraryName = QStringLiteral("kpivrabase");

KProcessValue<EntryFunction> s_batchDownloadEntry;
KProcessValue<EntryFunction> s_netWorkEntry;
KProcessValue<EntryFunction> s_userInfoEntry;
KProcessValue<EntryFunction> s_baseEntry;

// The entry is called anew each time; only its address is cached. The cast is unchecked, so
// entryName must belong to a function that takes no arguments and returns Service*.
template <typename Service> Service* callEntry(const char* entryName, EntryFunction* slot)
{
    loadPivraBaseEntry(QString::fromLatin1(entryName), slot);
    if (!*slot)
        return nullptr;
    return reinterpret_cast<Service* (*)()>(*slot)();
}

} // namespace

void loadPivraBaseEntry(const QString& entryName, EntryFunction* cache)
{
    pivra::base::resolveLibraryEntry(
        kLibraryName, entryName, cache, pivra::logtag::baseLibraryLoad, pivra::logtag::baseLibraryPlugin);
}

// Hands out the slot itself, so an entry resolved through it also serves getPivraNetWork, and the
// reverse.
EntryFunction* pivraNetWorkEntrySlot()
{
    return &*s_netWorkEntry;
}

IKPivraBatchDownload* getPivraBatchDownload()
{
    return callEntry<IKPivraBatchDownload>("GetPivraBatchDownload", &*s_batchDownloadEntry);
}

IKPivraNetWork* getPivraNetWork()
{
    return callEntry<IKPivraNetWork>("GetPivraNetWork", &*s_netWorkEntry);
}

IKPivraUserInfo* getPivraUserInfo()
{
    return callEntry<IKPivraUserInfo>("GetPivraUserInfo", &*s_userInfoEntry);
}

IKPivraBase* getPivraBase()
{
    return callEntry<IKPivraBase>("GetPivraBase", &*s_baseEntry);
}
