/*
 * Keeps the requested download tasks in one shared record list; the public functions pass straight
 * through and take no lock themselves.
 */
#include "control/fetchracontrol.h"

#include "control/recordlist.h"

namespace control {
namespace {

RecordList<FetchraTaskRecord>& tasks()
{
    static RecordList<FetchraTaskRecord> list;
    return list;
}

} // namespace

void recordFetchraTask(const FetchraTaskRecord& record)
{
    tasks().append(record);
}

QList<FetchraTaskRecord> fetchraTasks()
{
    return tasks().all();
}

void clearFetchraTasks()
{
    tasks().clear();
}

} // namespace control
