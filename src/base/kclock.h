#pragma once

#include <QtGlobal>

// The library's clock for rules that depend on elapsed time. Tests may replace it (pivra::testhooks);
// the library itself never does.
class KClock {
public:
    // Milliseconds since the epoch.
    static qint64 nowMs();
};
