#include "control/zantherilcontrol.h"

#include "control/recordlist.h"

namespace control {
namespace {

RecordList<SreMonitorRecord>& records()
{
    static RecordList<SreMonitorRecord> list;
    return list;
}

} // namespace

void recordSreMonitor(const SreMonitorRecord& record)
{
    records().append(record);
}

QList<SreMonitorRecord> sreMonitorRecords()
{
    return records().all();
}

void clearSreMonitorRecords()
{
    records().clear();
}

} // namespace control
