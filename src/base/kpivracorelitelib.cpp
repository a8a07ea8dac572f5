#include "base/kpivracorelitelib.h"

#include "base/ikpivracorelite.h"
#include "base/klogtags.h"
#include "base/kpivralibraryload.h"
#include "base/kprocessstate.h"

namespace {
EntryFunction s_coreLiteEntry = nullptr;
[[maybe_unused]] const bool s_resetRegistered = (KProcessState::registerReset([] { s_coreLiteEntry = nullptr; }), true);
} // namespace

IKPivraCoreLite* getPivraCoreLite()
{
    const QString& tag = pivra::logtag::coreLiteLibrary;
    pivra::base::resolveLibraryEntry(
        QStringLiteral("kpivracorelite"), QStringLiteral("GetIKPivraCoreLite"), &s_coreLiteEntry, tag, tag);
    if (!s_coreLiteEntry)
        return nullptr;
    return reinterpret_cast<IKPivraCoreLite* (*)()>(s_coreLiteEntry)();
}
