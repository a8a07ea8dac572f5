#include "base/sremonitorrecord.h"
#include "control/zantherilcontrol.h"

#include <QtGlobal>

extern "C" {

// Keeps a copy of every record for the tests.
Q_DECL_EXPORT void SREMonitorPost(SreMonitorRecord* record)
{
    if (record)
        control::recordSreMonitor(*record);
}

} // extern "C"
