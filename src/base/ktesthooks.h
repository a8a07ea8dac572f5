#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Hooks through which the library's own tests steer it. Not installed and not exported: only the
// tests, which link the library's build with every symbol visible, reach them; the library never
// calls them.
namespace pivra::testhooks {

// Runs every reset registered with KProcessState, so that process-wide caches and flags forget
// themselves. Call it only while nothing else runs.
void resetProcessState();

// Replaces KClock's clock (an empty function restores the system clock). Not thread-safe: set it
// before the code under test runs.
void setNow(std::function<qint64()> now);

// Promises created and not yet destroyed, in the whole process: finds chains that never end.
int livePromiseCount();

// Replaces the cloud upload step's measure of the free bytes on the disk of a folder; no answer (or
// an empty function) measures the disk.
void setFreeBytes(std::function<std::optional<qint64>(const QString& folder)> freeBytes);

} // namespace pivra::testhooks
