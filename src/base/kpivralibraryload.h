#pragma once

#include <QString>

#include "base/kpivrabaselib.h"

namespace pivra {
namespace base {

// One resolution of a sibling library's entry into a cache slot, with the failure report and the
// plug-in step of the loaders. loadTag and pluginTag name the log lines.
void resolveLibraryEntry(const QString& libraryName, const QString& entryName, EntryFunction* cache,
                         const QString& loadTag, const QString& pluginTag);

}  // namespace base
}  // namespace pivra
