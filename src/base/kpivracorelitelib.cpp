/*
 * Resolves the core-lite entry into one process-wide slot and calls it on each request. While the
 * slot stays null, callers get null and the next call tries again.
 */
#include "base/kpivracorelitelib.h"

#include "base/ikpivracorelite.h"
#include "base/klogtags.h"
#include "base/kpivralibraryload.h"
#include "base/kprocessstate.h"

namespace {
KProcessValue<EntryFunction> s_coreLiteEntry;
} // namespace

IKPivraCoreLite* getPivraCoreLite()
{
    const QString& tag = pivra::logtag::coreLiteLibrary;
    pivra::base::resolveLibraryEntry(
        QStringLiteral("kpivracorelite"), QStringLiteral("GetIKPivraCoreLite"), &*s_coreLiteEntry, tag, tag);
    if (!*s_coreLiteEntry)
        return nullptr;
    return reinterpret_cast<IKPivraCoreLite* (*)()>(*s_coreLiteEntry)();
}
