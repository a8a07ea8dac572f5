#pragma once

#include "fetchra/fetchraparams.h"
#include "fetchra/fetchratypes.h"

#include <QHash>
#include <QMutex>

// The download manager: hands out task ids for parameter sets.
class FetchraMgr {
public:
    static FetchraMgr* defaultInstance();

    TASKID createTask(const FetchraParams& params);
    // The parameters of a task created here; false when the id is unknown.
    bool params(TASKID id, FetchraParams& out) const;

private:
    mutable QMutex m_mutex;
    QHash<TASKID, FetchraParams> m_tasks;
    TASKID m_nextId = 1;
};
