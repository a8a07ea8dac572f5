#include "fetchra/fetchramgr.h"

#include "control/fetchracontrol.h"

#include <QMutexLocker>

FetchraMgr* FetchraMgr::defaultInstance()
{
    static FetchraMgr manager;
    return &manager;
}

TASKID FetchraMgr::createTask(const FetchraParams& params)
{
    QMutexLocker lock(&m_mutex);
    const TASKID id = m_nextId++;
    m_tasks.insert(id, params);
    control::recordFetchraTask({ id, params.url(), params.operation(), params.priority() });
    return id;
}

bool FetchraMgr::params(TASKID id, FetchraParams& out) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_tasks.constFind(id);
    if (it == m_tasks.constEnd())
        return false;
    out = it.value();
    return true;
}
