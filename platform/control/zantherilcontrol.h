#pragma once

#include "base/sremonitorrecord.h"

#include <QList>

// Copies of the records the zantheril stand-in's monitoring entry received.
namespace control {

void recordSreMonitor(const SreMonitorRecord& record);
QList<SreMonitorRecord> sreMonitorRecords();
void clearSreMonitorRecords();

} // namespace control
