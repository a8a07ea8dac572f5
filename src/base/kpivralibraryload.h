#pragma once

#include <QString>

#include "base/kpivrabaselib.h"

namespace pivra {
namespace base {

// Reports a failed load of a sibling library: the telemetry event "pivracore_load" and an info line
// "load dll failed <code>, <description>" under loadTag.
void reportLibraryLoadFailure(
    const QString& libraryName, const QString& errorCode, const QString& description, const QString& loadTag);

// One resolution of a sibling library's entry into a cache slot, with the failure report and the
// plug-in step of the loaders. loadTag and pluginTag name the log lines.
void resolveLibraryEntry(const QString& libraryName, const QString& entryName, EntryFunction* cache,
    const QString& loadTag, const QString& pluginTag);

} // namespace base
} // namespace pivra
