#pragma once

#include <atomic>

// The cancellation flag of one post. cancel() sets the flag the task receives; the task reads it to
// stop early. Thread-safe.
class KThreadTaskCanceller {
public:
    void cancel();
    bool isCancelled() const;
    // The flag handed to the task; valid while the canceller lives.
    const volatile bool& flag() const;

private:
    volatile bool m_flag = false;
};
