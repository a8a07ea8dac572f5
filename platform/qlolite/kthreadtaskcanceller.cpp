#include "qlolite/kthreadtaskcanceller.h"

// The flag is volatile for the tasks' sake; writes and reads here are atomic so that a cancel from
// another thread is seen without a data race.
void KThreadTaskCanceller::cancel()
{
    __atomic_store_n(const_cast<bool*>(&m_flag), true, __ATOMIC_SEQ_CST);
}

bool KThreadTaskCanceller::isCancelled() const
{
    return __atomic_load_n(const_cast<const bool*>(&m_flag), __ATOMIC_SEQ_CST);
}

const volatile bool& KThreadTaskCanceller::flag() const
{
    return m_flag;
}
