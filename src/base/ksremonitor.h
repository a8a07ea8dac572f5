#pragma once

#include "base/sremonitorrecord.h"

// The monitoring entry "SREMonitorPost" of the tool plug-in, or null. Loads under a process-wide
// mutex on every call, without a report; callable from any thread.
SreMonitorPostFunction getSreMonitorPost();
