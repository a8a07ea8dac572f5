#pragma once

#include <QtGlobal>

#include <functional>

// The library's clock for rules that depend on elapsed time. Tests may replace it; the library itself
// never does.
class KClock {
public:
    // Milliseconds since the epoch.
    static qint64 nowMs();
    // Replaces the clock (an empty function restores the system clock). Not thread-safe: set it before
    // the code under test runs.
    static void setNowFunctionForTesting(std::function<qint64()> now);
};
